// Several accounts on one device, and outside texts that look like SQL: each
// touches only its own rows.
#include "store/StoreTestSupport.h"

namespace hl {
namespace {

// Runs the store facade against a test database to check two things: accounts sharing a device
// stay apart, and texts containing SQL are handled as plain data. The account tests fill the
// tables through one helper under different sign-ins, then compare a second helper's listing with
// the exact lines expected. The parameterized tests store two ordinary ids beside one SQL-like id,
// act on the odd one and count what remains. Which rows a call reaches depends on who is signed in
// at that moment, so each sign-in must come before the calls it is meant to govern.
class AccountsStoreTest : public testing::StoreTest {
 protected:
  // Signs in as the session set-up does and stores one of everything.
  static void signInAndStore(const std::string& userId, const std::string& tag) {
    signIn(userId);
    // Has to run before the saves below: on a change of account it empties classMembersTable,
    // which would take the new member row with it. A failed ASSERT leaves only this helper, and
    // the calling test carries on.
    ASSERT_TRUE(sqliteADO::switchOwnerTo(userId));
    ADT_JoinedFriendInfo f;
    f.m_strFriendId = "1062_" + tag;
    f.m_strNickName = "friend " + tag;
    f.usertype = "1";
    ASSERT_TRUE(sqliteADO::saveFriendInfoToDB(f));
    ADTIMGroup g;
    g.m_strGroupId = "300";  // both accounts are in the same class group
    g.m_strGroupName = "group of " + tag;
    ASSERT_TRUE(sqliteADO::saveGroupToDB(g));
    // The group number 300 must match the group id "300" saved above, because visible() reaches
    // members only through their group's m_arrMember.
    ASSERT_TRUE(sqliteADO::saveContactToDB(kit::Json::array({{{"id", "member-" + tag}}}), 300));
    MyClassListDTO c;
    c.classroomIdStr = "class-" + tag;
    c.classNameStr = "class " + tag;
    c.taskid = "task-" + tag;
    ASSERT_TRUE(sqliteADO::saveMyManageClassInfoToDB(c));
    ASSERT_TRUE(sqliteADO::saveMyJoinedClassInfoToDB(c));
    ASSERT_TRUE(sqliteADO::saveUserAllClassInfoToDB(c));
    ADTChatMessage m;
    m.m_idInDB = "1";  // local ids may repeat across accounts
    m.m_chatId = "1062_" + tag;
    m.m_contentType = 1;
    m.m_messageStatus = 3;
    m.m_strMessageBody = "message " + tag;
    ASSERT_TRUE(sqliteADO::insertMessage(m));
    AddFriendListDTO member;
    member.index = "m-" + tag;
    member.friendUserId = tag;
    ASSERT_TRUE(sqliteADO::saveClassMembers(member));
    BPushModel mark;
    mark.type = 3;
    mark.sub_type = tag;
    ASSERT_TRUE(sqliteADO::saveBPushModel(mark));
  }

