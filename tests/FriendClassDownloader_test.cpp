// The refresh of the stored friends and classes against the stand-in platform: what
// each answer leaves in the tables, the class preselected for the pickers, and what
// the delegate is told.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CommandTableSupport.h"
#include "contacts/ADT_JoinedFriendInfo.h"
#include "contacts/FriendClassDownloader.h"
#include "store/LoginUserUtil.h"

namespace hl {
namespace {

struct Outcomes : FriendClassDownloaderDelegate {
  std::vector<bool> friends;
  std::vector<bool> classes;
  void downloadFriendsFinish(bool succeeded) override { friends.push_back(succeeded); }
  void downloadClassesFinish(bool succeeded) override { classes.push_back(succeeded); }
};

class FriendClassDownloaderTest : public catalogue_test::CommandTableTest {
 protected:
  void SetUp() override {
    CommandTableTest::SetUp();
    ASSERT_TRUE(LoginUserUtil::writeDictionaryToPlist(kit::Json{{"userId", kUserId}, {"userName", "赵老师"}}));
    sqliteADO::deleteFriendTable();
    outcomes = std::make_shared<Outcomes>();
    downloader = std::make_shared<FriendClassDownloader>(outcomes);
  }

  void answer(const std::string& command, kit::Json envelope) {
    platform.registerCommand(standin::Service::Terminal, command,
                             [envelope](const standin::CommandRequest&) { return standin::Reply(envelope); });
  }
  bool settled(const std::function<bool()>& done) { return kit::RunLoop::main().runUntil(done, 10.0); }

  static std::vector<std::string> names(const std::vector<MyClassListDTO>& classes) {
    std::vector<std::string> out;
    for (const auto& c : classes) out.push_back(c.classNameStr.value_or(""));
    return out;
  }
  static std::vector<std::string> storedFriendNames() {
    std::vector<std::string> out;
    for (const auto& f : sqliteADO::queryFriendInfoFromFriendTable()) out.push_back(f.m_strNickName.value_or(""));
    return out;
  }

  std::shared_ptr<Outcomes> outcomes;
  std::shared_ptr<FriendClassDownloader> downloader;
};

TEST_F(FriendClassDownloaderTest, AFriendListReplacesTheStoredFriendsAndAnEmptyOneKeepsThem) {
  ADT_JoinedFriendInfo old;
  old.m_strFriendId = "1062_9";
  old.m_strNickName = "旧朋友";
  ASSERT_TRUE(sqliteADO::saveFriendInfoToDB(old));

  answer("getJoinedFriendList", {{"ret", 0}, {"data", kit::Json::array()}});
  downloader->downloadFriends();
  ASSERT_TRUE(settled([&] { return outcomes->friends.size() == 1; }));
  EXPECT_TRUE(outcomes->friends[0]);
  EXPECT_EQ(storedFriendNames(), std::vector<std::string>{"旧朋友"});

  answer("getJoinedFriendList",
         {{"ret", 0},
          {"data", kit::Json::array({{{"userId", 21}, {"friendName", "O'Brien"}, {"usertype", "1"}},
                                     {{"userId", "22"}, {"friendName", nullptr}, {"tureName", "孙丽"}}})}});
  downloader->downloadFriends();
  ASSERT_TRUE(settled([&] { return outcomes->friends.size() == 2; }));
  EXPECT_TRUE(outcomes->friends[1]);
  const auto stored = sqliteADO::queryFriendInfoFromFriendTable();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].m_strFriendId, std::optional<std::string>("1062_21"));
  EXPECT_EQ(stored[0].m_strNickName, std::optional<std::string>("O'Brien"));
  EXPECT_EQ(stored[1].m_strNickName, std::optional<std::string>(""));
  EXPECT_EQ(stored[1].userTureName, std::optional<std::string>("孙丽"));
}

