/*
 * Keeps conversations, messages, media rows and delivery keys in one SQLite file. The connection
 * is used on one serial database queue: public calls wrap their SQL in a lambda and hand it to
 * onQueue(), which runs it in place when already there, waits for it when a result is needed, or
 * queues it for most writes. A process-wide slot holds the current store, set by
 * initDatabaseWithName() and emptied by destroy(). Conversations are also cached in memory under
 * their own mutex, so a changed conversation can be read before its row is written. A store
 * without a connection skips the work it is given.
 */
#include "im/store/MTDatabase.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "im/QuvLog.h"
#include "im/store/MTSqlConnection.h"
#include "kit/foundation/Paths.h"

namespace hl::im {
namespace {

// Guards the slot pointer alone; opening and closing the file happen after it is released.
std::mutex g_mtDatabaseSlotMutex;
std::shared_ptr<MTDatabase> g_mtDatabaseSlot;

// How many times an unreadable file is moved aside before the store gives up.
constexpr int kMTDatabaseOpenAttempts = 2;

std::shared_ptr<kit::dispatch::SerialQueue> mtDatabaseMakeQueue(std::once_flag& once,
                                                                std::shared_ptr<kit::dispatch::SerialQueue>& queue,
                                                                const char* label) {
  // The flag and the queue are the caller's statics, so each of the three queues is made once, at
  // its first use, even when threads race for it.
  std::call_once(once, [&] { queue = std::make_shared<kit::dispatch::SerialQueue>(label); });
  return queue;
}

// Work handed over from the queue itself runs at once, since waiting there for the same serial
// queue would deadlock. This holds for asynchronous work too: it is finished when the call returns
// and runs ahead of whatever is already queued.
void mtDatabaseDispatch(kit::dispatch::SerialQueue& queue, std::function<void()> work, bool synchronous) {
  if (queue.isCurrent()) {
    work();
  } else if (synchronous) {
    queue.sync(work);
  } else {
    queue.async(std::move(work));
  }
}

// A name beside `path` that no file has yet: path + ".damaged-<seconds>[-n]".
std::string mtDatabaseAsideName(const std::string& path) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
  std::string base = path + ".damaged-" + std::to_string(seconds);
  std::string candidate = base;
  std::error_code error;
  // If ".damaged-100" is taken the next names tried are ".damaged-100-1" and ".damaged-100-2". An
  // error from exists() counts as not existing, which ends the loop.
  for (int n = 1; std::filesystem::exists(candidate, error); ++n) candidate = base + "-" + std::to_string(n);
  return candidate;
}

}  // namespace

// --- The process's store ------------------------------------------------------------------

void MTDatabase::initDatabaseWithName(const std::string& name) {
  std::shared_ptr<MTDatabase> made;
  {
    std::lock_guard lock(g_mtDatabaseSlotMutex);
    // While a store is in the slot a further call does nothing, even with another name; destroy()
    // has to come first.
    if (g_mtDatabaseSlot) return;
    made = std::make_shared<MTDatabase>(name);
    g_mtDatabaseSlot = made;
  }
  // The store is already visible through instance() while its file is still to be opened. Work
  // queued on it after this call lands behind the opening on the serial queue, and the captured
  // pointer keeps the store alive until then.
  dispatchOnDatabaseThread([made] { made->initDatabase(); }, false);
}

std::shared_ptr<MTDatabase> MTDatabase::instance() {
  std::lock_guard lock(g_mtDatabaseSlotMutex);
  return g_mtDatabaseSlot;
}

void MTDatabase::destroy() {
  std::shared_ptr<MTDatabase> store;
  {
    std::lock_guard lock(g_mtDatabaseSlotMutex);
    // Taken out under the lock but closed after it: closeDatabase() waits for the database queue,
    // and work there that called instance() would otherwise wait for this lock in turn.
    store = std::move(g_mtDatabaseSlot);
    g_mtDatabaseSlot.reset();
  }
  if (store) store->closeDatabase();
}

// --- Queues -------------------------------------------------------------------------------

