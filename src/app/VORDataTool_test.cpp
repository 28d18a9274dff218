/*
 * Drives the shared mark tool through its push, catch-up and clear entry points and checks what
 * reaches the mark list, the store, the user defaults and the notification centre. Most checks
 * compare the tool's list with the rows read straight from the store, because the two have to
 * change together. The tool outlives each test, so the fixture signs an account in and rereads the
 * marks before a test, and rereads them once more after the store is closed. Clears work on the
 * global queue and post through the main run loop, so a test waits for the queue and then drains
 * the loop before it looks.
 */
#include "app/VORDataTool.h"

#include <gtest/gtest.h>

#include <thread>

#include "app/AppTestSupport.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/UserDefaults.h"
#include "store/sqliteADO.h"

namespace hl {
namespace {

using Mark = std::pair<std::int32_t, std::string>;  // (type, sub type)

// Collects what the tool posts while a test runs: posts counts mark changes, and removals keeps
// one text for each removal notification in the order they came.
class VORDataToolTest : public testing::AppStoreTest {
 protected:
  void SetUp() override {
    AppStoreTest::SetUp();
    signIn("58031");
    // Replaces whatever list an earlier test left in the shared tool; it comes after the sign-in
    // because marks belong to an account.
    tool.reloadPushList();
    auto& center = kit::NotificationCenter::defaultCenter();
    // The fixture itself is the observer for all three names, so the single removeObserver call in
    // TearDown drops them together.
    center.addObserver(this, KBDPushToNotify, [this](const kit::Notification&) { ++posts; });
    for (const char* name : {keyfordissolvegroup, keydissolvefriend}) {
      // Flattens a removal into name:chat id:tip. A null object reads as "null" and a user info
      // that is no text as "?", so a wrong post fails the comparison instead of crashing the test.
      center.addObserver(this, name, [this](const kit::Notification& n) {
        const auto* chat = static_cast<const std::string*>(n.object);
        removals.push_back(n.name + ":" + (chat ? *chat : "null") + ":" +
                           (n.userInfo.is_string() ? n.userInfo.get<std::string>() : "?"));
      });
    }
  }
  void TearDown() override {
    // Background clears have to end first, since they can still queue a post. The observers
    // capture this fixture, so they are removed before it is destroyed.
    kit::dispatch::waitGlobalIdle();
    kit::RunLoop::main().reset();
    kit::NotificationCenter::defaultCenter().removeObserver(this);
    AppStoreTest::TearDown();
    tool.reloadPushList();  // the store is closed: no marks
  }

  // Reduces marks to sorted pairs, so a comparison ignores the order of the list and of the
  // store's rows but still notices a duplicate.
  static std::vector<Mark> marks(const std::vector<BPushModel>& list) {
    std::vector<Mark> out;
    for (const BPushModel& m : list) out.emplace_back(m.type, m.sub_type);
    std::sort(out.begin(), out.end());
    return out;
  }
  std::vector<Mark> listed() const { return marks(tool.pushList()); }
  // Reads the rows without going through the tool; checking it beside listed() shows a change that
  // reached only one of the two.
  static std::vector<Mark> stored() { return marks(sqliteADO::queryBPushModelAll()); }

  // Clears and waits for the background work and the post on the main loop.
  void clear(const kit::Json& dictionary) {
    tool.checkBPushMinus(dictionary);
    // Queue first, loop second: the background work is what queues the post, so draining earlier
    // could miss it.
    kit::dispatch::waitGlobalIdle();
    kit::RunLoop::main().drain();
  }

  // Spells the key out instead of calling pushLocalKey, so a changed key format is noticed. It
  // reads account 58031 whoever is signed in.
  static long long newestId(int code) {
    return kit::UserDefaults::standard().integerForKey("bPushPrefix_58031_" + std::to_string(code));
  }

  // Takes the whole chat id, prefix included: "106277" for group 77. A failed ASSERT in these
  // helpers ends only the helper, not the calling test.
  static void storeGroupWithMessage(const std::string& chatId) {
    ADTIMGroup group;
    group.m_strGroupId = chatId;
    group.m_strGroupName = "group " + chatId;
    ASSERT_TRUE(sqliteADO::saveGroupToDB(group));
    storeMessage(chatId);
  }
  static void storeFriendWithMessage(const std::string& chatId) {
    ADT_JoinedFriendInfo f;
    f.m_strFriendId = chatId;
    f.m_strNickName = "friend";
    f.usertype = "1";
    ASSERT_TRUE(sqliteADO::saveFriendInfoToDB(f));
    storeMessage(chatId);
  }
  // The chat id doubles as the message's own database id, so a chat gets one message here; a
  // second one would need another id.
  static void storeMessage(const std::string& chatId) {
    ADTChatMessage m;
    m.m_idInDB = chatId;
    m.m_chatId = chatId;
    m.m_contentType = 1;
    m.m_strMessageBody = "hello";
    ASSERT_TRUE(sqliteADO::insertMessage(m));
  }
  // A query that returns no result counts as 0, the same as a chat without messages.
  static std::size_t messagesOf(const std::string& chatId) {
    return sqliteADO::queryAllMessagesWithChatId(chatId).value_or(std::vector<ADTChatMessage>()).size();
  }

