/*
 * Runs SQL text against one SQLite handle and turns the result columns into typed values. An
 * update or query takes a prepared statement, binds its arguments, steps it to the end and gives
 * it back, logging a failure before the statement is given back. With caching on, idle statements
 * wait in a map keyed by their SQL text, and one that is running is out of that map. Rows pass
 * through a single reused row object, which the callback form of executeQuery lends out and the
 * vector form copies. Until open() succeeds, statements fail and changes() is 0.
 */
#include "im/store/MTSqlConnection.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include "im/QuvLog.h"

namespace hl::im {

// --- Rows ---------------------------------------------------------------------------------

const MTSqlValue* MTSqlRow::find(std::string_view name) const {
  // From the end: of two columns of one name the later one stands.
  for (auto it = m_columns.rbegin(); it != m_columns.rend(); ++it) {
    if (it->first == name) return &it->second;
  }
  return nullptr;
}

// An existing column is overwritten where it stands, so the order holds; a new name goes to the
// end.
void MTSqlRow::set(std::string name, MTSqlValue value) {
  for (auto& [column, held] : m_columns) {
    if (column == name) {
      held = std::move(value);
      return;
    }
  }
  m_columns.emplace_back(std::move(name), std::move(value));
}

std::optional<std::string> MTSqlRow::stringForColumn(std::string_view name) const {
  const MTSqlValue* found = find(name);
  if (!found) return std::nullopt;
  if (auto text = std::get_if<std::string>(found)) return *text;
  if (auto blob = std::get_if<MTSqlBlob>(found)) return blob->bytes;
  // Integers read as decimal text, 42 as "42". A stored 3.7 gives "3", since readRow has already
  // cut it to an integer.
  if (auto number = std::get_if<std::int64_t>(found)) return std::to_string(*number);
  return std::nullopt;
}

std::int64_t MTSqlRow::longLongIntForColumn(std::string_view name) const {
  const MTSqlValue* found = find(name);
  if (!found) return 0;
  if (auto number = std::get_if<std::int64_t>(found)) return *number;
  if (auto text = std::get_if<std::string>(found)) {
    try {
      // stoll takes leading digits, so "42abc" gives 42; "abc" or a number beyond 64 bits throws
      // and reads as 0.
      return std::stoll(*text);
    } catch (...) {
      return 0;
    }
  }
  return 0;
}

// A copy that outlives the row. Unlike stringForColumn, an integer column gives none here.
std::optional<std::string> MTSqlRow::dataForColumn(std::string_view name) const {
  if (const std::string* bytes = bytesForColumn(name)) return *bytes;
  return std::nullopt;
}

const std::string* MTSqlRow::bytesForColumn(std::string_view name) const {
  const MTSqlValue* found = find(name);
  if (!found) return nullptr;
  if (auto blob = std::get_if<MTSqlBlob>(found)) return &blob->bytes;
  if (auto text = std::get_if<std::string>(found)) return text;
  return nullptr;
}

// --- The connection -----------------------------------------------------------------------

MTSqlConnection::MTSqlConnection(std::string path) : m_path(std::move(path)) {}

MTSqlConnection::~MTSqlConnection() { close(); }

bool MTSqlConnection::open() {
  if (m_db) return true;
  // The file is private to the app: made 0600 before SQLite makes it.
  int fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  // The descriptor only serves to create the file. It is closed before SQLite opens the same file,
  // because on POSIX closing any descriptor of a file drops the process's locks on it.
  if (fd >= 0) ::close(fd);
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(m_path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    QuvLog("MTSqlConnection: open failed: %s", db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    // A failed open usually still hands back a handle that must be closed; closing null does
    // nothing. The message above is read first because it belongs to the handle.
    sqlite3_close(db);
    return false;
  }
  m_db = db;
  return true;
}

void MTSqlConnection::close() {
  // Statements go before the handle: sqlite3_close refuses to close a connection that still has
  // unfinalized ones.
  for (auto& [sql, statement] : m_statements) sqlite3_finalize(statement);
  m_statements.clear();
  if (m_db) sqlite3_close(m_db);
  m_db = nullptr;
}

void MTSqlConnection::logError(std::string_view sql) {
  if (!m_logsErrors) return;
  // A string_view need not end in a zero byte, which %s relies on, hence the copy.
  const std::string text(sql);
  QuvLog("DB Error: %d \"%s\" in \"%s\"", m_db ? sqlite3_errcode(m_db) : -1,
         m_db ? sqlite3_errmsg(m_db) : "no open database", text.c_str());
}

sqlite3_stmt* MTSqlConnection::prepare(const std::string& sql) {
  if (!m_db) {
    logError(sql);
    return nullptr;
  }
  if (m_cacheStatements) {
    // A query started from another query's row callback with the same text finds no entry here and
    // prepares its own statement, so the outer one keeps its position.
    if (auto found = m_statements.find(sql); found != m_statements.end()) {
      sqlite3_stmt* statement = found->second;
      m_statements.erase(found);  // in use until released
      return statement;
    }
  }
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(m_db, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr) != SQLITE_OK) {
    logError(sql);
    sqlite3_finalize(statement);
    return nullptr;
  }
  return statement;
}

// Takes back ownership of a statement from prepare. If two ran with the same text, the first
// released is cached and the second, finding the text taken, is finalized.
void MTSqlConnection::release(const std::string& sql, sqlite3_stmt* statement) {
  if (!statement) return;
  if (m_cacheStatements && m_db && !m_statements.count(sql)) {
    // Reset ends the run, so an idle cached statement holds no read open; clearing the bindings
    // frees the copied arguments.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    m_statements.emplace(sql, statement);
  } else {
    sqlite3_finalize(statement);
  }
}

bool MTSqlConnection::bind(sqlite3_stmt* statement, const std::vector<MTSqlValue>& arguments) {
  // A count mismatch is refused, because SQLite would run an unbound placeholder as NULL.
  if (static_cast<int>(arguments.size()) != sqlite3_bind_parameter_count(statement)) return false;
  // SQLite numbers placeholders from 1, not 0.
  int index = 1;
  for (const MTSqlValue& value : arguments) {
    int rc = SQLITE_OK;
    if (std::holds_alternative<std::nullptr_t>(value)) {
      rc = sqlite3_bind_null(statement, index);
    } else if (auto number = std::get_if<std::int64_t>(&value)) {
      rc = sqlite3_bind_int64(statement, index, *number);
    } else if (auto text = std::get_if<std::string>(&value)) {
      // SQLITE_TRANSIENT makes SQLite copy the bytes, so the arguments need not outlive this call.
      rc = sqlite3_bind_text(statement, index, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
    } else if (auto blob = std::get_if<MTSqlBlob>(&value)) {
      rc = sqlite3_bind_blob(statement, index, blob->bytes.data(), static_cast<int>(blob->bytes.size()),
                             SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK) return false;
    ++index;
  }
  return true;
}

bool MTSqlConnection::executeUpdate(const std::string& sql, const std::vector<MTSqlValue>& arguments) {
  sqlite3_stmt* statement = prepare(sql);
  if (!statement) return false;
  bool ok = bind(statement, arguments);
  if (ok) {
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    }
    ok = rc == SQLITE_DONE;
  }
  if (!ok) logError(sql);
  release(sql, statement);
  return ok;
}

void MTSqlConnection::readRow(sqlite3_stmt* statement, MTSqlRow& row) {
  const int columns = sqlite3_column_count(statement);
  // A row refilled for the same statement keeps its names and the room of its texts.
  if (row.m_columns.size() != static_cast<std::size_t>(columns)) {
    row.m_columns.clear();
    row.m_columns.reserve(static_cast<std::size_t>(columns));
    for (int i = 0; i < columns; ++i) {
      const char* name = sqlite3_column_name(statement, i);
      row.m_columns.emplace_back(name ? name : "", nullptr);
    }
  }
  for (int i = 0; i < columns; ++i) {
    MTSqlValue& value = row.m_columns[static_cast<std::size_t>(i)].second;
    switch (sqlite3_column_type(statement, i)) {
      case SQLITE_INTEGER:
        // The cast names the exact variant alternative, as SQLite's 64-bit type may be a different
        // type from std::int64_t.
        value = static_cast<std::int64_t>(sqlite3_column_int64(statement, i));
        break;
      case SQLITE_FLOAT:
        value = static_cast<std::int64_t>(sqlite3_column_double(statement, i));
        break;
      case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
        // The length is asked for after the text, so it counts the bytes of the UTF-8 form just
        // fetched.
        const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement, i));
        // The alternative changes only when the last row held another type; otherwise assign
        // reuses the string's buffer.
        if (!std::holds_alternative<std::string>(value)) value = std::string();
        std::get<std::string>(value).assign(text ? text : "", text ? size : 0);
        break;
      }
      case SQLITE_BLOB: {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, i));
        const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement, i));
        if (!std::holds_alternative<MTSqlBlob>(value)) value = MTSqlBlob{};
        // SQLite returns a null pointer for an empty blob, so it becomes an empty value, distinct
        // from NULL.
        std::get<MTSqlBlob>(value).bytes.assign(bytes ? bytes : "", bytes ? size : 0);
        break;
      }
      default:
        value = nullptr;
        break;
    }
  }
}