std::shared_ptr<kit::dispatch::SerialQueue> MTDatabase::databaseQueue() {
  // The queue belongs to the process and not to a store, so a store made after destroy() continues
  // on the same queue, behind work left by the one before.
  static std::once_flag once;
  static std::shared_ptr<kit::dispatch::SerialQueue> queue;
  return mtDatabaseMakeQueue(once, queue, "hl.im.database");
}

bool MTDatabase::isCurrentQueueDatabaseQueue() { return databaseQueue()->isCurrent(); }

void MTDatabase::dispatchOnDatabaseThread(std::function<void()> work, bool synchronous) {
  mtDatabaseDispatch(*databaseQueue(), std::move(work), synchronous);
}

std::shared_ptr<kit::dispatch::SerialQueue> MTDatabase::databaseIndexQueue() {
  static std::once_flag once;
  static std::shared_ptr<kit::dispatch::SerialQueue> queue;
  return mtDatabaseMakeQueue(once, queue, "hl.im.database.index");
}

bool MTDatabase::isCurrentQueueDatabaseIndexQueue() { return databaseIndexQueue()->isCurrent(); }

void MTDatabase::dispatchOnIndexThread(std::function<void()> work, bool synchronous) {
  mtDatabaseDispatch(*databaseIndexQueue(), std::move(work), synchronous);
}

std::shared_ptr<kit::dispatch::SerialQueue> MTDatabase::filesQueue() {
  static std::once_flag once;
  static std::shared_ptr<kit::dispatch::SerialQueue> queue;
  return mtDatabaseMakeQueue(once, queue, "hl.im.database.files");
}

bool MTDatabase::isCurrentQueueFilesQueue() { return filesQueue()->isCurrent(); }

void MTDatabase::dispatchOnFilesThread(std::function<void()> work, bool synchronous) {
  mtDatabaseDispatch(*filesQueue(), std::move(work), synchronous);
}

// --- Lifecycle ----------------------------------------------------------------------------

std::string MTDatabase::tableName(const char* kind, std::int32_t version) {
  // Kind "message" with version 3 gives "message_v3"; a new version therefore starts with new,
  // empty tables.
  return std::string(kind) + "_v" + std::to_string(version);
}

// Without a name the file is tgdatabasedata.db. The spelling "converstion" is part of the table's
// name on disk and is repeated in upgradeTables(); changing it would start an empty conversation
// table beside the filled one.
MTDatabase::MTDatabase(const std::optional<std::string>& name)
    : m_databasePath(kit::paths::join(documentsPath(), name.value_or("tgdatabasedata") + ".db")),
      m_messageTableName(tableName("message", m_schemaVersion)),
      m_conversationTableName(tableName("converstion", m_schemaVersion)),
      m_mediaTableName(tableName("media", m_schemaVersion)),
      m_deliveryTableName(tableName("delivery", m_schemaVersion)) {
  // Formatted once; the connection caches their prepared statements.
  m_updateConversationSql =
      "REPLACE INTO " + m_conversationTableName + " (conversationid, date, last_mid, unreadcount) VALUES (?,?,?,?)";
  // The values are bound by position, so this column order and the order of messageValues in
  // updateMessage() must change together. REPLACE makes a second write of the same mid overwrite
  // the first.
  m_updateMessageSql = "REPLACE INTO " + m_messageTableName +
                       " (mid ,uid ,read_state,send_state,date,data,out) VALUES (?,?,?,?,?,?,?)";
  m_updateMediaSql = "REPLACE INTO " + m_mediaTableName + " (mid, uid, date, data ) VALUES (?,?,?,?)";
  // A key already present is left with its old seq and changes no row, which is how
  // addDeliveryKey() tells a repeat from a new key.
  m_addDeliveryKeySql = "INSERT OR IGNORE INTO " + m_deliveryTableName + " (key, seq) VALUES (?,?)";
}

MTDatabase::~MTDatabase() = default;

std::string MTDatabase::documentsPath() { return kit::paths::documents(); }

bool MTDatabase::isOpen() const { return m_database && m_database->isOpen(); }