  VORDataTool& tool = VORDataTool::sharedVORDataTool();
  int posts = 0;
  std::vector<std::string> removals;
};

// Types, sub types and ids arrive as numbers or as texts, and "16abc" is recorded as 16. The two
// class-feed rows give two marks, (2, "7") and (2, ""), because the sub type text is part of a
// mark's identity.
TEST_F(VORDataToolTest, EachKindOfPushRaisesItsMarkAndRecordsItsNewestId) {
  struct Case {
    kit::Json payload;
    std::optional<Mark> mark;  // nullopt: no mark
    int code;                  // 0: no newest id
    long long id;
  };
  const Case cases[] = {
      {{{"type", "3"}, {"sub_type", "20"}, {"src_id", "11"}}, Mark{3, "20"}, 1001, 11},
      {{{"type", 2}, {"sub_type", "7"}, {"src_id", 12}}, Mark{2, "7"}, 1002, 12},
      {{{"type", "2"}, {"src_id", "13"}}, Mark{2, ""}, 1002, 13},  // any sub type
      {{{"type", "3"}, {"sub_type", "14"}, {"src_id", "14"}}, Mark{3, "14"}, 1003, 14},
      {{{"type", "3"}, {"sub_type", 3}, {"src_id", "15"}}, Mark{3, "3"}, 1004, 15},
      {{{"type", "3"}, {"sub_type", "2"}, {"src_id", "16abc"}}, Mark{3, "2"}, 1005, 16},
      {{{"type", "3"}, {"sub_type", "4"}, {"src_id", "17"}}, Mark{3, "4"}, 1006, 17},
      {{{"type", "3"}, {"sub_type", "5"}, {"src_id", "18"}}, std::nullopt, 0, 0},
      {{{"type", "1"}, {"sub_type", "20"}, {"src_id", "19"}}, std::nullopt, 0, 0},
      {{{"type", "4"}, {"src_id", "20"}}, std::nullopt, 0, 0},
      {{{"sub_type", "14"}, {"src_id", "21"}}, std::nullopt, 0, 0},  // no type
  };
  std::vector<Mark> expected;
  // The rows build on each other: expected keeps the earlier marks, so each row also shows that it
  // replaced none of them.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.payload.dump());
    int before = posts;
    tool.checkBPushInput(c.payload);
    if (c.mark) expected.push_back(*c.mark);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed(), expected);
    EXPECT_EQ(stored(), expected);
    EXPECT_EQ(posts, before + (c.mark ? 1 : 0));
    if (c.code) {
      EXPECT_EQ(newestId(c.code), c.id);
    }
  }
  EXPECT_EQ(tool.pushLocalKey(1003), "bPushPrefix_58031_1003");
  EXPECT_TRUE(tool.checkHaveMenuOne());
  EXPECT_TRUE(tool.checkHaveMenuTwo());
  EXPECT_TRUE(tool.checkHaveMenuThree());
  // The type 1 payload raised no mark, so this stays false, while checkHaveMenuOne is true through
  // the friend request's sub type 20.
  EXPECT_FALSE(tool.checkJushNews());
  EXPECT_TRUE(tool.checkInteractZY());
  EXPECT_TRUE(tool.checkInteractTZ());
  EXPECT_TRUE(tool.checkInteractDP());
  EXPECT_TRUE(tool.checkInteractCJ());
}

