// The per-account unread counts of message kinds and the per-chat unread counters.
#include <filesystem>

#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/PropertyList.h"
#include "store/StoreTestSupport.h"
#include "store/UnreadCountSetter.h"
#include "store/UnreadNumUtil.h"

namespace hl {
namespace {

namespace fs = std::filesystem;

kit::Json counts(int notice, int homework, int remark, int safemsg, int score, int jobmsg, int homemsg) {
  return kit::Json{{"notice_count", notice},   {"homework_count", homework}, {"remark_count", remark},
                   {"safemsg_count", safemsg}, {"score_count", score},       {"jobmsg_count", jobmsg},
                   {"homemsg_count", homemsg}};
}

class UnreadNumUtilTest : public testing::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    signIn("7");  // login name "user 7"
  }
  static void openGate(int value = 1) {
    kit::UserDefaults::standard().setInteger("user 7KEY_SELECT_TIMEOUT_ROW", value);
  }
  static void writeCounts(const kit::Json& current, const kit::Json& last) {
    ASSERT_TRUE(UnreadNumUtil::writeMessageInfoToPlist(
        kit::Json{{"user 7", {{"CURRENT_MESSAGES", current}, {"LAST_MESSAGES", last}}}}));
  }
};

TEST_F(UnreadNumUtilTest, TheFileBelongsToTheLoginNameAndStartsEmpty) {
  EXPECT_FALSE(UnreadNumUtil::isExistedPlist());
  std::string path = UnreadNumUtil::pathOfAllMessageInfo();
  EXPECT_EQ(path, kit::paths::documents() + "/user 7_AllMessageNummber.plist");
  EXPECT_TRUE(UnreadNumUtil::isExistedPlist());
  EXPECT_EQ(kit::plist::readFile(path), kit::Json::object());
  EXPECT_TRUE(UnreadNumUtil::readMessageInfoFromPlist().is_null());
  for (int kind = 0; kind <= 8; ++kind) EXPECT_EQ(UnreadNumUtil::numOfUnreadWithType(kind), 0);
  EXPECT_FALSE(UnreadNumUtil::readMsgWithType(3));
}

TEST_F(UnreadNumUtilTest, AHostileLoginNameStaysInDocuments) {
  ASSERT_TRUE(LoginUserUtil::writeDictionaryToPlist(kit::Json{{"userId", "8"}, {"userName", "../../evil"}}));
  std::string path = UnreadNumUtil::pathOfAllMessageInfo();
  EXPECT_EQ(fs::path(path).parent_path(), fs::path(kit::paths::documents()));
  EXPECT_EQ(fs::path(path).filename(), ".._.._evil_AllMessageNummber.plist");
  EXPECT_TRUE(fs::exists(path));
}

TEST_F(UnreadNumUtilTest, KindsCountCurrentMinusLastBehindTheGate) {
  writeCounts(counts(5, 4, 3, 2, 1, 9, 6), counts(2, 1, 1, 1, 1, 4, 6));
  EXPECT_EQ(UnreadNumUtil::numOfUnreadWithType(3), 0) << "no gate";
  openGate(3);
  EXPECT_EQ(UnreadNumUtil::numOfUnreadWithType(3), 0) << "gate 3";
  openGate(0);

  struct Case {
    int kind;
    std::int64_t unread;
  };
  const Case cases[] = {
      {0, 3 + 3 + 2 + 1 + 0}, {1, 5}, {2, 1}, {3, 3}, {4, 3}, {5, 0}, {6, 2}, {7, 0}, {8, 0}, {-1, 0}};
  for (const Case& c : cases) EXPECT_EQ(UnreadNumUtil::numOfUnreadWithType(c.kind), c.unread) << c.kind;

  // Counts written as texts read as numbers; a missing last dictionary is all zeros.
  writeCounts(kit::Json{{"notice_count", "7"}}, nullptr);
  EXPECT_EQ(UnreadNumUtil::numOfUnreadWithType(3), 7);
  EXPECT_TRUE(UnreadNumUtil::lastCurrentMessageDic().is_null());
}

