// Login history, login records, chat peers, push marks and applications in the
// store; passwords stay out of the database.
#include <fstream>
#include <iterator>

#include "kit/foundation/Keychain.h"
#include "store/StoreTestSupport.h"

namespace hl {
namespace {

// Runs the static sqliteADO calls against a test store with account 42 signed in, following
// records from save through read and change to delete. Results are checked from two sides: through
// the matching readers, and through raw SQL, the bytes of the database file or the Keychain, which
// show where a value really ended up. The signed-in account is shared state: signing in again in
// the middle of a test changes whose rows the later calls see. Steps within a test build on each
// other, so their order matters.
class LoginStoreTest : public testing::StoreTest {
 protected:
  // The base set-up goes first, so the store is ready before an account is signed in. Tests count
  // on the id 42; the raw INSERT in the chat peer test, for one, collides only because its userId
  // equals this account.
  void SetUp() override {
    StoreTest::SetUp();
    signIn("42");
  }

  // Collects the first column of each row as text, past the DTO readers, so a test sees what is
  // stored rather than what a reader restores. Select one column; further ones are ignored.
  static std::vector<std::string> column(const std::string& sql) {
    std::vector<std::string> values;
    SqliteDataManager::sharedInstance()->query(sql, {}, [&](const SqlRow& r) { values.push_back(r.text(0)); });
    return values;
  }

