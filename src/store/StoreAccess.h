#pragma once
// What every facade operation shares: the open connection (or the no-op store) and
// the owner ids of the signed-in account. Internal to the store.
#include <cstdint>
#include <string>
#include <utility>

#include "store/LoginUserUtil.h"
#include "store/SqliteDataManager.h"

namespace hl::store {

// Runs `operation` on the connection under its lock; `empty` when the store is not
// open.
template <class Result, class Operation>
Result run(Result empty, Operation&& operation) {
  SqliteDataManager* db = SqliteDataManager::sharedInstance();
  if (!db) return empty;
  auto guard = db->lock();
  return std::forward<Operation>(operation)(*db);
}

// The login id of the signed-in user (LoginUserUtil::loginUserId) and its decimal
// text, the owner of most tables.
inline std::int64_t loginId() { return LoginUserUtil::loginUserId(); }
inline std::string loginIdText() { return std::to_string(loginId()); }
// The text of KEY_REMOTEID, "(null)" when missing (the owner text of the friend
// reads and of the all-classes table).
std::string remoteIdText();

// The class server's address (scheme, host and port from the settings
// "servers.classServer"), the prefix of stored picture addresses.
std::string classServerAddress();

}  // namespace hl::store
