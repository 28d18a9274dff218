// The local store beside bare SQLite as fair pairs: storing chat messages, listing
// 10 000 of them and building the conversation list over them, each through
// sqliteADO and through bare prepared statements doing the same SQL work, in the same
// transactions, into the same records, in a temporary folder.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Pair.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/UserDefaults.h"
#include "store/LoginUserUtil.h"
#include "store/SqliteDataManager.h"
#include "store/sqliteADO.h"

namespace {

constexpr int kMessages = 10000;
constexpr int kChats = 100;
constexpr std::int64_t kOwner = 42;

hl::ADTChatMessage messageNumber(int i) {
  hl::ADTChatMessage m;
  m.m_idInDB = std::to_string(i);
  m.m_chatId = "1062_" + std::to_string(i % kChats);
  m.m_strOppositeSideName = "王老师";
  m.m_strMessageBody = "今天的作业是第" + std::to_string(i) + "页";
  m.m_messageStatus = i % 3 == 0 ? 3 : 1;
  char time[32];
  std::snprintf(time, sizeof time, "2024-05-%02d %02d:%02d:%02d", 1 + i / 1440 % 28, i / 60 % 24, i % 60, i % 7);
  m.m_strTime = time;
  m.m_contentType = 1;
  return m;
}

// A sandbox with the store open and an account signed in; the store's log lines go
// nowhere (console output would swamp what is measured).
struct Sandbox {
  Sandbox() {
    root = (std::filesystem::temp_directory_path() / "hl-store-bench-XXXXXX").string();
    if (!mkdtemp(root.data())) std::abort();
    kit::paths::setHome(root);
    kit::log::setSink([](const std::string&) {});
    hl::SqliteDataManager::resetSharedInstance();
    hl::sqliteADO::initDatabase();
    hl::LoginUserUtil::writeDictionaryToPlist(kit::Json{{"userId", std::to_string(kOwner)}, {"type", 1}});
    kit::UserDefaults::standard().setString("KEY_REMOTEID", std::to_string(kOwner));
  }
  ~Sandbox() {
    hl::SqliteDataManager::resetSharedInstance();
    kit::log::setSink({});
    std::filesystem::remove_all(root);
  }
  std::string root;
};

// The same schema in a database of its own, driven with bare prepared statements.
class Bare {
 public:
  explicit Bare(const std::string& path) {
    sqlite3_open(path.c_str(), &m_db);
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
    prepare(m_chats,
            "SELECT DISTINCT  m_chatId   FROM messageTable where m_contentType in(1,2,3,6) and loginUserId = ? and "
            "m_bIsHistoryMsg = '0'");
    prepare(m_newest,
            "SELECT  * from messageTable where  loginUserId = ?  and m_contentType in(1,2,3,6) and m_chatId = ? and "
            "m_bIsHistoryMsg = '0' order by CAST(ID AS INTEGER) DESC, rowid DESC limit 0,1 ");
  }
  ~Bare() {
    for (sqlite3_stmt* s : {m_label, m_insert, m_all, m_chats, m_newest}) sqlite3_finalize(s);
    sqlite3_close(m_db);
  }