void MTDatabase::openConnection() {
  // A file that does not open as a database is moved aside (kept, not deleted) and a
  // fresh one tried; after that the store stays closed and its statements fail.
  for (int attempt = 1; attempt <= kMTDatabaseOpenAttempts; ++attempt) {
    m_database = std::make_unique<MTSqlConnection>(m_databasePath);
    if (m_database->open()) return;
    QuvLog("***** Error: couldn't open database! *****");
    // The last failure leaves its file where it is: with two attempts, the first failure moves a
    // file aside and the second ends the loop.
    if (attempt == kMTDatabaseOpenAttempts) break;
    std::error_code error;
    const std::string aside = mtDatabaseAsideName(m_databasePath);
    std::filesystem::rename(m_databasePath, aside, error);
    // If the file cannot be moved, another attempt would meet the same file, so the loop stops
    // here.
    if (error) break;
    // Its log goes with it: left here, it would be read into the new file.
    for (const char* companion : {"-wal", "-shm"}) {
      // Kept apart from the error above: a companion that cannot be moved does not stop the next
      // attempt.
      std::error_code ignored;
      if (std::filesystem::exists(m_databasePath + companion, ignored))
        std::filesystem::rename(m_databasePath + companion, aside + companion, ignored);
    }
    QuvLog("MTDatabase: the unreadable file was moved aside as %s",
           std::filesystem::path(aside).filename().string().c_str());
  }
  // A null m_database is the mark of a closed store, and it is what onQueue() tests before running
  // any work.
  m_database.reset();
}

