/*
 * Keeps sessions and the command handlers' tables in one SQLite connection, with values passed in
 * and rows passed out as JSON. Statements go through execute or query, which take the lock,
 * prepare, bind, step and finalize; the session methods are thin SQL on top of these two. The lock
 * is recursive because transaction holds it while its body calls back into the store. If the
 * database cannot be opened the handle stays null, and later calls return false, zero or no rows.
 */
#include "standin/StandinStore.h"

#include <sqlite3.h>

#include <chrono>
#include <random>

#include "kit/foundation/Log.h"
#include "kit/foundation/Text.h"

namespace standin {
namespace {

// Wall-clock time, because expiry times are stored in the database and must still compare
// correctly after a restart with a file-backed store.
double nowSeconds() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

bool bind(sqlite3_stmt* statement, const std::vector<kit::Json>& params) {
  // SQLite numbers parameters from 1, so params[0] goes to index 1. More values than placeholders
  // makes a bind fail; placeholders left without a value read as NULL.
  for (std::size_t i = 0; i < params.size(); ++i) {
    int index = static_cast<int>(i) + 1;
    const kit::Json& p = params[i];
    int rc;
    if (p.is_string()) {
      const auto& s = p.get_ref<const std::string&>();
      rc = sqlite3_bind_text(statement, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    } else if (p.is_boolean()) {
      rc = sqlite3_bind_int64(statement, index, p.get<bool>() ? 1 : 0);
    } else if (p.is_number_integer()) {
      rc = sqlite3_bind_int64(statement, index, p.get<std::int64_t>());
    } else if (p.is_number_float()) {
      rc = sqlite3_bind_double(statement, index, p.get<double>());
    } else if (p.is_null()) {
      rc = sqlite3_bind_null(statement, index);
    } else {
      // Arrays and objects are stored as their JSON text. SQLITE_TRANSIENT makes SQLite copy it,
      // which is needed because this string is gone before the statement is stepped.
      std::string text = p.dump();
      rc = sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK) return false;
  }
  return true;
}

}  // namespace

StandinStore::StandinStore(const std::string& path) {
  if (sqlite3_open(path.c_str(), &m_db) != SQLITE_OK) {
    kit::log::error("standin: cannot open its database ", path, ": ", m_db ? sqlite3_errmsg(m_db) : "");
    // SQLite usually hands back a handle even when opening fails, and that handle has to be closed
    // too.
    sqlite3_close(m_db);
    m_db = nullptr;
    return;
  }
  execute(
      "CREATE TABLE IF NOT EXISTS sessions ("
      " token TEXT PRIMARY KEY,"
      " im_token TEXT NOT NULL UNIQUE,"
      " user_id TEXT NOT NULL,"
      " expires_at REAL NOT NULL)");
}

StandinStore::~StandinStore() {
  if (m_db) sqlite3_close(m_db);
}

bool StandinStore::execute(const std::string& sql, const std::vector<kit::Json>& params) {
  std::lock_guard lock(m_mutex);
  if (!m_db) return false;
  sqlite3_stmt* statement = nullptr;
  bool ok = sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK && bind(statement, params);
  if (ok) {
    int rc;
    // Rows are stepped over and dropped, so a statement that returns some still runs to its end.
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    }
    ok = rc == SQLITE_DONE;
  }
  // The message is read before finalize, while it still describes this statement's error.
  if (!ok) kit::log::error("standin: statement failed: ", sql, ": ", sqlite3_errmsg(m_db));
  sqlite3_finalize(statement);
  return ok;
}

std::vector<kit::Json> StandinStore::query(const std::string& sql, const std::vector<kit::Json>& params) {
  std::lock_guard lock(m_mutex);
  std::vector<kit::Json> rows;
  if (!m_db) return rows;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK || !bind(statement, params)) {
    kit::log::error("standin: query failed: ", sql, ": ", sqlite3_errmsg(m_db));
    sqlite3_finalize(statement);
    return rows;
  }
  int rc;
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    kit::Json row = kit::Json::object();
    int columns = sqlite3_column_count(statement);
    for (int c = 0; c < columns; ++c) {
      // Column names become the keys, so a computed column needs an alias such as "AS n" for
      // callers to find it.
      const char* name = sqlite3_column_name(statement, c);
      switch (sqlite3_column_type(statement, c)) {
        case SQLITE_INTEGER:
          row[name] = sqlite3_column_int64(statement, c);
          break;
        case SQLITE_FLOAT:
          row[name] = sqlite3_column_double(statement, c);
          break;
        case SQLITE_NULL:
          row[name] = nullptr;
          break;
        default: {
          // Text and blobs both land here. The text is fetched before its byte count, so the count
          // fits the converted form, and embedded zero bytes survive.
          const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
          row[name] = std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(statement, c)));
        }
      }
    }
    rows.push_back(std::move(row));
  }
  if (rc != SQLITE_DONE) kit::log::error("standin: query failed: ", sql, ": ", sqlite3_errmsg(m_db));
  sqlite3_finalize(statement);
  return rows;
}

