#pragma once
// The message store's thin layer over one SQLite connection: open a file, run
// statements with values bound to their "?" placeholders, read result rows by
// column name, cache prepared statements by their text, and bracket work in an
// exclusive transaction. Failures are logged with the statement's text (which holds
// placeholders, never values) and reported as false or an empty result.
//
// Not thread-safe: its owner (the store) uses it from its serial database queue only.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace hl::im {

// Raw bytes bound as a blob (a plain string binds as text).
struct MTSqlBlob {
  std::string bytes;
};

using MTSqlValue = std::variant<std::nullptr_t, std::int64_t, std::string, MTSqlBlob>;

// One result row: its columns by name, as SQLite gave them.
class MTSqlRow {
 public:
  bool columnExists(std::string_view name) const { return find(name) != nullptr; }
  // A missing column, or a NULL, reads as none (texts and bytes) or 0 (numbers).
  std::optional<std::string> stringForColumn(std::string_view name) const;
  std::int64_t longLongIntForColumn(std::string_view name) const;
  std::uint64_t unsignedLongLongIntForColumn(std::string_view name) const {
    return static_cast<std::uint64_t>(longLongIntForColumn(name));
  }
  std::int32_t intForColumn(std::string_view name) const {
    return static_cast<std::int32_t>(longLongIntForColumn(name));
  }
  bool boolForColumn(std::string_view name) const { return longLongIntForColumn(name) != 0; }
  std::optional<std::string> dataForColumn(std::string_view name) const;
  // The bytes of a blob or text column where the row holds them (no copy; valid while
  // the row is unchanged); null for a missing column or another value.
  const std::string* bytesForColumn(std::string_view name) const;

  void set(std::string name, MTSqlValue value);

 private:
  friend class MTSqlConnection;
  const MTSqlValue* find(std::string_view name) const;

  // In the statement's order: a handful of columns, looked up by a linear scan.
  std::vector<std::pair<std::string, MTSqlValue>> m_columns;
};

class MTSqlConnection {
 public:
  explicit MTSqlConnection(std::string path);
  ~MTSqlConnection();
  MTSqlConnection(const MTSqlConnection&) = delete;
  MTSqlConnection& operator=(const MTSqlConnection&) = delete;

  // Opens (creating a missing file, mode 0600) and reads the schema once, so a file
  // that is no database fails here rather than at the first statement.
  bool open();
  void close();
  bool isOpen() const { return m_db != nullptr; }
  const std::string& path() const { return m_path; }
  sqlite3* handle() const { return m_db; }

  void setShouldCacheStatements(bool cache) { m_cacheStatements = cache; }
  void setLogsErrors(bool logs) { m_logsErrors = logs; }

  bool executeUpdate(const std::string& sql, const std::vector<MTSqlValue>& arguments = {});
  // Every row; none when the statement fails.
  std::vector<MTSqlRow> executeQuery(const std::string& sql, const std::vector<MTSqlValue>& arguments = {});
  // Each row handed to `row` as it is stepped, in one row object refilled in place
  // (its buffers reused: a long list allocates nothing per row). False when the
  // statement fails; rows handed over before the failure stay handed over.
  bool executeQuery(const std::string& sql, const std::vector<MTSqlValue>& arguments,
                    const std::function<void(const MTSqlRow&)>& row);

  // The rows the last finished update changed (0 for an INSERT OR IGNORE that kept
  // what was there).
  int changes() const;

  bool beginTransaction();  // exclusive
  bool commit();

 private:
  sqlite3_stmt* prepare(const std::string& sql);
  void release(const std::string& sql, sqlite3_stmt* statement);
  bool bind(sqlite3_stmt* statement, const std::vector<MTSqlValue>& arguments);
  // The current row of `statement` into `row`, over the values it already holds.
  static void readRow(sqlite3_stmt* statement, MTSqlRow& row);
  void logError(std::string_view sql);

  std::string m_path;
  sqlite3* m_db = nullptr;
  bool m_cacheStatements = false;
  bool m_logsErrors = false;
  std::map<std::string, sqlite3_stmt*> m_statements;
};

}  // namespace hl::im
