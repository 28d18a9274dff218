// A chat text end to end: from IMServerManager::sendMessage in one identity (this
// process's bridge, signed in to the in-process stand-in's IM service) to the moment
// the receiving identity's client, connected through the stand-in's IM front as a
// second device would be, has it. One text at a time, each waited for; p50 and p99.
// Baseline: two bare libmosquitto clients, one subscribed with QoS 1, the other
// publishing a payload of the same size with QoS 1, straight to the same broker; each
// with a persistent session, as the front keeps one for every identity it connects.
// Printed beside it: another such pair through a bare relay of the front's shape,
// what the front's two extra hand-overs cost before anything of ours.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <mosquitto.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ImBenchWorld.h"
#include "Pair.h"
#include "chat/IMServerManager.h"
#include "im/net/MosquittoClient.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/net/ListenSocket.h"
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
  void didReceiveMessage(std::string_view, const std::string&, std::uint32_t, bool) override { arrivals.arrived(); }
  std::atomic<int> connected{0};
  ChatE2eArrivals arrivals;
};

// A bare relay between the bare clients and the broker, of the front's shape: one
// thread per connection, each waiting on both of its sockets and passing on whatever
// either side sent. Nothing is read into packets or checked: it shows what the two
// extra hand-overs of a relay cost the bare pair.
class ChatE2eRelay {
 public:
  explicit ChatE2eRelay(int brokerPort) : m_brokerPort(brokerPort) {
    m_listener = kit::net::listenOnLoopback(8, m_port);
    if (m_listener < 0) return;
    m_accepting = std::thread([this] { acceptLoop(); });
  }
  ~ChatE2eRelay() {
    if (m_listener >= 0) ::shutdown(m_listener, SHUT_RDWR);
    if (m_accepting.joinable()) m_accepting.join();
    if (m_listener >= 0) ::close(m_listener);
    std::lock_guard lock(m_mutex);
    for (int fd : m_sockets) ::shutdown(fd, SHUT_RDWR);
    for (auto& thread : m_threads) thread.join();
    for (int fd : m_sockets) ::close(fd);
  }
  ChatE2eRelay(const ChatE2eRelay&) = delete;
  ChatE2eRelay& operator=(const ChatE2eRelay&) = delete;
  int port() const { return m_port; }

 private:
  void acceptLoop() {
    for (;;) {
      const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) return;
      const int broker = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      address.sin_port = htons(static_cast<std::uint16_t>(m_brokerPort));
      const int one = 1;
      for (int fd : {client, broker}) ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      std::lock_guard lock(m_mutex);
      m_sockets.push_back(client);
      m_sockets.push_back(broker);
      if (broker < 0 || ::connect(broker, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::shutdown(client, SHUT_RDWR);
        continue;
      }
      m_threads.emplace_back([client, broker] { relay(client, broker); });
    }
  }
  static void relay(int client, int broker) {
    char buffer[65536];
    pollfd fds[2] = {{client, POLLIN, 0}, {broker, POLLIN, 0}};
    while (::poll(fds, 2, -1) > 0) {
      for (int side = 0; side < 2; ++side) {
        if (!fds[side].revents) continue;
        const ssize_t n = ::recv(fds[side].fd, buffer, sizeof buffer, 0);
        if (n <= 0) return;
        for (ssize_t sent = 0; sent < n;) {
          const ssize_t m = ::send(fds[1 - side].fd, buffer + sent, static_cast<std::size_t>(n - sent), MSG_NOSIGNAL);
          if (m <= 0) return;
          sent += m;
        }
      }
    }
  }

  const int m_brokerPort;
  int m_listener = -1;
  std::uint16_t m_port = 0;
  std::thread m_accepting;
  std::mutex m_mutex;
  std::vector<int> m_sockets;
  std::vector<std::thread> m_threads;
};

