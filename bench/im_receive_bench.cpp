// The kit's receive road beside the bare libraries as a fair pair: a delivered text
// publish checked (size, payload, sender against topic), unpacked into its message,
// stored through the conversation manager and announced on the main run loop, against
// bare msgpack-cxx unpacking the same payload and bare SQLite writing a message row
// and its conversation in one transaction.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <msgpack.hpp>

#include <cstdio>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "QuietLog.h"
#include "Pair.h"
#include "im/QuvMessage.h"
#include "im/net/QuvImKit.h"
#include "im/store/MTDatabase.h"
#include "im/store/QuvChatManager.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"

namespace {

class ImReceiveCounter : public hl::im::WexImKitDelegate {
 public:
  void recevieMessage(const hl::im::QuvMessagePtr&) override { ++received; }
  int received = 0;
};

std::string imReceivePayload(int n) {
  hl::im::QuvMessageText text(hl::im::kQuvChatSingle, "1062_34", "今天的作业是第" + std::to_string(n) + "页，请家长签字");
  text.fromid = "1062_" + std::to_string(1000 + n % 50);
  text.mTime = 1'700'000'000 + n;
  hl::im::PayloadArray array{hl::im::PayloadElement::unsignedInteger(1)};
  return text.pickerToMutableArray(array).value_or("");
}

class ImReceiveBare {
 public:
  explicit ImReceiveBare(const std::string& path) {
    sqlite3_open(path.c_str(), &m_db);
    for (const char* sql : {"PRAGMA synchronous=NORMAL", "PRAGMA journal_mode=MEMORY",
                            "CREATE TABLE c (id TEXT PRIMARY KEY, date INTEGER, last_mid INTEGER, unread INTEGER)",
                            "CREATE TABLE m (mid INTEGER PRIMARY KEY, uid TEXT, date INTEGER, data BLOB)"})
      sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(m_db, "REPLACE INTO c VALUES (?,?,?,?)", -1, &m_conversation, nullptr);
    sqlite3_prepare_v2(m_db, "REPLACE INTO m VALUES (?,?,?,?)", -1, &m_message, nullptr);
  }
  ~ImReceiveBare() {
    sqlite3_finalize(m_conversation);
    sqlite3_finalize(m_message);
    sqlite3_close(m_db);
  }
  void receive(const std::string& payload, sqlite3_int64 mid) {
    msgpack::object_handle handle = msgpack::unpack(payload.data(), payload.size());
    const msgpack::object& array = handle.get();
    const std::string from(array.via.array.ptr[3].via.str.ptr, array.via.array.ptr[3].via.str.size);
    const std::string key = "u" + from;
    sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_bind_text(m_conversation, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(m_conversation, 2, 1'700'000'000);
    sqlite3_bind_int64(m_conversation, 3, mid);
    sqlite3_bind_int64(m_conversation, 4, 1);
    sqlite3_step(m_conversation);
    sqlite3_reset(m_conversation);
    sqlite3_bind_int64(m_message, 1, mid);
    sqlite3_bind_text(m_message, 2, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(m_message, 3, 1'700'000'000);
    sqlite3_bind_blob(m_message, 4, payload.data(), static_cast<int>(payload.size()), SQLITE_TRANSIENT);
    sqlite3_step(m_message);
    sqlite3_reset(m_message);
    sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
  }

 private:
  sqlite3* m_db = nullptr;
  sqlite3_stmt* m_conversation = nullptr;
  sqlite3_stmt* m_message = nullptr;
};

void BM_ImReceiveMessage(benchmark::State& state) {
  std::string root = (std::filesystem::temp_directory_path() / "hl-im-receive-bench-XXXXXX").string();
  if (!mkdtemp(root.data())) std::abort();
  kit::paths::setHome(root);
  bench::quietLog();
  hl::im::MTDatabase::destroy();
  hl::im::QuvChatManagerInstance().forgetConversations();
  hl::im::MTDatabase::initDatabaseWithName("RIZERUreceive");
  hl::im::MTDatabase::databaseQueue()->waitIdle();
  hl::im::quvimkit_testing::setLoggedInUser("t", "1062_34");
  auto counter = std::make_shared<ImReceiveCounter>();
  hl::im::QuvImKit& kit = hl::im::QuvImKitInstance();
  kit.addMessageListener(counter);
  {
    ImReceiveBare bare(kit::paths::join(kit::paths::documents(), "bare.db"));
    int n = 0;
    std::vector<double> oursSeconds, bareSeconds;
    bench::runPair(
        state, "IM receive: a text checked, unpacked, stored and announced",
        "bare msgpack-cxx unpack and SQLite row, one transaction each",
        [&]() -> double {
          const std::string payload = imReceivePayload(n);
          const std::string topic = "u/m/t1062_34/t1062_" + std::to_string(1000 + n % 50);
          ++n;
          const int before = counter->received;
          const double seconds = bench::timed([&] {
            kit.receiveMessage(topic, payload);
            kit::RunLoop::main().runUntil([&] { return counter->received > before; }, 10);
          });
          oursSeconds.push_back(seconds);
          return seconds;
        },
        [&]() -> double {
          const std::string payload = imReceivePayload(n++);
          const double seconds = bench::timed([&] { bare.receive(payload, n); });
          bareSeconds.push_back(seconds);
          return seconds;
        });
    if (!oursSeconds.empty()) {
      char text[128];
      std::snprintf(text, sizeof text, "%.0f a second (bare: %.0f)", 1.0 / bench::median(oursSeconds),
                    1.0 / bench::median(bareSeconds));
      bench::recordFigure("IM receive: texts received", text);
    }
  }
  kit.removeMessageListener(counter);
  hl::im::quvimkit_testing::reset();
  hl::im::MTDatabase::destroy();
  hl::im::QuvChatManagerInstance().forgetConversations();
  bench::restoreLog();
  std::filesystem::remove_all(root);
}
BENCHMARK(BM_ImReceiveMessage)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
