// The connection, the schema and the account switch of the facade; the table
// operations are in sqliteADO_*.cpp.
#include "store/sqliteADO.h"

#include "kit/foundation/Config.h"
#include "kit/foundation/UserDefaults.h"
#include "store/StoreAccess.h"
#include "store/StoreText.h"

namespace hl {
namespace store {

std::string remoteIdText() {
  return storetext::orNull(kit::UserDefaults::standard().stringForKey("KEY_REMOTEID"));
}

std::string classServerAddress() {
  const kit::Config& config = kit::Config::shared();
  std::string address = config.string("servers.classServer.scheme", "http") + "://" +
                        config.string("servers.classServer.host", "127.0.0.1");
  std::int64_t port = config.integer("servers.classServer.port");
  if (port > 0) address += ":" + std::to_string(port);
  return address;
}

}  // namespace store

namespace {

// Column order is the row mapping: every reader maps "SELECT *" rows by position.
const char* const kTablesBeforeAlter[] = {
    "CREATE TABLE IF NOT EXISTS 'messageTable' (ID TEXT, m_chatId TEXT, m_strOppositeSideName TEXT, "
    "m_strMessageBody TEXT, m_isFromSelf INTEGER, m_messageStatus INTEGER, m_strTime TEXT, m_oppositeChaterId TEXT, "
    "m_contentType INTEGER, m_chatType INTEGER, mediaPath TEXT, loginUserId INTEGER, duration INTEGER, "
    "timeTitleState INTEGER, groupId TEXT, belongToDuration TEXT, childId LONG LONG, isOffline INTEGER, "
    "m_strMsgId TEXT, m_strGroupName TEXT, m_strGroupCount TEXT, m_bIsHistoryMsg INTEGER, m_strGroupAvatar TEXT, "
    "unreadCount TEXT, m_strSmallPicUrl TEXT, m_isSelfCreateGroup INTEGER)",
    "CREATE TABLE IF NOT EXISTS 'contactGroupTable' (ID INTEGER PRIMARY KEY AUTOINCREMENT, groupId INTEGER, "
    "groupName TEXT, count TEXT, createrId TEXT, createrName TEXT, createrType TEXT, totalCourses TEXT, "
    "classDesc TEXT, createrTime TEXT, childAge TEXT, childGrade TEXT, childId TEXT, childSex TEXT, childName TEXT, "
    "loginUserId INTEGER, state TEXT, schoolName TEXT, classPicture TEXT, childPicture TEXT, "
    "isSelfCreateGroup INTEGER)",
    "CREATE TABLE IF NOT EXISTS 'contactGroupMemeberTable' (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
    "groupId long long, userId long long, name TEXT, type TEXT, childid TEXT, loginUserId long long, "
    "childPicture TEXT)",
    "CREATE TABLE IF NOT EXISTS 'userTable' (ID INTEGER PRIMARY KEY AUTOINCREMENT, userName TEXT, passWord TEXT, "
    "userId TEXT, userRole TEXT)",
    "CREATE TABLE IF NOT EXISTS 'educationProtalsTable' (fieldId INTEGER, fieldName TEXT)",
    "CREATE TABLE IF NOT EXISTS 'unreadMsgTable' (msgId KEY, userId LONG)",
    "CREATE TABLE IF NOT EXISTS 'historyLocationsTable' (latitude TEXT, longitude TEXT, address TEXT, "
    "timestamp TEXT, userId LONG)",
    "CREATE TABLE IF NOT EXISTS 'selectedAppTable' (itunesUrl TEXT, appId TEXT, name TEXT, iconUrl TEXT, "
    "bundleId TEXT, urlCheme TEXT, userId LONG)",
    "CREATE TABLE IF NOT EXISTS 'friendTable' (friendName TEXT, friendPhone TEXT, avatar TEXT, friendId TEXT, "
    "firstChar TEXT, userId TEXT, userType TEXT, userTureName TEXT)",
    "CREATE TABLE IF NOT EXISTS 'myManageClassTable' (className TEXT, schoolName TEXT, classLevel TEXT, "
    "classroomId TEXT, avatar TEXT, classNumber TEXT, schoolId TEXT, userId TEXT, taskid TEXT)",
    "CREATE TABLE IF NOT EXISTS 'myJoinedClassTable' (className TEXT, schoolName TEXT, classLevel TEXT, "
    "classroomId TEXT, avatar TEXT, classNumber TEXT, schoolId TEXT, userId TEXT, taskid TEXT)",
    "CREATE TABLE IF NOT EXISTS 'installedInternalAppTable' (ID INTEGER PRIMARY KEY AUTOINCREMENT, appName TEXT, "
    "appId TEXT, appLogo TEXT, appUrl TEXT, appVersion TEXT, appToken TEXT, appCapture TEXT, appType TEXT, "
    "appAuth TEXT, appIntroduce TEXT, appLauncherPath TEXT, appLauncherUrl TEXT, openid TEXT, lastDataId TEXT, "
    "userId TEXT)",
    "CREATE TABLE IF NOT EXISTS 'authorizationInfoTable' (ID INTEGER PRIMARY KEY AUTOINCREMENT, api_desc TEXT, "
    "api_id TEXT, api_name TEXT, api_type TEXT, app_id TEXT, is_default TEXT, userId TEXT)",
    "CREATE TABLE IF NOT EXISTS 'installedAndAuthorizationAppTable' (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
    "appName TEXT, appId TEXT, appLogo TEXT, appUrl TEXT, appVersion TEXT, appToken TEXT, appCapture TEXT, "
    "appType TEXT, appAuth TEXT, appIntroduce TEXT, appLauncherPath TEXT, appLauncherUrl TEXT, openid TEXT, "
    "userId TEXT)",
    "CREATE TABLE IF NOT EXISTS 'userAutoLoginInfoTable' (userName TEXT, password TEXT, userToken TEXT, "
    "isAutoLogin TEXT, userId TEXT)",
    "CREATE TABLE IF NOT EXISTS 'userLoginReturnInfoTable' (userId TEXT, userName TEXT, orgin TEXT, avatar TEXT, "
    "userType TEXT, token TEXT, replyName TEXT, creditScore TEXT, creditScoreEndtime TEXT, isSign TEXT, "
    "isChat TEXT)",
    "CREATE TABLE IF NOT EXISTS 'userChildrenInfoTable' (childrenId TEXT, childrenName TEXT, parentId TEXT, "
    "childrenpPhone TEXT, ChildrenSchool TEXT, isActive TEXT, remoteId TEXT)",
};

const char* const kAlter = "ALTER TABLE 'userChildrenInfoTable' ADD zuv_type TEXT";

const char* const kTablesAfterAlter[] = {
    "CREATE TABLE IF NOT EXISTS 'userAllClassRoomTable' (className TEXT, schoolName TEXT, classLevel TEXT, "
    "classroomId TEXT, avatar TEXT, classNumber TEXT, schoolId TEXT, userId TEXT, taskid TEXT)",
    "CREATE TABLE IF NOT EXISTS 'installedInternalAppManageTable' (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
    "appName TEXT, appId TEXT, appLogo TEXT, appUrl TEXT, appVersion TEXT, appToken TEXT, appCapture TEXT, "
    "appType TEXT, appAuth TEXT, appIntroduce TEXT, appLauncherPath TEXT, appLauncherUrl TEXT, openid TEXT, "
    "userId TEXT)",
    "CREATE TABLE IF NOT EXISTS 'classMembersTable' (ID INTEGER PRIMARY KEY AUTOINCREMENT, avatar TEXT, "
    "nickName TEXT, ruf_auditStatus TEXT, userId TEXT, userRole TEXT, areaCodeAndUserID TEXT, "
    "areaCode_UserID TEXT, classroomID TEXT, onlyID TEXT)",
    "CREATE TABLE IF NOT EXISTS 'homeAndSchoolSendInfoTable' (userIds TEXT, userNames TEXT, classroomIds TEXT, "
    "classroomNames TEXT, groupTypeIds TEXT, userGroupTypes TEXT, groupTypes TEXT, sendType TEXT, "
    "subjectiveName TEXT, subjectiveId TEXT, userId TEXT)",
    "CREATE TABLE IF NOT EXISTS 'chatConnectPeerTable' (type TEXT, chat TEXT, userId TEXT, "
    "PRIMARY KEY(type, userId))",
    "CREATE TABLE IF NOT EXISTS 'bPushModelTable' (BID INTEGER PRIMARY KEY AUTOINCREMENT, type INTEGER, "
    "title TEXT, content TEXT, org TEXT, opentype INTEGER, time TEXT, icon TEXT, url TEXT, src_id TEXT, "
    "sub_id TEXT, sub_type TEXT, userid TEXT)",
    // The newest message of the instant-messaging library's store each account has
    // copied into messageTable (its library id): written with the rows it covers.
    "CREATE TABLE IF NOT EXISTS 'imReceivedMarkTable' (loginUserId INTEGER PRIMARY KEY, lastMid INTEGER)",
};

// What the chat's reads and writes look rows up by, so that a store holding years of
// messages answers by index, not by reading the whole table: a conversation's rows
// (its screen, its newest message, its counts), a minute's time label (asked at every
// insert), a received message's server id (the duplicate check) and a row's local id
// (status and path updates). The looked-up column leads and the owner follows, so
// that the reads of all of an owner's messages still read the table in order.
const char* const kIndexes[] = {
    "CREATE INDEX IF NOT EXISTS messageTable_chat ON messageTable (m_chatId, loginUserId)",
    "CREATE INDEX IF NOT EXISTS messageTable_timeLabel ON messageTable (belongToDuration, loginUserId)",
    "CREATE INDEX IF NOT EXISTS messageTable_msgId ON messageTable (m_strMsgId, loginUserId)",
    "CREATE INDEX IF NOT EXISTS messageTable_localId ON messageTable (ID, loginUserId)",
};

// Tables whose rows carry no owner: emptied when another account signs in.
const char* const kOwnerlessDeletes[] = {
    "DELETE FROM classMembersTable",
};

// The user default that remembers which account the store's owner-less rows
// belong to.
constexpr const char* kStoreOwnerKey = "KEY_STORE_OWNER_ID";

}  // namespace

void sqliteADO::initDatabase() {
  if (SqliteDataManager::sharedInstance()) createTable();
}

bool sqliteADO::createTable() {
  // Every table is tried: one that cannot be made (each failure is logged) leaves
  // the others usable for the launch.
  return store::run(false, [](SqliteDataManager& db) {
    bool ok = true;
    for (const char* statement : kTablesBeforeAlter) ok = db.createTable(statement) && ok;
    db.execSql(kAlter);
    for (const char* statement : kTablesAfterAlter) ok = db.createTable(statement) && ok;
    // An index that cannot be made (logged) slows the store down but loses nothing.
    for (const char* statement : kIndexes) db.execSql(statement);
    return ok;
  });
}

bool sqliteADO::checkcellTimeStamp() {
  return store::run(false, [](SqliteDataManager& db) {
    if (db.cellTimeStampExist()) return true;
    return db.execute("DELETE FROM 'messageTable' WHERE loginUserId = ?", {store::loginId()});
  });
}

bool sqliteADO::transaction(const std::function<bool()>& body) {
  return store::run(false, [&](SqliteDataManager& db) {
    store::OwnerPin owner;
    return db.transaction(body);
  });
}

bool sqliteADO::transactionForOwner(std::int64_t owner, const std::function<bool()>& body) {
  return store::run(false, [&](SqliteDataManager& db) {
    store::OwnerPin pin(owner);
    return db.transaction(body);
  });
}

bool sqliteADO::switchOwnerTo(const std::string& userId) {
  return store::run(false, [&](SqliteDataManager& db) {
    kit::UserDefaults& defaults = kit::UserDefaults::standard();
    if (defaults.stringForKey(kStoreOwnerKey) == userId) return true;
    bool emptied = db.transaction([&] {
      for (const char* statement : kOwnerlessDeletes) {
        if (!db.execute(statement)) return false;
      }
      return true;
    });
    if (emptied) defaults.setString(kStoreOwnerKey, userId);
    return emptied;
  });
}

}  // namespace hl
