// A chat text end to end: from IMServerManager::sendMessage in one identity (this
// process's bridge, signed in to the in-process stand-in's IM service) to the moment
// the receiving identity's client, connected through the stand-in's IM front as a
// second device would be, has it. One text at a time, each waited for; p50 and p99.
// Baseline: two bare libmosquitto clients, one subscribed with QoS 1, the other
// publishing a payload of the same size with QoS 1, straight to the same broker.
#include <benchmark/benchmark.h>
#include <mosquitto.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ImBenchWorld.h"
#include "Pair.h"
#include "chat/IMServerManager.h"
#include "im/net/MosquittoClient.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/net/Reachability.h"
#include "standin/Broker.h"
#include "standin/Directory.h"
#include "standin/ImFront.h"
#include "standin/Platform.h"
#include "store/LoginUserUtil.h"
#include "store/SqliteDataManager.h"
#include "store/sqliteADO.h"

namespace {

constexpr int kChatE2eTexts = 1000;
using ChatE2eClock = std::chrono::steady_clock;

// Arrival times, one per text, and a wait for the n-th.
class ChatE2eArrivals {
 public:
  void arrived() {
    std::lock_guard lock(m_mutex);
    m_times.push_back(ChatE2eClock::now());
    m_changed.notify_all();
  }
  // The n-th arrival's time; false after 30 s without it.
  bool waitFor(std::size_t n, ChatE2eClock::time_point& when) {
    std::unique_lock lock(m_mutex);
    if (!m_changed.wait_for(lock, std::chrono::seconds(30), [&] { return m_times.size() > n; })) return false;
    when = m_times[n];
    return true;
  }
  std::size_t count() {
    std::lock_guard lock(m_mutex);
    return m_times.size();
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<ChatE2eClock::time_point> m_times;
};

class ChatE2eReceiver : public hl::im::MosquittoClientDelegate {
 public:
  void didConnect(std::int32_t code) override { connected = code == 0 ? 1 : -1; }
  void didDisconnect(std::int32_t) override {}
  void didPublish(std::uint32_t) override {}
  void didReceiveMessage(std::string_view, const std::string&) override { arrivals.arrived(); }
  std::atomic<int> connected{0};
  ChatE2eArrivals arrivals;
};

double chatE2ePercentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5)];
}

