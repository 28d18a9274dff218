#pragma once
// The one connection to the local database file ZUV_RQ_db.db (Documents), shared by
// every account that signs in on the device. Every screen reaches it through the
// sqliteADO facade; this class runs the statements: one-shot schema statements, and
// bound, cached prepared statements for everything that carries a value.
//
// Threads: one instance for the process (sharedInstance). Calls come from the main
// thread and from a few background jobs; every operation runs under the
// connection's lock (lock()), so two statements never overlap. The facade holds the
// lock for the whole of an operation that runs several statements.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace hl {

struct ADT_JoinedFriendInfo;

// A value bound to one statement parameter.
using SqlValue = std::variant<std::nullptr_t, std::int64_t, std::string>;
using SqlValues = std::vector<SqlValue>;

// One result row, read by column position (the column order of the table's CREATE
// statement for "SELECT *").
class SqlRow {
 public:
  explicit SqlRow(sqlite3_stmt* statement) : m_statement(statement) {}
  // UTF-8 text; NULL, and a position past the row's last column, read as "".
  std::string text(int column) const;
  // SQLite's integer conversion; NULL reads as 0.
  std::int32_t int32(int column) const;
  std::int64_t int64(int column) const;

 private:
  sqlite3_stmt* m_statement;
};

class SqliteDataManager {
 public:
  // The connection, opened on first call; nullptr when the file cannot be opened,
  // and then for the rest of the process (the store becomes a no-op).
  static SqliteDataManager* sharedInstance();
  // Closes the connection and forgets a failed open, so that the next
  // sharedInstance() opens the file of the current sandbox again (tests).
  static void resetSharedInstance();
  // Documents/ZUV_RQ_db.db.
  static std::string databasePath();

  ~SqliteDataManager();
  SqliteDataManager(const SqliteDataManager&) = delete;
  SqliteDataManager& operator=(const SqliteDataManager&) = delete;

  // --- The platform's primitives ---------------------------------------------------
  // Runs every statement of `sql` in turn (one-shot execution, no values); logs
  // "操作数据成功==sql:%@" or "数据库操作:%@失败!====%s". True on success.
  bool execSql(const std::string& sql);
  bool createTable(const std::string& sql) { return execSql(sql); }
  void releasesharedInstance() {}  // the connection lives for the whole process

  // --- Bound statements ------------------------------------------------------------
  // Runs one write with its values bound to the "?" placeholders and logs the
  // statement text (placeholders, never values). True when SQLite reports success.
  // Inside a transaction the success lines are held and written once the outermost
  // transaction ends, one line per distinct statement with its count, so that a bulk
  // store of thousands of rows writes a few lines, not thousands.
  bool execute(std::string_view sql, const SqlValues& values = {});
  // Runs one query; `onRow` sees each row in turn. False, without calling `onRow`,
  // when the statement cannot be prepared or a step fails; nothing is logged.
  bool query(std::string_view sql, const SqlValues& values, const std::function<void(const SqlRow&)>& onRow);
  // True when the query prepares and yields at least one row.
  bool exists(std::string_view sql, const SqlValues& values = {});
  // The columns of a table in their order (empty for an unknown table).
  std::vector<std::string> columnsOf(const std::string& table);

  // The connection's lock; recursive, so an operation may call others.
  std::unique_lock<std::recursive_mutex> lock() { return std::unique_lock(m_mutex); }
  // Runs `body` as one transaction (a savepoint, so transactions nest): committed
  // when `body` returns true, rolled back when it returns false. Returns body's result
  // (false too when the transaction could not start or commit).
  bool transaction(const std::function<bool()>& body);

  // --- Operations without a facade method ------------------------------------------
  // True when "SELECT cellTimeStamp FROM messageTable" prepares and yields a row.
  bool cellTimeStampExist();
  // The distinct push-mark types.
  std::vector<std::int32_t> queryBPushTabbarAll();
  // The distinct child ids of the signed-in user's rows of a group and creator.
  std::vector<std::string> queryChildsWith(std::int64_t groupId, std::int64_t WithCreaterId);
  // Rewrites the signed-in user's row of the friend: name (with the quote marker),
  // phone, avatar, first letter, user type and true name.
  bool updateFriendInfo(const ADT_JoinedFriendInfo& info);
  // True when the signed-in user has a friend with that id.
  bool friendExist(const std::string& friendId);

 private:
  explicit SqliteDataManager(sqlite3* db) : m_db(db) {}
  // A prepared statement for one run: the cached one (reset when the run ends) or,
  // while the cached one is busy, one of its own (finalized when the run ends).
  class Statement {
   public:
    Statement(sqlite3_stmt* statement, bool owned) : m_statement(statement), m_owned(owned) {}
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return m_statement; }

   private:
    sqlite3_stmt* m_statement;
    bool m_owned;
  };

  static std::unique_ptr<SqliteDataManager> open();
  Statement prepared(std::string_view sql);  // null statement when preparing fails
  // Binds `values` in place, without copies: they must outlive the statement's use.
  bool bind(sqlite3_stmt* statement, const SqlValues& values);
  void logFailure(std::string_view sql);
  // Logs a statement that succeeded, or counts it while a transaction runs.
  void logSuccess(std::string_view sql);

  sqlite3* m_db;
  std::recursive_mutex m_mutex;
  using Statements = std::unordered_map<std::string, sqlite3_stmt*>;
  Statements m_statements;
  // Where a statement's text was last seen (the callers' texts are mostly literals,
  // asked for again and again from the same address): a hit is still checked against
  // the text itself.
  std::unordered_map<const char*, Statements::value_type*> m_byAddress;
  // Transactions open now (savepoints nest), and the statements that succeeded in
  // them, in first-run order with their counts.
  int m_transactionDepth = 0;
  std::vector<std::pair<std::string, std::size_t>> m_heldSuccesses;
};

}  // namespace hl