  void clear() { sqlite3_exec(m_db, "DELETE FROM messageTable", nullptr, nullptr, nullptr); }
  void begin() { sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr); }
  void commit() { sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr); }

  void insert(const hl::ADTChatMessage& message) {
    hl::ADTChatMessage m = message;
    const std::string& t = m.m_strTime;
    int minute = std::atoi(t.substr(14, 2).c_str()), second = std::atoi(t.substr(17, 2).c_str());
    m.m_strBelongToDuration = t.substr(0, 14) + std::to_string(second > 0 ? minute + 1 : minute);
    sqlite3_bind_int64(m_label, 1, kOwner);
    text(m_label, 2, m.m_strBelongToDuration);
    sqlite3_bind_int(m_label, 3, 1);
    m.m_timeLabState = sqlite3_step(m_label) == SQLITE_ROW ? 0 : 1;
    sqlite3_reset(m_label);
    const std::string texts[] = {*m.m_idInDB, *m.m_chatId, m.m_strOppositeSideName, m.m_strMessageBody};
    for (int i = 0; i < 4; ++i) text(m_insert, i + 1, texts[i]);
    sqlite3_bind_int(m_insert, 5, m.m_isFromSelf);
    sqlite3_bind_int(m_insert, 6, m.m_messageStatus);
    text(m_insert, 7, m.m_strTime);
    text(m_insert, 8, "(null)");
    sqlite3_bind_int(m_insert, 9, m.m_contentType);
    sqlite3_bind_int(m_insert, 10, m.m_chatType);
    text(m_insert, 11, m.m_strMediaPath);
    sqlite3_bind_int64(m_insert, 12, kOwner);
    sqlite3_bind_int(m_insert, 13, m.m_duration);
    sqlite3_bind_int(m_insert, 14, m.m_timeLabState);
    text(m_insert, 15, "(null)");
    text(m_insert, 16, m.m_strBelongToDuration);
    sqlite3_bind_int64(m_insert, 17, m.m_childId);
    sqlite3_bind_int(m_insert, 18, 0);
    text(m_insert, 19, m.m_strMsgId);
    text(m_insert, 20, m.m_strGroupName);
    text(m_insert, 21, m.m_strGroupCount);
    sqlite3_bind_int(m_insert, 22, 0);
    text(m_insert, 23, m.m_strGroupAvatar);
    text(m_insert, 24, m.unreadCount);
    text(m_insert, 25, m.m_strSmallPicUrl);
    sqlite3_bind_int(m_insert, 26, 0);
    sqlite3_step(m_insert);
    sqlite3_reset(m_insert);
  }

  std::vector<hl::ADTChatMessage> all() {
    std::vector<hl::ADTChatMessage> list;
    sqlite3_bind_int64(m_all, 1, kOwner);
    while (sqlite3_step(m_all) == SQLITE_ROW) list.push_back(row(m_all));
    sqlite3_reset(m_all);
    return list;
  }

  std::vector<hl::ADTChatMessage> conversations() {
    std::vector<std::string> chats;
    sqlite3_bind_int64(m_chats, 1, kOwner);
    while (sqlite3_step(m_chats) == SQLITE_ROW) chats.push_back(column(m_chats, 0));
    sqlite3_reset(m_chats);
    std::vector<hl::ADTChatMessage> newest;
    for (const std::string& chat : chats) {
      sqlite3_bind_int64(m_newest, 1, kOwner);
      text(m_newest, 2, chat);
      while (sqlite3_step(m_newest) == SQLITE_ROW) newest.push_back(row(m_newest));
      sqlite3_reset(m_newest);
    }
    return newest;
  }

 private:
  void prepare(sqlite3_stmt*& s, const char* sql) { sqlite3_prepare_v2(m_db, sql, -1, &s, nullptr); }
  static void text(sqlite3_stmt* s, int i, const std::string& v) {
    sqlite3_bind_text(s, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
  }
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
  sqlite3_stmt *m_label = nullptr, *m_insert = nullptr, *m_all = nullptr, *m_chats = nullptr, *m_newest = nullptr;
};

constexpr int kInsertBatch = 1000;

// Storing a batch of 1 000 messages in one transaction, as a downloaded history is
// stored; the bare side runs the same label check and insert per row between BEGIN
// and COMMIT. Each side empties its table first, untimed.
void BM_Pair_StoreInsert(benchmark::State& state) {
  Sandbox sandbox;
  Bare bare(sandbox.root + "/bare.db");
  std::vector<hl::ADTChatMessage> batch;
  for (int i = 0; i < kInsertBatch; ++i) batch.push_back(messageNumber(i));
  bench::runPair(
      state, "store insert 1k messages", "bare prepared statements, one transaction",
      [&] {
        hl::SqliteDataManager::sharedInstance()->execute("DELETE FROM messageTable");
        return bench::timed([&] {
          hl::sqliteADO::transaction([&] {
            for (const auto& m : batch) hl::sqliteADO::insertMessage(m);
            return true;
          });
        });
      },
      [&] {
        bare.clear();
        return bench::timed([&] {
          bare.begin();
          for (const auto& m : batch) bare.insert(m);
          bare.commit();
        });
      });
}
BENCHMARK(BM_Pair_StoreInsert)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Both databases filled once with the same 10 000 messages, each in one transaction.
struct Filled {
  Filled() : bare(sandbox.root + "/bare.db") {
    hl::sqliteADO::transaction([] {
      for (int i = 0; i < kMessages; ++i) hl::sqliteADO::insertMessage(messageNumber(i));
      return true;
    });
    bare.begin();
    for (int i = 0; i < kMessages; ++i) bare.insert(messageNumber(i));
    bare.commit();
  }
  Sandbox sandbox;
  Bare bare;
};

// Listing every message of the account.
void BM_Pair_StoreList10k(benchmark::State& state) {
  Filled filled;
  bench::runPair(
      state, "store list 10k messages", "bare prepared statement stepping into the same records",
      [&] {
        auto listed = hl::sqliteADO::queryAllMessages(0);
        if (!listed || listed->size() != static_cast<std::size_t>(kMessages)) state.SkipWithError("the list is short");
        benchmark::DoNotOptimize(listed);
      },
      [&] { benchmark::DoNotOptimize(filled.bare.all()); });
}
BENCHMARK(BM_Pair_StoreList10k)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The conversation list: the newest message of each of 100 chats over 10 000.
void BM_Pair_StoreConversationList(benchmark::State& state) {
  Filled filled;
  bench::runPair(
      state, "store conversation list", "bare prepared statements: distinct chats, newest of each",
      [&] {
        auto listed = hl::sqliteADO::queryCellChatLastMsg();
        if (!listed || listed->size() != static_cast<std::size_t>(kChats)) state.SkipWithError("the list is short");
        benchmark::DoNotOptimize(listed);
      },
      [&] { benchmark::DoNotOptimize(filled.bare.conversations()); });
}
BENCHMARK(BM_Pair_StoreConversationList)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(4.0);

}  // namespace