TEST_F(UnreadNumUtilTest, ReadingAKindCatchesItsLastCountUp) {
  openGate();
  writeCounts(counts(5, 4, 3, 2, 1, 9, 6), counts(2, 1, 1, 1, 1, 4, 0));
  ASSERT_TRUE(UnreadNumUtil::readMsgWithType(3));
  EXPECT_EQ(UnreadNumUtil::numOfUnreadWithType(3), 0);
  EXPECT_EQ(UnreadNumUtil::numOfUnreadWithType(4), 3) << "other kinds keep their counts";
  EXPECT_EQ(UnreadNumUtil::numOfUnreadWithType(0), 3 + 2 + 1);
  EXPECT_EQ(UnreadNumUtil::currentMessagDic(), counts(5, 4, 3, 2, 1, 9, 6));

  ASSERT_TRUE(UnreadNumUtil::readMsgWithType(0));
  EXPECT_EQ(UnreadNumUtil::numOfUnreadWithType(7), 0) << "kind 0 marks the home messages";
  ASSERT_TRUE(UnreadNumUtil::readMsgWithType(42));
  EXPECT_EQ(UnreadNumUtil::numOfUnreadWithType(4), 3);

  // A kind the current counts lack is read as nothing left.
  writeCounts(kit::Json{{"notice_count", 1}}, counts(2, 1, 1, 1, 1, 4, 0));
  ASSERT_TRUE(UnreadNumUtil::readMsgWithType(4));
  EXPECT_EQ(UnreadNumUtil::numOfUnreadWithType(4), 0);
}

TEST_F(UnreadNumUtilTest, RefreshFlag) {
  EXPECT_FALSE(UnreadNumUtil::isNeedRefresh());
  kit::UserDefaults::standard().setInteger("KEY_REFRESH_UNREADNUM_TIMEOUT", 0);
  EXPECT_FALSE(UnreadNumUtil::isNeedRefresh());
  kit::UserDefaults::standard().setString("KEY_REFRESH_UNREADNUM_TIMEOUT", "2");
  EXPECT_TRUE(UnreadNumUtil::isNeedRefresh());
}

class UnreadCountSetterTest : public testing::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    signIn("7");
    m_observation = kit::NotificationCenter::defaultCenter().addObserver(
        this, kShowUnreadNotification, [this](const kit::Notification&) { ++m_posts; });
  }
  void TearDown() override {
    kit::NotificationCenter::defaultCenter().removeObserver(this);
    StoreTest::TearDown();
  }
  kit::NotificationCenter::ObservationId m_observation{};
  int m_posts = 0;
};

TEST_F(UnreadCountSetterTest, CountersAddUpPerChatAndKind) {
  UnreadCountSetter::increaseUnreadCount("2", "c1", false);
  UnreadCountSetter::increaseUnreadCount(3, "c1", false);
  UnreadCountSetter::increaseUnreadCount(1, "c1", true);
  EXPECT_EQ(UnreadCountSetter::unreadCountForChatId("c1", false), "5");
  EXPECT_EQ(UnreadCountSetter::unreadCountForChatId("c1", true), "1");
  EXPECT_EQ(UnreadCountSetter::unreadCountForChatId("c2", false), std::nullopt);
  EXPECT_EQ(m_posts, 3);
  EXPECT_EQ(kit::UserDefaults::standard().dictionaryForKey("unreadChatMsgCount7"),
            (kit::Json{{"c1_0", "5"}, {"c1_1", "1"}}));

  // Another account has counters of its own.
  kit::UserDefaults::standard().setString("KEY_REMOTEID", "8");
  EXPECT_EQ(UnreadCountSetter::unreadCountForChatId("c1", false), std::nullopt);
}

TEST_F(UnreadCountSetterTest, AChatOpenedSinceLaunchIsNotCounted) {
  kit::UserDefaults& defaults = kit::UserDefaults::standard();
  defaults.setBool("ChatMainLoaded" + std::string("c1_7"), true);
  UnreadCountSetter::increaseUnreadCount(1, "c1", false);
  EXPECT_EQ(UnreadCountSetter::unreadCountForChatId("c1", false), "1") << "not since this launch";
  defaults.setBool("ChatMainLoadedSinceAppStart", true);
  UnreadCountSetter::increaseUnreadCount(1, "c1", false);
  EXPECT_EQ(UnreadCountSetter::unreadCountForChatId("c1", false), "1");
  EXPECT_EQ(m_posts, 1);
}

TEST_F(UnreadCountSetterTest, CleaningTouchesOnlyExistingCounters) {
  UnreadCountSetter::cleanUnreadCountForChatId("c1", false);
  EXPECT_EQ(m_posts, 0);
  EXPECT_FALSE(kit::UserDefaults::standard().hasKey("unreadChatMsgCount7"));

  UnreadCountSetter::increaseUnreadCount(4, "c1", false);
  UnreadCountSetter::cleanUnreadCountForChatId("c2", false);
  EXPECT_EQ(m_posts, 1);
  UnreadCountSetter::cleanUnreadCountForChatId("c1", false);
  EXPECT_EQ(UnreadCountSetter::unreadCountForChatId("c1", false), "0");
  EXPECT_EQ(m_posts, 2);
}

}  // namespace
}  // namespace hl
