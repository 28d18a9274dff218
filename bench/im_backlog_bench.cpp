// An offline backlog: 10 000 texts sent to an identity while it is offline (its
// persistent session at the broker keeps them), then it logs in and connects through
// the in-process stand-in's IM service, front and broker. Measured: from the login to
// the moment every text is in its store, announced, and its conversation list is
// right (each sender's conversation first by its newest text, with all its texts
// counted). Baseline: bare SQLite storing the same message rows and conversations in
// batches (BEGIN ... COMMIT of 512 rows, the store's pragmas). Bound: ours at least
// 0.8 of the bare rate. Printed beside it: a bare libmosquitto client taking the same
// backlog straight from the broker and storing it the same way, what the broker's
// delivery alone allows, and a bare client taking it through the front as the app
// does.
//
// The app's road (BM_ImBacklogApp, 1 000 and 10 000 texts): the same kind of backlog
// taken in by the chat bridge, which stores each text in the app's message table and
// tells the screens (the chat tab's badge, the tab bar's unread count, the open
// screen as the bridge's delegate). Measured: from the receiver's connection reaching
// the front to every text in the message table and handed to the delegate, and the
// main thread's longest turn meanwhile (the longest gap between the ticks of a
// 1 ms timer on the main run loop, less the tick): no turn over 100 ms.
#include <benchmark/benchmark.h>
#include <mosquitto.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ImBenchWorld.h"
#include "app/TipButton.h"
#include "chat/IMServerManager.h"
#include "Pair.h"
#include "im/QuvMessage.h"
#include "im/net/MosquittoClient.h"
#include "im/net/QuvImKit.h"
#include "im/store/MTDatabase.h"
#include "im/store/QuvChatManager.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/net/Reachability.h"
#include "platform/DES3Util.h"
#include "standin/Broker.h"
#include "standin/Directory.h"
#include "standin/ImFront.h"
#include "standin/MqttFrames.h"
#include "standin/Platform.h"
#include "store/LoginUserUtil.h"
#include "store/SqliteDataManager.h"
#include "store/sqliteADO.h"

namespace {

constexpr std::size_t kBacklogTexts = 10000;
constexpr std::size_t kBacklogSenders = 4;
constexpr std::size_t kBacklogBatch = 512;
constexpr double kBacklogBound = 0.8;
using BacklogClock = std::chrono::steady_clock;

// The texts announced, and when each conversation was last told of one. The four
// senders' connections reach the broker side by side, so the backlog's order across
// senders is the broker's (each sender's own texts keep theirs).
class BacklogCounter : public hl::im::WexImKitDelegate {
 public:
  void recevieMessage(const hl::im::QuvMessagePtr& message) override {
    lastAnnounced[message->conversationId().value_or("")] = received++;
  }
  std::size_t received = 0;  // main run loop
  std::map<std::string, std::size_t> lastAnnounced;
};

// When the receiver's connection was acknowledged (main run loop).
class BacklogConnection : public hl::im::WexImKitConnectDelegate {
 public:
  void didConnect(std::int32_t code) override {
    if (code == 0 && !connected) connected = BacklogClock::now();
  }
  std::optional<BacklogClock::time_point> connected;
};

// A sender's device: connected through the front, counting its acknowledged publishes.
class BacklogDevice : public hl::im::MosquittoClientDelegate {
 public:
  void didConnect(std::int32_t code) override {
    std::lock_guard lock(mutex);
    connected = code == 0 ? 1 : -1;
    changed.notify_all();
  }
  void didDisconnect(std::int32_t) override {}
  void didPublish(std::uint32_t) override {
    std::lock_guard lock(mutex);
    ++acknowledged;
    changed.notify_all();
  }
  void didReceiveMessage(std::string_view, const std::string&, std::uint32_t, bool) override {}
  bool waitFor(const std::function<bool()>& done, int seconds) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(seconds), done);
  }
  std::mutex mutex;
  std::condition_variable changed;
  int connected = 0;
  std::size_t acknowledged = 0;
};

std::string backlogText(std::size_t n) { return "第" + std::to_string(n) + "条：明天带好作业本和彩笔"; }

// The text `n` of the backlog, from `fromAccount` to `toAccount`.
std::string backlogPayload(std::size_t n, const std::string& fromAccount, const std::string& toAccount) {
  hl::im::QuvMessageText text(hl::im::kQuvChatSingle, toAccount, backlogText(n));
  text.fromid = fromAccount;
  text.mTime = 1'700'000'000 + static_cast<std::int64_t>(n);
  hl::im::PayloadArray array{hl::im::PayloadElement::unsignedInteger(1)};
  return text.pickerToMutableArray(array).value_or("");
}

