/*
 * Writes messages into a SQLite file through four statements prepared once at construction. The
 * public entry that takes a message object unpacks it and passes its fields to the other, which
 * fills the tables inside a single transaction. Every statement runs through one helper that steps
 * it and leaves it empty for the next message. Message and media rows are keyed by message ID and
 * conversation rows by conversation key, so storing the same key again replaces the row.
 */
#pragma once
// The IM store's rows written by bare SQLite: the store's tables, indexes and pragmas,
// and for one message its conversation, message and media rows in one exclusive
// transaction, as the IM library writes them. The baseline of the IM store and IM
// receive pairs.
#include <sqlite3.h>

#include <string>
#include <string_view>

#include "im/QuvMessage.h"

namespace bench {

class ImStoreBare {
 public:
  explicit ImStoreBare(const std::string& path) {
    sqlite3_open(path.c_str(), &m_db);
    // The order matters: the encoding can only be chosen before the database has content, and the
    // tables must exist before the statements below are prepared. With WAL, synchronous=NORMAL
    // syncs at checkpoints rather than at every commit.
    for (const char* sql : {"PRAGMA encoding=\"UTF-8\"", "PRAGMA synchronous=NORMAL", "PRAGMA journal_mode=WAL",
                            "PRAGMA temp_store=MEMORY",
                            "CREATE TABLE IF NOT EXISTS converstion_v30 (conversationid TEXT PRIMARY KEY NOT NULL, date "
                            "INTEGER, last_mid BIGINTEGER,unreadcount INTEGER)",
                            "CREATE TABLE IF NOT EXISTS message_v30 (mid BIGINTEGER PRIMARY KEY NOT NULL,uid TEXT,"
                            "read_state INTEGER,send_state INTEGER,date INTEGER,data BLOB,out INTEGER)",
                            "CREATE INDEX IF NOT EXISTS uid ON message_v30 (uid)",
                            "CREATE TABLE IF NOT EXISTS media_v30 (mid BIGINTEGER PRIMARY KEY NOT NULL,uid TEXT, date "
                            "INTEGER, data BLOB)",
                            "CREATE INDEX IF NOT EXISTS media_uid ON media_v30 (uid)",
                            "CREATE TABLE IF NOT EXISTS delivery_v30 (key TEXT PRIMARY KEY NOT NULL, seq INTEGER NOT "
                            "NULL) WITHOUT ROWID"})
      sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
    // Each conversation has one row describing the message stored last, even if an earlier one had
    // a later date.
    sqlite3_prepare_v2(m_db, "REPLACE INTO converstion_v30 (conversationid, date, last_mid, unreadcount) VALUES (?,?,?,?)",
                       -1, &m_conversation, nullptr);
    sqlite3_prepare_v2(m_db,
                       "REPLACE INTO message_v30 (mid ,uid ,read_state,send_state,date,data,out) VALUES (?,?,?,?,?,?,?)",
                       -1, &m_message, nullptr);
    sqlite3_prepare_v2(m_db, "REPLACE INTO media_v30 (mid, uid, date, data ) VALUES (?,?,?,?)", -1, &m_media, nullptr);
    // A key already present keeps its first seq, and the new row is dropped without an error.
    sqlite3_prepare_v2(m_db, "INSERT OR IGNORE INTO delivery_v30 (key, seq) VALUES (?,?)", -1, &m_delivery, nullptr);
  }
  ~ImStoreBare() {
    sqlite3_finalize(m_conversation);
    sqlite3_finalize(m_message);
    sqlite3_finalize(m_media);
    sqlite3_finalize(m_delivery);
    sqlite3_close(m_db);
  }

  // `message` under its conversation key, `archive` as its stored bytes.
  void store(const hl::im::QuvMessage& message, const std::string& archive, int unread) {
    // No delivery key is passed, so this path never touches delivery_v30.
    store(message.dbConversationId(), static_cast<sqlite3_int64>(message.msgID), message.mTime, message.mStatus,
          message.mDirect, archive, unread);
  }
  // The rows of one message: its conversation, the message and its media row, and
  // with a `deliveryKey` the key a received one is known by again, in one exclusive
  // transaction.
  void store(const std::string& key, sqlite3_int64 mid, sqlite3_int64 time, int status, int direct,
             std::string_view data, int unread, std::string_view deliveryKey = {}) {
    // Takes the write lock up front, so the statements below do not have to acquire it midway.
    sqlite3_exec(m_db, "BEGIN EXCLUSIVE TRANSACTION", nullptr, nullptr, nullptr);
    sqlite3_bind_text(m_conversation, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(m_conversation, 2, time);
    sqlite3_bind_int64(m_conversation, 3, mid);
    sqlite3_bind_int64(m_conversation, 4, unread);
    step(m_conversation);
    sqlite3_bind_int64(m_message, 1, mid);
    sqlite3_bind_text(m_message, 2, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(m_message, 3, 1);
    sqlite3_bind_int64(m_message, 4, status);
    sqlite3_bind_int64(m_message, 5, time);
    // The length is explicit, so the bytes may contain zeros and need no terminator.
    sqlite3_bind_blob(m_message, 6, data.data(), static_cast<int>(data.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(m_message, 7, direct);
    step(m_message);
    sqlite3_bind_int64(m_media, 1, mid);
    sqlite3_bind_text(m_media, 2, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(m_media, 3, time);
    // The media row is written for every message and repeats the same bytes as the message row.
    sqlite3_bind_blob(m_media, 4, data.data(), static_cast<int>(data.size()), SQLITE_TRANSIENT);
    step(m_media);
    if (!deliveryKey.empty()) {
      sqlite3_bind_text(m_delivery, 1, deliveryKey.data(), static_cast<int>(deliveryKey.size()), SQLITE_TRANSIENT);
      // The counter advances even when the insert is ignored: keys a, b, a, c leave a=1, b=2, c=4.
      sqlite3_bind_int64(m_delivery, 2, ++m_deliveries);
      step(m_delivery);
    }
    sqlite3_exec(m_db, "COMMIT TRANSACTION", nullptr, nullptr, nullptr);
  }

 private:
  // One step completes these statements, as none returns rows. The reset allows binding again, and
  // clearing sets the parameters to NULL so no value carries over to the next message.
  static void step(sqlite3_stmt* statement) {
    sqlite3_step(statement);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
  }
  sqlite3* m_db = nullptr;
  sqlite3_stmt* m_conversation = nullptr;
  sqlite3_stmt* m_message = nullptr;
  sqlite3_stmt* m_media = nullptr;
  sqlite3_stmt* m_delivery = nullptr;
  // Starts at 0 for each object and is not read back from the table.
  sqlite3_int64 m_deliveries = 0;
};

}  // namespace bench