TEST_F(FriendClassDownloaderTest, ARefusalOrATransportFailureChangesNothingAndReportsFailure) {
  ADT_JoinedFriendInfo old;
  old.m_strFriendId = "1062_9";
  old.m_strNickName = "旧朋友";
  ASSERT_TRUE(sqliteADO::saveFriendInfoToDB(old));
  answer("getJoinedFriendList", {{"ret", 1}, {"msg", "不行"}, {"data", kit::Json::array({{{"userId", 5}}})}});
  answer("getJoinedClassroomList", {{"ret", 1}, {"msg", "不行"}});
  downloader->downloadFriends();
  downloader->downloadClasses();
  ASSERT_TRUE(settled([&] { return outcomes->friends.size() == 1 && outcomes->classes.size() == 1; }));
  EXPECT_FALSE(outcomes->friends[0]);
  EXPECT_FALSE(outcomes->classes[0]);
  EXPECT_EQ(storedFriendNames(), std::vector<std::string>{"旧朋友"});

  platform.registerCommand(standin::Service::Terminal, "getJoinedFriendList",
                           [](const standin::CommandRequest&) { return standin::Reply(kit::Json(), 500); });
  downloader->downloadFriends();
  ASSERT_TRUE(settled([&] { return outcomes->friends.size() == 2; }));
  EXPECT_FALSE(outcomes->friends[1]);
  EXPECT_EQ(storedFriendNames(), std::vector<std::string>{"旧朋友"});
}

TEST_F(FriendClassDownloaderTest, ClassListsFillTheirTablesMembersAndThePreselectedClass) {
  answer("getJoinedClassroomList",
         {{"ret", 0},
          {"data", kit::Json::array({{{"classroomId", "31"}, {"className", "一班"}, {"taskid", "401"}}})},
          {"data2", kit::Json::array({{{"classroomId", "32"}, {"className", "二班"}},
                                      {{"classroomId", "31"}, {"className", "一班"}}})}});
  answer("getClassroomRemListByCId",
         {{"ret", 0}, {"data", kit::Json::array({{{"id", "m7"}, {"userId", "77"}, {"nickName", "孙家长"}}})}});
  downloader->downloadClasses();
  ASSERT_TRUE(settled([&] { return outcomes->classes.size() == 1; }));
  EXPECT_TRUE(outcomes->classes[0]);
  EXPECT_EQ(names(sqliteADO::queryMyManageClassWithNameSchoolNameOrClassLevel("", kUserId)),
            std::vector<std::string>{"一班"});
  EXPECT_EQ(names(sqliteADO::queryMyjoinedClassWithNameSchoolNameOrClassLevel("", kUserId)),
            (std::vector<std::string>{"二班", "一班"}));
  // A class listed as managed and joined is in the all-class table twice.
  EXPECT_EQ(names(sqliteADO::queryUserAllClassListWithUserId(kUserId)),
            (std::vector<std::string>{"一班", "二班", "一班"}));
  EXPECT_EQ(kit::UserDefaults::standard().stringForKey("KEY_CURRENT_CLASSROOM_PLUS_SELECTED_CLASSROOMID"), "31");

  // One member request per class; the members arrive after the delegate was told.
  ASSERT_TRUE(settled([&] { return !sqliteADO::getMemberInfoWith("77").empty(); }));
  EXPECT_EQ(sqliteADO::getMemberInfoWith("77").front().friendName, std::optional<std::string>("孙家长"));

  // Only managed classes: the joined table is emptied. No class at all: no preselection.
  answer("getJoinedClassroomList",
         {{"ret", 0}, {"data", kit::Json::array({{{"classroomId", "33"}, {"className", "三班"}}})}});
  downloader->downloadClasses();
  ASSERT_TRUE(settled([&] { return outcomes->classes.size() == 2; }));
  EXPECT_TRUE(sqliteADO::queryMyjoinedClassWithNameSchoolNameOrClassLevel("", kUserId).empty());
  EXPECT_EQ(kit::UserDefaults::standard().stringForKey("KEY_CURRENT_CLASSROOM_PLUS_SELECTED_CLASSROOMID"), "33");
  answer("getJoinedClassroomList", {{"ret", 0}});
  downloader->downloadClasses();
  ASSERT_TRUE(settled([&] { return outcomes->classes.size() == 3; }));
  EXPECT_TRUE(sqliteADO::queryUserAllClassListWithUserId(kUserId).empty());
  EXPECT_FALSE(kit::UserDefaults::standard().stringForKey("KEY_CURRENT_CLASSROOM_PLUS_SELECTED_CLASSROOMID"));
}

TEST_F(FriendClassDownloaderTest, AGoneDelegateIsNotToldButTheTablesAreStillWritten) {
  answer("getJoinedFriendList", {{"ret", 0}, {"data", kit::Json::array({{{"userId", 8}, {"friendName", "李四"}}})}});
  downloader->downloadFriends();
  std::weak_ptr<Outcomes> gone = outcomes;
  outcomes.reset();
  ASSERT_TRUE(gone.expired());
  ASSERT_TRUE(settled([&] { return storedFriendNames() == std::vector<std::string>{"李四"}; }));
}

}  // namespace
}  // namespace hl
