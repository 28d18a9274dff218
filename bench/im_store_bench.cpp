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

#include "ImStoreBare.h"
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

void BM_Pair_ImStoreReceivedMessage(benchmark::State& state) {
  std::string root = (std::filesystem::temp_directory_path() / "hl-im-store-bench-XXXXXX").string();
  if (!mkdtemp(root.data())) std::abort();
  kit::paths::setHome(root);
  bench::quietLog();
  hl::im::MTDatabase::destroy();
  hl::im::QuvChatManagerInstance().forgetConversations();
  hl::im::MTDatabase::initDatabaseWithName("RIZERUbench");
  hl::im::MTDatabase::databaseQueue()->waitIdle();
  {
    bench::ImStoreBare bare(kit::paths::join(kit::paths::documents(), "bare.db"));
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
          // The stored bytes are made in the timed part, as ours makes them in its
          // transaction.
          const double seconds =
              bench::timed([&] { bare.store(*message, hl::im::QuvArchiveMessage(*message), unread); });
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
BENCHMARK(BM_Pair_ImStoreReceivedMessage)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
