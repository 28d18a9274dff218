#include "store/SqliteDataManager.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "contacts/ADT_JoinedFriendInfo.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "store/LoginUserUtil.h"
#include "store/StoreText.h"

namespace hl {
namespace {

std::mutex g_instanceMutex;
std::unique_ptr<SqliteDataManager> g_instance;
bool g_openFailed = false;

}  // namespace

// --- Rows ---------------------------------------------------------------------------

std::string SqlRow::text(int column) const {
  if (column >= sqlite3_column_count(m_statement)) return {};
  const unsigned char* bytes = sqlite3_column_text(m_statement, column);
  if (!bytes) return {};
  return std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(sqlite3_column_bytes(m_statement, column)));
}

std::int32_t SqlRow::int32(int column) const {
  if (column >= sqlite3_column_count(m_statement)) return 0;
  return sqlite3_column_int(m_statement, column);
}

std::int64_t SqlRow::int64(int column) const {
  if (column >= sqlite3_column_count(m_statement)) return 0;
  return sqlite3_column_int64(m_statement, column);
}

// --- Opening ------------------------------------------------------------------------

std::string SqliteDataManager::databasePath() { return kit::paths::join(kit::paths::documents(), "ZUV_RQ_db.db"); }

SqliteDataManager* SqliteDataManager::sharedInstance() {
  std::lock_guard guard(g_instanceMutex);
  if (!g_instance && !g_openFailed) {
    g_instance = open();
    g_openFailed = !g_instance;
  }
  return g_instance.get();
}

void SqliteDataManager::resetSharedInstance() {
  std::lock_guard guard(g_instanceMutex);
  g_instance.reset();
  g_openFailed = false;
}

std::unique_ptr<SqliteDataManager> SqliteDataManager::open() {
  std::string path = databasePath();
  // The file is private to the app: create it 0600 before SQLite does (its journal
  // files take the same mode).
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd >= 0) ::close(fd);
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  // SQLite reads the file lazily; a file that is no database (or no file at all)
  // only shows on the first read, which counts as a failed open here.
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    kit::log::error("数据库打开失败: ", db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, 2000);
  return std::unique_ptr<SqliteDataManager>(new SqliteDataManager(db));
}

SqliteDataManager::~SqliteDataManager() {
  for (auto& [sql, statement] : m_statements) sqlite3_finalize(statement);
  sqlite3_close(m_db);
}

// --- Statements ---------------------------------------------------------------------

void SqliteDataManager::logFailure(std::string_view sql) {
  kit::log::error("数据库操作:", sql, "失败!====", sqlite3_errmsg(m_db));
}

void SqliteDataManager::logSuccess(std::string_view sql) {
  if (m_transactionDepth == 0) {
    kit::log::debug("操作数据成功==sql:", sql);
    return;
  }
  if (!kit::log::wants(kit::log::Level::Debug)) return;
  // A transaction runs a handful of distinct statements, however many rows it writes.
  for (auto& [text, count] : m_heldSuccesses) {
    if (text == sql) {
      ++count;
      return;
    }
  }
  m_heldSuccesses.emplace_back(std::string(sql), 1);
}

bool SqliteDataManager::execSql(const std::string& sql) {
  auto guard = lock();
  if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    logFailure(sql);
    return false;
  }
  logSuccess(sql);
  return true;
}

namespace {
constexpr std::size_t kMaxStatementAddresses = 4096;
}  // namespace

SqliteDataManager::Statement SqliteDataManager::prepared(std::string_view sql) {
  // Texts built at run time land at ever new addresses: the address map is only a
  // shortcut, so it starts over rather than grow without end.
  if (m_byAddress.size() > kMaxStatementAddresses) m_byAddress.clear();
  Statements::value_type* cached = nullptr;
  if (auto seen = m_byAddress.find(sql.data()); seen != m_byAddress.end() && seen->second->first == sql) {
    cached = seen->second;
  } else if (auto it = m_statements.find(std::string(sql)); it != m_statements.end()) {
    cached = &*it;
    m_byAddress[sql.data()] = cached;
  }
  // A cached statement still stepping (a query run from inside another's rows) is
  // left alone; the inner call gets a statement of its own.
  if (cached && !sqlite3_stmt_busy(cached->second)) return Statement(cached->second, false);
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(m_db, sql.data(), static_cast<int>(sql.size()), &statement, nullptr) != SQLITE_OK) {
    sqlite3_finalize(statement);
    return Statement(nullptr, false);
  }
  if (cached) return Statement(statement, true);
  m_byAddress[sql.data()] = &*m_statements.emplace(std::string(sql), statement).first;
  return Statement(statement, false);
}

SqliteDataManager::Statement::~Statement() {
  if (!m_statement) return;
  if (m_owned) {
    sqlite3_finalize(m_statement);
  } else {
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
  }
}