void MTDatabase::initDatabase() {
  auto self = shared_from_this();
  // Waits for the queue, so the tables are ready when this returns; called from the queue, as
  // dropDatabase() does, it runs in place.
  dispatchOnDatabaseThread(
      [self] {
        // An earlier connection is let go first, so that the store does not hold the same file
        // open twice.
        self->m_database.reset();
        self->openConnection();
        if (!self->m_database) return;
        MTSqlConnection& db = *self->m_database;
        db.setShouldCacheStatements(true);
        db.setLogsErrors(true);
        // SQLite takes this up only while the database has no content yet; on an existing file it
        // changes nothing.
        sqlite3_exec(db.handle(), "PRAGMA encoding=\"UTF-8\"", nullptr, nullptr, nullptr);
        // Together with the write-ahead log below, NORMAL syncs at checkpoints and not at every
        // commit. A power cut can lose the latest commits but does not corrupt the file.
        sqlite3_exec(db.handle(), "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        // A write-ahead log, not a rollback journal in memory: the app killed in the
        // middle of a commit (a backlog is committed batch by batch, and what is kept
        // here was acknowledged to the broker) leaves the file as it was before that
        // commit. With the journal in memory it left a file that no longer opened,
        // and every conversation in it was set aside.
        sqlite3_exec(db.handle(), "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        sqlite3_exec(db.handle(), "PRAGMA temp_store=MEMORY", nullptr, nullptr, nullptr);
        // Must come before the query below, which needs the message table to exist even in a new
        // file.
        self->upgradeTables();
        // Ids made after the clock was set back must not meet a stored message's id
        // (the store's REPLACE would overwrite the older message).
        for (const MTSqlRow& row : db.executeQuery("SELECT max(mid) AS mid FROM " + self->m_messageTableName)) {
          QuvMessage::raiseLastMsgID(row.unsignedLongLongIntForColumn("mid"));
        }
      },
      true);
}

void MTDatabase::upgradeTables() {
  onQueue(
      [this](MTSqlConnection& db) {
        // Drops the tables of the two versions before and the one after the current one; were the
        // current version 5, those of 3, 4 and 6 would go. Their rows are not carried over, and
        // tables older than that are not touched.
        for (std::int32_t v = m_schemaVersion - 2; v <= m_schemaVersion + 1; ++v) {
          if (v == m_schemaVersion) continue;
          db.executeUpdate("DROP TABLE IF EXISTS " + tableName("message", v));
          db.executeUpdate("DROP TABLE IF EXISTS " + tableName("converstion", v));
          db.executeUpdate("DROP TABLE IF EXISTS " + tableName("media", v));
          db.executeUpdate("DROP TABLE IF EXISTS " + tableName("delivery", v));
        }
        db.executeUpdate("CREATE TABLE IF NOT EXISTS " + m_conversationTableName +
                         " (conversationid TEXT PRIMARY KEY NOT NULL, date INTEGER, last_mid BIGINTEGER,unreadcount "
                         "INTEGER)");
        // BIGINTEGER gives the column integer affinity, but SQLite makes a key the row id only
        // when its type is exactly INTEGER. The mid therefore has an index of its own beside the
        // row id.
        db.executeUpdate("CREATE TABLE IF NOT EXISTS " + m_messageTableName +
                         " (mid BIGINTEGER PRIMARY KEY NOT NULL,uid TEXT,read_state INTEGER,send_state INTEGER,date "
                         "INTEGER,data BLOB,out INTEGER)");
        // The index name carries no version. SQLite drops an index with its table, so dropping the
        // earlier version's message table above frees the name; otherwise IF NOT EXISTS would
        // silently skip the new table's index.
        db.executeUpdate("CREATE INDEX IF NOT EXISTS uid ON " + m_messageTableName + " (uid)");
        db.executeUpdate("CREATE TABLE IF NOT EXISTS " + m_mediaTableName +
                         " (mid BIGINTEGER PRIMARY KEY NOT NULL,uid TEXT, date INTEGER, data BLOB)");
        // Index names are shared by the whole file: the media table's has its own.
        db.executeUpdate("CREATE INDEX IF NOT EXISTS media_uid ON " + m_mediaTableName + " (uid)");
        upgradeDeliveryTable(db);
      },
      true);
}

void MTDatabase::upgradeDeliveryTable(MTSqlConnection& db) {
  // The deliveries taken in, each key once, in the order taken (seq). One b-tree keyed
  // by the key: a received message's commit writes one page of it, where a table in
  // seq order with an index of its keys wrote two.
  const std::string& table = m_deliveryTableName;
  bool keyed = false;
  bool present = false;
  // SQLite keeps the text of each CREATE TABLE in sqlite_master, and the shape of the table is
  // told from that text. No row means that there is no such table yet.
  for (const MTSqlRow& row : db.executeQuery("SELECT sql FROM sqlite_master WHERE type='table' AND name=?", {table})) {
    present = true;
    keyed = row.stringForColumn("sql").value_or("").find("WITHOUT ROWID") != std::string::npos;
  }
  const std::string create =
      "CREATE TABLE IF NOT EXISTS " + table + " (key TEXT PRIMARY KEY NOT NULL, seq INTEGER NOT NULL) WITHOUT ROWID";
  if (present && !keyed) {
    // A table of the earlier shape (seq the row id, the key indexed): its keys move over.
    const std::string earlier = table + "_earlier";
    // All of it or none: a failed step leaves the earlier table as it was.
    db.beginTransaction();
    // If the earlier table holds a key twice, the first row copied stays and the others are
    // skipped.
    const std::string copy = "INSERT OR IGNORE INTO " + table + " (key, seq) SELECT key, seq FROM " + earlier;
    // The chain stops at the first step that fails. The old table is renamed before the new one is
    // created because both carry the same name, and a leftover "_earlier" table is cleared first
    // so that the rename can succeed.
    const bool moved = db.executeUpdate("DROP TABLE IF EXISTS " + earlier) &&
                       db.executeUpdate("ALTER TABLE " + table + " RENAME TO " + earlier) &&
                       db.executeUpdate(create) && db.executeUpdate(copy) && db.executeUpdate("DROP TABLE " + earlier);
    if (moved) {
      db.commit();
    } else {
      // SQLite's schema changes belong to the transaction too, so this also takes back the rename
      // and the new table.
      db.executeUpdate("ROLLBACK TRANSACTION");
    }
  } else {
    db.executeUpdate(create);
  }
  // Numbering goes on from what is stored: with a highest seq of 41, the next key gets 42.
  m_lastDeliverySeq = 0;
  m_deliveryKeysSinceTrim = 0;
  for (const MTSqlRow& row : db.executeQuery("SELECT max(seq) AS seq FROM " + table))
    m_lastDeliverySeq = row.longLongIntForColumn("seq");
}

void MTDatabase::closeDatabase() {
  auto self = shared_from_this();
  // Called from another thread, this waits its turn on the serial queue, so writes queued earlier
  // still reach the file. Work that runs afterwards finds no connection and is skipped.
  dispatchOnDatabaseThread(
      [self] {
        if (self->m_database) self->m_database->close();
        self->m_database.reset();
      },
      true);
}

void MTDatabase::dropDatabase(bool wholeFile) {
  auto self = shared_from_this();
  dispatchOnDatabaseThread(
      [self, wholeFile] {
        if (wholeFile) {
          // Closed before the files are removed, so that SQLite no longer uses them when the new
          // file is made under the same name.
          if (self->m_database) self->m_database->close();
          self->m_database.reset();
          std::error_code error;
          std::filesystem::remove(self->m_databasePath, error);
          // Its write-ahead log too, or the new file would take it up.
          std::filesystem::remove(self->m_databasePath + "-wal", error);
          std::filesystem::remove(self->m_databasePath + "-shm", error);
          // Already on the database queue, so the new file is open with its tables before the next
          // line runs.
          self->initDatabase();
        } else if (self->m_database) {
          self->m_database->executeUpdate("DROP TABLE IF EXISTS " + self->m_messageTableName);
          self->m_database->executeUpdate("DROP TABLE IF EXISTS " + self->m_conversationTableName);
          self->m_database->executeUpdate("DROP TABLE IF EXISTS " + self->m_mediaTableName);
          self->m_database->executeUpdate("DROP TABLE IF EXISTS " + self->m_deliveryTableName);
        }
        // Called on the database queue. When only the tables were dropped they do not exist yet at
        // this point; they are made again below.
        if (self->m_cleanupEverythingBlock) self->m_cleanupEverythingBlock();
        // The cached conversations describe rows that are gone; kept, they would still be returned
        // by getConversation().
        self->forgetConversations();
        // Makes the tables again after a drop by table. After a whole-file drop they exist
        // already, and IF NOT EXISTS leaves them as they are.
        self->upgradeTables();
      },
      false);
}

void MTDatabase::onQueue(const std::function<void(MTSqlConnection&)>& work, bool synchronous) {
  // On the queue (a transaction's statements, say) the work runs here, as it stands.
  if (isCurrentQueueDatabaseQueue()) {
    if (m_database) work(*m_database);
    return;
  }
  // Holds the store until the work has run, which is why callers may capture a bare this. Callers
  // that capture locals by reference have to pass synchronous as true, or those locals could be
  // gone by then.
  auto self = shared_from_this();
  dispatchOnDatabaseThread(
      [self, work] {
        // Closed (or never opened): the statements fail as failed statements do.
        if (!self->m_database) return;
        work(*self->m_database);
      },
      synchronous);
}

// --- Rows ---------------------------------------------------------------------------------

QuvConversationPtr MTDatabase::conversationFromRow(const MTSqlRow& row) const {
  auto conversation = std::make_shared<QuvConversation>();
  const std::string key = row.stringForColumn("conversationid").value_or("");
  // The first character of the stored key gives the chat type and the rest is the id: "u42"
  // becomes a single chat with id "42", and any other first letter a group. An empty key gives a
  // group with an empty id.
  conversation->chatType = !key.empty() && key[0] == 'u' ? kQuvChatSingle : kQuvChatGroup;
  conversation->conversationId = key.empty() ? key : key.substr(1);
  conversation->date = static_cast<std::int32_t>(row.longLongIntForColumn("date"));
  conversation->lastMid = row.unsignedLongLongIntForColumn("last_mid");
  conversation->unReadCount = row.intForColumn("unreadcount");
  // The data comes from the joined message row and is missing when that row is. An archive that
  // cannot be read is logged, and the conversation is returned without its message.
  if (const std::string* data = row.bytesForColumn("data"); data && !data->empty()) {
    conversation->message = QuvUnarchiveMessage(*data);
    if (!conversation->message) {
      QuvLog("MTDatabase: the last message of a conversation could not be read (mid %llu)",
             static_cast<unsigned long long>(conversation->lastMid));
    }
  }
  return conversation;
}

// Returns null for a row whose archive is missing or unreadable. The list readers leave such rows
// out, so a page can hold fewer messages than its limit although more are stored.
QuvMessagePtr MTDatabase::messageFromRow(const MTSqlRow& row) const {
  QuvMessagePtr message;
  if (const std::string* data = row.bytesForColumn("data")) message = QuvUnarchiveMessage(*data);
  if (!message) {
    QuvLog("MTDatabase: a stored message could not be read (mid %llu); skipped",
           static_cast<unsigned long long>(row.unsignedLongLongIntForColumn("mid")));
    return nullptr;
  }
  // The column wins over the flag inside the archive, because marking a conversation read updates
  // the column and leaves the archive alone. Media rows have no such column and keep the archived
  // flag.
  if (row.columnExists("read_state")) message->isUnread = row.boolForColumn("read_state");
  return message;
}

// --- Conversations ------------------------------------------------------------------------

std::vector<QuvConversationPtr> MTDatabase::getConversations(std::int32_t count, std::int32_t Offset) {
  std::vector<QuvConversationPtr> conversations;
  // Reads the tables and not the cache, building new objects on each call. Newest here means the
  // highest last_mid, not the latest date.
  onQueue(
      [&](MTSqlConnection& db) {
        // A left join, as getConversation's: a conversation whose last message row is
        // gone (deleted, or never written) is still listed, without its message.
        const std::string sql = "SELECT conversationid, d.date as date, last_mid, data,unreadcount FROM " +
                                m_conversationTableName + " as d LEFT JOIN " + m_messageTableName +
                                " as m ON d.last_mid = m.mid group by conversationid ORDER BY last_mid DESC limit " +
                                std::to_string(count) + " offset " + std::to_string(Offset);
        // Stepped row by row: a year's list is a thousand rows with their archives.
        db.executeQuery(sql, {}, [&](const MTSqlRow& row) {
          if (auto conversation = conversationFromRow(row)) conversations.push_back(std::move(conversation));
        });
      },
      true);
  return conversations;
}

QuvConversationPtr MTDatabase::getConversation(const std::string& conversationId) {
  {
    // Released before the database queue is waited for: work on that queue takes this mutex too,
    // in forgetConversations(), so holding it across the wait could deadlock. The id looked up is
    // the stored key with its leading type letter, not the bare conversationId field.
    std::lock_guard lock(m_conversationsMutex);
    if (auto found = m_conversationsById.find(conversationId); found != m_conversationsById.end())
      return found->second;
  }
  QuvConversationPtr conversation;
  onQueue(
      [&](MTSqlConnection& db) {
        // The conversation row with its last message (the conversation table has no
        // data column of its own).
        const std::string sql = "SELECT conversationid, d.date as date, last_mid, data, unreadcount FROM " +
                                m_conversationTableName + " as d LEFT JOIN " + m_messageTableName +
                                " as m ON d.last_mid = m.mid WHERE conversationid=?";
        auto rows = db.executeQuery(sql, {conversationId});
        if (!rows.empty()) conversation = conversationFromRow(rows.front());
      },
      true);
  // A conversation that was not found is not cached, so the next call asks the database again. One
  // that was found is shared: later callers get the same object, with changes made to it since.
  if (conversation) {
    std::lock_guard lock(m_conversationsMutex);
    m_conversationsById[conversationId] = conversation;
  }
  return conversation;
}

void MTDatabase::updateConversation(const QuvConversationPtr& conversation) {
  if (!conversation) return;
  const std::string key = conversation->dbConversationId();
  {
    // The cache is changed before the write is queued, so getConversation() returns the new state
    // at once.
    std::lock_guard lock(m_conversationsMutex);
    m_conversationsById[key] = conversation;
  }
  // Copied out now, so later changes to the shared conversation do not reach the queued write. The
  // order follows the columns in m_updateConversationSql.
  std::vector<MTSqlValue> values{key, std::int64_t{conversation->date},
                                 static_cast<std::int64_t>(conversation->lastMid),
                                 std::int64_t{conversation->unReadCount}};
  onQueue([this, values](MTSqlConnection& db) { db.executeUpdate(m_updateConversationSql, values); }, false);
}

void MTDatabase::deleteConversation(const std::string& conversationId) {
  {
    std::lock_guard lock(m_conversationsMutex);
    m_conversationsById.erase(conversationId);
  }
  // Removes the conversation row alone; its messages stay until deleteMessageByConversationId() is
  // called.
  onQueue(
      [this, conversationId](MTSqlConnection& db) {
        db.executeUpdate("DELETE FROM " + m_conversationTableName + " WHERE conversationid=?", {conversationId});
      },
      false);
}

void MTDatabase::forgetConversations() {
  std::lock_guard lock(m_conversationsMutex);
  m_conversationsById.clear();
}

// --- Messages -----------------------------------------------------------------------------

void MTDatabase::updateMessage(const QuvMessage& message) {
  // The archive is taken now: the caller may go on changing the message.
  MTSqlBlob archive{QuvArchiveMessage(message)};
  // SQLite integers are signed, so an id above the signed maximum is stored as a negative number
  // and sorts below the others. Lookups cast in the same way and still match it.
  const std::int64_t mid = static_cast<std::int64_t>(message.msgID);
  const std::string key = message.dbConversationId();
  std::vector<MTSqlValue> messageValues{mid,
                                        key,
                                        std::int64_t{message.isUnread ? 1 : 0},
                                        std::int64_t{message.mStatus},
                                        std::int64_t{message.mTime},
                                        archive,
                                        std::int64_t{message.mDirect}};
  // The archive was copied into the message values above; this is its last use, so it can be
  // moved.
  std::vector<MTSqlValue> mediaValues{mid, key, std::int64_t{message.mTime}, std::move(archive)};
  onQueue(
      [this, messageValues = std::move(messageValues), mediaValues = std::move(mediaValues)](MTSqlConnection& db) {
        // These are two statements and so two commits, unless the caller has begun a transaction
        // around them.
        db.executeUpdate(m_updateMessageSql, messageValues);
        db.executeUpdate(m_updateMediaSql, mediaValues);
      },
      false);
}

std::vector<QuvMessagePtr> MTDatabase::getMessageByConversationId(const std::string& conversationId,
                                                                  std::int32_t Limit, std::uint64_t FistId) {
  std::vector<QuvMessagePtr> messages;
  onQueue(
      [&](MTSqlConnection& db) {
        std::string sql;
        // Zero asks for the newest page, any other id for messages strictly older than it. With
        // mids 5 to 9 and a limit of 2, the first call gives 9 and 8, and a call with 8 gives 7
        // and 6.
        if (FistId == 0) {
          sql = "SELECT * FROM " + m_messageTableName + " WHERE uid = ? ORDER BY mid DESC limit " +
                std::to_string(Limit);
        } else {
          sql = "SELECT * FROM " + m_messageTableName +
                " WHERE uid = ? and mid < " + std::to_string(static_cast<std::int64_t>(FistId)) +
                " ORDER BY mid DESC limit " + std::to_string(Limit);
        }
        db.executeQuery(sql, {conversationId}, [&](const MTSqlRow& row) {
          if (auto message = messageFromRow(row)) messages.push_back(std::move(message));
        });
      },
      true);
  return messages;
}

QuvMessagePtr MTDatabase::getMessageByMid(std::uint64_t mid) {
  QuvMessagePtr message;
  onQueue(
      [&](MTSqlConnection& db) {
        auto rows = db.executeQuery("SELECT * FROM " + m_messageTableName + " WHERE mid=?",
                                    {static_cast<std::int64_t>(mid)});
        if (!rows.empty()) message = messageFromRow(rows.front());
      },
      true);
  return message;
}

std::vector<QuvMessagePtr> MTDatabase::getReceivedMessagesAfter(std::uint64_t mid, std::int32_t limit) {
  std::vector<QuvMessagePtr> messages;
  onQueue(
      [&](MTSqlConnection& db) {
        // Oldest first, unlike the paging above, and restricted to rows with out = 0. The given
        // mid is itself excluded, so the last mid returned can serve as the next starting point.
        for (const MTSqlRow& row :
             db.executeQuery("SELECT * FROM " + m_messageTableName + " WHERE mid > ? AND out = 0 ORDER BY mid LIMIT ?",
                             {static_cast<std::int64_t>(mid), std::int64_t{limit}})) {
          if (auto message = messageFromRow(row)) messages.push_back(std::move(message));
        }
      },
      true);
  return messages;
}

std::vector<QuvMessagePtr> MTDatabase::getMediaListByConversationId(const std::string& conversationId) {
  std::vector<QuvMessagePtr> messages;
  onQueue(
      [&](MTSqlConnection& db) {
        // No limit here: the whole media list of the conversation is returned, newest first.
        db.executeQuery("SELECT * FROM " + m_mediaTableName + " WHERE uid = ? ORDER BY mid DESC", {conversationId},
                        [&](const MTSqlRow& row) {
                          if (auto message = messageFromRow(row)) messages.push_back(std::move(message));
                        });
      },
      true);
  return messages;
}

void MTDatabase::updateMessageReadStateByConversationId(const std::string& conversationId) {
  onQueue(
      [this, conversationId](MTSqlConnection& db) {
        // The read_state test in the WHERE clause keeps rows that are already read from being
        // written again.
        db.executeUpdate("UPDATE " + m_messageTableName + " SET read_state=? WHERE uid=? AND read_state=?",
                         {std::int64_t{0}, conversationId, std::int64_t{1}});
        db.executeUpdate("UPDATE " + m_conversationTableName + " SET unreadcount=? WHERE conversationid=?",
                         {std::int64_t{0}, conversationId});
      },
      false);
}

void MTDatabase::deleteMessageByConversationId(const std::string& conversationId) {
  // Waits, so the rows are gone when it returns. The conversation row and the media rows stay, and
  // the left joins then list the conversation without a message.
  onQueue(
      [this, conversationId](MTSqlConnection& db) {
        db.executeUpdate("DELETE FROM " + m_messageTableName + " WHERE uid=?", {conversationId});
      },
      true);
}

// --- Deliveries taken in ------------------------------------------------------------------

std::vector<std::string> MTDatabase::getDeliveryKeys() {
  std::vector<std::string> keys;
  onQueue(
      [this, &keys](MTSqlConnection& db) {
        // Taking the newest needs descending order, so the list comes out backwards and is turned
        // round below to run from oldest to newest.
        const std::string newest = "SELECT key FROM " + m_deliveryTableName + " ORDER BY seq DESC LIMIT ?";
        for (const MTSqlRow& row : db.executeQuery(newest, {static_cast<std::int64_t>(kMTDatabaseDeliveryKeys)})) {
          if (auto key = row.stringForColumn("key")) keys.push_back(std::move(*key));
        }
      },
      true);
  std::reverse(keys.begin(), keys.end());
  return keys;
}

void MTDatabase::addDeliveryKey(const std::string& key) {
  onQueue(
      [this, key](MTSqlConnection& db) {
        // The counter moves on only after a row really went in, so a repeated key or a failed
        // insert uses up no number. The change count must be read right after the insert, before
        // another statement replaces it.
        if (!db.executeUpdate(m_addDeliveryKeySql, {key, m_lastDeliverySeq + 1}) || db.changes() == 0) return;
        ++m_lastDeliverySeq;
        // The oldest keys past those read back are let go in batches: a delete with
        // each key dirtied more pages of every received message's commit. The table
        // holds at most a batch more than kMTDatabaseDeliveryKeys.
        constexpr std::size_t kMTDatabaseDeliveryKeysTrimmedEvery = 256;
        if (++m_deliveryKeysSinceTrim < kMTDatabaseDeliveryKeysTrimmedEvery) return;
        m_deliveryKeysSinceTrim = 0;
        // Were the number kept 1000 and the newest seq 1256, rows up to 256 would go and 257 to
        // 1256 stay, which is 1000 keys.
        db.executeUpdate("DELETE FROM " + m_deliveryTableName + " WHERE seq <= ?",
                         {m_lastDeliverySeq - static_cast<std::int64_t>(kMTDatabaseDeliveryKeys)});
      },
      false);
}

// --- Transactions -------------------------------------------------------------------------

void MTDatabase::beginTransaction() {
  // Goes straight to the connection with no hop to the queue, so the caller must already be on it.
  // The writes made there then run in place, between this call and commit(); from another thread
  // they would be queued and could fall outside the transaction.
  if (m_database) m_database->beginTransaction();
}

void MTDatabase::commit() {
  // With no connection this does nothing, as beginTransaction() does, so the pair may be called on
  // a closed store.
  if (m_database) m_database->commit();
}

}  // namespace hl::im