TEST_F(VORDataToolTest, ASecondPushOfAKindUpdatesItsMarkAndOnlyHomeworkTellsTheScreens) {
  tool.checkBPushInput({{"type", "3"}, {"sub_type", "14"}, {"title", "作业一"}, {"src_id", "1"}});
  tool.checkBPushInput({{"type", "3"}, {"sub_type", "14"}, {"title", "作业二"}, {"src_id", "2"}});
  // One post for the homework's insert and one for its update. The two notices below add a single
  // post, for the insert, which makes 3.
  EXPECT_EQ(posts, 2);
  tool.checkBPushInput({{"type", "3"}, {"sub_type", "2"}, {"title", "通知一"}, {"src_id", "3"}});
  tool.checkBPushInput({{"type", "3"}, {"sub_type", "2"}, {"title", "通知二"}, {"opentype", "2"}, {"src_id", "4"}});
  EXPECT_EQ(posts, 3);  // the notice's update posts nothing

  std::vector<BPushModel> rows = sqliteADO::queryBPushModelAll();
  // Four pushes leave two rows, one for each (type, sub type) pair.
  ASSERT_EQ(rows.size(), 2u);
  std::vector<BPushModel> list = tool.pushList();
  ASSERT_EQ(list.size(), 2u);
  for (const BPushModel& row : rows) {
    // The list's record changes with the stored row.
    auto inList =
        std::find_if(list.begin(), list.end(), [&](const BPushModel& m) { return m.sub_type == row.sub_type; });
    // Has to stop the test here, because the lines below dereference the iterator.
    ASSERT_NE(inList, list.end());
    EXPECT_EQ(inList->title, row.title);
    EXPECT_EQ(inList->src_id, row.src_id);
    EXPECT_EQ(inList->opentype, row.opentype);
  }
  // The order of the rows is not fixed, so either one may hold the newer title.
  EXPECT_EQ(rows[0].title == "作业二" || rows[1].title == "作业二", true);
  EXPECT_EQ(rows[0].title == "通知二" || rows[1].title == "通知二", true);
}

TEST_F(VORDataToolTest, MalformedPayloadsAreIgnored) {
  // Covers values that are no dictionary, fields of the wrong kind, a type too large for 64 bits
  // and a sub type that differs from homework's 14 only in its sign. The last one is a removal
  // push without a usable id, which raises no mark either.
  const kit::Json payloads[] = {
      nullptr,
      "type=3",
      kit::Json::array({3, 14}),
      {{"type", kit::Json::object()}, {"sub_type", "14"}},
      {{"type", "3"}, {"sub_type", kit::Json::array({14})}},
      {{"type", "3"}, {"sub_type", nullptr}},
      {{"type", "99999999999999999999"}, {"sub_type", "14"}},
      {{"type", "3"}, {"sub_type", "-14"}},
      {{"type", "3"}, {"sub_type", "21"}, {"sub_id", nullptr}},
  };
  for (const kit::Json& p : payloads) tool.checkBPushInput(p);
  EXPECT_EQ(listed(), std::vector<Mark>{});
  EXPECT_EQ(posts, 0);
  // A payload whose texts are of odd types still gives a mark of its kind.
  tool.checkBPushInput({{"type", 3.9}, {"sub_type", "14"}, {"title", kit::Json::array()}, {"src_id", true}});
  // Type 3.9 is read as 3, the array title as an empty text and the id true as 1.
  EXPECT_EQ(listed(), (std::vector<Mark>{{3, "14"}}));
  EXPECT_EQ(tool.pushList()[0].title, "");
  EXPECT_EQ(newestId(1003), 1);
}

TEST_F(VORDataToolTest, RemovalPushesDeleteWhatIsStoredAndAlwaysTellTheScreens) {
  // Group 78 is the bystander: several of the malformed ids below begin with or contain 78, and
  // its row and message must survive them.
  storeGroupWithMessage("106277");
  storeGroupWithMessage("106278");
  storeFriendWithMessage("1062_501");
  tool.checkBPushInput({{"type", "3"}, {"sub_type", "21"}, {"sub_id", "77"}, {"content", "群已解散"}});
  EXPECT_FALSE(sqliteADO::queryGroupWith("106277"));
  EXPECT_EQ(messagesOf("106277"), 0u);
  tool.checkBPushInput({{"type", "3"}, {"sub_type", "22"}, {"sub_id", 501}, {"content", "好友已删除"}});
  // The friend query returns a record in any case; an absent id in it means that nothing was
  // found.
  EXPECT_FALSE(sqliteADO::querySomeoneFriendInfoFromFriendTable("1062_501").m_strFriendId);
  EXPECT_EQ(messagesOf("1062_501"), 0u);
  // Not stored, and ids that are not digits: only the notification.
  for (const char* id : {"99", "78 OR 1=1", "78'", "", "-78", "7 8"}) {
    tool.checkBPushInput({{"type", "3"}, {"sub_type", "21"}, {"sub_id", id}, {"content", "x"}});
  }
  EXPECT_TRUE(sqliteADO::queryGroupWith("106278"));
  EXPECT_EQ(messagesOf("106278"), 1u);
  // Two removals of stored chats plus the six ids of the loop.
  EXPECT_EQ(removals.size(), 8u);
  // Each names the chat that ended, so that only its own screen closes.
  EXPECT_EQ(removals[0], "keyfordissolvegroup:106277:群已解散");
  EXPECT_EQ(removals[1], "keydissolvefriend:1062_501:好友已删除");
  // 99 is a number, so its chat id is built although no such group is stored. The next entry comes
  // from "78 OR 1=1", which leaves the chat id empty while the tip still travels.
  EXPECT_EQ(removals[2], "keyfordissolvegroup:106299:x");
  EXPECT_EQ(removals[3], "keyfordissolvegroup::x");
  EXPECT_EQ(posts, 0);  // no marks
  EXPECT_EQ(listed(), std::vector<Mark>{});
}

