// The kit's receive road beside the bare libraries as a fair pair: a delivered text
// publish checked (size, payload, sender against topic), unpacked into its message,
// stored through the conversation manager and announced on the main run loop, against
// bare msgpack-cxx unpacking the same payload and bare SQLite writing the same rows
// (conversation, message and media) in one transaction.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <msgpack.hpp>

#include <cstdio>
#include <filesystem>
#include <future>
#include <string>
#include <unordered_map>
#include <vector>

#include "ImStoreBare.h"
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

// A careful hand-written receiver: msgpack-cxx unpacks the payload, the sender names
// the conversation, and bare SQLite writes the same rows as the store (its
// conversation with the unread count, the message and its media row holding the
// message's stored bytes, made from the unpacked fields as the store makes them, and
// the key the delivery is known by again: its identifier and the payload's digest) in
// one exclusive transaction.
class ImReceiveBare {
 public:
  explicit ImReceiveBare(const std::string& path) : m_store(path) {}
  void receive(const std::string& payload, sqlite3_int64 mid) {
    msgpack::object_handle handle = msgpack::unpack(payload.data(), payload.size());
    const msgpack::object* element = handle.get().via.array.ptr;
    auto bytes = [&](int i) { return std::string(element[i].via.str.ptr, element[i].via.str.size); };
    hl::im::QuvMessageText message(element[2].as<std::int32_t>(), bytes(4), bytes(5));
    message.fromid = bytes(3);
    message.mTime = static_cast<std::int64_t>(element[6].as<double>());
    const std::string key = "u" + *message.fromid;
    std::uint64_t digest = 14695981039346656037ull;
    for (unsigned char byte : payload) digest = (digest ^ byte) * 1099511628211ull;
    m_store.store(key, mid, message.mTime, 1, 0, hl::im::QuvArchiveMessage(message), ++m_unread[key],
                  std::to_string(mid) + ":" + std::to_string(digest));
  }

 private:
  bench::ImStoreBare m_store;
  std::unordered_map<std::string, int> m_unread;
};

void BM_Pair_ImReceiveMessage(benchmark::State& state) {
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
        "bare msgpack-cxx unpack and SQLite, same rows, one transaction each",
        [&]() -> double {
          const std::string payload = imReceivePayload(n);
          const std::string topic = "u/m/t1062_34/t1062_" + std::to_string(1000 + n % 50);
          ++n;
          const int before = counter->received;
          const double seconds = bench::timed([&] {
            kit.receiveMessage(topic, payload, static_cast<std::uint32_t>(n % 65535 + 1));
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
BENCHMARK(BM_Pair_ImReceiveMessage)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