// The bare store: the store's tables, pragmas and rows, written in batches.
class BacklogBare {
 public:
  explicit BacklogBare(const std::string& path) {
    sqlite3_open(path.c_str(), &m_db);
    for (const char* sql :
         {"PRAGMA synchronous=NORMAL", "PRAGMA journal_mode=WAL", "PRAGMA temp_store=MEMORY",
          "CREATE TABLE c (conversationid TEXT PRIMARY KEY NOT NULL, date INTEGER, last_mid BIGINTEGER, unreadcount "
          "INTEGER)",
          "CREATE TABLE m (mid BIGINTEGER PRIMARY KEY NOT NULL, uid TEXT, read_state INTEGER, send_state INTEGER, "
          "date INTEGER, data BLOB, out INTEGER)",
          "CREATE INDEX m_uid ON m (uid)"})
      sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(m_db, "REPLACE INTO c VALUES (?,?,?,?)", -1, &m_conversation, nullptr);
    sqlite3_prepare_v2(m_db, "REPLACE INTO m VALUES (?,?,?,?,?,?,?)", -1, &m_message, nullptr);
  }
  ~BacklogBare() {
    sqlite3_finalize(m_conversation);
    sqlite3_finalize(m_message);
    sqlite3_close(m_db);
  }
  // Rows as (conversation key, message bytes); conversations written once a batch.
  void store(const std::vector<std::pair<std::string, std::string>>& rows) {
    for (std::size_t start = 0; start < rows.size(); start += kBacklogBatch)
      writeBatch(rows, start, std::min(rows.size(), start + kBacklogBatch));
  }
  // Rows [start, end) in one transaction, row i as message i + 1; the conversations'
  // counts carry on from the batches before.
  void writeBatch(const std::vector<std::pair<std::string, std::string>>& rows, std::size_t start, std::size_t end) {
    sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr);
    std::vector<std::size_t> touched;
    for (std::size_t i = start; i < end; ++i) {
      const auto& [key, data] = rows[i];
      std::size_t k = 0;
      while (k < m_keys.size() && m_keys[k] != key) ++k;
      if (k == m_keys.size()) {
        m_keys.push_back(key);
        m_counts.push_back(0);
        m_lastMids.push_back(0);
      }
      ++m_counts[k];
      m_lastMids[k] = static_cast<std::int64_t>(i + 1);
      if (std::find(touched.begin(), touched.end(), k) == touched.end()) touched.push_back(k);
      sqlite3_bind_int64(m_message, 1, static_cast<sqlite3_int64>(i + 1));
      sqlite3_bind_text(m_message, 2, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
      sqlite3_bind_int(m_message, 3, 1);
      sqlite3_bind_int(m_message, 4, 0);
      sqlite3_bind_int64(m_message, 5, 1'700'000'000);
      sqlite3_bind_blob(m_message, 6, data.data(), static_cast<int>(data.size()), SQLITE_TRANSIENT);
      sqlite3_bind_int(m_message, 7, 0);
      sqlite3_step(m_message);
      sqlite3_reset(m_message);
    }
    for (std::size_t k : touched) {
      sqlite3_bind_text(m_conversation, 1, m_keys[k].data(), static_cast<int>(m_keys[k].size()), SQLITE_TRANSIENT);
      sqlite3_bind_int64(m_conversation, 2, 1'700'000'000);
      sqlite3_bind_int64(m_conversation, 3, m_lastMids[k]);
      sqlite3_bind_int64(m_conversation, 4, m_counts[k]);
      sqlite3_step(m_conversation);
      sqlite3_reset(m_conversation);
    }
    sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
  }

 private:
  sqlite3* m_db = nullptr;
  sqlite3_stmt* m_conversation = nullptr;
  sqlite3_stmt* m_message = nullptr;
  std::vector<std::string> m_keys;
  std::vector<std::int64_t> m_counts, m_lastMids;
};

// The same backlog taken by a bare libmosquitto client straight from the same broker
// (no front, a persistent session of its own, QoS 1), each text kept as it arrives
// and written by BacklogBare in batches of kBacklogBatch: what taking a backlog in
// costs with the broker's delivery and without the app's layers.
class BacklogBareDelivery {
 public:
  BacklogBareDelivery(int port, const std::string& tag) : m_port(port), m_prefix("bench/backlog/" + tag + "/") {
    m_in = mosquitto_new(("hl-backlog-bare-in-" + tag).c_str(), false, this);
    m_out = mosquitto_new(("hl-backlog-bare-out-" + tag).c_str(), true, this);
    mosquitto_connect_callback_set(m_in, [](mosquitto*, void* self, int rc) {
      auto& me = *static_cast<BacklogBareDelivery*>(self);
      std::lock_guard lock(me.m_mutex);
      if (rc == 0 && !me.m_connected) me.m_connected = BacklogClock::now();
      me.m_changed.notify_all();
    });
    mosquitto_subscribe_callback_set(m_in, [](mosquitto*, void* self, int, int, const int*) {
      auto& me = *static_cast<BacklogBareDelivery*>(self);
      std::lock_guard lock(me.m_mutex);
      me.m_subscribed = true;
      me.m_changed.notify_all();
    });
    mosquitto_message_callback_set(m_in, [](mosquitto*, void* self, const mosquitto_message* message) {
      static_cast<BacklogBareDelivery*>(self)->arrived(*message);
    });
    mosquitto_publish_callback_set(m_out, [](mosquitto*, void* self, int) {
      auto& me = *static_cast<BacklogBareDelivery*>(self);
      std::lock_guard lock(me.m_mutex);
      ++me.m_acknowledged;
      me.m_changed.notify_all();
    });
  }
  ~BacklogBareDelivery() {
    for (mosquitto* client : {m_in, m_out}) {
      mosquitto_disconnect(client);
      mosquitto_loop_stop(client, false);
      mosquitto_destroy(client);
    }
  }
  BacklogBareDelivery(const BacklogBareDelivery&) = delete;
  BacklogBareDelivery& operator=(const BacklogBareDelivery&) = delete;

  // The session made, then every row (conversation key, bytes) published to it while
  // it is away and acknowledged by the broker; false when any step fails.
  bool prepare(const std::vector<std::pair<std::string, std::string>>& rows) {
    std::unique_lock lock(m_mutex);
    if (!start(m_in) || mosquitto_subscribe(m_in, nullptr, (m_prefix + "+").c_str(), 1) != MOSQ_ERR_SUCCESS ||
        !m_changed.wait_for(lock, std::chrono::seconds(30), [&] { return m_subscribed; }))
      return false;
    lock.unlock();
    mosquitto_disconnect(m_in);
    mosquitto_loop_stop(m_in, false);
    if (mosquitto_connect(m_out, "127.0.0.1", m_port, 600) != MOSQ_ERR_SUCCESS ||
        mosquitto_loop_start(m_out) != MOSQ_ERR_SUCCESS)
      return false;
    for (const auto& [key, data] : rows) {
      if (mosquitto_publish(m_out, nullptr, (m_prefix + key).c_str(), static_cast<int>(data.size()), data.data(), 1,
                            false) != MOSQ_ERR_SUCCESS)
        return false;
    }
    lock.lock();
    m_expected = rows.size();
    m_received.reserve(rows.size());
    m_connected.reset();
    return m_changed.wait_for(lock, std::chrono::seconds(300), [&] { return m_acknowledged == rows.size(); });
  }
  // Connects again and takes the backlog in: the seconds from the broker's
  // acknowledgment of the connection to the last batch written; nullopt on failure.
  std::optional<double> receive(BacklogBare& store) {
    m_store = &store;
    std::unique_lock lock(m_mutex);
    if (!start(m_in) ||
        !m_changed.wait_for(lock, std::chrono::seconds(300), [&] { return m_done.has_value() && m_connected; }))
      return std::nullopt;
    return std::chrono::duration<double>(*m_done - *m_connected).count();
  }

 private:
  // Connects `client` and starts its loop thread (m_mutex held).
  bool start(mosquitto* client) {
    return mosquitto_connect(client, "127.0.0.1", m_port, 600) == MOSQ_ERR_SUCCESS &&
           mosquitto_loop_start(client) == MOSQ_ERR_SUCCESS;
  }
  // On the client's loop thread.
  void arrived(const mosquitto_message& message) {
    if (!m_store || m_received.size() >= m_expected) return;
    const std::string topic = message.topic ? message.topic : "";
    m_received.emplace_back(topic.substr(std::min(topic.size(), m_prefix.size())),
                            std::string(static_cast<const char*>(message.payload),
                                        static_cast<std::size_t>(message.payloadlen)));
    const bool last = m_received.size() == m_expected;
    if (last || m_received.size() - m_written == kBacklogBatch) {
      m_store->writeBatch(m_received, m_written, m_received.size());
      m_written = m_received.size();
    }
    if (last) {
      std::lock_guard lock(m_mutex);
      m_done = BacklogClock::now();
      m_changed.notify_all();
    }
  }

  const int m_port;
  const std::string m_prefix;
  mosquitto* m_in = nullptr;
  mosquitto* m_out = nullptr;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_subscribed = false;
  std::size_t m_acknowledged = 0;
  std::size_t m_expected = 0;
  std::optional<BacklogClock::time_point> m_connected;
  std::optional<BacklogClock::time_point> m_done;
  // The loop thread's alone once receive() has begun.
  BacklogBare* m_store = nullptr;
  std::vector<std::pair<std::string, std::string>> m_received;
  std::size_t m_written = 0;
};

// The same backlog taken as the app takes it, through the front under a receiver's
// login, by a bare client on a socket of its own: the service's CONNECT, then each
// PUBLISH kept as it is read, the acknowledgements of a read written together, and
// the texts written by BacklogBare in batches of kBacklogBatch (each text's
// conversation its topic's last part). The seconds from the CONNACK to the last batch
// written; nullopt on failure.
std::optional<double> backlogThroughFront(std::uint16_t port, const standin::ImLogin& login, BacklogBare& store,
                                          std::size_t texts) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return std::nullopt;
  const auto writeAll = [fd](std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  };
  // "IMQ", level 3, a user name and password, a persistent session; three zero bytes.
  std::string body;
  const auto text = [&body](std::string_view value) {
    body.push_back(static_cast<char>(value.size() >> 8));
    body.push_back(static_cast<char>(value.size() & 0xFF));
    body.append(value);
  };
  text("IMQ");
  body.push_back(3);
  body.push_back(static_cast<char>(standin::mqtt::kConnectUsername | standin::mqtt::kConnectPassword));
  body.push_back(0);
  body.push_back(60);
  text(login.identification);
  text(login.identification);
  text(login.sessionId);
  body.append(3, '\0');
  std::string connect(1, '\x10');
  for (std::size_t left = body.size();;) {
    const auto digit = static_cast<char>(left % 128);
    left /= 128;
    connect.push_back(left ? static_cast<char>(digit | 0x80) : digit);
    if (!left) break;
  }
  if (!writeAll(connect + body)) return std::nullopt;

  standin::mqtt::FrameReader reader;
  std::optional<BacklogClock::time_point> connected;
  std::vector<std::pair<std::string, std::string>> rows;
  rows.reserve(texts);
  std::size_t written = 0;
  char buffer[1 << 16];
  while (rows.size() < texts) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 30'000) <= 0) return std::nullopt;
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    reader.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    std::string acks;
    while (auto packet = reader.next()) {
      if (packet->type() == standin::mqtt::kConnack) {
        if (packet->body().size() < 2 || packet->body()[1] != 0) return std::nullopt;
        connected = BacklogClock::now();
        continue;
      }
      if (packet->type() != standin::mqtt::kPublish) continue;
      const auto publish = standin::mqtt::parsePublish(*packet);
      if (!publish) return std::nullopt;
      if (publish->qos > 0) acks += standin::mqtt::puback(publish->messageId);
      if (rows.size() < texts) {
        rows.emplace_back(publish->topic.substr(publish->topic.rfind('/') + 1),
                          std::string(standin::mqtt::publishPayload(*packet, *publish)));
      }
    }
    if (reader.failed() || (!acks.empty() && !writeAll(acks))) return std::nullopt;
    if (rows.size() - written >= kBacklogBatch || rows.size() == texts) {
      for (std::size_t start = written; start < rows.size(); start += kBacklogBatch)
        store.writeBatch(rows, start, std::min(rows.size(), start + kBacklogBatch));
      written = rows.size();
    }
  }
  const auto done = BacklogClock::now();
  writeAll(standin::mqtt::disconnect());
  if (!connected) return std::nullopt;
  return std::chrono::duration<double>(done - *connected).count();
}