  // Every text of the database file, to prove a secret is nowhere in it.
  std::string fileBytes() {
    // Binary mode keeps the bytes unchanged, since a database file is not text.
    std::ifstream in(databasePath(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

// --- Login history -----------------------------------------------------------------------

TEST_F(LoginStoreTest, HistoryPasswordsLiveInTheKeychainNotInTheDatabase) {
  ASSERT_TRUE(sqliteADO::insertUserTB("13800000001", "5F9706BFAF87B74CDA08AE7B830DC6D0", "42", "1"));
  // The apostrophe would end an SQL string literal if the name were pasted into the statement; the
  // same name is used again for the delete below.
  ASSERT_TRUE(sqliteADO::insertUserTB("o'brien", "SECOND-SECRET", "43", "3"));
  // Two empty strings, not an empty list: both rows exist and their password column is blank.
  EXPECT_EQ(column("SELECT passWord FROM userTable"), (std::vector<std::string>{"", ""}));
  EXPECT_EQ(fileBytes().find("5F9706BFAF87B74CDA08AE7B830DC6D0"), std::string::npos);

  std::optional<std::vector<kit::Json>> users = sqliteADO::queryAllUser();
  ASSERT_TRUE(users.has_value());
  ASSERT_EQ(users->size(), 2u);
  // The reader joins the row with its Keychain entry, so callers get the password although the
  // column is empty.
  EXPECT_EQ((*users)[0], (kit::Json{{"userName", "13800000001"},
                                   {"passWord", "5F9706BFAF87B74CDA08AE7B830DC6D0"},
                                   {"userId", "42"},
                                   {"userRole", "1"}}));
  EXPECT_EQ((*users)[1]["userName"], "o'brien");
  EXPECT_EQ((*users)[1]["passWord"], "SECOND-SECRET");

  ASSERT_TRUE(sqliteADO::updateUserWithPassword("NEW", "13800000001"));
  EXPECT_EQ((*sqliteADO::queryAllUser())[0]["passWord"], "NEW");
  // Login name and role must both match. This user has role 1, so role 3 hits no row; the call
  // still returns true, and the Keychain must keep NEW. The second argument is the login name, not
  // the id 42, despite the method's name.
  ASSERT_TRUE(sqliteADO::updateUserPasswordWithUserIdAndUserRole("OTHER", "13800000001", "3"));  // no such row
  EXPECT_EQ((*sqliteADO::queryAllUser())[0]["passWord"], "NEW");
  ASSERT_TRUE(sqliteADO::updateUserPasswordWithUserIdAndUserRole("THIRD", "13800000001", "1"));
  EXPECT_EQ((*sqliteADO::queryAllUser())[0]["passWord"], "THIRD");

  // The new name comes first, then the user id. Keychain entries are keyed by login name, so a
  // rename has to carry THIRD over to the new key and remove the old one; otherwise the password
  // would be lost to the reader and a stale secret left behind.
  ASSERT_TRUE(sqliteADO::updateUserWithName("13900000009", "42"));
  EXPECT_EQ((*sqliteADO::queryAllUser())[0]["userName"], "13900000009");
  EXPECT_EQ((*sqliteADO::queryAllUser())[0]["passWord"], "THIRD");
  EXPECT_EQ(kit::Keychain::get("userTable.passWord", "13800000001"), std::nullopt);

  ASSERT_TRUE(sqliteADO::deleteUserWithName("o'brien"));
  EXPECT_EQ(sqliteADO::queryAllUser()->size(), 1u);
  EXPECT_EQ(kit::Keychain::get("userTable.passWord", "o'brien"), std::nullopt);
  ASSERT_TRUE(sqliteADO::deleteAllUser());
  // An empty history is a present but empty list, distinct from nullopt.
  EXPECT_EQ(sqliteADO::queryAllUser(), std::vector<kit::Json>());
  EXPECT_EQ(kit::Keychain::get("userTable.passWord", "13900000009"), std::nullopt);
}

// --- Login records ------------------------------------------------------------------------

TEST_F(LoginStoreTest, TheAutoLoginPasswordIsKeptInTheKeychain) {
  AutoLoginInfoDTO info;
  info.userId = "42";
  info.userName = "13800000001";
  info.password = "typed password";
  info.token = "tok";
  info.isAutoLogin = "1";
  ASSERT_TRUE(sqliteADO::saveUserAutoLoginInfo(info));
  EXPECT_EQ(column("SELECT password FROM userAutoLoginInfoTable"), std::vector<std::string>{""});
  AutoLoginInfoDTO back = sqliteADO::queryUserAutoLoginInfo("42");
  EXPECT_EQ(back.password, "typed password");
  EXPECT_EQ(back.token, "tok");
  EXPECT_EQ(back.isAutoLogin, "1");

  // The column is chosen by name here, so the setter has to treat password apart from the others:
  // a plain update would write "changed" into the database.
  ASSERT_TRUE(sqliteADO::modifyUserAutoLoginInfo("42", "password", "changed"));
  EXPECT_EQ(sqliteADO::queryUserAutoLoginInfo("42").password, "changed");
  EXPECT_EQ(column("SELECT password FROM userAutoLoginInfoTable"), std::vector<std::string>{""});
  ASSERT_TRUE(sqliteADO::modifyUserAutoLoginInfo("42", "userToken", "tok2"));
  EXPECT_EQ(sqliteADO::queryUserAutoLoginInfo("42").token, "tok2");

  ASSERT_TRUE(sqliteADO::deleteUserAutoLoginInfo("42"));
  // A missing record comes back as a DTO with unset fields, so callers test userId rather than an
  // error.
  AutoLoginInfoDTO none = sqliteADO::queryUserAutoLoginInfo("42");
  EXPECT_FALSE(none.userId.has_value());
  EXPECT_FALSE(none.password.has_value());
  // This Keychain entry is keyed by user id, unlike the login history, which uses the login name.
  EXPECT_EQ(kit::Keychain::get("userAutoLoginInfoTable.password", "42"), std::nullopt);
}

TEST_F(LoginStoreTest, TheLoginAnswerKeepsItsQuoteMarkerAndTheLaterRowWins) {
  EXPECT_FALSE(sqliteADO::queryLoginUserReturnInfo("42").token.has_value());
  LoginReturnInfoDTO answer;
  // The id arrives as a number but is looked up as the text "42" below, so decoding must turn it
  // into a string.
  answer.encodeFromDictionary(kit::Json{{"userId", 42}, {"userName", "D'Arcy"}, {"token", "t1"}, {"orgin", "1"}});
  ASSERT_TRUE(sqliteADO::saveLoginUserReturnInfo(answer));
  answer.token = "t2";
  // Saving again adds a second row instead of replacing the first; the reader must then pick t2
  // over t1.
  ASSERT_TRUE(sqliteADO::saveLoginUserReturnInfo(answer));
  // The apostrophe is stored as a backslash followed by singlequote, and the reader turns it back.
  // The doubled backslash is only C++ escaping.
  EXPECT_EQ(column("SELECT userName FROM userLoginReturnInfoTable"),
            (std::vector<std::string>{"D\\singlequoteArcy", "D\\singlequoteArcy"}));
  LoginReturnInfoDTO back = sqliteADO::queryLoginUserReturnInfo("42");
  EXPECT_EQ(back.userName, "D'Arcy");
  EXPECT_EQ(back.token, "t2");
  EXPECT_EQ(back.orgin, "1");
  EXPECT_EQ(back.userLevel, std::nullopt);  // not kept
  // The access token is taken from the saved login answer, so it follows the later row as well.
  EXPECT_EQ(LoginUserUtil::accessToken(), "t2");

  ASSERT_TRUE(sqliteADO::modifyLoginUserReturnInfo("42", "userName", "O'Hara"));
  EXPECT_EQ(sqliteADO::queryLoginUserReturnInfo("42").userName, "O'Hara");
  EXPECT_EQ(column("SELECT userName FROM userLoginReturnInfoTable")[0], "O\\singlequoteHara");
  // Both rows have to go, as a remaining one would still supply a token. With none left the token
  // is an empty string.
  ASSERT_TRUE(sqliteADO::deleteLoginuserreturnInfo("42"));
  EXPECT_EQ(LoginUserUtil::accessToken(), "");
}

TEST_F(LoginStoreTest, ChildrenAreFoundByParent) {
  LoginUserChildrenInfoDTO child;
  child.encodeFromDictionary(kit::Json{{"name", "小红"}, {"zuvType", "2"}, {"school", "第一小学"}});
  child.parentId = "42";
  ASSERT_TRUE(sqliteADO::saveUserChildrenInfo(child));
  // Only id and name change, so both children share parent 42 and can be told apart by childrenId
  // alone.
  child.childrenId = "8";
  child.childrenName = "小刚";
  ASSERT_TRUE(sqliteADO::saveUserChildrenInfo(child));
  std::vector<LoginUserChildrenInfoDTO> children = sqliteADO::queryUserChildrenInfo("42");
  ASSERT_EQ(children.size(), 2u);
  // The JSON carried no id, and the child then gets "-100" in its place.
  EXPECT_EQ(children[0].childrenId, "-100");
  EXPECT_EQ(children[0].zuv_type, "2");
  EXPECT_EQ(children[0].ChildrenSchool, "第一小学");
  EXPECT_EQ(sqliteADO::queryUserChildrenInfoWithChildrenId("42", "8").childrenName, "小刚");
  EXPECT_FALSE(sqliteADO::queryUserChildrenInfoWithChildrenId("42", "9").childrenName.has_value());
  // The update is addressed by parent alone and so reaches each child of 42; checking the second
  // one shows it does not stop at the first.
  ASSERT_TRUE(sqliteADO::modifyUserChildrenInfo("42", "isActive", "0"));
  EXPECT_EQ(sqliteADO::queryUserChildrenInfo("42")[1].isActive, "0");
  ASSERT_TRUE(sqliteADO::deleteUserChildrenInfo("42"));
  EXPECT_TRUE(sqliteADO::queryUserChildrenInfo("42").empty());
}

TEST_F(LoginStoreTest, AColumnNameFromTheCallerMustBeOneOfTheTables) {
  LoginReturnInfoDTO answer;
  answer.userId = "42";
  answer.token = "t1";
  ASSERT_TRUE(sqliteADO::saveLoginUserReturnInfo(answer));
  // SQL cannot bind a column name as a parameter, so it has to be compared with the table's real
  // columns before it enters the statement. The first name would slip in a second assignment, the
  // second closes a quoted identifier and comments out the rest, and sqlite_master is a table, not
  // a column.
  for (const char* name : {"token = 'x', userType", "token\" = 'x' --", "nosuchcolumn", "", "sqlite_master"}) {
    EXPECT_FALSE(sqliteADO::modifyLoginUserReturnInfo("42", name, "evil")) << name;
  }
  EXPECT_EQ(sqliteADO::queryLoginUserReturnInfo("42").token, "t1");
  EXPECT_FALSE(sqliteADO::modifyUserChildrenInfo("42", "parentId = parentId OR 1", "x"));
}

TEST_F(LoginStoreTest, ThePeerOfAConnectionTypeIsReplaced) {
  EXPECT_EQ(sqliteADO::peerForOlType("1"), std::nullopt);
  ASSERT_TRUE(sqliteADO::saveChatConnectPeerTable("1", "first"));
  ASSERT_TRUE(sqliteADO::saveChatConnectPeerTable("1", "second"));
  ASSERT_TRUE(sqliteADO::saveChatConnectPeerTable("2", "other"));
  EXPECT_EQ(sqliteADO::peerForOlType("1"), "second");
  // Exactly one row proves a real replacement, unlike the login answers, where old rows stay and
  // the reader chooses.
  EXPECT_EQ(column("SELECT chat FROM chatConnectPeerTable WHERE type = '1'"), std::vector<std::string>{"second"});
  // The key refuses a second row of a type for one account.
  EXPECT_FALSE(SqliteDataManager::sharedInstance()->execute(
      "INSERT INTO chatConnectPeerTable (type, chat, userId) VALUES (?,?,?)", {"1", "dup", "42"}));
}

// --- Push marks -----------------------------------------------------------------------------

TEST_F(LoginStoreTest, PushMarksAreUpdatedAndDeletedByTypeAndSubType) {
  BPushModel homework;
  homework.type = 3;
  homework.sub_type = "14";
  homework.title = "作业";
  homework.src_id = "901";
  // Shares type 3 with homework and differs only in sub type, so an update or delete that looked
  // at type alone would hit both.
  BPushModel notice = homework;
  notice.sub_type = "2";
  BPushModel feed;
  feed.type = 2;
  ASSERT_TRUE(sqliteADO::saveBPushModel(homework));
  ASSERT_TRUE(sqliteADO::saveBPushModel(notice));
  ASSERT_TRUE(sqliteADO::saveBPushModel(feed));

  homework.content = "新作业 'today'";
  homework.opentype = 4;
  // The model was never given its bid, so the row is found by type and sub type.
  ASSERT_TRUE(sqliteADO::updateBPushModel(homework));
  std::vector<BPushModel> marks = sqliteADO::queryBPushModelAll();
  ASSERT_EQ(marks.size(), 3u);
  EXPECT_EQ(marks[0].bid, 1);
  EXPECT_EQ(marks[0].content, "新作业 'today'");
  EXPECT_EQ(marks[0].opentype, 4);
  EXPECT_EQ(marks[1].content, "");
  // Types are listed once each in ascending order: the saved marks 3, 3, 2 give 2, 3.
  EXPECT_EQ(SqliteDataManager::sharedInstance()->queryBPushTabbarAll(), (std::vector<std::int32_t>{2, 3}));

  // "1" is the beginning of "14", so this also shows that the sub type is compared whole, not as a
  // prefix.
  ASSERT_TRUE(sqliteADO::deleteBPushModelWithTypeAndParam(3, "1"));  // no such sub type
  EXPECT_EQ(sqliteADO::queryBPushModelAll().size(), 3u);
  ASSERT_TRUE(sqliteADO::deleteBPushModelWithTypeAndParam(3, "14"));
  EXPECT_EQ(sqliteADO::queryBPushModelAll().size(), 2u);
  // Without a sub type the delete covers the whole type: the remaining notice goes, and the feed
  // of type 2 stays.
  ASSERT_TRUE(sqliteADO::deleteBPushModelWithTypeAndParam(3, std::nullopt));
  ASSERT_EQ(sqliteADO::queryBPushModelAll().size(), 1u);
  EXPECT_EQ(sqliteADO::queryBPushModelAll()[0].type, 2);
}

TEST_F(LoginStoreTest, PushMarksBelongToTheAccountThatReceivedThem) {
  BPushModel mine;
  mine.type = 3;
  mine.sub_type = "14";
  ASSERT_TRUE(sqliteADO::saveBPushModel(mine));
  signIn("43");
  BPushModel theirs;
  theirs.type = 2;
  theirs.sub_type = "1";
  ASSERT_TRUE(sqliteADO::saveBPushModel(theirs));
  BPushModel theirsToo = mine;  // the same type and sub type as the other account's
  ASSERT_TRUE(sqliteADO::saveBPushModel(theirsToo));

  // Each reader, the update and the deletes see the signed-in account's marks only.
  struct Seen {
    const char* account;
    std::vector<std::int32_t> types;
  };
  auto seen = [] {
    std::vector<std::int32_t> types;
    for (const BPushModel& m : sqliteADO::queryBPushModelAll()) types.push_back(m.type);
    return types;
  };
  // Account 43 saved type 2 before type 3, so the same expected list fits both the row reader and
  // the sorted tab bar query.
  for (const Seen& s : {Seen{"42", {3}}, Seen{"43", {2, 3}}}) {
    signIn(s.account);
    EXPECT_EQ(seen(), s.types) << s.account;
    EXPECT_EQ(SqliteDataManager::sharedInstance()->queryBPushTabbarAll(), s.types) << s.account;
  }
  // Both accounts hold a mark of type 3 and sub type "14". Changed as 43, the title must stay
  // empty for 42, and 42's later delete must leave 43's mark in place.
  theirsToo.title = "changed";
  ASSERT_TRUE(sqliteADO::updateBPushModel(theirsToo));
  ASSERT_TRUE(sqliteADO::deleteBPushModelWithTypeAndParam(2, std::nullopt));
  signIn("42");
  ASSERT_EQ(sqliteADO::queryBPushModelAll().size(), 1u);
  EXPECT_EQ(sqliteADO::queryBPushModelAll()[0].title, "");
  ASSERT_TRUE(sqliteADO::deleteBPushModelWithTypeAndParam(3, "14"));
  EXPECT_TRUE(sqliteADO::queryBPushModelAll().empty());
  signIn("43");
  ASSERT_EQ(sqliteADO::queryBPushModelAll().size(), 1u);
  EXPECT_EQ(sqliteADO::queryBPushModelAll()[0].title, "changed");
}

// --- Applications ----------------------------------------------------------------------------

TEST_F(LoginStoreTest, ApplicationsAndRightsBelongToTheSignedInUser) {
  InternalApplicationDTO app;
  app.encodeFromDictionary(kit::Json{{"appName", "阅读"}, {"appId", "a1"}, {"id", 77}, {"openid", "o1"}});
  ASSERT_TRUE(sqliteADO::saveInstalledInternalApplication(app));
  ASSERT_TRUE(sqliteADO::saveManageInstalledInternalApplication(app));
  ASSERT_TRUE(sqliteADO::saveInstalledAndAuthorizationApplication(app));
  // The argument does not pick the account; the signed-in user does.
  std::vector<InternalApplicationDTO> installed = sqliteADO::queryInstalledInternalApplication("ignored");
  ASSERT_EQ(installed.size(), 1u);
  EXPECT_EQ(installed[0].appName, "阅读");
  EXPECT_EQ(installed[0].appToken, "o1");
  EXPECT_EQ(installed[0].lastDataId, "77");
  // The managed list's reader leaves lastDataId unset, yet the lookup below still matches on "77".
  EXPECT_EQ(sqliteADO::queryManageInstalledInternalApplication()[0].lastDataId, std::nullopt);
  EXPECT_EQ(sqliteADO::queryInstalledAndAuthorizationApplication().size(), 1u);
  EXPECT_TRUE(sqliteADO::queryManageInstalledInternalSomeOneApplication("someone else", "77"));
  EXPECT_FALSE(sqliteADO::queryManageInstalledInternalSomeOneApplication("", "78"));

  AuthorizationInfoDTO right;
  right.encodeFromDictionary(kit::Json{{"api_id", "r1"}, {"api_name", "头像"}});
  ASSERT_TRUE(sqliteADO::saveAuthorizationInfo(right));
  right.api_id = "r2";
  ASSERT_TRUE(sqliteADO::saveAuthorizationInfo(right));
  EXPECT_EQ(sqliteADO::queryAuthorizationInfo().size(), 2u);
  EXPECT_EQ(sqliteADO::queryAuthorizationInfo()[0].api_desc, "");

  signIn("43");
  EXPECT_TRUE(sqliteADO::queryInstalledInternalApplication().empty());
  EXPECT_TRUE(sqliteADO::queryAuthorizationInfo().empty());
  // Passing "42" does not help while 43 is signed in: the account argument has no effect here
  // either.
  EXPECT_FALSE(sqliteADO::queryManageInstalledInternalSomeOneApplication("42", "77"));
  signIn("42");

  // The second argument is the api_id, so r1 goes and r2 stays until the delete of all rights.
  ASSERT_TRUE(sqliteADO::deleteAuthorizationInfoTable("", "r1"));
  EXPECT_EQ(sqliteADO::queryAuthorizationInfo().size(), 1u);
  ASSERT_TRUE(sqliteADO::deleteAllAuthorizationInfoTable());
  ASSERT_TRUE(sqliteADO::deleteManageInstalledInternalSomeoneApplicationTable("", "77"));
  ASSERT_TRUE(sqliteADO::deleteManageInstalledInternalApplicationTable());
  ASSERT_TRUE(sqliteADO::deleteInstalledAndAuthorizationApplicationTable());
  // The installed list must be empty as well, though none of the deletes above names it alone.
  EXPECT_TRUE(sqliteADO::queryInstalledInternalApplication().empty());
  EXPECT_TRUE(sqliteADO::queryManageInstalledInternalApplication().empty());
  EXPECT_TRUE(sqliteADO::queryAuthorizationInfo().empty());
}

}  // namespace
}  // namespace hl