void BM_ChatEndToEnd(benchmark::State& state) {
  const bench::ImBenchWorld world("hl-chat-e2e");
  standin::Platform& platform = *world.platform;
  standin::ImFront& front = *world.front;

  // The sender: the app signed in as a new parent, its bridge logged in to the chat.
  const std::string& tag = world.tag;
  auto sender = standin::directory::createUser(platform.store(), "1397" + tag + "01", "secret",
                                               standin::directory::kParentType, "P");
  auto receiverUser = standin::directory::createUser(platform.store(), "1397" + tag + "02", "secret",
                                                     standin::directory::kParentType, "P");
  if (!sender || !receiverUser) return state.SkipWithError("no users");
  hl::SqliteDataManager::resetSharedInstance();
  hl::sqliteADO::initDatabase();
  hl::LoginUserUtil::writeDictionaryToPlist(
      kit::Json{{"userId", *sender}, {"type", 1}, {"userName", "sender"}, {"id", "im" + *sender}});
  kit::UserDefaults::standard().setString("KEY_REMOTEID", *sender);
  hl::IMServerManager& bridge = hl::IMServerManager::sharedInstance();
  bridge.reset();
  bridge.startCreateConnter();
  bridge.loginIM();
  const std::string senderIdentification = front.prefix() + "1062_" + *sender;
  if (!kit::RunLoop::main().runUntil(
          [&] { return bridge.isLogined() && front.liveConnections(senderIdentification) == 1; }, 30))
    return state.SkipWithError("the bridge did not log in");

  // The receiver: a second device of the other identity, through the front.
  const std::string receiverAccount = "1062_" + *receiverUser;
  standin::ImLogin login = front.createLogin(*receiverUser, receiverAccount);
  auto receiver = std::make_shared<ChatE2eReceiver>();
  hl::im::MosquittoClient device(login.identification);
  device.setDelegate(receiver);
  device.setPort(front.port());
  device.setUsername(login.identification);
  device.setPassword(login.sessionId);
  if (device.connectToHost("127.0.0.1") != 0 ||
      !kit::RunLoop::main().runUntil([&] { return receiver->connected != 0; }, 30) || receiver->connected != 1)
    return state.SkipWithError("the receiving device did not connect");

  // The bare pair on the same broker.
  ChatE2eArrivals bareArrivals;
  mosquitto* bareIn = mosquitto_new("hl-e2e-bare-in", true, &bareArrivals);
  mosquitto* bareOut = mosquitto_new("hl-e2e-bare-out", true, nullptr);
  const std::string bareTopic = "bench/e2e/" + tag;
  mosquitto_message_callback_set(bareIn, [](mosquitto*, void* self, const mosquitto_message*) {
    static_cast<ChatE2eArrivals*>(self)->arrived();
  });
  const int brokerPort = standin::sharedTestBroker().port();
  bool bareReady = mosquitto_connect(bareIn, "127.0.0.1", brokerPort, 600) == MOSQ_ERR_SUCCESS &&
                   mosquitto_subscribe(bareIn, nullptr, bareTopic.c_str(), 1) == MOSQ_ERR_SUCCESS &&
                   mosquitto_loop_start(bareIn) == MOSQ_ERR_SUCCESS &&
                   mosquitto_connect(bareOut, "127.0.0.1", brokerPort, 600) == MOSQ_ERR_SUCCESS &&
                   mosquitto_loop_start(bareOut) == MOSQ_ERR_SUCCESS;
  // The subscription is in place once a first publish comes back.
  const std::string payload(60, 'x');
  ChatE2eClock::time_point ignored;
  if (bareReady) {
    for (int i = 0; i < 50 && bareArrivals.count() == 0; ++i) {
      mosquitto_publish(bareOut, nullptr, bareTopic.c_str(), static_cast<int>(payload.size()), payload.data(), 1,
                        false);
      bareArrivals.waitFor(0, ignored);
    }
  }
  if (!bareReady || bareArrivals.count() == 0) return state.SkipWithError("the bare clients did not connect");
  std::size_t bareSeen = bareArrivals.count();

  std::vector<double> ours, bare;
  int n = 0;
  for (auto _ : state) {
    // Ours: a text handed to the bridge as the chat screen hands it.
    hl::ADTChatMessage record;
    record.m_chatId = receiverAccount;
    record.m_chatType = hl::ADTChatMessage::kChatSingle;
    record.m_contentType = 1;
    record.m_isFromSelf = 1;
    record.m_messageStatus = hl::ADTChatMessage::kStatusSending;
    record.m_strTime = "2026-12-14 12:00:00";
    record.m_strMessageBody = "今天的作业是第" + std::to_string(n) + "页";
    const auto sent = ChatE2eClock::now();
    if (!bridge.sendMessage(record)) return state.SkipWithError("the bridge refused a text");
    ChatE2eClock::time_point arrived;
    // The main run loop turns while waiting: the bridge's work comes back to it.
    if (!kit::RunLoop::main().runUntil([&] { return receiver->arrivals.count() > static_cast<std::size_t>(n); }, 30) ||
        !receiver->arrivals.waitFor(static_cast<std::size_t>(n), arrived))
      return state.SkipWithError("a text did not arrive");
    ours.push_back(std::chrono::duration<double>(arrived - sent).count());
    // Bare.
    const auto published = ChatE2eClock::now();
    mosquitto_publish(bareOut, nullptr, bareTopic.c_str(), static_cast<int>(payload.size()), payload.data(), 1, false);
    if (!bareArrivals.waitFor(bareSeen, arrived)) return state.SkipWithError("a bare publish did not arrive");
    ++bareSeen;
    bare.push_back(std::chrono::duration<double>(arrived - published).count());
    state.SetIterationTime(ours.back());
    ++n;
  }

  const double p50 = chatE2ePercentile(ours, 0.5), p99 = chatE2ePercentile(ours, 0.99);
  const double b50 = chatE2ePercentile(bare, 0.5), b99 = chatE2ePercentile(bare, 0.99);
  char text[200];
  std::snprintf(text, sizeof text, "p50 %.2f ms (bare %.2f ms, %.2fx), p99 %.2f ms (bare %.2f ms, %.2fx), %d texts",
                p50 * 1e3, b50 * 1e3, b50 > 0 ? p50 / b50 : 0, p99 * 1e3, b99 * 1e3, b99 > 0 ? p99 / b99 : 0, n);
  bench::recordFigure("chat end to end", text);
  bench::recordBound("chat end to end", "<= 1.3x at p50 and p99");
  state.counters["p50_ms"] = p50 * 1e3;
  state.counters["p99_ms"] = p99 * 1e3;
  state.counters["bare_p50_ms"] = b50 * 1e3;
  state.counters["bare_p99_ms"] = b99 * 1e3;

  mosquitto_disconnect(bareOut);
  mosquitto_disconnect(bareIn);
  mosquitto_loop_stop(bareOut, false);
  mosquitto_loop_stop(bareIn, false);
  mosquitto_destroy(bareOut);
  mosquitto_destroy(bareIn);
  device.disconnect();
  bridge.logoutFromIMServer();
  kit::RunLoop::main().runUntil([] { return false; }, 0.5);
  bridge.reset();
  hl::SqliteDataManager::resetSharedInstance();
}
BENCHMARK(BM_ChatEndToEnd)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kChatE2eTexts);

}  // namespace
