/*
 * Keeps one SQLite table of messages behind seven statements that are prepared once and reused.
 * Each operation binds its parameters, steps, then resets the statement so the next call can bind
 * it again. Writing a message first queries the table to decide a flag and then inserts the row;
 * the reads turn rows back into message records by column position. The owner given at
 * construction goes into every inserted row and filters every query.
 */
#pragma once
// The local store's message table driven with bare prepared statements: the baseline
// of the store pairs. The same schema and indexes as the store's, the same SQL per
// operation, stepping into the same records.
#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "chat/ADTChatMessage.h"

namespace bench {

class BareMessageStore {
 public:
  // The table must exist before the statements are prepared, because SQLite compiles each one
  // against the current schema. An existing file keeps its rows.
  explicit BareMessageStore(const std::string& path, std::int64_t owner) : m_owner(owner) {
    sqlite3_open(path.c_str(), &m_db);
    // Column order is a contract: row() reads the result of SELECT * by position, so a column
    // added or moved here shifts its indices.
    sqlite3_exec(m_db,
                 "CREATE TABLE IF NOT EXISTS 'messageTable' (ID TEXT, m_chatId TEXT, m_strOppositeSideName TEXT, "
                 "m_strMessageBody TEXT, m_isFromSelf INTEGER, m_messageStatus INTEGER, m_strTime TEXT, "
                 "m_oppositeChaterId TEXT, m_contentType INTEGER, m_chatType INTEGER, mediaPath TEXT, loginUserId "
                 "INTEGER, duration INTEGER, timeTitleState INTEGER, groupId TEXT, belongToDuration TEXT, childId LONG "
                 "LONG, isOffline INTEGER, m_strMsgId TEXT, m_strGroupName TEXT, m_strGroupCount TEXT, m_bIsHistoryMsg "
                 "INTEGER, m_strGroupAvatar TEXT, unreadCount TEXT, m_strSmallPicUrl TEXT, m_isSelfCreateGroup "
                 "INTEGER)",
                 nullptr, nullptr, nullptr);
    // The same lookup indexes as the store's.
    for (const char* index : {"CREATE INDEX IF NOT EXISTS messageTable_chat ON messageTable (m_chatId, loginUserId)",
                              "CREATE INDEX IF NOT EXISTS messageTable_timeLabel ON messageTable (belongToDuration, "
                              "loginUserId)",
                              "CREATE INDEX IF NOT EXISTS messageTable_msgId ON messageTable (m_strMsgId, loginUserId)",
                              "CREATE INDEX IF NOT EXISTS messageTable_localId ON messageTable (ID, loginUserId)"})
      sqlite3_exec(m_db, index, nullptr, nullptr, nullptr);
    prepare(m_label,
            "SELECT timeTitleState FROM messageTable where loginUserId = ? and belongToDuration = ? and "
            "timeTitleState = ?");
    prepare(m_insert,
            "INSERT INTO messageTable (ID, m_chatId, m_strOppositeSideName, m_strMessageBody, m_isFromSelf, "
            "m_messageStatus, m_strTime, m_oppositeChaterId, m_contentType, m_chatType, mediaPath, loginUserId, "
            "duration, timeTitleState, groupId, belongToDuration, childId, isOffline, m_strMsgId, m_strGroupName, "
            "m_strGroupCount, m_bIsHistoryMsg, m_strGroupAvatar, unreadCount, m_strSmallPicUrl, m_isSelfCreateGroup) "
            "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    prepare(m_all, "SELECT * FROM messageTable where loginUserId = ?");
    // The column has integer affinity, so SQLite converts the text '0' to a number and it matches
    // the integer 0 that insert() binds.
    prepare(m_chats,
            "SELECT DISTINCT  m_chatId   FROM messageTable where m_contentType in(1,2,3,6) and loginUserId = ? and "
            "m_bIsHistoryMsg = '0'");
    // ID is text, where "9" would sort after "10"; the cast compares them as numbers. Equal IDs
    // fall back to the higher rowid, and the limit keeps one row.
    prepare(m_newest,
            "SELECT  * from messageTable where  loginUserId = ?  and m_contentType in(1,2,3,6) and m_chatId = ? and "
            "m_bIsHistoryMsg = '0' order by CAST(ID AS INTEGER) DESC, rowid DESC limit 0,1 ");
    prepare(m_unread,
            "SELECT COUNT(*) FROM messageTable where loginUserId = ? and m_messageStatus = ? and m_chatId = ? and "
            "m_chatType = ?");
    // The conversation is parameter 1 and the owner parameter 2, the reverse of m_newest. No ORDER
    // BY is given, so SQL promises no order.
    prepare(m_chat, "SELECT * FROM messageTable where m_chatId = ? and loginUserId = ? and m_contentType in(1,2,3,6)");
  }
  ~BareMessageStore() {
    // Statements go before the connection, since sqlite3_close refuses to close while any is still
    // open. Finalizing a null one does nothing.
    for (sqlite3_stmt* s : {m_label, m_insert, m_all, m_chats, m_newest, m_unread, m_chat}) sqlite3_finalize(s);
    sqlite3_close(m_db);
  }

  // Removes the rows of every owner, not just m_owner; the schema and prepared statements stay
  // usable.
  void clear() { sqlite3_exec(m_db, "DELETE FROM messageTable", nullptr, nullptr, nullptr); }
  // Without an open transaction each insert commits by itself; between begin() and commit() they
  // share one commit.
  void begin() { sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr); }
  void commit() { sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr); }