// What is wrong with the kit's conversation list, or nothing when it holds exactly the
// senders' conversations, each with all its texts counted and its sender's newest
// text as its last, the one told of a text last first (as the texts were announced).
std::string backlogListFault(const std::vector<std::string>& senderAccounts, const BacklogCounter& counter) {
  std::vector<std::size_t> order(senderAccounts.size());
  for (std::size_t s = 0; s < order.size(); ++s) order[s] = s;
  auto lastOf = [&](std::size_t s) {
    auto found = counter.lastAnnounced.find(senderAccounts[s]);
    return found == counter.lastAnnounced.end() ? 0 : found->second;
  };
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return lastOf(a) > lastOf(b); });
  std::string fault;
  hl::im::MTDatabase::dispatchOnDatabaseThread(
      [&] {
        const auto& list = hl::im::QuvChatManagerInstance().conversations();
        if (list.size() != senderAccounts.size()) {
          fault = std::to_string(list.size()) + " conversations listed";
          return;
        }
        for (std::size_t k = 0; k < list.size(); ++k) {
          const std::size_t s = order[k];
          // Sender s sent the texts n with n % senders == s.
          const std::size_t newest = kBacklogTexts - senderAccounts.size() + s;
          auto text = std::dynamic_pointer_cast<hl::im::QuvMessageText>(list[k]->message);
          if (list[k]->conversationId != senderAccounts[s] ||
              list[k]->unReadCount != static_cast<std::int32_t>(kBacklogTexts / senderAccounts.size()) || !text ||
              text->messageText != backlogText(newest)) {
            fault = "row " + std::to_string(k) + ": " + list[k]->conversationId + " (expected " + senderAccounts[s] +
                    "), " + std::to_string(list[k]->unReadCount) + " unread, last \"" +
                    (text ? text->messageText.value_or("") : std::string("?")) + "\" (expected \"" +
                    backlogText(newest) + "\")";
            return;
          }
        }
      },
      true);
  return fault;
}