// A bare publisher and a bare subscriber (QoS 1) on `port`, the subscriber's arrivals
// timed; each text sent one at a time and waited for. Both keep a persistent session
// (clean session off), as the two identities of ours do at the broker.
class ChatE2eBarePair {
 public:
  ChatE2eBarePair(int port, const std::string& name, const std::string& topic) : m_topic(topic) {
    m_in = mosquitto_new((name + "-in").c_str(), false, &m_arrivals);
    m_out = mosquitto_new((name + "-out").c_str(), false, nullptr);
    mosquitto_message_callback_set(m_in, [](mosquitto*, void* self, const mosquitto_message*) {
      static_cast<ChatE2eArrivals*>(self)->arrived();
    });
    m_ready = mosquitto_connect(m_in, "127.0.0.1", port, 600) == MOSQ_ERR_SUCCESS &&
              mosquitto_subscribe(m_in, nullptr, m_topic.c_str(), 1) == MOSQ_ERR_SUCCESS &&
              mosquitto_loop_start(m_in) == MOSQ_ERR_SUCCESS &&
              mosquitto_connect(m_out, "127.0.0.1", port, 600) == MOSQ_ERR_SUCCESS &&
              mosquitto_loop_start(m_out) == MOSQ_ERR_SUCCESS;
    // The subscription is in place once a first publish comes back.
    ChatE2eClock::time_point ignored;
    for (int i = 0; m_ready && i < 50 && m_arrivals.count() == 0; ++i) {
      publish();
      m_arrivals.waitFor(0, ignored);
    }
    m_seen = m_arrivals.count();
    m_ready = m_ready && m_seen > 0;
  }
  ~ChatE2eBarePair() {
    for (mosquitto* client : {m_out, m_in}) {
      mosquitto_disconnect(client);
      mosquitto_loop_stop(client, false);
      mosquitto_destroy(client);
    }
  }
  ChatE2eBarePair(const ChatE2eBarePair&) = delete;
  ChatE2eBarePair& operator=(const ChatE2eBarePair&) = delete;
  bool ready() const { return m_ready; }
  // One text through; its seconds, or nullopt when it did not arrive.
  std::optional<double> oneText() {
    const auto published = ChatE2eClock::now();
    publish();
    ChatE2eClock::time_point arrived;
    if (!m_arrivals.waitFor(m_seen, arrived)) return std::nullopt;
    ++m_seen;
    return std::chrono::duration<double>(arrived - published).count();
  }

 private:
  void publish() {
    mosquitto_publish(m_out, nullptr, m_topic.c_str(), static_cast<int>(m_payload.size()), m_payload.data(), 1, false);
  }
  const std::string m_topic;
  const std::string m_payload = std::string(60, 'x');
  mosquitto* m_in = nullptr;
  mosquitto* m_out = nullptr;
  ChatE2eArrivals m_arrivals;
  std::size_t m_seen = 0;
  bool m_ready = false;
};

double chatE2ePercentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5)];
}

void BM_Pair_ChatEndToEnd(benchmark::State& state) {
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

  // The bare pair on the same broker, straight and through a bare relay.
  const int brokerPort = standin::sharedTestBroker().port();
  ChatE2eBarePair direct(brokerPort, "hl-e2e-bare-" + tag, "bench/e2e/" + tag);
  ChatE2eRelay relay(brokerPort);
  ChatE2eBarePair relayed(relay.port(), "hl-e2e-relayed-" + tag, "bench/e2e/relayed/" + tag);
  if (!direct.ready() || !relayed.ready()) return state.SkipWithError("the bare clients did not connect");

  std::vector<double> ours, bare, bareRelayed;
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
    // Bare, straight and through the relay.
    const std::optional<double> straight = direct.oneText();
    const std::optional<double> throughRelay = relayed.oneText();
    if (!straight || !throughRelay) return state.SkipWithError("a bare publish did not arrive");
    bare.push_back(*straight);
    bareRelayed.push_back(*throughRelay);
    state.SetIterationTime(ours.back());
    ++n;
  }

  const double p50 = chatE2ePercentile(ours, 0.5), p99 = chatE2ePercentile(ours, 0.99);
  const double b50 = chatE2ePercentile(bare, 0.5), b99 = chatE2ePercentile(bare, 0.99);
  const double r50 = chatE2ePercentile(bareRelayed, 0.5), r99 = chatE2ePercentile(bareRelayed, 0.99);
  auto ratio = [](double a, double b) { return b > 0 ? a / b : 0; };
  char text[400];
  std::snprintf(text, sizeof text,
                "p50 %.2f ms (bare %.2f ms, %.2fx), p99 %.2f ms (bare %.2f ms, %.2fx), %d texts; the bare pair "
                "through a bare relay of the front's shape: p50 %.2f ms (ours %.2fx), p99 %.2f ms (ours %.2fx)",
                p50 * 1e3, b50 * 1e3, ratio(p50, b50), p99 * 1e3, b99 * 1e3, ratio(p99, b99), n, r50 * 1e3,
                ratio(p50, r50), r99 * 1e3, ratio(p99, r99));
  bench::recordFigure("chat end to end", text);
  bench::recordBound("chat end to end", "<= 1.3x at p50 and p99");
  state.counters["p50_ms"] = p50 * 1e3;
  state.counters["p99_ms"] = p99 * 1e3;
  state.counters["bare_p50_ms"] = b50 * 1e3;
  state.counters["bare_p99_ms"] = b99 * 1e3;
  state.counters["relayed_p50_ms"] = r50 * 1e3;

  device.disconnect();
  bridge.logoutFromIMServer();
  kit::RunLoop::main().runUntil([] { return false; }, 0.5);
  bridge.reset();
  hl::SqliteDataManager::resetSharedInstance();
}
BENCHMARK(BM_Pair_ChatEndToEnd)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kChatE2eTexts);

}  // namespace