  // Works on a copy because two fields are derived here. The ID and chat ID must hold values, as
  // both are dereferenced, and the time must be laid out like "2026-12-14 12:07:30"; substr throws
  // if the string is shorter than 17 characters.
  void insert(const hl::ADTChatMessage& message) {
    hl::ADTChatMessage m = message;
    const std::string& t = m.m_strTime;
    int minute = std::atoi(t.substr(14, 2).c_str()), second = std::atoi(t.substr(17, 2).c_str());
    // Any seconds round the label up to the next minute, without zero padding: 12:07:30 and
    // 12:08:00 both end in "12:8" and so share a label.
    m.m_strBelongToDuration = t.substr(0, 14) + std::to_string(second > 0 ? minute + 1 : minute);
    sqlite3_bind_int64(m_label, 1, m_owner);
    text(m_label, 2, m.m_strBelongToDuration);
    sqlite3_bind_int(m_label, 3, 1);
    // The first message of a label gets 1 and later ones 0, because the lookup then finds a row
    // already holding 1. It does not filter by chat, so one label spans all the owner's
    // conversations.
    m.m_timeLabState = sqlite3_step(m_label) == SQLITE_ROW ? 0 : 1;
    sqlite3_reset(m_label);
    const std::string texts[] = {*m.m_idInDB, *m.m_chatId, m.m_strOppositeSideName, m.m_strMessageBody};
    for (int i = 0; i < 4; ++i) text(m_insert, i + 1, texts[i]);
    sqlite3_bind_int(m_insert, 5, m.m_isFromSelf);
    sqlite3_bind_int(m_insert, 6, m.m_messageStatus);
    text(m_insert, 7, m.m_strTime);
    // Stored as literal text, not SQL NULL, so row() reads these six characters back whatever the
    // message held.
    text(m_insert, 8, "(null)");
    sqlite3_bind_int(m_insert, 9, m.m_contentType);
    sqlite3_bind_int(m_insert, 10, m.m_chatType);
    text(m_insert, 11, m.m_strMediaPath);
    sqlite3_bind_int64(m_insert, 12, m_owner);
    sqlite3_bind_int(m_insert, 13, m.m_duration);
    sqlite3_bind_int(m_insert, 14, m.m_timeLabState);
    text(m_insert, 15, "(null)");
    text(m_insert, 16, m.m_strBelongToDuration);
    sqlite3_bind_int64(m_insert, 17, m.m_childId);
    sqlite3_bind_int(m_insert, 18, 0);
    text(m_insert, 19, m.m_strMsgId);
    text(m_insert, 20, m.m_strGroupName);
    text(m_insert, 21, m.m_strGroupCount);
    // The zero keeps the row visible to m_chats and m_newest, which both filter on it.
    sqlite3_bind_int(m_insert, 22, 0);
    text(m_insert, 23, m.m_strGroupAvatar);
    text(m_insert, 24, m.unreadCount);
    text(m_insert, 25, m.m_strSmallPicUrl);
    sqlite3_bind_int(m_insert, 26, 0);
    sqlite3_step(m_insert);
    // Reset keeps the old bindings, which is harmless only while all 26 parameters are bound on
    // every call.
    sqlite3_reset(m_insert);
  }

  std::vector<hl::ADTChatMessage> all() {
    std::vector<hl::ADTChatMessage> list;
    sqlite3_bind_int64(m_all, 1, m_owner);
    while (sqlite3_step(m_all) == SQLITE_ROW) list.push_back(row(m_all));
    sqlite3_reset(m_all);
    return list;
  }

