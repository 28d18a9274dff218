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

#include "QuietLog.h"
#include "BareMessageStore.h"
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
    bench::quietLog();
    hl::SqliteDataManager::resetSharedInstance();
    hl::sqliteADO::initDatabase();
    hl::LoginUserUtil::writeDictionaryToPlist(kit::Json{{"userId", std::to_string(kOwner)}, {"type", 1}});
    kit::UserDefaults::standard().setString("KEY_REMOTEID", std::to_string(kOwner));
  }
  ~Sandbox() {
    hl::SqliteDataManager::resetSharedInstance();
    bench::restoreLog();
    std::filesystem::remove_all(root);
  }
  std::string root;
};

using Bare = bench::BareMessageStore;

constexpr int kInsertBatch = 1000;

// Storing a batch of 1 000 messages in one transaction, as a downloaded history is
// stored; the bare side runs the same label check and insert per row between BEGIN
// and COMMIT. Each side empties its table first, untimed.
void BM_Pair_StoreInsert(benchmark::State& state) {
  Sandbox sandbox;
  Bare bare(sandbox.root + "/bare.db", kOwner);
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
  Filled() : bare(sandbox.root + "/bare.db", kOwner) {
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