void BM_ImOfflineBacklog(benchmark::State& state) {
  const bench::ImBenchWorld world("hl-backlog");
  standin::Platform& platform = *world.platform;
  standin::ImFront& front = *world.front;
  const std::string& home = world.home;
  const std::string& tag = world.tag;
  auto receiver = standin::directory::createUser(platform.store(), "1398" + tag + "00", "secret",
                                                 standin::directory::kParentType, "R");
  if (!receiver) return state.SkipWithError("no receiver");
  const std::string receiverAccount = std::string(standin::kImAccountPrefix) + *receiver;
  const std::string receiverIdentification = front.identificationOf(*receiver);

  // The senders' devices, connected through the front.
  std::vector<std::string> senderAccounts, senderIdentifications;
  std::vector<std::string> topics;
  std::vector<std::shared_ptr<BacklogDevice>> delegates;
  std::vector<std::unique_ptr<hl::im::MosquittoClient>> devices;
  for (std::size_t s = 0; s < kBacklogSenders; ++s) {
    auto user = standin::directory::createUser(platform.store(), "1398" + tag + "1" + std::to_string(s), "secret",
                                               standin::directory::kParentType, "S");
    if (!user) return state.SkipWithError("no sender");
    const std::string account = std::string(standin::kImAccountPrefix) + *user;
    standin::ImLogin login = front.createLogin(*user, account);
    auto delegate = std::make_shared<BacklogDevice>();
    auto device = std::make_unique<hl::im::MosquittoClient>(login.identification);
    device->setDelegate(delegate);
    device->setPort(front.port());
    device->setUsername(login.identification);
    device->setPassword(login.sessionId);
    if (device->connectToHost("127.0.0.1") != 0 || !delegate->waitFor([&] { return delegate->connected != 0; }, 30) ||
        delegate->connected != 1)
      return state.SkipWithError("a sender did not connect");
    senderAccounts.push_back(account);
    senderIdentifications.push_back(login.identification);
    topics.push_back("u/m/" + receiverIdentification + "/" + login.identification);
    delegates.push_back(delegate);
    devices.push_back(std::move(device));
  }

  // The backlog, each text acknowledged by the broker while the receiver is away.
  std::vector<std::pair<std::string, std::string>> bareRows;
  for (std::size_t n = 0; n < kBacklogTexts; ++n) {
    const std::size_t s = n % kBacklogSenders;
    const std::string payload = backlogPayload(n, senderAccounts[s], receiverAccount);
    if (payload.empty() || devices[s]->publishData(payload, topics[s], 1, false) == 0)
      return state.SkipWithError("a text was not sent");
    bareRows.emplace_back("u" + senderAccounts[s], payload);
  }
  for (auto& delegate : delegates) {
    if (!delegate->waitFor([&] { return delegate->acknowledged == kBacklogTexts / kBacklogSenders; }, 300))
      return state.SkipWithError("the broker did not acknowledge every text");
  }

  auto counter = std::make_shared<BacklogCounter>();
  hl::im::QuvImKit& kit = hl::im::QuvImKitInstance();
  kit.addMessageListener(counter);
  const kit::Config& config = kit::Config::shared();
  kit.setHttpServerAddress(config.string("servers.imHttp.host", "127.0.0.1") + ":" +
                           std::to_string(config.integer("servers.imHttp.port", 80)));
  auto connection = std::make_shared<BacklogConnection>();
  kit.connectHost(config.string("servers.imBroker.host", "127.0.0.1"),
                  static_cast<std::int32_t>(config.integer("servers.imBroker.port", 0)), connection);

  double ours = 0, bare = 0, bareDelivered = 0, bareThroughFront = 0, fromLogin = 0;
  for (auto _ : state) {
    // Ours: log in, connect, take the backlog in.
    // The session connects at its connect beat after the login; the backlog follows
    // the broker's acknowledgment of that connection, where the clock starts.
    const auto loginStart = BacklogClock::now();
    std::optional<std::int32_t> loggedIn;
    kit.login(receiverAccount, hl::DES3Util::encrypt(receiverAccount), std::nullopt, false,
              [&](std::int32_t code) { loggedIn = code; });
    if (!kit::RunLoop::main().runUntil([&] { return loggedIn.has_value(); }, 30) || *loggedIn != 0)
      return state.SkipWithError("the receiver did not log in");
    if (!kit::RunLoop::main().runUntil([&] { return counter->received >= kBacklogTexts; }, 300))
      return state.SkipWithError("the backlog did not arrive");
    if (const std::string fault = backlogListFault(senderAccounts, *counter); !fault.empty())
      return state.SkipWithError(("the conversation list is wrong: " + fault).c_str());
    const auto done = BacklogClock::now();
    if (!connection->connected) return state.SkipWithError("the connection was never acknowledged");
    ours = std::chrono::duration<double>(done - *connection->connected).count();
    fromLogin = std::chrono::duration<double>(done - loginStart).count();
    state.SetIterationTime(ours);

    // Bare.
    BacklogBare store(kit::paths::join(home, "bare-backlog.db"));
    bare = bench::timed([&] { store.store(bareRows); });

    // Bare, with the broker's delivery: the same backlog straight from the broker.
    BacklogBare deliveredStore(kit::paths::join(home, "bare-delivered-backlog.db"));
    BacklogBareDelivery delivery(standin::sharedTestBroker().port(), tag);
    if (!delivery.prepare(bareRows)) return state.SkipWithError("the bare backlog was not queued");
    std::optional<double> seconds = delivery.receive(deliveredStore);
    if (!seconds) return state.SkipWithError("the bare backlog did not arrive");
    bareDelivered = *seconds;

    // Bare, as the app takes it: the same backlog queued by the same senders for a
    // receiver of its own, taken through the front under that receiver's login.
    auto bareUser = standin::directory::createUser(platform.store(), "1398" + tag + "02", "secret",
                                                   standin::directory::kParentType, "B");
    if (!bareUser) return state.SkipWithError("no bare receiver");
    const std::string bareAccount = std::string(standin::kImAccountPrefix) + *bareUser;
    const standin::ImLogin bareLogin = front.createLogin(*bareUser, bareAccount);
    for (std::size_t n = 0; n < kBacklogTexts; ++n) {
      const std::size_t s = n % kBacklogSenders;
      const std::string payload = backlogPayload(n, senderAccounts[s], bareAccount);
      const std::string topic = "u/m/" + front.identificationOf(*bareUser) + "/" + senderIdentifications[s];
      if (payload.empty() || devices[s]->publishData(payload, topic, 1, false) == 0)
        return state.SkipWithError("a text was not sent to the bare receiver");
    }
    for (auto& delegate : delegates) {
      if (!delegate->waitFor([&] { return delegate->acknowledged == 2 * kBacklogTexts / kBacklogSenders; }, 300))
        return state.SkipWithError("the broker did not acknowledge every text to the bare receiver");
    }
    BacklogBare throughFrontStore(kit::paths::join(home, "bare-front-backlog.db"));
    seconds = backlogThroughFront(front.port(), bareLogin, throughFrontStore, kBacklogTexts);
    if (!seconds) return state.SkipWithError("the bare receiver's backlog did not arrive through the front");
    bareThroughFront = *seconds;
  }

  const double oursRate = static_cast<double>(kBacklogTexts) / ours;
  const double bareRate = static_cast<double>(kBacklogTexts) / bare;
  const double deliveredRate = static_cast<double>(kBacklogTexts) / bareDelivered;
  const double throughFrontRate = static_cast<double>(kBacklogTexts) / bareThroughFront;
  char text[600];
  std::snprintf(text, sizeof text,
                "%zu texts in %.0f ms from the connection: %.0f a second (bare batched: %.0f a second, %.0f ms), "
                "%.2fx: %s; %.0f ms from the login; bare libmosquitto taking the same backlog straight from the "
                "broker and storing it in batches: %.0f a second (%.0f ms), %.2fx the bare batched rate, ours %.2fx "
                "its rate; a bare client taking it through the front as the app does: %.0f a second (%.0f ms), "
                "%.2fx the bare batched rate, ours %.2fx its rate",
                kBacklogTexts, ours * 1e3, oursRate, bareRate, bare * 1e3, oursRate / bareRate,
                oursRate >= kBacklogBound * bareRate ? "met" : "BELOW", fromLogin * 1e3, deliveredRate,
                bareDelivered * 1e3, deliveredRate / bareRate, oursRate / deliveredRate, throughFrontRate,
                bareThroughFront * 1e3, throughFrontRate / bareRate, oursRate / throughFrontRate);
  bench::recordFigure("IM offline backlog", text);
  bench::recordBound("IM offline backlog", ">= 0.8x the bare batched rate");
  state.counters["texts_per_second"] = oursRate;
  state.counters["bare_texts_per_second"] = bareRate;
  state.counters["bare_delivered_texts_per_second"] = deliveredRate;
  state.counters["bare_through_front_texts_per_second"] = throughFrontRate;

  kit.removeMessageListener(counter);
  kit.logout(nullptr);
  for (auto& device : devices) device->disconnect();
  kit::RunLoop::main().runUntil([] { return false; }, 0.5);
  hl::im::quvimkit_testing::reset();
  hl::im::MTDatabase::destroy();
  hl::im::QuvChatManagerInstance().forgetConversations();
}
BENCHMARK(BM_ImOfflineBacklog)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The open screen of the app's road: counts what the bridge hands it, and how often.
class BacklogAppScreen : public hl::IMServerManagerDelegate {
 public:
  void onReceivedNewMessageCallback(const hl::ADTChatMessage& message) override {
    ++calls;
    bodies.push_back(message.m_strMessageBody);
  }
  std::size_t calls = 0;
  std::vector<std::string> bodies;
};