bool SqliteDataManager::bind(sqlite3_stmt* statement, const SqlValues& values) {
  if (static_cast<int>(values.size()) != sqlite3_bind_parameter_count(statement)) return false;
  for (std::size_t i = 0; i < values.size(); ++i) {
    int index = static_cast<int>(i) + 1;
    int rc = std::visit(
        [&](const auto& value) -> int {
          using T = std::decay_t<decltype(value)>;
          if constexpr (std::is_same_v<T, std::nullptr_t>) {
            return sqlite3_bind_null(statement, index);
          } else if constexpr (std::is_same_v<T, std::int64_t>) {
            return sqlite3_bind_int64(statement, index, value);
          } else {
            // Not copied: the values outlive the statement's use, which ends (reset,
            // bindings cleared) before execute() or query() returns.
            return sqlite3_bind_text(statement, index, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
          }
        },
        values[i]);
    if (rc != SQLITE_OK) return false;
  }
  return true;
}

bool SqliteDataManager::execute(std::string_view sql, const SqlValues& values) {
  auto guard = lock();
  Statement statement = prepared(sql);
  bool ok = statement.get() && bind(statement.get(), values);
  if (ok) {
    int rc;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
    }
    ok = rc == SQLITE_DONE;
  }
  if (!ok) {
    logFailure(sql);
  } else {
    logSuccess(sql);
  }
  return ok;
}

bool SqliteDataManager::query(std::string_view sql, const SqlValues& values,
                              const std::function<void(const SqlRow&)>& onRow) {
  auto guard = lock();
  Statement statement = prepared(sql);
  if (!statement.get() || !bind(statement.get(), values)) return false;
  // A step that fails part-way makes the whole query fail; callers drop what they
  // gathered.
  SqlRow row(statement.get());
  int rc;
  while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) onRow(row);
  return rc == SQLITE_DONE;
}

bool SqliteDataManager::exists(std::string_view sql, const SqlValues& values) {
  // The first row answers: reading on to the end made every look-up of a large
  // table (the time label of a minute that holds a whole backlog) read all of it.
  auto guard = lock();
  Statement statement = prepared(sql);
  if (!statement.get() || !bind(statement.get(), values)) return false;
  return sqlite3_step(statement.get()) == SQLITE_ROW;
}

std::vector<std::string> SqliteDataManager::columnsOf(const std::string& table) {
  std::vector<std::string> columns;
  query("SELECT name FROM pragma_table_info(?) ORDER BY cid", {table},
        [&](const SqlRow& row) { columns.push_back(row.text(0)); });
  return columns;
}

bool SqliteDataManager::transaction(const std::function<bool()>& body) {
  auto guard = lock();
  if (sqlite3_exec(m_db, "SAVEPOINT hl_store", nullptr, nullptr, nullptr) != SQLITE_OK) {
    logFailure("SAVEPOINT hl_store");
    return false;
  }
  ++m_transactionDepth;
  bool committed = body();
  --m_transactionDepth;
  if (committed) {
    if (sqlite3_exec(m_db, "RELEASE hl_store", nullptr, nullptr, nullptr) != SQLITE_OK) {
      logFailure("RELEASE hl_store");
      committed = false;
    }
  }
  if (!committed) {
    sqlite3_exec(m_db, "ROLLBACK TO hl_store", nullptr, nullptr, nullptr);
    sqlite3_exec(m_db, "RELEASE hl_store", nullptr, nullptr, nullptr);
  }
  if (m_transactionDepth == 0) {
    // A rolled-back transaction's statements did run; its failure line says why
    // nothing of them was kept.
    for (const auto& [text, count] : m_heldSuccesses) {
      if (count == 1) {
        kit::log::debug("操作数据成功==sql:", text);
      } else {
        kit::log::debug("操作数据成功==sql:", text, " (", std::to_string(count), "次)");
      }
    }
    m_heldSuccesses.clear();
  }
  return committed;
}

// --- Operations without a facade method ------------------------------------------------

bool SqliteDataManager::cellTimeStampExist() { return exists("SELECT cellTimeStamp FROM messageTable"); }

std::vector<std::int32_t> SqliteDataManager::queryBPushTabbarAll() {
  std::vector<std::int32_t> types;
  query("SELECT type FROM bPushModelTable WHERE userid = ? GROUP BY type", {std::to_string(LoginUserUtil::loginUserId())},
        [&](const SqlRow& row) { types.push_back(row.int32(0)); });
  return types;
}

std::vector<std::string> SqliteDataManager::queryChildsWith(std::int64_t groupId, std::int64_t WithCreaterId) {
  auto guard = lock();
  std::vector<std::string> children;
  query("select distinct  childId from contactGroupTable where groupId = ? and createrId =? and loginUserId = ?",
        {groupId, WithCreaterId, LoginUserUtil::loginUserId()},
        [&](const SqlRow& row) { children.push_back(row.text(0)); });
  return children;
}

bool SqliteDataManager::updateFriendInfo(const ADT_JoinedFriendInfo& info) {
  auto guard = lock();
  return execute(
      "UPDATE friendTable SET friendName = ?, friendPhone = ?, avatar = ?, firstChar = ?, userType = ?, "
      "userTureName = ? WHERE userId = ? AND friendId = ?",
      {storetext::markQuotes(storetext::orNull(info.m_strNickName)), storetext::orNull(info.m_strFriendPhone),
       storetext::orNull(info.m_strHeadUrl), storetext::orNull(info.m_strFirstChar), storetext::orNull(info.usertype),
       storetext::orNull(info.userTureName), std::to_string(LoginUserUtil::loginUserId()),
       storetext::orNull(info.m_strFriendId)});
}

bool SqliteDataManager::friendExist(const std::string& friendId) {
  auto guard = lock();
  return exists("SELECT avatar FROM friendTable WHERE friendId = ? AND userId = ?",
                {friendId, std::to_string(LoginUserUtil::loginUserId())});
}

}  // namespace hl