std::int64_t StandinStore::lastInsertRowId() {
  std::lock_guard lock(m_mutex);
  return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

bool StandinStore::transaction(const std::function<bool()>& body) {
  std::lock_guard lock(m_mutex);
  if (!m_db || !execute("SAVEPOINT standin_store")) return false;
  // A false body skips the RELEASE. Releasing the outermost savepoint commits; releasing a nested
  // one only merges it into the one around it.
  bool kept = body() && execute("RELEASE standin_store");
  if (!kept) {
    execute("ROLLBACK TO standin_store");
    // ROLLBACK TO undoes the writes but leaves the savepoint open, so it must still be released to
    // end the transaction. The name can be reused when nesting, since SQLite picks the innermost
    // match.
    execute("RELEASE standin_store");
  }
  return kept;
}

std::string StandinStore::randomToken() {
  // One device per thread, so this static method needs no lock.
  static thread_local std::random_device device;
  std::string bytes(16, '\0');
  for (auto& b : bytes) b = static_cast<char>(device() & 0xFF);
  return kit::text::hexEncode(bytes);
}

Session StandinStore::createSession(const std::string& userId, double lifetimeSeconds, std::string token,
                                    std::string imToken) {
  Session session{token.empty() ? randomToken() : std::move(token), imToken.empty() ? randomToken() : std::move(imToken),
                  userId, nowSeconds() + lifetimeSeconds};
  // Both token columns are unique, so REPLACE removes any older session that shares either token
  // with the new one.
  execute("INSERT OR REPLACE INTO sessions (token, im_token, user_id, expires_at) VALUES (?, ?, ?, ?)",
          {session.token, session.imToken, session.userId, session.expiresAt});
  return session;
}

std::optional<Session> StandinStore::sessionForToken(const std::string& token) {
  if (token.empty()) return std::nullopt;
  auto rows = query(
      "SELECT token, im_token, user_id, expires_at FROM sessions WHERE (token = ? OR im_token = ?) AND expires_at > ?",
      {token, token, nowSeconds()});
  if (rows.empty()) return std::nullopt;
  const kit::Json& row = rows.front();
  return Session{row["token"].get<std::string>(), row["im_token"].get<std::string>(), row["user_id"].get<std::string>(),
                 row["expires_at"].get<double>()};
}

void StandinStore::expireSession(const std::string& token) {
  // One second in the past, so the strict "expires_at > now" tests fail at once. The row itself
  // stays.
  execute("UPDATE sessions SET expires_at = ? WHERE token = ? OR im_token = ?", {nowSeconds() - 1, token, token});
}

void StandinStore::removeAllSessions() { execute("DELETE FROM sessions"); }

bool StandinStore::hasLiveSession(const std::string& userId) {
  return !query("SELECT 1 AS live FROM sessions WHERE user_id = ? AND expires_at > ? LIMIT 1", {userId, nowSeconds()})
              .empty();
}

}  // namespace standin
