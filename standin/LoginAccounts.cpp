/*
 * Seeds the teacher, parent and tourist accounts and keeps a small login profile beside each one
 * it creates. The directory owns the accounts themselves, so its tables are prepared before any
 * account is looked up or created. Running prepare again leaves accounts that exist as they are.
 */
#include "standin/LoginAccounts.h"

#include "platform/ZUVEncrypt.h"
#include "standin/Directory.h"
#include "standin/Platform.h"

namespace standin {
namespace accounts {
namespace {

void createTables(StandinStore& store) {
  store.execute(
      "CREATE TABLE IF NOT EXISTS standin_login_profiles (userId TEXT PRIMARY KEY, orgin TEXT NOT NULL DEFAULT '0', "
      "isChat TEXT NOT NULL DEFAULT '[]')");
}

// The account's id, creating it with its profile first when it is missing.
std::string ensureAccount(StandinStore& store, const char* account, const char* type, const char* nickName,
                          const char* orgin, const char* isChat) {
  // An existing account returns here, so neither its profile nor its other data is written again.
  if (auto user = directory::userByAccount(store, account)) return user->value("userId", "");
  auto id = directory::createUser(store, account, hl::ZUVEncrypt::ZUVmd5(kPassword), type, nickName);
  // An empty id tells the caller that creation failed; no profile is written then.
  if (!id) return {};
  store.execute("INSERT OR REPLACE INTO standin_login_profiles (userId, orgin, isChat) VALUES (?, ?, ?)",
                {*id, orgin, isChat});
  return *id;
}

}  // namespace

void prepare(StandinStore& store) {
  directory::prepare(store);
  createTables(store);
  ensureAccount(store, kTeacherAccount, directory::kTeacherType, "赵老师", "0",
                R"([{"type":"1","chat":"1"},{"type":"2","chat":"0"}])");
  // Asked before ensureAccount, since afterwards the account exists either way. Without this check
  // the two children would be inserted again at each run.
  const bool parentIsNew = !directory::userByAccount(store, kParentAccount);
  std::string parentId = ensureAccount(store, kParentAccount, directory::kParentType, "孙家长", "0", "[]");
  if (parentIsNew && !parentId.empty()) {
    store.execute(
        "INSERT INTO standin_children (parentId, name, school, ismale) VALUES (?, '孙小明', '1', '1'), "
        "(?, '孙小红', '1', '0')",
        {parentId, parentId});
  }
  ensureAccount(store, kTouristAccount, directory::kParentType, "新用户", "1", "[]");
}

// Creates the table itself, so it works before prepare has run. A user without a row gets the same
// values as the column defaults, and isChat is handed on as JSON text, not as a parsed array.
kit::Json loginProfile(StandinStore& store, const std::string& userId) {
  createTables(store);
  auto rows = store.query("SELECT orgin, isChat FROM standin_login_profiles WHERE userId = ?", {userId});
  if (rows.empty()) return {{"orgin", "0"}, {"isChat", "[]"}};
  return {{"orgin", rows.front().value("orgin", "0")}, {"isChat", rows.front().value("isChat", "[]")}};
}

}  // namespace accounts

void installLoginAccounts(Platform& platform) { accounts::prepare(platform.store()); }

}  // namespace standin
