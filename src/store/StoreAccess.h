#pragma once
// What every facade operation shares: the open connection (or the no-op store) and
// the owner ids of the signed-in account. Internal to the store.
#include <cstdint>
#include <optional>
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

// The owner pinned by the facade transaction running on this thread, if any.
inline std::optional<std::int64_t>& pinnedOwner() {
  thread_local std::optional<std::int64_t> owner;
  return owner;
}

// Pins the signed-in owner for the life of one facade transaction: the rows of a
// batch belong to the account signed in when it began, and a batch of thousands of
// rows looks the login record up once rather than once a row. Nested pins keep the
// outer one.
class OwnerPin {
 public:
  OwnerPin() : m_pinned(!pinnedOwner()) {
    if (m_pinned) pinnedOwner() = LoginUserUtil::loginUserId();
  }
  // Pins `owner` (a login id read earlier, on the thread that made the work).
  explicit OwnerPin(std::int64_t owner) : m_pinned(!pinnedOwner()) {
    if (m_pinned) pinnedOwner() = owner;
  }
  ~OwnerPin() {
    if (m_pinned) pinnedOwner().reset();
  }
  OwnerPin(const OwnerPin&) = delete;
  OwnerPin& operator=(const OwnerPin&) = delete;

 private:
  bool m_pinned;
};

// The login id of the signed-in user (LoginUserUtil::loginUserId, or the owner a
// running transaction pinned) and its decimal text, the owner of most tables.
inline std::int64_t loginId() {
  const std::optional<std::int64_t>& pinned = pinnedOwner();
  return pinned ? *pinned : LoginUserUtil::loginUserId();
}
inline std::string loginIdText() { return std::to_string(loginId()); }
// The text of KEY_REMOTEID, "(null)" when missing (the owner text of the friend
// reads and of the all-classes table).
std::string remoteIdText();

// The class server's address (scheme, host and port from the settings
// "servers.classServer"), the prefix of stored picture addresses.
std::string classServerAddress();

}  // namespace hl::store
