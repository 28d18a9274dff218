// The connection and the schema: launches, the schema as the sqlite3 tool sees it,
// files that cannot be opened, logging, transactions and background callers.
#include "store/SqliteDataManager.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <thread>

#include "store/StoreTestSupport.h"

namespace hl {
namespace {

using testing::StoreTest;

// The 24 tables with their columns in order, as the app has always created them.
const std::vector<std::pair<std::string, std::string>> kSchema = {
    {"messageTable",
     "ID TEXT,m_chatId TEXT,m_strOppositeSideName TEXT,m_strMessageBody TEXT,m_isFromSelf INTEGER,m_messageStatus "
     "INTEGER,m_strTime TEXT,m_oppositeChaterId TEXT,m_contentType INTEGER,m_chatType INTEGER,mediaPath TEXT,"
     "loginUserId INTEGER,duration INTEGER,timeTitleState INTEGER,groupId TEXT,belongToDuration TEXT,childId LONG "
     "LONG,isOffline INTEGER,m_strMsgId TEXT,m_strGroupName TEXT,m_strGroupCount TEXT,m_bIsHistoryMsg INTEGER,"
     "m_strGroupAvatar TEXT,unreadCount TEXT,m_strSmallPicUrl TEXT,m_isSelfCreateGroup INTEGER"},
    {"contactGroupTable",
     "ID INTEGER,groupId INTEGER,groupName TEXT,count TEXT,createrId TEXT,createrName TEXT,createrType TEXT,"
     "totalCourses TEXT,classDesc TEXT,createrTime TEXT,childAge TEXT,childGrade TEXT,childId TEXT,childSex TEXT,"
     "childName TEXT,loginUserId INTEGER,state TEXT,schoolName TEXT,classPicture TEXT,childPicture TEXT,"
     "isSelfCreateGroup INTEGER"},
    {"contactGroupMemeberTable",
     "ID INTEGER,groupId long long,userId long long,name TEXT,type TEXT,childid TEXT,loginUserId long long,"
     "childPicture TEXT"},
    {"userTable", "ID INTEGER,userName TEXT,passWord TEXT,userId TEXT,userRole TEXT"},
    {"educationProtalsTable", "fieldId INTEGER,fieldName TEXT"},
    {"unreadMsgTable", "msgId KEY,userId LONG"},
    {"historyLocationsTable", "latitude TEXT,longitude TEXT,address TEXT,timestamp TEXT,userId LONG"},
    {"selectedAppTable", "itunesUrl TEXT,appId TEXT,name TEXT,iconUrl TEXT,bundleId TEXT,urlCheme TEXT,userId LONG"},
    {"friendTable",
     "friendName TEXT,friendPhone TEXT,avatar TEXT,friendId TEXT,firstChar TEXT,userId TEXT,userType TEXT,"
     "userTureName TEXT"},
    {"myManageClassTable",
     "className TEXT,schoolName TEXT,classLevel TEXT,classroomId TEXT,avatar TEXT,classNumber TEXT,schoolId TEXT,"
     "userId TEXT,taskid TEXT"},
    {"myJoinedClassTable",
     "className TEXT,schoolName TEXT,classLevel TEXT,classroomId TEXT,avatar TEXT,classNumber TEXT,schoolId TEXT,"
     "userId TEXT,taskid TEXT"},
    {"installedInternalAppTable",
     "ID INTEGER,appName TEXT,appId TEXT,appLogo TEXT,appUrl TEXT,appVersion TEXT,appToken TEXT,appCapture TEXT,"
     "appType TEXT,appAuth TEXT,appIntroduce TEXT,appLauncherPath TEXT,appLauncherUrl TEXT,openid TEXT,lastDataId "
     "TEXT,userId TEXT"},
    {"authorizationInfoTable",
     "ID INTEGER,api_desc TEXT,api_id TEXT,api_name TEXT,api_type TEXT,app_id TEXT,is_default TEXT,userId TEXT"},
    {"installedAndAuthorizationAppTable",
     "ID INTEGER,appName TEXT,appId TEXT,appLogo TEXT,appUrl TEXT,appVersion TEXT,appToken TEXT,appCapture TEXT,"
     "appType TEXT,appAuth TEXT,appIntroduce TEXT,appLauncherPath TEXT,appLauncherUrl TEXT,openid TEXT,userId TEXT"},
    {"userAutoLoginInfoTable", "userName TEXT,password TEXT,userToken TEXT,isAutoLogin TEXT,userId TEXT"},
    {"userLoginReturnInfoTable",
     "userId TEXT,userName TEXT,orgin TEXT,avatar TEXT,userType TEXT,token TEXT,replyName TEXT,creditScore TEXT,"
     "creditScoreEndtime TEXT,isSign TEXT,isChat TEXT"},
    {"userChildrenInfoTable",
     "childrenId TEXT,childrenName TEXT,parentId TEXT,childrenpPhone TEXT,ChildrenSchool TEXT,isActive TEXT,"
     "remoteId TEXT,zuv_type TEXT"},
    {"userAllClassRoomTable",
     "className TEXT,schoolName TEXT,classLevel TEXT,classroomId TEXT,avatar TEXT,classNumber TEXT,schoolId TEXT,"
     "userId TEXT,taskid TEXT"},
    {"installedInternalAppManageTable",
     "ID INTEGER,appName TEXT,appId TEXT,appLogo TEXT,appUrl TEXT,appVersion TEXT,appToken TEXT,appCapture TEXT,"
     "appType TEXT,appAuth TEXT,appIntroduce TEXT,appLauncherPath TEXT,appLauncherUrl TEXT,openid TEXT,userId TEXT"},
    {"classMembersTable",
     "ID INTEGER,avatar TEXT,nickName TEXT,ruf_auditStatus TEXT,userId TEXT,userRole TEXT,areaCodeAndUserID TEXT,"
     "areaCode_UserID TEXT,classroomID TEXT,onlyID TEXT"},
    {"homeAndSchoolSendInfoTable",
     "userIds TEXT,userNames TEXT,classroomIds TEXT,classroomNames TEXT,groupTypeIds TEXT,userGroupTypes TEXT,"
     "groupTypes TEXT,sendType TEXT,subjectiveName TEXT,subjectiveId TEXT,userId TEXT"},
    {"chatConnectPeerTable", "type TEXT,chat TEXT,userId TEXT"},
    {"bPushModelTable",
     "BID INTEGER,type INTEGER,title TEXT,content TEXT,org TEXT,opentype INTEGER,time TEXT,icon TEXT,url TEXT,"
     "src_id TEXT,sub_id TEXT,sub_type TEXT,userid TEXT"},
    {"imReceivedMarkTable", "loginUserId INTEGER,lastMid INTEGER"},
};

// Output of the sqlite3 command-line tool run on the database file.
std::string sqliteTool(const std::string& path, const std::string& sql) {
  // The shell takes this string apart: `path` sits in single quotes and `sql` in double quotes, so
  // the SQL may hold single-quoted literals such as 'table' but no double quote, "$" or backtick.
  // "2>&1" puts the tool's error text into the result, so a failed run shows up in the comparison
  // instead of as an unexplained empty string. "-readonly" keeps the tool from changing the file
  // while the store has it open.
  std::string command = "sqlite3 -readonly -batch '" + path + "' \"" + sql + "\" 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return "popen failed";
  std::string out;
  // Only the size of one read, not a limit on the output: the loop appends chunk after chunk until
  // fread() returns 0 at the end of the pipe.
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

// Reads sqlite_master in rowid order, which on a fresh file is the order the tables were made in,
// so the result can be compared with kSchema directly. Indexes have rows there too and are kept
// out by the type, SQLite's own tables by the name pattern. The instance is dereferenced
// unchecked: the store must be open.
std::vector<std::string> tableNames() {
  std::vector<std::string> names;
  SqliteDataManager::sharedInstance()->query(
      "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY rowid", {},
      [&](const SqlRow& r) { names.push_back(r.text(0)); });
  return names;
}

// Returns false from the fixture's openOnSetUp() so that a test can choose what the file holds, or
// what it logs, before the schema is made.
class FreshStoreTest : public StoreTest {
  bool openOnSetUp() const override { return false; }
};

TEST_F(FreshStoreTest, FreshLaunchCreatesTheTwentyFourTablesAndTheAddedColumn) {
  ASSERT_NE(SqliteDataManager::sharedInstance(), nullptr);
  EXPECT_TRUE(sqliteADO::createTable());
  std::vector<std::string> expected;
  for (const auto& [name, columns] : kSchema) expected.push_back(name);
  // Compares order as well as names: a table created at another position than in kSchema fails
  // here.
  EXPECT_EQ(tableNames(), expected);
  std::vector<std::string> children = SqliteDataManager::sharedInstance()->columnsOf("userChildrenInfoTable");
  // Seven columns come from the CREATE statement and the eighth from the ALTER. SQLite appends an
  // added column, so zuv_type has to be the last one that columnsOf() returns.
  ASSERT_EQ(children.size(), 8u);
  EXPECT_EQ(children.back(), "zuv_type");
  // logFailure() puts this word into its line, so its absence means that no execSql() or execute()
  // failed. A failing query() logs nothing and would not show here.
  EXPECT_FALSE(logged("失败"));
  EXPECT_TRUE(logged("操作数据成功==sql:ALTER TABLE 'userChildrenInfoTable' ADD zuv_type TEXT"));
}

// SQLite has no "if not exists" for an added column, so on a file that already has zuv_type the
// ALTER fails. That failure is expected: createTable() must log it, go on to the tables after it
// and still return true.
TEST_F(StoreTest, SecondLaunchLogsTheFailedAlterAndStillCreatesTheLaterTables) {
  // The six tables created after the ALTER are gone, as if an older version had made
  // the file.
  for (const char* table : {"userAllClassRoomTable", "installedInternalAppManageTable", "classMembersTable",
                            "homeAndSchoolSendInfoTable", "chatConnectPeerTable", "bPushModelTable"}) {
    ASSERT_TRUE(SqliteDataManager::sharedInstance()->execSql(std::string("DROP TABLE ") + table));
  }
  // 24 tables less the six dropped. Checked before the relaunch, so that the 24 found at the end
  // can only come from createTable() making the six again.
  ASSERT_EQ(tableNames().size(), 18u);
  clearLog();
  // Plays the part of a relaunch: the destructor finalizes the cached statements and closes the
  // connection, and the next sharedInstance() opens the same file with an empty statement cache.
  SqliteDataManager::resetSharedInstance();
  ASSERT_NE(SqliteDataManager::sharedInstance(), nullptr);
  EXPECT_TRUE(sqliteADO::createTable());
  // The text is put together by logFailure(): prefix, statement, "失败!====", then SQLite's message.
  // SQLite goes on to name the column, so this matches only the start of the message.
  EXPECT_TRUE(logged("数据库操作:ALTER TABLE 'userChildrenInfoTable' ADD zuv_type TEXT失败!====duplicate column name"));
  EXPECT_EQ(tableNames().size(), 24u);
  EXPECT_EQ(SqliteDataManager::sharedInstance()->columnsOf("userChildrenInfoTable").size(), 8u);
}

// Tables and indexes share one set of names in SQLite, and IF NOT EXISTS only passes over an
// existing table, so a name held by an index is an error. Two creations fail and createTable()
// returns false, yet the other 22 tables must be there.
TEST_F(FreshStoreTest, ATableThatCannotBeMadeIsLoggedAndTheOthersAreStillMade) {
  // Indexes holding the names of one table before the ALTER and one after it.
  SqliteDataManager& db = *SqliteDataManager::sharedInstance();
  ASSERT_TRUE(db.execSql("CREATE TABLE scratch (a TEXT)"));
  ASSERT_TRUE(db.execSql("CREATE INDEX userTable ON scratch (a)"));
  ASSERT_TRUE(db.execSql("CREATE INDEX classMembersTable ON scratch (a)"));
  clearLog();
  EXPECT_FALSE(sqliteADO::createTable());
  std::vector<std::string> expected;
  for (const auto& [name, columns] : kSchema) {
    if (name != "userTable" && name != "classMembersTable") expected.push_back(name);
  }
  expected.push_back("scratch");
  std::vector<std::string> names = tableNames();
  // scratch was made before the schema but stands last in `expected`, so creation order no longer
  // agrees; both lists are sorted and compared as sets of names.
  std::sort(names.begin(), names.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names, expected);
  for (const char* table : {"'userTable'", "'classMembersTable'"}) {
    EXPECT_TRUE(logged(std::string("CREATE TABLE IF NOT EXISTS ") + table)) << table;
  }
  EXPECT_TRUE(logged("there is already an index named userTable"));
  EXPECT_TRUE(logged("there is already an index named classMembersTable"));
}

TEST_F(FreshStoreTest, ARowStoredBeforeTheAddedColumnReadsItAsEmpty) {
  // A database of an older version: the children table without zuv_type.
  sqlite3* old = nullptr;
  // Written through SQLite directly, because the store would create the current schema. The handle
  // is closed again before initDatabase() opens the same file.
  ASSERT_EQ(sqlite3_open(databasePath().c_str(), &old), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(old,
                         "CREATE TABLE 'userChildrenInfoTable' (childrenId TEXT, childrenName TEXT, parentId TEXT, "
                         "childrenpPhone TEXT, ChildrenSchool TEXT, isActive TEXT, remoteId TEXT);"
                         "INSERT INTO userChildrenInfoTable VALUES ('7', 'Lily', '42', '139', 'School', '1', 'r7');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(old);

  sqliteADO::initDatabase();
  LoginUserChildrenInfoDTO child = sqliteADO::queryUserChildrenInfoWithChildrenId("42", "7");
  EXPECT_EQ(child.childrenName, "Lily");
  EXPECT_EQ(child.remoteId, "r7");
  // The ALTER names no default, so SQLite gives the row that was already stored NULL in the new
  // column, and SqlRow::text() turns NULL into "".
  EXPECT_EQ(child.zuv_type, "");
}

// A second process reads the file, so this proves what is on disk and not just what the store's
// own connection sees. The query yields one line per table, for example "chatConnectPeerTable:type
// TEXT,chat TEXT,userId TEXT", and the loop over kSchema builds the same form.
TEST_F(StoreTest, TheSqliteToolSeesTheTablesWithTheirColumnsInOrder) {
  std::string out = sqliteTool(
      databasePath(),
      "SELECT m.name || ':' || (SELECT group_concat(c, ',') FROM (SELECT p.name || ' ' || p.type AS c "
      "FROM pragma_table_info(m.name) p ORDER BY p.cid)) FROM sqlite_master m "
      "WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite_%' ORDER BY m.rowid;");
  std::string expected;
  for (const auto& [name, columns] : kSchema) expected += name + ":" + columns + "\n";
  EXPECT_EQ(out, expected);
  // The message table's lookup indexes and nothing else besides the tables.
  EXPECT_EQ(sqliteTool(databasePath(), "SELECT name || ':' || tbl_name FROM sqlite_master WHERE type IN ('index', "
                                          "'trigger', 'view') AND name NOT LIKE 'sqlite_autoindex_%' ORDER BY name;"),
            "messageTable_chat:messageTable\nmessageTable_localId:messageTable\nmessageTable_msgId:messageTable\n"
            "messageTable_timeLabel:messageTable\n");
  // Column names and types say nothing about keys, so the key is looked for in the CREATE text
  // that .schema prints. It allows one peer per type and user. SQLite backs such a key with an
  // automatic index, which is why the index list above filters out the sqlite_autoindex_ names.
  EXPECT_NE(sqliteTool(databasePath(), ".schema chatConnectPeerTable").find("PRIMARY KEY(type, userId)"),
            std::string::npos);
}

TEST_F(StoreTest, TheDatabaseFileIsPrivate) {
  struct stat info{};
  ASSERT_EQ(::stat(databasePath().c_str(), &info), 0);
  // The mask drops the file type bits that st_mode also carries. The mode comes from open()
  // creating the file before SQLite does; left to SQLite, the file would get SQLite's own default
  // permissions.
  EXPECT_EQ(info.st_mode & 0777, 0600);
}

// --- A file that cannot be opened ----------------------------------------------------

struct Unopenable {
  // Becomes the suffix of the generated test name, so it may hold only letters, digits and
  // underscores.
  const char* name;
  // Puts something at `path` that cannot be opened as a database. A plain function pointer, so
  // only lambdas without captures fit.
  void (*make)(const std::string& path);
};

class UnopenableStoreTest : public StoreTest, public ::testing::WithParamInterface<Unopenable> {
  bool openOnSetUp() const override { return false; }
};

TEST_P(UnopenableStoreTest, EveryOperationGivesItsEmptyResult) {
  // Must come before initDatabase(), which makes the first attempt to open. The failure is then
  // remembered in g_openFailed, so sharedInstance() keeps returning nullptr to the calls below
  // without trying the file again.
  GetParam().make(databasePath());
  signIn("42");
  sqliteADO::initDatabase();
  EXPECT_EQ(SqliteDataManager::sharedInstance(), nullptr);

  ADTChatMessage message;
  message.m_idInDB = "1";
  message.m_chatId = "1062_7";
  message.m_contentType = 1;
  EXPECT_FALSE(sqliteADO::createTable());
  EXPECT_FALSE(sqliteADO::insertMessage(message));
  // The facade has two ways to say "nothing": some look-ups return nullopt, others an empty list
  // or an object with unset fields. Callers rely on the form, so each is pinned here.
  EXPECT_EQ(sqliteADO::queryCellChatLastMsg(), std::nullopt);
  EXPECT_EQ(sqliteADO::queryAllMessagesWithChatId("1062_7"), std::nullopt);
  EXPECT_EQ(sqliteADO::numOfUnreadedMessage(), 0);
  // The fallback here is 1, unlike the 0 and false of the calls around it.
  EXPECT_EQ(sqliteADO::timeLabelStateWith("1"), 1);
  EXPECT_TRUE(sqliteADO::queryAllGroupFromDB().empty());
  EXPECT_EQ(sqliteADO::queryGroupWith("5"), std::nullopt);
  EXPECT_TRUE(sqliteADO::queryFriendWithNameOrFriendPhone(std::nullopt, "42").empty());
  EXPECT_FALSE(sqliteADO::querySomeoneFriendInfoFromFriendTable("1062_7").m_strFriendId.has_value());
  EXPECT_EQ(sqliteADO::queryAllUser(), std::nullopt);
  EXPECT_FALSE(sqliteADO::queryLoginUserReturnInfo("42").token.has_value());
  EXPECT_EQ(LoginUserUtil::accessToken(), "");
  EXPECT_TRUE(sqliteADO::queryBPushModelAll().empty());
  EXPECT_FALSE(sqliteADO::saveChatConnectPeerTable("1", "chat"));
  // The body would return true, but without a connection there is no transaction to commit, so the
  // result has to be false.
  EXPECT_FALSE(sqliteADO::transaction([] { return true; }));
  EXPECT_FALSE(sqliteADO::switchOwnerTo("42"));
  // The file is left as it was.
  EXPECT_TRUE(std::filesystem::exists(databasePath()));
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnopenableStoreTest,
    ::testing::Values(Unopenable{"Directory", [](const std::string& p) { std::filesystem::create_directory(p); }},
                      Unopenable{"NotADatabase",
                                 [](const std::string& p) {
                                   // SQLite opens such a file without complaint, since it does not
                                   // read the header yet; the query on sqlite_master in open() is
                                   // what fails. A directory already fails in sqlite3_open_v2().
                                   // The temporary stream closes at the end of the statement, so
                                   // the bytes are written before the store looks.
                                   std::ofstream(p) << std::string(4096, 'x');
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Logging, transactions and threads ------------------------------------------------

TEST_F(StoreTest, LogsShowStatementsWithPlaceholdersNeverValues) {
  signIn("42");
  ADTChatMessage message;
  message.m_idInDB = "1";
  message.m_chatId = "1062_7";
  message.m_strMessageBody = "a private note";
  message.m_contentType = 1;
  ASSERT_TRUE(sqliteADO::insertMessage(message));
  // messageTable has no cellTimeStamp column, so this cannot be prepared and execute() logs a
  // failure. That gives the test a failure line to search as well as success lines.
  EXPECT_FALSE(sqliteADO::updateMessageBody("another private note", "small", "media", "stamp"));
  ASSERT_TRUE(sqliteADO::insertUserTB("13800000000", "PASSWORD-HASH", "42", "1"));

  EXPECT_TRUE(logged("操作数据成功==sql:INSERT INTO messageTable (ID, m_chatId"));
  EXPECT_TRUE(logged("数据库操作:update messageTable set m_strMessageBody = ?, m_strSmallPicUrl = ?, mediaPath = ? "
                     "where cellTimeStamp = ? and loginUserId = ?失败!====no such column: cellTimeStamp"));
  // "private note" is part of both message bodies, so one search covers the stored text and the
  // text of the failed update.
  for (const std::string& line : log()) {
    EXPECT_EQ(line.find("private note"), std::string::npos) << line;
    EXPECT_EQ(line.find("PASSWORD-HASH"), std::string::npos) << line;
    EXPECT_EQ(line.find("13800000000"), std::string::npos) << line;
  }
}

TEST_F(StoreTest, ATransactionThatFailsKeepsNothing) {
  signIn("42");
  ADT_JoinedFriendInfo info;
  info.m_strFriendId = "1062_7";
  info.m_strNickName = "Kept";
  // The save runs first and "&& false" then discards its success, so the rollback has a real row
  // to undo. The second transaction below shows that the savepoint was closed and the same row can
  // still be stored.
  EXPECT_FALSE(sqliteADO::transaction([&] { return sqliteADO::saveFriendInfoToDB(info) && false; }));
  EXPECT_TRUE(sqliteADO::queryFriendInfoFromFriendTable().empty());
  EXPECT_TRUE(sqliteADO::transaction([&] { return sqliteADO::saveFriendInfoToDB(info); }));
  EXPECT_EQ(sqliteADO::queryFriendInfoFromFriendTable().size(), 1u);
}

// A transaction logs each kind of statement once, with its count, when it ends: a
// bulk store of many rows writes a few lines, not one per row.
TEST_F(StoreTest, ATransactionLogsEachStatementOnceWithItsCount) {
  signIn("42");
  const std::size_t before = log().size();
  ASSERT_TRUE(sqliteADO::transaction([] {
    // The fifty saves differ only in bound values, so their statement text is the same:
    // logSuccess() adds one entry with count 1 and raises it 49 times. The line is written when
    // the depth returns to 0.
    for (int i = 0; i < 50; ++i) {
      ADT_JoinedFriendInfo info;
      info.m_strFriendId = "1062_" + std::to_string(i);
      if (!sqliteADO::saveFriendInfoToDB(info)) return false;
    }
    return true;
  }));
  const std::vector<std::string> lines = log();
  std::vector<std::string> inserts;
  for (std::size_t i = before; i < lines.size(); ++i)
    if (lines[i].find("操作数据成功==sql:INSERT INTO friendTable") != std::string::npos) inserts.push_back(lines[i]);
  ASSERT_EQ(inserts.size(), 1u);
  EXPECT_NE(inserts.front().find("(50次)"), std::string::npos) << inserts.front();
  EXPECT_EQ(sqliteADO::queryFriendInfoFromFriendTable().size(), 50u);
  // Outside a transaction each statement is its own line, as before.
  ADT_JoinedFriendInfo one;
  one.m_strFriendId = "1062_99";
  ASSERT_TRUE(sqliteADO::saveFriendInfoToDB(one));
  const std::string last = log().back();
  // At depth 0 logSuccess() writes at once and adds no count; only the end of a transaction
  // appends "(n次)", and only for counts above 1.
  EXPECT_TRUE(last.starts_with("操作数据成功==sql:INSERT INTO friendTable")) << last;
  EXPECT_EQ(last.find("次)"), std::string::npos) << last;
}

TEST_F(StoreTest, AReplaceWhoseInsertFailsKeepsTheOldRow) {
  signIn("42");
  ASSERT_TRUE(sqliteADO::saveChatConnectPeerTable("1", "first"));
  ASSERT_TRUE(sqliteADO::saveChatConnectPeerTable("1", "second"));
  EXPECT_EQ(sqliteADO::peerForOlType("1"), "second");
  // A trigger makes the next insert fail after the delete has run.
  SqliteDataManager* db = SqliteDataManager::sharedInstance();
  // The trigger is TEMP, so it belongs to this connection and leaves the file's schema alone.
  // RAISE(ABORT) undoes just the failing insert, not the delete before it; "second" can therefore
  // survive only if the save runs both in one transaction and rolls it back.
  ASSERT_TRUE(db->execSql("CREATE TEMP TRIGGER refuse BEFORE INSERT ON chatConnectPeerTable "
                          "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  EXPECT_FALSE(sqliteADO::saveChatConnectPeerTable("1", "third"));
  EXPECT_EQ(sqliteADO::peerForOlType("1"), "second");
}

TEST_F(StoreTest, ABackgroundJobNeverOverlapsTheMainThread) {
  signIn("42");
  constexpr int kRounds = 200;
  std::thread marks([] {
    for (int i = 0; i < kRounds; ++i) {
      BPushModel mark;
      mark.type = 3;
      // Cycles through "0" to "4", so the thread keeps returning to the same few marks, and the
      // delete in every seventh round aims at one of them, "1". Writes, reads and deletes thus
      // meet the main thread's inserts on one connection.
      mark.sub_type = std::to_string(i % 5);
      sqliteADO::saveBPushModel(mark);
      sqliteADO::queryBPushModelAll();
      if (i % 7 == 0) sqliteADO::deleteBPushModelWithTypeAndParam(3, "1");
    }
  });
  for (int i = 0; i < kRounds; ++i) {
    ADTChatMessage message;
    message.m_idInDB = std::to_string(i);
    // Spreads the 200 messages over ten chats, 20 in each, which gives the ten last messages
    // expected below.
    message.m_chatId = "1062_" + std::to_string(i % 10);
    message.m_contentType = 1;
    message.m_messageStatus = 3;
    ASSERT_TRUE(sqliteADO::insertMessage(message));
    sqliteADO::queryCellChatLastMsg();
  }
  // The log is judged only after the thread has ended, so that its failures are included too.
  marks.join();
  EXPECT_EQ(sqliteADO::numOfUnreadedMessage(), kRounds);
  EXPECT_EQ(sqliteADO::queryCellChatLastMsg()->size(), 10u);
  EXPECT_FALSE(logged("失败"));
}

TEST_F(StoreTest, TheCellTimeStampCheckEmptiesOnlyTheSignedInUsersMessages) {
  signIn("1");
  ADTChatMessage message;
  message.m_idInDB = "1";
  message.m_chatId = "c";
  message.m_contentType = 1;
  ASSERT_TRUE(sqliteADO::insertMessage(message));
  // The same message, id included, is stored for a second user, so the two rows differ only in
  // their owner. A deletion that went by id or chat alone would take both.
  signIn("2");
  ASSERT_TRUE(sqliteADO::insertMessage(message));
  // False although rows exist: the table has no such column, so the statement does not prepare and
  // exists() reports that as false. checkcellTimeStamp() then empties the messages of user "2",
  // who is signed in, and user "1" must keep the one stored earlier.
  EXPECT_FALSE(SqliteDataManager::sharedInstance()->cellTimeStampExist());
  EXPECT_TRUE(sqliteADO::checkcellTimeStamp());
  EXPECT_EQ(sqliteADO::queryAllMessages(0)->size(), 0u);
  signIn("1");
  EXPECT_EQ(sqliteADO::queryAllMessages(0)->size(), 1u);
}

}  // namespace
}  // namespace hl