bool MTSqlConnection::executeQuery(const std::string& sql, const std::vector<MTSqlValue>& arguments,
                                   const std::function<void(const MTSqlRow&)>& each) {
  sqlite3_stmt* statement = prepare(sql);
  if (!statement) return false;
  if (!bind(statement, arguments)) {
    logError(sql);
    release(sql, statement);
    return false;
  }
  int rc;
  MTSqlRow row;
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    readRow(statement, row);
    // The next step overwrites this row, so a callback that needs it longer must copy it.
    each(row);
  }
  const bool ok = rc == SQLITE_DONE;
  if (!ok) logError(sql);
  release(sql, statement);
  return ok;
}

std::vector<MTSqlRow> MTSqlConnection::executeQuery(const std::string& sql, const std::vector<MTSqlValue>& arguments) {
  std::vector<MTSqlRow> rows;
  // Rows read before a failure are dropped, so an empty result can mean either no match or an
  // error.
  if (!executeQuery(sql, arguments, [&rows](const MTSqlRow& row) { rows.push_back(row); })) rows.clear();
  return rows;
}

int MTSqlConnection::changes() const { return m_db ? sqlite3_changes(m_db) : 0; }

// EXCLUSIVE takes the lock at once rather than at the first write. SQLite does not nest BEGIN, so
// a second one before the commit returns false.
bool MTSqlConnection::beginTransaction() { return executeUpdate("BEGIN EXCLUSIVE TRANSACTION"); }

bool MTSqlConnection::commit() { return executeUpdate("COMMIT TRANSACTION"); }

}  // namespace hl::im