  // What the signed-in account sees, as one line per table.
  static std::vector<std::string> visible() {
    // The order of the blocks below is the order of the expected lists, since the tests compare
    // whole vectors.
    std::vector<std::string> seen;
    for (const auto& f : sqliteADO::queryFriendInfoFromFriendTable()) seen.push_back("friend:" + *f.m_strNickName);
    for (const auto& group : sqliteADO::queryFriendWithNameOrFriendPhone(std::nullopt, std::nullopt)) {
      for (const auto& f : group) seen.push_back("search:" + *f.m_strNickName);
    }
    for (const auto& g : sqliteADO::queryAllGroupFromDB()) {
      seen.push_back("group:" + g.m_strGroupName);
      for (const auto& m : g.m_arrMember) seen.push_back("member:" + m.m_strId);
    }
    for (const auto& c : sqliteADO::queryMyManageClassWithNameSchoolNameOrClassLevel(std::nullopt, std::nullopt)) {
      seen.push_back("managed:" + *c.classNameStr);
    }
    for (const auto& c : sqliteADO::queryMyjoinedClassWithNameSchoolNameOrClassLevel("", std::nullopt)) {
      seen.push_back("joined:" + *c.classNameStr);
    }
    for (const auto& c : sqliteADO::queryUserAllClassListWithUserId(LoginUserUtil::remoteId())) {
      seen.push_back("all:" + *c.classNameStr);
    }
    // A chat list that cannot be read gives nullopt; it becomes an empty list here, so the failure
    // shows up as a missing "chat:" line.
    std::vector<ADTChatMessage> chats = sqliteADO::queryCellChatLastMsg().value_or(std::vector<ADTChatMessage>());
    for (const auto& m : chats) seen.push_back("chat:" + m.m_strMessageBody);
    // Added even when the count is 0, so an account without messages still yields "unread:0".
    seen.push_back("unread:" + std::to_string(sqliteADO::numOfUnreadedMessage()));
    // Both tags are looked up whoever is signed in, so a class member left behind by the other
    // account would appear in the list.
    for (const auto& m : sqliteADO::getMemberInfoWith("a")) seen.push_back("classmember:" + *m.friendUserId);
    for (const auto& m : sqliteADO::getMemberInfoWith("b")) seen.push_back("classmember:" + *m.friendUserId);
    for (const auto& m : sqliteADO::queryBPushModelAll()) seen.push_back("mark:" + m.sub_type);
    return seen;
  }
};

TEST_F(AccountsStoreTest, EachAccountSeesOnlyItsOwnRows) {
  signInAndStore("1001", "a");
  signInAndStore("1002", "b");
  // The second sign-in emptied the owner-less tables of the first account.
  EXPECT_EQ(visible(), (std::vector<std::string>{"friend:friend b", "search:friend b", "group:group of b",
                                                 "member:member-b", "managed:class b", "joined:class b", "all:class b",
                                                 "chat:message b", "unread:1", "classmember:b", "mark:b"}));

  signIn("1001");
  ASSERT_TRUE(sqliteADO::switchOwnerTo("1001"));
  // There is no "classmember:" line: account 1002's sign-in deleted that row, and switching back
  // deleted 1002's own. The mark survives because bPushModelTable has a userid column.
  EXPECT_EQ(visible(), (std::vector<std::string>{"friend:friend a", "search:friend a", "group:group of a",
                                                 "member:member-a", "managed:class a", "joined:class a", "all:class a",
                                                 "chat:message a", "unread:1", "mark:a"}));
  // The row for "task-b" is still stored, but under 1002. Neither lookup takes a user id, so the
  // signed-in account alone has to rule it out.
  EXPECT_EQ(sqliteADO::queryClassNameWithTaskid("task-b"), std::nullopt);
  EXPECT_EQ(sqliteADO::queryUserAllClassListWithTaskId("task-b"), std::nullopt);
}

TEST_F(AccountsStoreTest, OneAccountsWritesAndDeletesLeaveTheOthersRowsAlone) {
  signInAndStore("1001", "a");
  signInAndStore("1002", "b");
  // Both accounts hold a message with local id "1". Only 1002's may change here, which the unread
  // count of 1 for account 1001 confirms further down.
  ASSERT_TRUE(sqliteADO::updateMsgStatusToWithCid(1, "1"));
  ASSERT_TRUE(sqliteADO::deleteAnMsgWith("1"));
  ASSERT_TRUE(sqliteADO::deleteFriendTable());
  ASSERT_TRUE(sqliteADO::deleteMymanageClassTable());
  ASSERT_TRUE(sqliteADO::deleteMyjoinedClassTable());
  ASSERT_TRUE(sqliteADO::deleteUserAllClassTable());
  ADTIMGroup renamed;
  renamed.m_strGroupId = "300";
  renamed.m_strGroupName = "renamed by b";
  ASSERT_TRUE(sqliteADO::updateGroupName(renamed));
  ASSERT_TRUE(sqliteADO::deleteGroupWith("300"));
  ASSERT_TRUE(sqliteADO::clearContactTable());
  // What is left comes from the tables that the deletes above did not touch, plus the unread
  // count, which fell from 1 to 0 with the deleted message.
  EXPECT_EQ(visible(), (std::vector<std::string>{"unread:0", "classmember:b", "mark:b"}));

  // Signs in without switchOwnerTo, so no table is emptied and the checks below see just what
  // 1002's writes and deletes left.
  signIn("1001");
  EXPECT_EQ(sqliteADO::numOfUnreadedMessage(), 1);
  EXPECT_EQ(sqliteADO::queryFriendInfoFromFriendTable().size(), 1u);
  EXPECT_EQ(sqliteADO::queryGroupWith("300")->m_strGroupName, "group of a");
  EXPECT_EQ(sqliteADO::queryMyManageClassWithNameSchoolNameOrClassLevel(std::nullopt, std::nullopt).size(), 1u);
  EXPECT_EQ(sqliteADO::queryUserAllClassListWithUserId("1001").size(), 1u);
}

TEST_F(AccountsStoreTest, SigningInAgainAsTheSameAccountKeepsItsRows) {
  signInAndStore("1001", "a");
  ASSERT_TRUE(sqliteADO::switchOwnerTo("1001"));
  EXPECT_EQ(sqliteADO::queryBPushModelAll().size(), 1u);
  // This is the check that depends on the early return in switchOwnerTo: the remembered owner is
  // already "1001", so the delete is skipped. The mark above has an owner column and would outlast
  // a switch anyway.
  EXPECT_EQ(sqliteADO::getMemberInfoWith("a").size(), 1u);
}

// --- Texts that look like SQL ----------------------------------------------------------

const char* const kHostile[] = {
    "1 OR 1=1",
    "'; DROP TABLE messageTable; --",
    "1' OR '1'='1",
    "\" OR \"\"=\"",
    "%",
    "1; DELETE FROM friendTable",
};

// Gives each touched table three rows, with ids "1", "2" and the parameter. A condition that
// matched too much would therefore also hit an ordinary row and change the counts.
class InjectionStoreTest : public testing::StoreTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    signIn("42");
    for (const std::string& id : {std::string("1"), std::string("2"), std::string(GetParam())}) {
      ADTChatMessage m;
      m.m_idInDB = id;
      m.m_chatId = id;
      m.m_contentType = 1;
      m.m_messageStatus = 3;
      ASSERT_TRUE(sqliteADO::insertMessage(m));
      ADT_JoinedFriendInfo f;
      f.m_strFriendId = id;
      f.m_strNickName = id;
      ASSERT_TRUE(sqliteADO::saveFriendInfoToDB(f));
      ADTIMGroup g;
      g.m_strGroupId = id;
      g.m_strGroupName = id;
      ASSERT_TRUE(sqliteADO::saveGroupToDB(g));
      ASSERT_TRUE(sqliteADO::insertUserTB(id, "pw", id, "1"));
      LoginReturnInfoDTO answer;
      answer.userId = id;
      answer.token = "token " + id;
      ASSERT_TRUE(sqliteADO::saveLoginUserReturnInfo(answer));
      BPushModel mark;
      mark.type = 3;
      mark.sub_type = id;
      ASSERT_TRUE(sqliteADO::saveBPushModel(mark));
    }
  }
};