TEST_F(VORDataToolTest, TheCatchUpSetsABaselineFirstAndRaisesMarksOnlyForGrowth) {
  struct Step {
    kit::Json maxids;
    std::vector<Mark> marks;  // after the step
    long long noticeId;
  };
  // The steps share one state. In the fourth, code 1002 occurs twice in one list: 5 sets the
  // baseline and 6 already counts as growth, so the mark (2, "") appears within a single call.
  const Step steps[] = {
      {kit::Json::array({{{"key", "1005"}, {"value", "120"}}}), {}, 120},  // the baseline
      {kit::Json::array({{{"key", "1005"}, {"value", "121"}}}), {{3, "2"}}, 121},
      {kit::Json::array({{{"key", "1005"}, {"value", "120"}}}), {{3, "2"}}, 121},  // not greater
      {kit::Json::array({{{"key", 1002}, {"value", 5}}, {{"key", "1002"}, {"value", "6"}}}), {{2, ""}, {3, "2"}}, 121},
      {kit::Json::array({{{"key", "1007"}, {"value", "1"}}, {{"key", "1007"}, {"value", "9"}}}),
       {{2, ""}, {3, "2"}},
       121},
      {kit::Json::array({"junk", nullptr, {{"key", "1001"}}, {{"value", "3"}}}), {{2, ""}, {3, "2"}}, 121},
      {"not a list", {{2, ""}, {3, "2"}}, 121},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.maxids.dump());
    tool.checkBPushOffLine(s.maxids);
    EXPECT_EQ(listed(), s.marks);
    EXPECT_EQ(stored(), s.marks);
    EXPECT_EQ(newestId(1005), s.noticeId);
  }
  EXPECT_EQ(newestId(1002), 6);
  EXPECT_EQ(newestId(1007), 9);  // stored, raises nothing

  // Another account starts from no baseline.
  kit::UserDefaults::standard().setString("KEY_REMOTEID", "58032");
  // Only the user default has changed, not the store's owner, so the same two marks are listed.
  // The 500 is this account's first id for homework and raises nothing.
  tool.checkBPushOffLine(kit::Json::array({{{"key", "1003"}, {"value", "500"}}}));
  EXPECT_EQ(kit::UserDefaults::standard().integerForKey("bPushPrefix_58032_1003"), 500);
  EXPECT_EQ(listed(), (std::vector<Mark>{{2, ""}, {3, "2"}}));
}