void BM_ImBacklogApp(benchmark::State& state) {
  const std::size_t texts = static_cast<std::size_t>(state.range(0));
  const bench::ImBenchWorld world("hl-backlog-app");
  standin::Platform& platform = *world.platform;
  standin::ImFront& front = *world.front;
  const std::string tag = world.tag + "a" + std::to_string(texts);
  auto receiver = standin::directory::createUser(platform.store(), "1396" + tag + "00", "secret",
                                                 standin::directory::kParentType, "R");
  if (!receiver) return state.SkipWithError("no receiver");
  const std::string receiverAccount = std::string(standin::kImAccountPrefix) + *receiver;
  const std::string receiverIdentification = front.identificationOf(*receiver);

  // One sender (one conversation, as a class-wide notice's backlog in one chat).
  auto user = standin::directory::createUser(platform.store(), "1396" + tag + "10", "secret",
                                             standin::directory::kParentType, "S");
  if (!user) return state.SkipWithError("no sender");
  const std::string senderAccount = std::string(standin::kImAccountPrefix) + *user;
  standin::ImLogin login = front.createLogin(*user, senderAccount);
  auto sender = std::make_shared<BacklogDevice>();
  hl::im::MosquittoClient device(login.identification);
  device.setDelegate(sender);
  device.setPort(front.port());
  device.setUsername(login.identification);
  device.setPassword(login.sessionId);
  if (device.connectToHost("127.0.0.1") != 0 || !sender->waitFor([&] { return sender->connected != 0; }, 30) ||
      sender->connected != 1)
    return state.SkipWithError("the sender did not connect");
  const std::string topic = "u/m/" + receiverIdentification + "/" + login.identification;
  for (std::size_t n = 0; n < texts; ++n) {
    const std::string payload = backlogPayload(n, senderAccount, receiverAccount);
    if (payload.empty() || device.publishData(payload, topic, 1, false) == 0)
      return state.SkipWithError("a text was not sent");
  }
  if (!sender->waitFor([&] { return sender->acknowledged == texts; }, 300))
    return state.SkipWithError("the broker did not acknowledge every text");

  // The app, signed in as the receiver, with the screens that hear a received text.
  hl::SqliteDataManager::resetSharedInstance();
  hl::sqliteADO::initDatabase();
  hl::LoginUserUtil::writeDictionaryToPlist(
      kit::Json{{"userId", *receiver}, {"type", 1}, {"userName", "receiver"}, {"id", "im" + *receiver}});
  kit::UserDefaults::standard().setString("KEY_REMOTEID", *receiver);
  auto badge = std::make_shared<hl::TipButton>(kit::Rect(0, 0, 40, 40), hl::TipButton::kChatKind);
  int tabBarCounts = 0;
  kit::NotificationCenter::defaultCenter().addObserver(&tabBarCounts, "showUnreadNotification",
                                                       [&](const kit::Notification&) {
                                                         // What the tab bar does with it.
                                                         (void)hl::sqliteADO::numOfUnreadedMessage();
                                                         ++tabBarCounts;
                                                       });
  auto screen = std::make_shared<BacklogAppScreen>();
  hl::IMServerManager& bridge = hl::IMServerManager::sharedInstance();
  bridge.reset();
  bridge.setIMDelegate(screen);
  bridge.startCreateConnter();

  // The main thread's turns: a 1 ms tick on the main run loop.
  using TickClock = std::chrono::steady_clock;
  std::optional<TickClock::time_point> lastTick, connected;
  double longestGap = 0;
  const kit::TimerId ticker = kit::RunLoop::main().every(0.001, [&] {
    const auto now = TickClock::now();
    if (lastTick) longestGap = std::max(longestGap, std::chrono::duration<double>(now - *lastTick).count());
    lastTick = now;
    if (!connected && front.liveConnections(receiverIdentification) > 0) connected = now;
  });

  double ours = 0;
  for (auto _ : state) {
    bridge.loginIM();
    if (!kit::RunLoop::main().runUntil([&] { return screen->bodies.size() >= texts; }, 600))
      return state.SkipWithError("the backlog did not reach the screen");
    const auto done = TickClock::now();
    if (!connected) return state.SkipWithError("the connection was never seen");
    ours = std::chrono::duration<double>(done - *connected).count();
    state.SetIterationTime(ours);
  }
  kit::RunLoop::main().cancel(ticker);

  // Every text stored once and shown once, in order.
  auto rows = hl::sqliteADO::queryAllMessagesWithChatId(senderAccount);
  if (!rows || rows->size() != texts) return state.SkipWithError("not every text was stored once");
  if (screen->bodies.size() != texts) return state.SkipWithError("a text reached the screen twice");
  for (std::size_t n = 0; n < texts; ++n) {
    if (screen->bodies[n] != backlogText(n) || (*rows)[n].m_strMessageBody != backlogText(n))
      return state.SkipWithError("the texts are out of order");
  }
  const double turn = std::max(0.0, longestGap - 0.001);
  char text[300];
  std::snprintf(text, sizeof text,
                "%zu texts stored and handed to the screen in %.0f ms from the connection (%.0f a second); longest "
                "main-thread turn %.1f ms: %s; the screen told %zu times, the tab bar %d times",
                texts, ours * 1e3, static_cast<double>(texts) / ours, turn * 1e3, turn < 0.1 ? "met" : "ABOVE",
                screen->calls, tabBarCounts);
  const std::string name = "IM backlog in the app, " + std::to_string(texts) + " texts";
  bench::recordFigure(name, text);
  bench::recordBound(name, "main-thread turn < 100 ms");
  state.counters["longest_turn_ms"] = turn * 1e3;
  state.counters["screen_calls"] = static_cast<double>(screen->calls);

  kit::NotificationCenter::defaultCenter().removeObserver(&tabBarCounts);
  device.disconnect();
  bridge.logoutFromIMServer();
  kit::RunLoop::main().runUntil([] { return false; }, 0.5);
  bridge.reset();
  hl::im::quvimkit_testing::reset();
  hl::im::MTDatabase::destroy();
  hl::im::QuvChatManagerInstance().forgetConversations();
  hl::SqliteDataManager::resetSharedInstance();
}
BENCHMARK(BM_ImBacklogApp)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
