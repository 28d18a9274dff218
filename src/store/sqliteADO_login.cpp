// Login history, login records, chat connection peers, push marks and the
// application centre's tables. Passwords are kept in the keychain: the password
// columns keep their place in the schema but always hold the empty text.
#include <algorithm>

#include "kit/foundation/Keychain.h"
#include "kit/foundation/Log.h"
#include "store/StoreAccess.h"
#include "store/StoreText.h"
#include "store/sqliteADO.h"

namespace hl {
namespace {

using storetext::orNull;

// Keychain services of the two password columns: the login history's passwords by
// user name, the auto-login records' passwords by user id.
constexpr const char* kHistoryPasswords = "userTable.passWord";
// The keychain account is the plain user id here, unlike the history, whose accounts are built by
// historyAccount.
constexpr const char* kAutoLoginPasswords = "userAutoLoginInfoTable.password";

// An absent or empty secret removes the entry instead of storing an empty one, so saving a record
// without a password also drops the password kept for that account earlier.
void keepSecret(const char* service, const std::string& account, const std::optional<std::string>& secret) {
  if (secret && !secret->empty()) {
    kit::Keychain::set(service, account, *secret);
  } else {
    kit::Keychain::remove(service, account);
  }
}

// A missing entry reads as the empty text, so callers cannot tell it from an account that has no
// password.
std::string secretOf(const char* service, const std::string& account) {
  return kit::Keychain::get(service, account).value_or(std::string());
}

// The keychain account of one history row: an account remembered for two roles
// keeps a password per role, as the rows do.
std::string historyAccount(const std::string& userName, const std::string& userRole) {
  // The JSON form keeps the two parts distinct: "ab" with "c" gives ["ab","c"] and "a" with "bc"
  // gives ["a","bc"], where plain joining would give the same text. Changing this format would
  // leave stored passwords unreachable.
  return kit::Json::array({userName, userRole}).dump();
}

// The roles of the history rows of a user name.
std::vector<std::string> historyRolesOf(SqliteDataManager& db, const std::string& userName) {
  // Callers that delete rows must ask for the roles first, because the roles are needed to build
  // the keychain accounts and are known only from the rows.
  std::vector<std::string> roles;
  db.query("SELECT userRole FROM userTable where userName = ?", {userName},
           [&](const SqlRow& r) { roles.push_back(r.text(0)); });
  return roles;
}

// Sets one column, named by the caller, of the rows whose key column holds `keyId`.
// The name must be one of the table's columns; values are bound as usual.
bool modifyColumn(SqliteDataManager& db, const std::string& table, const std::string& keyColumn,
                  const std::string& keyId, const std::string& column, const std::string& value) {
  // A column name cannot be bound as a parameter and has to go into the statement text, so it is
  // first compared with the table's real columns. The comparison is exact, including upper and
  // lower case.
  std::vector<std::string> columns = db.columnsOf(table);
  if (std::find(columns.begin(), columns.end(), column) == columns.end()) {
    kit::log::error("数据库操作:UPDATE ", table, " SET ? 失败!====no such column");
    return false;
  }
  // The table and key column are joined in unchecked; the callers in this file pass fixed names
  // for them. The new value and the key are bound.
  return db.execute("UPDATE " + table + " SET \"" + column + "\" = ? WHERE " + keyColumn + " = ?", {value, keyId});
}

// --- Row mappings -------------------------------------------------------------------

LoginReturnInfoDTO loginAnswerFrom(const SqlRow& r) {
  // Fields are read by position from a SELECT *, so the order here has to match the table's column
  // order. Adding a column anywhere but at the end would shift the values.
  LoginReturnInfoDTO i;
  i.userId = r.text(0);
  // Undoes the markQuotes applied when the name is saved or modified; reading it without this step
  // would show the marker in place of a quote.
  i.userName = storetext::unmarkQuotes(r.text(1));
  i.orgin = r.text(2);
  i.avatar = r.text(3);
  i.userType = r.text(4);
  i.token = r.text(5);
  i.replyName = r.text(6);
  i.creditScore = r.text(7);
  i.creditScoreEndtime = r.text(8);
  i.isSign = r.text(9);
  i.isChat = r.text(10);
  return i;
}

// Maps a children row by position. The name is taken as stored, since saveUserChildrenInfo does
// not mark quotes in it.
LoginUserChildrenInfoDTO childFrom(const SqlRow& r) {
  LoginUserChildrenInfoDTO c;
  c.childrenId = r.text(0);
  c.childrenName = r.text(1);
  c.parentId = r.text(2);
  c.childrenpPhone = r.text(3);
  c.ChildrenSchool = r.text(4);
  c.isActive = r.text(5);
  c.remoteId = r.text(6);
  c.zuv_type = r.text(7);  // "" for a row stored before the column existed
  return c;
}

BPushModel markFrom(const SqlRow& r) {
  BPushModel m;
  // Column 0 is not among the columns saveBPushModel inserts, so bid comes from the table and not
  // from the saved model.
  m.bid = r.int32(0);
  m.type = r.int32(1);
  m.title = r.text(2);
  m.content = r.text(3);
  m.org = r.text(4);
  m.opentype = r.int32(5);
  m.time = r.text(6);
  m.icon = r.text(7);
  m.url = r.text(8);
  m.src_id = r.text(9);
  m.sub_id = r.text(10);
  m.sub_type = r.text(11);
  return m;
}

// Reading starts at column 1, as column 0 has no field in the record. Column 14 is lastDataId only
// in the table that stores it, so callers say whether to read it; otherwise the field stays unset.
InternalApplicationDTO appFrom(const SqlRow& r, bool withLastDataId) {
  InternalApplicationDTO a;
  a.appName = r.text(1);
  a.appId = r.text(2);
  a.appLogo = r.text(3);
  a.appUrl = r.text(4);
  a.appVersion = r.text(5);
  a.appToken = r.text(6);
  a.appCapture = r.text(7);
  a.appType = r.text(8);
  a.appAuth = r.text(9);
  a.appIntroduce = r.text(10);
  a.appLauncherPath = r.text(11);
  a.appLauncherUrl = r.text(12);
  a.openid = r.text(13);
  if (withLastDataId) a.lastDataId = r.text(14);
  return a;
}

// The thirteen values stand in the order of the column lists in the INSERT statements. Callers
// append what their table has beyond these, so a change of order here must be made in both
// statements.
SqlValues appValues(const InternalApplicationDTO& a) {
  return {orNull(a.appName),    orNull(a.appId),        orNull(a.appLogo),         orNull(a.appUrl),
          orNull(a.appVersion), orNull(a.appToken),     orNull(a.appCapture),      orNull(a.appType),
          orNull(a.appAuth),    orNull(a.appIntroduce), orNull(a.appLauncherPath), orNull(a.appLauncherUrl),
          orNull(a.openid)};
}

// The shorter application tables: thirteen fields, then the owner.
bool saveApp(const std::string& table, const InternalApplicationDTO& app) {
  return store::run(false, [&](SqliteDataManager& db) {
    SqlValues values = appValues(app);
    // The owner is the signed-in user and goes last, filling the fourteenth placeholder after the
    // thirteen values of the record.
    values.push_back(store::loginIdText());
    return db.execute("INSERT INTO " + table +
                          " (appName, appId, appLogo, appUrl, appVersion, appToken, appCapture, appType, appAuth, "
                          "appIntroduce, appLauncherPath, appLauncherUrl, openid, userId) VALUES "
                          "(?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                      values);
  });
}

// Returns the signed-in user's rows of one application table. The table name becomes part of the
// statement, so it has to be a fixed name such as those passed below. The outcome of the query is
// not passed on: a failed read looks like a user without applications.
std::vector<InternalApplicationDTO> queryApps(const std::string& table, bool withLastDataId) {
  return store::run(std::vector<InternalApplicationDTO>(), [&](SqliteDataManager& db) {
    std::vector<InternalApplicationDTO> apps;
    db.query("SELECT * FROM " + table + " WHERE userId = ?", {store::loginIdText()},
             [&](const SqlRow& r) { apps.push_back(appFrom(r, withLastDataId)); });
    return apps;
  });
}

// Removes the rows of the signed-in user only; applications stored for other users on the device
// stay.
bool deleteApps(const std::string& table) {
  return store::run(false, [&](SqliteDataManager& db) {
    return db.execute("DELETE FROM " + table + " WHERE userId = ?", {store::loginIdText()});
  });
}

}  // namespace

// --- Login history --------------------------------------------------------------------

bool sqliteADO::insertUserTB(const std::string& userName, const std::string& withPassword,
                             const std::string& withUserId, const std::string& userRole) {
  return store::run(false, [&](SqliteDataManager& db) {
    // The passWord column gets the empty text, and the ID column is left out of the list.
    bool ok = db.execute(
        "INSERT INTO 'userTable' ('userName', 'passWord' ,'userId','userRole') VALUES (?, ?,?,?)",
        {userName, std::string(), withUserId, userRole});
    // The keychain is touched only once the row is in, so a failed insert leaves an older password
    // as it was. An empty password clears the entry for this name and role.
    if (ok) keepSecret(kHistoryPasswords, historyAccount(userName, userRole), withPassword);
    return ok;
  });
}

std::optional<std::vector<kit::Json>> sqliteADO::queryAllUser() {
  using Result = std::optional<std::vector<kit::Json>>;
  // No value means that the query failed, while an empty list means that there is no login
  // history.
  return store::run(Result(), [&](SqliteDataManager& db) -> Result {
    std::vector<kit::Json> users;
    bool ok = db.query("SELECT * FROM userTable ", {}, [&](const SqlRow& r) {
      // Columns 0 and 2 are skipped: the first is not part of the result, and the second is the
      // password column, which holds no password. The empty text is a placeholder until the loop
      // below fills it.
      users.push_back({{"userName", r.text(1)}, {"passWord", std::string()}, {"userId", r.text(3)},
                       {"userRole", r.text(4)}});
    });
    if (!ok) return std::nullopt;
    // The passwords are fetched after the query has finished, using the same name and role pair
    // under which insertUserTB stored them.
    for (kit::Json& user : users) {
      user["passWord"] = secretOf(kHistoryPasswords, historyAccount(user["userName"].get<std::string>(),
                                                                     user["userRole"].get<std::string>()));
    }
    return users;
  });
}

bool sqliteADO::deleteUserWithName(const std::string& userName) {
  return store::run(false, [&](SqliteDataManager& db) {
    // The roles have to be read before the delete, since afterwards nothing tells which keychain
    // accounts belonged to this name.
    std::vector<std::string> roles = historyRolesOf(db, userName);
    bool ok = db.execute("delete from userTable where userName = ?", {userName});
    // If the delete fails the rows remain, and so do their passwords.
    if (ok) {
      for (const std::string& role : roles) kit::Keychain::remove(kHistoryPasswords, historyAccount(userName, role));
    }
    return ok;
  });
}

bool sqliteADO::deleteAllUser() {
  return store::run(false, [&](SqliteDataManager& db) {
    // The accounts are collected from the rows before they go. A name remembered for two roles
    // gives two accounts, and both are removed once the delete has succeeded.
    std::vector<std::string> accounts;
    db.query("SELECT userName, userRole FROM userTable", {},
             [&](const SqlRow& r) { accounts.push_back(historyAccount(r.text(0), r.text(1))); });
    bool ok = db.execute("delete from userTable");
    if (ok) {
      for (const std::string& account : accounts) kit::Keychain::remove(kHistoryPasswords, account);
    }
    return ok;
  });
}

bool sqliteADO::updateUserWithPassword(const std::string& password, const std::string& withName) {
  return store::run(false, [&](SqliteDataManager& db) {
    // One new password is applied to each role remembered for this name. For an unknown name the
    // list is empty, so no keychain entry is created.
    std::vector<std::string> roles = historyRolesOf(db, withName);
    // The column is set to the empty text and not to the new password, which goes to the keychain
    // alone.
    bool ok = db.execute("update userTable set passWord = ? where userName = ?", {std::string(), withName});
    if (ok) {
      for (const std::string& role : roles) keepSecret(kHistoryPasswords, historyAccount(withName, role), password);
    }
    return ok;
  });
}

bool sqliteADO::updateUserPasswordWithUserIdAndUserRole(const std::string& password, const std::string& userName,
                                                        const std::string& userRole) {
  return store::run(false, [&](SqliteDataManager& db) {
    // An UPDATE that matches no row still succeeds, so success alone does not show that the
    // account exists. Without this check a password could be kept for a name and role that have no
    // history row. The rows are matched by user name and role, not by user id.
    bool known = db.exists("SELECT ID FROM userTable where userName = ? and userRole=?", {userName, userRole});
    bool ok = db.execute("update userTable set passWord = ? where userName = ? and userRole=? ",
                         {std::string(), userName, userRole});
    if (ok && known) keepSecret(kHistoryPasswords, historyAccount(userName, userRole), password);
    return ok;
  });
}

bool sqliteADO::updateUserWithName(const std::string& userName, const std::string& withUserId) {
  return store::run(false, [&](SqliteDataManager& db) {
    // The old names must be read before the update, because the keychain accounts are built from
    // them and the rows hold only the new name afterwards. One user id may have several rows, one
    // per role for example.
    std::vector<std::pair<std::string, std::string>> oldRows;
    db.query("SELECT userName, userRole FROM userTable where userId = ?", {withUserId},
             [&](const SqlRow& r) { oldRows.emplace_back(r.text(0), r.text(1)); });
    bool ok = db.execute("update userTable set userName = ? where userId = ?", {userName, withUserId});
    if (ok) {
      // The password follows the account to its new name.
      for (const auto& [old, role] : oldRows) {
        // With an unchanged name the old and new accounts are the same, and the removal below
        // would delete the password that had just been set.
        if (old == userName) continue;
        // Renaming "tom" to "ann" in role "1" moves the entry from ["tom","1"] to ["ann","1"]. If
        // the old account has no password, nothing is written under the new name.
        std::optional<std::string> secret = kit::Keychain::get(kHistoryPasswords, historyAccount(old, role));
        if (secret) kit::Keychain::set(kHistoryPasswords, historyAccount(userName, role), *secret);
        kit::Keychain::remove(kHistoryPasswords, historyAccount(old, role));
      }
    }
    return ok;
  });
}

// --- Login records ----------------------------------------------------------------------

bool sqliteADO::saveUserAutoLoginInfo(const AutoLoginInfoDTO& info) {
  return store::run(false, [&](SqliteDataManager& db) {
    // The password column is bound to the empty text; the other fields go through orNull, so unset
    // ones are still bound as values.
    bool ok = db.execute(
        "INSERT INTO 'userAutoLoginInfoTable' (userName, password, userToken, isAutoLogin ,userId) VALUES "
        "(?,?,?,?,?)",
        {orNull(info.userName), std::string(), orNull(info.token), orNull(info.isAutoLogin), orNull(info.userId)});
    // The account is the same orNull text that is written to the userId column. The query below
    // builds its account from that column, so both lead to the same entry.
    if (ok) keepSecret(kAutoLoginPasswords, orNull(info.userId), info.password);
    return ok;
  });
}

AutoLoginInfoDTO sqliteADO::queryUserAutoLoginInfo(const std::string& userId) {
  return store::run(AutoLoginInfoDTO(), [&](SqliteDataManager& db) {
    AutoLoginInfoDTO info;
    // Column 1 is the password column and is passed over. If the user has several rows, the last
    // one read wins.
    db.query("SELECT * FROM userAutoLoginInfoTable WHERE userId = ?", {userId}, [&](const SqlRow& r) {
      info.userName = r.text(0);
      info.token = r.text(2);
      info.isAutoLogin = r.text(3);
      info.userId = r.text(4);
    });
    // The user id is set only if a row was found. Without a row the password stays unset too; with
    // a row but no keychain entry it is the empty text.
    if (info.userId) info.password = secretOf(kAutoLoginPasswords, *info.userId);
    return info;
  });
}

bool sqliteADO::deleteUserAutoLoginInfo(const std::string& userId) {
  return store::run(false, [&](SqliteDataManager& db) {
    bool ok = db.execute("DELETE FROM userAutoLoginInfoTable WHERE userId = ?", {userId});
    // The password goes only after the row is gone, so a failed delete leaves a record that still
    // has its password.
    if (ok) kit::Keychain::remove(kAutoLoginPasswords, userId);
    return ok;
  });
}

bool sqliteADO::saveLoginUserReturnInfo(const LoginReturnInfoDTO& i) {
  return store::run(false, [&](SqliteDataManager& db) {
    // The user name is stored with its quotes marked, the counterpart to loginAnswerFrom. The
    // other values are written as they are, and the column order matches the positions read there.
    return db.execute(
        "INSERT INTO 'userLoginReturnInfoTable' (userId, userName, orgin, avatar, userType, token, replyName "
        ",creditScore, creditScoreEndtime, isSign, isChat) VALUES (?,?,?,?,?,?,?,?,?,?,?)",
        {orNull(i.userId), storetext::markQuotes(orNull(i.userName)), orNull(i.orgin), orNull(i.avatar),
         orNull(i.userType), orNull(i.token), orNull(i.replyName), orNull(i.creditScore),
         orNull(i.creditScoreEndtime), orNull(i.isSign), orNull(i.isChat)});
  });
}

LoginReturnInfoDTO sqliteADO::queryLoginUserReturnInfo(const std::string& userId) {
  return store::run(LoginReturnInfoDTO(), [&](SqliteDataManager& db) {
    LoginReturnInfoDTO info;
    // Each row overwrites the one before, so the last wins. Without a row the record comes back
    // with nothing set.
    db.query("SELECT * FROM userLoginReturnInfoTable WHERE userId = ?", {userId},
             [&](const SqlRow& r) { info = loginAnswerFrom(r); });
    return info;
  });
}

bool sqliteADO::deleteLoginuserreturnInfo(const std::string& userId) {
  return store::run(false, [&](SqliteDataManager& db) {
    return db.execute("DELETE FROM userLoginReturnInfoTable WHERE userId = ?", {userId});
  });
}

bool sqliteADO::forgetSessionTokens(const std::string& userId) {
  return store::run(false, [&](SqliteDataManager& db) {
    // Both tables hold a session token, and they are cleared together or not at all: a failure in
    // the first statement skips the second, and the false result fails the transaction. The rows
    // themselves and the password in the keychain stay.
    return db.transaction([&] {
      return db.execute("UPDATE userLoginReturnInfoTable SET token = '' WHERE userId = ?", {userId}) &&
             db.execute("UPDATE userAutoLoginInfoTable SET userToken = '' WHERE userId = ?", {userId});
    });
  });
}

bool sqliteADO::saveUserChildrenInfo(const LoginUserChildrenInfoDTO& c) {
  return store::run(false, [&](SqliteDataManager& db) {
    // Each save adds a row. The columns are listed in the order childFrom reads them, with
    // zuv_type last.
    return db.execute(
        "INSERT INTO 'userChildrenInfoTable' (childrenId, childrenName,parentId,childrenpPhone,ChildrenSchool,"
        "isActive, remoteId, zuv_type) VALUES (?,?,?,?,?,?,?,?)",
        {orNull(c.childrenId), orNull(c.childrenName), orNull(c.parentId), orNull(c.childrenpPhone),
         orNull(c.ChildrenSchool), orNull(c.isActive), orNull(c.remoteId), orNull(c.zuv_type)});
  });
}

std::vector<LoginUserChildrenInfoDTO> sqliteADO::queryUserChildrenInfo(const std::string& parentId) {
  return store::run(std::vector<LoginUserChildrenInfoDTO>(), [&](SqliteDataManager& db) {
    std::vector<LoginUserChildrenInfoDTO> children;
    db.query("SELECT * FROM userChildrenInfoTable WHERE parentId = ?", {parentId},
             [&](const SqlRow& r) { children.push_back(childFrom(r)); });
    return children;
  });
}

LoginUserChildrenInfoDTO sqliteADO::queryUserChildrenInfoWithChildrenId(const std::string& parentId,
                                                                        const std::string& childrenId) {
  return store::run(LoginUserChildrenInfoDTO(), [&](SqliteDataManager& db) {
    LoginUserChildrenInfoDTO child;
    // Both ids have to match, so a child stored under another parent is not found. Without a match
    // the record has nothing set.
    db.query("SELECT * FROM userChildrenInfoTable WHERE parentId = ? AND childrenId = ?", {parentId, childrenId},
             [&](const SqlRow& r) { child = childFrom(r); });
    return child;
  });
}

bool sqliteADO::deleteUserChildrenInfo(const std::string& parentId) {
  return store::run(false, [&](SqliteDataManager& db) {
    return db.execute("DELETE FROM userChildrenInfoTable WHERE parentId = ?", {parentId});
  });
}

bool sqliteADO::modifyUserAutoLoginInfo(const std::string& keyId, const std::string& lineNameStr,
                                        const std::string& lineValueStr) {
  return store::run(false, [&](SqliteDataManager& db) {
    // The password is the one column that must not receive its value here, as it belongs in the
    // keychain. Any other column is written directly.
    if (lineNameStr != "password") {
      return modifyColumn(db, "userAutoLoginInfoTable", "userId", keyId, lineNameStr, lineValueStr);
    }
    // The column is still written, with the empty text, so that the usual column check and update
    // decide whether the keychain is changed. The key is the user id, the same account
    // saveUserAutoLoginInfo uses.
    bool ok = modifyColumn(db, "userAutoLoginInfoTable", "userId", keyId, lineNameStr, std::string());
    if (ok) keepSecret(kAutoLoginPasswords, keyId, lineValueStr);
    return ok;
  });
}

bool sqliteADO::modifyLoginUserReturnInfo(const std::string& keyId, const std::string& lineNameStr,
                                          const std::string& lineValueStr) {
  return store::run(false, [&](SqliteDataManager& db) {
    // Only the user name is stored with marked quotes. Skipping the marking here would make a
    // modified name differ in form from a saved one, while marking other columns would leave the
    // marker in values that are never unmarked.
    std::string value = lineNameStr == "userName" ? storetext::markQuotes(lineValueStr) : lineValueStr;
    return modifyColumn(db, "userLoginReturnInfoTable", "userId", keyId, lineNameStr, value);
  });
}

bool sqliteADO::modifyUserChildrenInfo(const std::string& keyId, const std::string& lineNameStr,
                                       const std::string& lineValueStr) {
  return store::run(false, [&](SqliteDataManager& db) {
    // The rows are chosen by parent, not by child, so a parent with two children gets the new
    // value in both rows.
    return modifyColumn(db, "userChildrenInfoTable", "parentId", keyId, lineNameStr, lineValueStr);
  });
}

bool sqliteADO::saveChatConnectPeerTable(const std::string& type, const std::string& chat) {
  return store::run(false, [&](SqliteDataManager& db) {
    // The owner is read once, so the delete and the insert are sure to concern the same user.
    std::string owner = store::loginIdText();
    // Replacing the peer is one transaction: a failed insert keeps the old peer.
    return db.transaction([&] {
      // The old row is deleted only if there is one. Returning false from here ends the
      // transaction before the insert is tried.
      if (peerForOlType(type) &&
          !db.execute("DELETE FROM chatConnectPeerTable WHERE userId = ? AND type = ?", {owner, type})) {
        return false;
      }
      return db.execute("INSERT INTO 'chatConnectPeerTable' (type , chat , userId) VALUES (?,?,?)",
                        {type, chat, owner});
    });
  });
}

std::optional<std::string> sqliteADO::peerForOlType(const std::string& type) {
  return store::run(std::optional<std::string>(), [&](SqliteDataManager& db) {
    std::optional<std::string> chat;
    db.query("SELECT chat FROM chatConnectPeerTable WHERE userId = ? AND type = ?", {store::loginIdText(), type},
             [&](const SqlRow& r) {
               // Only the first row counts, even if more are found. A peer stored as the empty
               // text is still a value, which differs from having none.
               if (!chat) chat = r.text(0);
             });
    return chat;
  });
}

// --- Push marks -------------------------------------------------------------------------

bool sqliteADO::saveBPushModel(const BPushModel& m) {
  return store::run(false, [&](SqliteDataManager& db) {
    // The numbers are widened to the 64-bit integer type used for bound values. The owner is added
    // from the login, as the model itself carries none.
    return db.execute(
        "INSERT INTO 'bPushModelTable' (type , title , content ,org , opentype , time ,icon ,url ,src_id ,sub_id,"
        "sub_type, userid) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)",
        {std::int64_t{m.type}, m.title, m.content, m.org, std::int64_t{m.opentype}, m.time, m.icon, m.url, m.src_id,
         m.sub_id, m.sub_type, store::loginIdText()});
  });
}

bool sqliteADO::updateBPushModel(const BPushModel& m) {
  return store::run(false, [&](SqliteDataManager& db) {
    // A mark is identified by type, sub type and owner, so these three are only compared and never
    // changed; bid plays no part. The bound values follow the order of the placeholders, with the
    // three keys at the end.
    return db.execute(
        "UPDATE 'bPushModelTable' SET title = ?, content = ?,org = ?,opentype=?,time = ?,icon=?,url=?,src_id=?,"
        "sub_id=? WHERE type = ? and sub_type=? and userid = ?",
        {m.title, m.content, m.org, std::int64_t{m.opentype}, m.time, m.icon, m.url, m.src_id, m.sub_id,
         std::int64_t{m.type}, m.sub_type, store::loginIdText()});
  });
}

bool sqliteADO::deleteBPushModelWithTypeAndParam(std::int64_t type, const Text& andParam) {
  return store::run(false, [&](SqliteDataManager& db) {
    std::string owner = store::loginIdText();
    // Without a parameter all the user's marks of this type go. A parameter that is present
    // narrows the delete to one sub type, and that includes the empty text, which matches only
    // marks with an empty sub type.
    if (!andParam) return db.execute("delete from bPushModelTable where type = ? and userid = ?", {type, owner});
    return db.execute("delete from bPushModelTable where type = ? and sub_type = ? and userid = ?",
                      {type, *andParam, owner});
  });
}

std::vector<BPushModel> sqliteADO::queryBPushModelAll() {
  return store::run(std::vector<BPushModel>(), [&](SqliteDataManager& db) {
    std::vector<BPushModel> marks;
    db.query("SELECT * FROM bPushModelTable WHERE userid = ?", {store::loginIdText()},
             [&](const SqlRow& r) { marks.push_back(markFrom(r)); });
    return marks;
  });
}

// --- Applications and authorisations ----------------------------------------------------

bool sqliteADO::saveInstalledInternalApplication(const InternalApplicationDTO& app) {
  return store::run(false, [&](SqliteDataManager& db) {
    // The order follows the column list: thirteen common values, then lastDataId, then the owner,
    // for fifteen placeholders. This table has lastDataId before the owner, which is why saveApp
    // cannot serve it.
    SqlValues values = appValues(app);
    values.push_back(orNull(app.lastDataId));
    values.push_back(store::loginIdText());
    return db.execute(
        "INSERT INTO installedInternalAppTable (appName, appId, appLogo, appUrl, appVersion, appToken, appCapture, "
        "appType, appAuth, appIntroduce, appLauncherPath, appLauncherUrl, openid, lastDataId, userId) VALUES "
        "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
        values);
  });
}

// The argument is unused: the rows are those of the signed-in user, whatever id is passed. This
// table holds lastDataId, so the flag is true.
std::vector<InternalApplicationDTO> sqliteADO::queryInstalledInternalApplication(const std::string&) {
  return queryApps("installedInternalAppTable", true);
}

bool sqliteADO::deleteInstalledInternalApplicationTable(const std::string&) {
  return deleteApps("installedInternalAppTable");
}

// Despite its name this returns no application, only whether the signed-in user has one with this
// lastDataId.
bool sqliteADO::queryManageInstalledInternalSomeOneApplication(const std::string&, const std::string& lastDataId) {
  return store::run(false, [&](SqliteDataManager& db) {
    return db.exists("SELECT * FROM installedInternalAppTable WHERE userId = ? AND lastDataId = ?",
                     {store::loginIdText(), lastDataId});
  });
}

bool sqliteADO::deleteManageInstalledInternalSomeoneApplicationTable(const std::string&,
                                                                     const std::string& lastDataId) {
  // Deletes from the installed table, the same one the check above reads, and leaves the separate
  // manage table alone.
  return store::run(false, [&](SqliteDataManager& db) {
    return db.execute("DELETE FROM installedInternalAppTable WHERE userId = ? AND lastDataId = ?",
                      {store::loginIdText(), lastDataId});
  });
}

// This table has no column for lastDataId, so a value set in the record is not kept and is unset
// when the application is read back.
bool sqliteADO::saveManageInstalledInternalApplication(const InternalApplicationDTO& app) {
  return saveApp("installedInternalAppManageTable", app);
}

std::vector<InternalApplicationDTO> sqliteADO::queryManageInstalledInternalApplication(const std::string&) {
  return queryApps("installedInternalAppManageTable", false);
}

bool sqliteADO::deleteManageInstalledInternalApplicationTable(const std::string&) {
  return deleteApps("installedInternalAppManageTable");
}

bool sqliteADO::saveInstalledAndAuthorizationApplication(const InternalApplicationDTO& app) {
  return saveApp("installedAndAuthorizationAppTable", app);
}

// Takes no user id, but like the other queries it is limited to the signed-in user through
// queryApps.
std::vector<InternalApplicationDTO> sqliteADO::queryInstalledAndAuthorizationApplication() {
  return queryApps("installedAndAuthorizationAppTable", false);
}

bool sqliteADO::deleteInstalledAndAuthorizationApplicationTable() {
  return deleteApps("installedAndAuthorizationAppTable");
}

bool sqliteADO::saveAuthorizationInfo(const AuthorizationInfoDTO& i) {
  return store::run(false, [&](SqliteDataManager& db) {
    // The owner is bound last, so reading starts with api_desc and the user id does not appear in
    // the record returned later.
    return db.execute(
        "INSERT INTO 'authorizationInfoTable' (api_desc, api_id, api_name, api_type ,app_id , is_default ,userId ) "
        "VALUES (?,?,?,?,?,?,?)",
        {orNull(i.api_desc), orNull(i.api_id), orNull(i.api_name), orNull(i.api_type), orNull(i.app_id),
         orNull(i.is_default), store::loginIdText()});
  });
}

std::vector<AuthorizationInfoDTO> sqliteADO::queryAuthorizationInfo(const std::string&) {
  return store::run(std::vector<AuthorizationInfoDTO>(), [&](SqliteDataManager& db) {
    std::vector<AuthorizationInfoDTO> rights;
    // The fields are read by position from column 1 on, in the order in which
    // saveAuthorizationInfo lists them. The argument is unused, as the owner comes from the login.
    db.query("SELECT * FROM authorizationInfoTable WHERE userId = ?", {store::loginIdText()}, [&](const SqlRow& r) {
      AuthorizationInfoDTO i;
      i.api_desc = r.text(1);
      i.api_id = r.text(2);
      i.api_name = r.text(3);
      i.api_type = r.text(4);
      i.app_id = r.text(5);
      i.is_default = r.text(6);
      rights.push_back(std::move(i));
    });
    return rights;
  });
}

bool sqliteADO::deleteAuthorizationInfoTable(const std::string&, const std::string& appId) {
  return store::run(false, [&](SqliteDataManager& db) {
    return db.execute("DELETE FROM authorizationInfoTable WHERE userId = ? AND api_id = ?",
                      {store::loginIdText(), appId});
  });
}

// Clears all authorisations of the signed-in user at once; those of other users stay.
bool sqliteADO::deleteAllAuthorizationInfoTable() {
  return store::run(false, [&](SqliteDataManager& db) {
    return db.execute("DELETE FROM authorizationInfoTable WHERE userId = ?", {store::loginIdText()});
  });
}

}  // namespace hl