TEST_F(VORDataToolTest, OpeningAnEntryClearsItsMarksInTheBackground) {
  for (const char* sub : {"20", "14", "2", "3", "4"}) tool.checkBPushInput({{"type", "3"}, {"sub_type", sub}});
  tool.checkBPushInput({{"type", "2"}, {"sub_type", "a"}});
  tool.checkBPushInput({{"type", "2"}, {"sub_type", "b"}});
  ASSERT_EQ(listed().size(), 7u);
  posts = 0;

  // Section and row stand in for a sub type: section 1 has 14, 2 and 3 in rows 0 to 2, and section
  // 2 row 0 is 4. A dictionary that names sub type 20 as well clears 20, whatever its position
  // says.
  struct Step {
    kit::Json clear;
    std::optional<Mark> gone;  // nullopt: nothing cleared, nothing posted
  };
  const Step steps[] = {
      {{{"type", "3"}, {"section", 1}, {"row", 1}}, Mark{3, "2"}},
      {{{"type", "3"}, {"section", 3}, {"row", 0}}, std::nullopt},  // sub type 0
      {{{"type", 3}, {"section", "1"}, {"row", "0"}}, Mark{3, "14"}},
      {{{"type", "3"}, {"section", 1}, {"row", 2}}, Mark{3, "3"}},
      {{{"type", "3"}, {"section", 2}, {"row", 0}}, Mark{3, "4"}},
      {{{"type", "3"}, {"sub_type", "21"}}, std::nullopt},
      {{{"type", "3"}, {"sub_type", "20"}, {"section", 1}, {"row", 1}}, Mark{3, "20"}},
      {{{"type", "1"}}, std::nullopt},
      {{{"type", "5"}}, std::nullopt},
      {"junk", std::nullopt},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.clear.dump());
    std::vector<Mark> before = listed();
    int postsBefore = posts;
    clear(s.clear);
    // Each expected mark must still be listed at its step, as erasing the end iterator is
    // undefined; a mark can therefore be named by only one step.
    if (s.gone) before.erase(std::find(before.begin(), before.end(), *s.gone));
    EXPECT_EQ(listed(), before);
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(posts, postsBefore + (s.gone ? 1 : 0));
  }
  clear({{"type", "2"}});  // both class-feed marks
  EXPECT_EQ(listed(), std::vector<Mark>{});
  // Five of the steps cleared something, and the last call removed two marks with one post.
  EXPECT_EQ(posts, 6);
}

TEST_F(VORDataToolTest, EachAccountSeesItsOwnMarks) {
  // The store's owner is switched before the tool is used again. The tool rereads its marks when
  // it sees a new account id and would otherwise pick up the previous owner's rows.
  ASSERT_TRUE(sqliteADO::switchOwnerTo("58031"));
  tool.checkBPushInput({{"type", "3"}, {"sub_type", "14"}, {"title", "a"}});
  tool.checkBPushInput({{"type", "2"}, {"sub_type", "1"}, {"title", "a"}});
  EXPECT_EQ(listed(), (std::vector<Mark>{{2, "1"}, {3, "14"}}));
  // Another account signs in: it starts from its own marks.
  ASSERT_TRUE(sqliteADO::switchOwnerTo("58032"));
  signIn("58032");
  EXPECT_EQ(listed(), std::vector<Mark>{});
  EXPECT_FALSE(tool.checkInteractZY());
  tool.checkBPushInput({{"type", "3"}, {"sub_type", "14"}, {"title", "b"}});
  EXPECT_EQ(stored(), (std::vector<Mark>{{3, "14"}}));  // inserted, not an update of the other's
  EXPECT_EQ(listed(), (std::vector<Mark>{{3, "14"}}));
  // Two posts from the first account and one from the second; changing the account posts nothing.
  EXPECT_EQ(posts, 3);
  // The first account comes back to its marks as it left them.
  ASSERT_TRUE(sqliteADO::switchOwnerTo("58031"));
  signIn("58031");
  EXPECT_EQ(listed(), (std::vector<Mark>{{2, "1"}, {3, "14"}}));
  // Still "a": the second account's homework push with title "b" did not touch this account's row.
  EXPECT_EQ(sqliteADO::queryBPushModelAll().front().title, "a");
}

TEST_F(VORDataToolTest, AFailedInsertAddsNoMark) {
  // Without its table the insert fails. The mark must then stay out of the list as well, or the
  // screens would show one that the store does not have.
  ASSERT_TRUE(SqliteDataManager::sharedInstance()->execSql("DROP TABLE bPushModelTable"));
  tool.checkBPushInput({{"type", "3"}, {"sub_type", "14"}});
  EXPECT_EQ(listed(), std::vector<Mark>{});
  EXPECT_EQ(posts, 0);
}

TEST_F(VORDataToolTest, ClearsInTheBackgroundKeepTheListInStepWithTheStore) {
  // Pushes on the main thread while clears run on the global queue.
  for (int round = 0; round < 20; ++round) {
    // The sub types cycle through 0, 1 and 2, so a push can meet a mark that is still there or one
    // just cleared.
    tool.checkBPushInput({{"type", "2"}, {"sub_type", std::to_string(round % 3)}});
    tool.checkBPushInput({{"type", "3"}, {"sub_type", "14"}});
    tool.checkBPushMinus({{"type", "2"}});
    tool.checkBPushMinus({{"type", "3"}, {"sub_type", "0"}, {"section", 1}, {"row", 0}});
  }
  kit::dispatch::waitGlobalIdle();
  kit::RunLoop::main().drain();
  // Which marks remain depends on how the threads interleaved, so only the agreement of list and
  // store is checked.
  EXPECT_EQ(listed(), stored());
}

}  // namespace
}  // namespace hl