TEST_P(InjectionStoreTest, AnIdLikeSqlTouchesOnlyItsOwnRow) {
  const std::string hostile = GetParam();
  ASSERT_TRUE(sqliteADO::updateMsgStatusToWithCid(1, hostile));
  // All three messages start with status 3 and one moves to 1, leaving 2. Were "1 OR 1=1" read as
  // a condition, every row would change and the count would be 0.
  EXPECT_EQ(sqliteADO::numOfUnreadedMessage(), 2);
  ASSERT_TRUE(sqliteADO::updateMsgUrlWith("changed", hostile));
  EXPECT_EQ(sqliteADO::queryAllMessagesWithChatId(hostile)->at(0).m_strMessageBody, "changed");
  EXPECT_EQ(sqliteADO::queryAllMessagesWithChatId("1")->at(0).m_strMessageBody, "");
  ASSERT_TRUE(sqliteADO::deleteAnMsgWith(hostile));
  EXPECT_EQ(sqliteADO::queryAllMessages(0)->size(), 2u);

  // For the two texts with a single quote this also shows that a name comes back from the store
  // exactly as it was given.
  EXPECT_EQ(sqliteADO::querySomeoneFriendInfoFromFriendTable(hostile).m_strNickName, hostile);
  ASSERT_TRUE(sqliteADO::deleteFriendInfoWithFriendId(hostile));
  EXPECT_EQ(sqliteADO::queryFriendInfoFromFriendTable().size(), 2u);

  EXPECT_EQ(sqliteADO::nameOfGroup(hostile), hostile);
  ASSERT_TRUE(sqliteADO::deleteGroupWith(hostile));
  EXPECT_EQ(sqliteADO::queryAllGroupFromDB().size(), 2u);

  EXPECT_EQ(sqliteADO::queryLoginUserReturnInfo(hostile).token, "token " + hostile);
  ASSERT_TRUE(sqliteADO::deleteLoginuserreturnInfo(hostile));
  EXPECT_EQ(sqliteADO::queryLoginUserReturnInfo("1").token, "token 1");
  ASSERT_TRUE(sqliteADO::deleteUserWithName(hostile));
  EXPECT_EQ(sqliteADO::queryAllUser()->size(), 2u);
  // SetUp stores no children rows, so the update matches nothing and still has to succeed. The
  // column name must be a real one, as it is checked against the table's columns.
  ASSERT_TRUE(sqliteADO::modifyUserChildrenInfo(hostile, "isActive", hostile));

  // All three marks have type 3, so only the parameter tells them apart.
  ASSERT_TRUE(sqliteADO::deleteBPushModelWithTypeAndParam(3, hostile));
  EXPECT_EQ(sqliteADO::queryBPushModelAll().size(), 2u);

  // Every table is still there.
  std::int64_t tables = 0;
  // Asks the connection directly for the schema. The name filter leaves out SQLite's own tables,
  // such as sqlite_sequence, which AUTOINCREMENT columns bring in.
  SqliteDataManager::sharedInstance()->query(
      "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'", {},
      [&](const SqlRow& r) { tables = r.int64(0); });
  // 17 tables created before the ALTER plus 7 after it; adding a table to the schema means raising
  // this number.
  EXPECT_EQ(tables, 24);
}

TEST_P(InjectionStoreTest, ASearchTextLikeSqlFindsOnlyWhatContainsIt) {
  const std::string hostile = GetParam();
  // "%" and "_" are taken literally; a name with a quote is stored with the marker,
  // which a search text holding the quote does not match.
  std::size_t expected = hostile.find('\'') != std::string::npos ? 0u : 1u;
  // Results come grouped by index letter, so the group sizes are summed. For "%" the sum is 1; as
  // a wildcard it would match all three friends.
  std::size_t found = 0;
  for (const auto& group : sqliteADO::queryFriendWithNameOrFriendPhone(hostile, "42")) found += group.size();
  EXPECT_EQ(found, expected);
}

// Six texts through two tests make twelve cases, each with its own SetUp.
INSTANTIATE_TEST_SUITE_P(Texts, InjectionStoreTest, ::testing::ValuesIn(kHostile));

}  // namespace
}  // namespace hl