  // Collects the distinct chat IDs first, then runs one lookup per chat: three chats take four
  // queries and give three records.
  std::vector<hl::ADTChatMessage> conversations() {
    std::vector<std::string> chats;
    sqlite3_bind_int64(m_chats, 1, m_owner);
    while (sqlite3_step(m_chats) == SQLITE_ROW) chats.push_back(column(m_chats, 0));
    sqlite3_reset(m_chats);
    std::vector<hl::ADTChatMessage> newest;
    for (const std::string& chat : chats) {
      sqlite3_bind_int64(m_newest, 1, m_owner);
      text(m_newest, 2, chat);
      while (sqlite3_step(m_newest) == SQLITE_ROW) newest.push_back(row(m_newest));
      sqlite3_reset(m_newest);
    }
    return newest;
  }

  // The message centre's badge of one conversation (a one-to-one chat's rows).
  int unreadCount(const std::string& chatId) {
    sqlite3_bind_int64(m_unread, 1, m_owner);
    sqlite3_bind_int(m_unread, 2, 1);
    text(m_unread, 3, chatId);
    sqlite3_bind_int(m_unread, 4, 0);
    // COUNT yields a row even when nothing matches, so the fallback 0 covers a failed step.
    int n = sqlite3_step(m_unread) == SQLITE_ROW ? sqlite3_column_int(m_unread, 0) : 0;
    sqlite3_reset(m_unread);
    return n;
  }

  // Every message of one conversation, as its chat screen opens.
  std::vector<hl::ADTChatMessage> chat(const std::string& chatId) {
    std::vector<hl::ADTChatMessage> list;
    text(m_chat, 1, chatId);
    sqlite3_bind_int64(m_chat, 2, m_owner);
    while (sqlite3_step(m_chat) == SQLITE_ROW) list.push_back(row(m_chat));
    sqlite3_reset(m_chat);
    return list;
  }

  // The connection remains owned by this object and is valid only during its lifetime.
  sqlite3* db() const { return m_db; }

 private:
  void prepare(sqlite3_stmt*& s, const char* sql) { sqlite3_prepare_v2(m_db, sql, -1, &s, nullptr); }
  // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, which temporaries such as the
  // one built from "(null)" need.
  static void text(sqlite3_stmt* s, int i, const std::string& v) {
    sqlite3_bind_text(s, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
  }
  // NULL becomes an empty string. The bytes are copied at once, since SQLite's pointer dies with
  // the next step or reset.
  static std::string column(sqlite3_stmt* s, int i) {
    const unsigned char* t = sqlite3_column_text(s, i);
    return t ? std::string(reinterpret_cast<const char*>(t), sqlite3_column_bytes(s, i)) : std::string();
  }
  static hl::ADTChatMessage row(sqlite3_stmt* s) {
    hl::ADTChatMessage m;
    m.m_idInDB = column(s, 0);
    m.m_chatId = column(s, 1);
    m.m_strOppositeSideName = column(s, 2);
    m.m_strMessageBody = column(s, 3);
    m.m_isFromSelf = sqlite3_column_int(s, 4);
    m.m_messageStatus = sqlite3_column_int(s, 5);
    m.m_strTime = column(s, 6);
    m.m_oppositeChaterId = column(s, 7);
    m.m_contentType = sqlite3_column_int(s, 8);
    m.m_chatType = sqlite3_column_int(s, 9);
    m.m_strMediaPath = column(s, 10);
    m.m_duration = sqlite3_column_int(s, 12);
    m.m_timeLabState = sqlite3_column_int(s, 13);
    // Only rows of chat type 1 take the group ID; the others leave the field at its default.
    if (m.m_chatType == 1) m.m_groupId = column(s, 14);
    m.m_strBelongToDuration = column(s, 15);
    m.m_childId = sqlite3_column_int64(s, 16);
    m.m_bIsOfflineMsg = sqlite3_column_int(s, 17) != 0;
    m.m_strMsgId = column(s, 18);
    m.m_strGroupName = column(s, 19);
    m.m_strGroupCount = column(s, 20);
    m.m_bIsHistoryMsg = sqlite3_column_int(s, 21) != 0;
    m.m_strGroupAvatar = column(s, 22);
    m.unreadCount = column(s, 23);
    m.m_strSmallPicUrl = column(s, 24);
    m.m_isSelfCreateGroup = sqlite3_column_int(s, 25) != 0;
    return m;
  }

  sqlite3* m_db = nullptr;
  std::int64_t m_owner;
  sqlite3_stmt *m_label = nullptr, *m_insert = nullptr, *m_all = nullptr, *m_chats = nullptr, *m_newest = nullptr;
  sqlite3_stmt *m_unread = nullptr, *m_chat = nullptr;
};

}  // namespace bench
