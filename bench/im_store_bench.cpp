// The IM library's message store beside bare SQLite as a fair pair: storing one
// received message through the conversation manager (its conversation to the front,
// the keyed archive, conversation and message rows in one transaction on the
// database queue) against bare prepared statements writing the same rows and the
// same archive bytes, one transaction each, in a file with the same pragmas.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "QuietLog.h"
#include "Pair.h"
#include "im/QuvMessage.h"
#include "im/store/MTDatabase.h"
#include "im/store/QuvChatManager.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"

namespace {

constexpr int kImStorePeers = 50;

std::shared_ptr<hl::im::QuvMessageText> imStoreReceived(int n) {
  auto message = std::make_shared<hl::im::QuvMessageText>(hl::im::kQuvChatSingle, "me",
                                                          "今天的作业是第" + std::to_string(n) + "页，请家长签字");
  message->mDirect = 0;
  message->fromid = std::to_string(1000 + n % kImStorePeers);
  message->mStatus = 1;
  message->isUnread = true;
  message->mTime = 1'700'000'000 + n;
  return message;
}

class ImStoreBare {
 public:
  explicit ImStoreBare(const std::string& path) {
    sqlite3_open(path.c_str(), &m_db);
    for (const char* sql : {"PRAGMA encoding=\"UTF-8\"", "PRAGMA synchronous=NORMAL", "PRAGMA journal_mode=MEMORY",
                            "PRAGMA temp_store=MEMORY",
                            "CREATE TABLE IF NOT EXISTS converstion_v30 (conversationid TEXT PRIMARY KEY NOT NULL, date "
                            "INTEGER, last_mid BIGINTEGER,unreadcount INTEGER)",
                            "CREATE TABLE IF NOT EXISTS message_v30 (mid BIGINTEGER PRIMARY KEY NOT NULL,uid TEXT,"
                            "read_state INTEGER,send_state INTEGER,date INTEGER,data BLOB,out INTEGER)",
                            "CREATE INDEX IF NOT EXISTS uid ON message_v30 (uid)",
                            "CREATE TABLE IF NOT EXISTS media_v30 (mid BIGINTEGER PRIMARY KEY NOT NULL,uid TEXT, date "
                            "INTEGER, data BLOB)",
                            "CREATE INDEX IF NOT EXISTS media_uid ON media_v30 (uid)"})
      sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(m_db, "REPLACE INTO converstion_v30 (conversationid, date, last_mid, unreadcount) VALUES (?,?,?,?)",
                       -1, &m_conversation, nullptr);
    sqlite3_prepare_v2(m_db,
                       "REPLACE INTO message_v30 (mid ,uid ,read_state,send_state,date,data,out) VALUES (?,?,?,?,?,?,?)",
                       -1, &m_message, nullptr);
    sqlite3_prepare_v2(m_db, "REPLACE INTO media_v30 (mid, uid, date, data ) VALUES (?,?,?,?)", -1, &m_media, nullptr);
  }
  ~ImStoreBare() {
    sqlite3_finalize(m_conversation);
    sqlite3_finalize(m_message);
    sqlite3_finalize(m_media);
    sqlite3_close(m_db);
  }

  void store(const hl::im::QuvMessage& message, const std::string& archive, int unread) {
    const std::string key = message.dbConversationId();
    const auto mid = static_cast<sqlite3_int64>(message.msgID);
    sqlite3_exec(m_db, "BEGIN EXCLUSIVE TRANSACTION", nullptr, nullptr, nullptr);
    sqlite3_bind_text(m_conversation, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(m_conversation, 2, message.mTime);
    sqlite3_bind_int64(m_conversation, 3, mid);
    sqlite3_bind_int64(m_conversation, 4, unread);
    step(m_conversation);
    sqlite3_bind_int64(m_message, 1, mid);
    sqlite3_bind_text(m_message, 2, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(m_message, 3, 1);
    sqlite3_bind_int64(m_message, 4, message.mStatus);
    sqlite3_bind_int64(m_message, 5, message.mTime);
    sqlite3_bind_blob(m_message, 6, archive.data(), static_cast<int>(archive.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(m_message, 7, message.mDirect);
    step(m_message);
    sqlite3_bind_int64(m_media, 1, mid);
    sqlite3_bind_text(m_media, 2, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(m_media, 3, message.mTime);
    sqlite3_bind_blob(m_media, 4, archive.data(), static_cast<int>(archive.size()), SQLITE_TRANSIENT);
    step(m_media);
    sqlite3_exec(m_db, "COMMIT TRANSACTION", nullptr, nullptr, nullptr);
  }

 private:
  static void step(sqlite3_stmt* statement) {
    sqlite3_step(statement);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
  }
  sqlite3* m_db = nullptr;
  sqlite3_stmt* m_conversation = nullptr;
  sqlite3_stmt* m_message = nullptr;
  sqlite3_stmt* m_media = nullptr;
};

void BM_ImStoreReceivedMessage(benchmark::State& state) {
  std::string root = (std::filesystem::temp_directory_path() / "hl-im-store-bench-XXXXXX").string();
  if (!mkdtemp(root.data())) std::abort();
  kit::paths::setHome(root);
  bench::quietLog();
  hl::im::MTDatabase::destroy();
  hl::im::QuvChatManagerInstance().forgetConversations();
  hl::im::MTDatabase::initDatabaseWithName("RIZERUbench");
  hl::im::MTDatabase::databaseQueue()->waitIdle();
  {
    ImStoreBare bare(kit::paths::join(kit::paths::documents(), "bare.db"));
    int n = 0;
    std::vector<double> oursSeconds, bareSeconds;
    auto& manager = hl::im::QuvChatManagerInstance();
    bench::runPair(
        state, "IM store: a received message stored", "bare SQLite, same rows, one transaction each",
        [&]() -> double {
          auto message = imStoreReceived(n++);
          const double seconds = bench::timed([&] {
            std::promise<void> stored;
            manager.addMessage(message, [&stored] { stored.set_value(); });
            stored.get_future().wait();
          });
          oursSeconds.push_back(seconds);
          return seconds;
        },
        [&]() -> double {
          auto message = imStoreReceived(n++);
          const int unread = n;
          const std::string archive = hl::im::QuvArchiveMessage(*message);
          const double seconds = bench::timed([&] { bare.store(*message, archive, unread); });
          bareSeconds.push_back(seconds);
          return seconds;
        });
    if (!oursSeconds.empty()) {
      char text[128];
      std::snprintf(text, sizeof text, "%.0f a second (bare SQLite: %.0f)", 1.0 / bench::median(oursSeconds),
                    1.0 / bench::median(bareSeconds));
      bench::recordFigure("IM store: received messages stored", text);
    }
  }
  hl::im::MTDatabase::destroy();
  hl::im::QuvChatManagerInstance().forgetConversations();
  bench::restoreLog();
  std::filesystem::remove_all(root);
}
BENCHMARK(BM_ImStoreReceivedMessage)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
