#pragma once
// The message store's thin layer over one SQLite connection: open a file, run
// statements with values bound to their "?" placeholders, read result rows by
// column name, cache prepared statements by their text, and bracket work in an
// exclusive transaction. Failures are logged with the statement's text (which holds
// placeholders, never values) and reported as false or an empty result.
//
// Not thread-safe: its owner (the store) uses it from its serial database queue only.
#include <cstdint>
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
  bool columnExists(const std::string& name) const { return m_columns.count(name) > 0; }
  // A missing column, or a NULL, reads as none (texts and bytes) or 0 (numbers).
  std::optional<std::string> stringForColumn(const std::string& name) const;
  std::int64_t longLongIntForColumn(const std::string& name) const;
  std::uint64_t unsignedLongLongIntForColumn(const std::string& name) const {
    return static_cast<std::uint64_t>(longLongIntForColumn(name));
  }
  std::int32_t intForColumn(const std::string& name) const {
    return static_cast<std::int32_t>(longLongIntForColumn(name));
  }
  bool boolForColumn(const std::string& name) const { return longLongIntForColumn(name) != 0; }
  std::optional<std::string> dataForColumn(const std::string& name) const;

  void set(std::string name, MTSqlValue value) { m_columns[std::move(name)] = std::move(value); }

 private:
  std::map<std::string, MTSqlValue> m_columns;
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

  bool beginTransaction();  // exclusive
  bool commit();

 private:
  sqlite3_stmt* prepare(const std::string& sql);
  void release(const std::string& sql, sqlite3_stmt* statement);
  bool bind(sqlite3_stmt* statement, const std::vector<MTSqlValue>& arguments);
  void logError(std::string_view sql);

  std::string m_path;
  sqlite3* m_db = nullptr;
  bool m_cacheStatements = false;
  bool m_logsErrors = false;
  std::map<std::string, sqlite3_stmt*> m_statements;
};

}  // namespace hl::im
