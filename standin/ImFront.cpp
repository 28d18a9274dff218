#include "standin/ImFront.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <set>

#include "kit/foundation/Config.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Text.h"
#include "kit/net/ListenSocket.h"
#include "standin/Directory.h"
#include "standin/MqttFrames.h"

namespace standin {
namespace {

// How long a new connection may take to send its CONNECT, and the broker its CONNACK.
constexpr int kFrontFirstPacketMillis = 30000;
// The most a connection may send before its CONNECT is whole (the service's CONNECT
// takes a few hundred bytes).
constexpr std::size_t kFrontConnectBytesLimit = 16u << 10;
// How long the broker may take to answer while a receiver's session is made.
constexpr int kFrontSessionMillis = 10000;
// The largest packet the broker hands on (its own limit is larger than any payload
// the service sends).
constexpr std::size_t kFrontBrokerPacketLimit = 64u << 20;

bool frontWriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The bytes waiting for one side of a connection whose socket does not block: the
// connection's loop never waits on a write, so a peer that is itself busy writing to
// the front (and not reading meanwhile) cannot stall it, and it goes on reading the
// other side while these wait.
class FrontOutbox {
 public:
  explicit FrontOutbox(int fd) : m_fd(fd) {}
  // Sends what it can now and keeps the rest; false when the peer is gone.
  bool write(std::string_view bytes) {
    if (m_sent == m_bytes.size()) {
      m_bytes.clear();
      m_sent = 0;
      while (!bytes.empty()) {
        ssize_t n = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
      }
    }
    m_bytes.append(bytes);
    return true;
  }
  // Sends what waits, as far as the socket takes it; false when the peer is gone.
  bool flush() {
    while (m_sent < m_bytes.size()) {
      ssize_t n = ::send(m_fd, m_bytes.data() + m_sent, m_bytes.size() - m_sent, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      if (n <= 0) return false;
      m_sent += static_cast<std::size_t>(n);
    }
    if (m_sent == m_bytes.size()) {
      m_bytes.clear();
      m_sent = 0;
    } else if (m_sent > (1u << 20) && m_sent * 2 > m_bytes.size()) {
      m_bytes.erase(0, m_sent);
      m_sent = 0;
    }
    return true;
  }
  std::size_t waiting() const { return m_bytes.size() - m_sent; }
  // As the connection ends: what waits is still sent, for at most `millis` of a peer
  // that takes nothing.
  void drain(int millis) {
    while (waiting() > 0) {
      pollfd p{m_fd, POLLOUT, 0};
      if (::poll(&p, 1, millis) <= 0 || (p.revents & (POLLERR | POLLHUP)) || !flush()) return;
    }
  }

 private:
  int m_fd;
  std::string m_bytes;
  std::size_t m_sent = 0;
};

// Past this many bytes waiting for one side, the front stops reading the other side
// until they have gone: what it would read is kept by the sender (the broker's
// queue, the client's socket) rather than in the front's memory.
constexpr std::size_t kFrontOutboxHighWater = 4u << 20;

// How long a connection whose broker side ended still reads the client's
// acknowledgements of what it was handed.
constexpr int kFrontAckGraceMillis = 3000;
// How long a new connection waits for an earlier one of its identity to end.
constexpr int kFrontHandoverMillis = 15000;

// How many acknowledged publishes of one identity a duplicate is recognised against.
constexpr std::size_t kFrontAcknowledgedKept = 256;

// A QoS 1 publish as the client sends it first and again: its body (topic, packet
// identifier and payload), whatever its DUP flag.
std::string frontPublishKey(const mqtt::Packet& packet) {
  const std::string_view body = packet.body();
  return std::to_string(std::hash<std::string_view>{}(body)) + ":" + std::to_string(body.size());
}

int frontConnectLoopback(std::uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    if (fd >= 0) ::close(fd);
    return -1;
  }
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

// Reads until `reader` has a packet, the peer closes or `millis` pass.
std::optional<mqtt::Packet> frontReadPacket(int fd, mqtt::FrameReader& reader, int millis) {
  char buffer[4096];
  for (;;) {
    if (auto packet = reader.next()) return packet;
    if (reader.failed()) return std::nullopt;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, millis) <= 0) return std::nullopt;
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    reader.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
  }
}

// Reads the broker's last packets until it closes its side or `millis` pass: its
// acknowledgements go to `took`, anything else is left to the session (deliveries not
// acknowledged stay queued for the next connection).
void frontAwaitEnd(int broker, int millis, mqtt::FrameReader& fromBroker,
                   const std::function<void(const mqtt::Packet&)>& took) {
  char buffer[65536];
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(millis);
  for (;;) {
    while (auto packet = fromBroker.next())
      if (packet->type() == mqtt::kPuback && took) took(*packet);
    if (fromBroker.failed()) return;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return;
    pollfd p{broker, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return;
    const ssize_t n = ::recv(broker, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (n <= 0) return;
    fromBroker.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
  }
}

// A text handed to the broker again after it died goes to each receiver that has not
// taken it on this topic, which only that receiver's session holds.
std::string frontReplayTopic(const std::string& receiver, const std::string& topic) {
  return "r/" + receiver + "/" + topic;
}

// A text as a receiver's session holds it, for what a receiver took: its own topic
// (not a replay topic) and its payload's digest.
std::string frontTextKey(std::string_view topic, std::string_view payload) {
  std::string key(topic);
  key.push_back('\0');
  key += std::to_string(std::hash<std::string_view>{}(payload));
  key.push_back(':');
  key += std::to_string(payload.size());
  return key;
}

// A publish of the client gone on to the broker and not yet acknowledged.
struct FrontForwarded {
  std::string key;  // frontPublishKey()
  std::string topic;
  std::string payload;
  std::vector<std::string> receivers;
};

// A QoS 1 publish handed to the client and not yet acknowledged by it.
struct FrontDelivery {
  std::string topic;
  std::string payload;
};

std::vector<std::string> frontSplitTopic(const std::string& topic) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t slash = topic.find('/', start);
    parts.push_back(topic.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return parts;
}

std::string frontJsonText(const kit::Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number_integer()) return std::to_string(value.get<std::int64_t>());
  return {};
}

std::string frontSessionId() {
  unsigned char bytes[16];
  if (RAND_bytes(bytes, sizeof bytes) != 1) return {};
  return kit::text::hexEncode(std::string(reinterpret_cast<char*>(bytes), sizeof bytes));
}

}  // namespace

struct ImFront::Connection {
  std::thread thread;
  int client = -1;
  int broker = -1;
  int wake = -1;
  int session = -1;  // the broker connection that makes a receiver's session, meanwhile
  std::string identification;  // set once accepted
  std::string userId;
  bool live = false;
  bool dropRequested = false;
  bool refreshRequested = false;
  // A newer connection of the identity waits for this one to end.
  bool superseded = false;
  // The broker's side ended; the client's last acknowledgements are still read.
  bool inGrace = false;
  // Refreshes asked for and those the broker has acknowledged (or that needed nothing).
  std::uint64_t refreshAsked = 0;
  std::uint64_t refreshDone = 0;
  std::atomic<bool> finished{false};
};

ImFront::ImFront(StandinStore& store)
    : m_store(store), m_prefix(kit::Config::shared().string("servers.imBroker.prefix", "t")) {
  // The tag of this store's broker sessions: a fresh store (a new demo school) does
  // not resume what the broker queued for an earlier one.
  m_store.execute("CREATE TABLE IF NOT EXISTS standin_im_session_tag (tag TEXT NOT NULL)");
  auto rows = m_store.query("SELECT tag FROM standin_im_session_tag LIMIT 1");
  if (!rows.empty()) m_sessionTag = frontJsonText(rows.front()["tag"]);
  if (m_sessionTag.empty()) {
    m_sessionTag = StandinStore::randomToken().substr(0, 8) + "-";
    m_store.execute("INSERT INTO standin_im_session_tag (tag) VALUES (?)", {m_sessionTag});
  }
}

ImFront::~ImFront() { stop(); }

bool ImFront::start(std::uint16_t port, std::uint16_t brokerPort) {
  // What the journal holds beyond the broker's save goes to the broker before any
  // connection reaches it: connections wait for the replay lock.
  std::unique_lock replayGuard(m_replayMutex);
  if (!startListening(port, brokerPort)) return false;
  if (m_handAtStart) {
    m_handAtStart = false;
    handOver();
  }
  return true;
}

bool ImFront::startListening(std::uint16_t port, std::uint16_t brokerPort) {
  std::lock_guard lock(m_mutex);
  if (m_listener >= 0) return true;
  m_brokerPort = brokerPort;
  // The port is held from the first start on, so that a front stopped and started
  // again finds it free.
  if (!m_portHold || (port != 0 && port != m_portHold->port())) {
    m_portHold.reset();
    m_portHold = std::make_unique<kit::net::PortHold>(port);
    if (m_portHold->port() == 0) return false;
  }
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(m_portHold->port());
  socklen_t len = sizeof address;
  // A front started again at once finds its port in TIME_WAIT from the last run.
  if (fd >= 0) kit::net::exclusiveListenSocket(fd);
  // A full backlog drops new clients' handshakes: the system's largest, taken off at once.
  int wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (fd < 0 || wakeFd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, SOMAXCONN) != 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &len) != 0 ||
      ::fcntl(fd, F_SETFL, O_NONBLOCK) != 0) {
    if (fd >= 0) ::close(fd);
    if (wakeFd >= 0) ::close(wakeFd);
    return false;
  }
  m_listener = fd;
  m_acceptWake = wakeFd;
  m_port = ntohs(address.sin_port);
  m_stopping = false;
  m_acceptThread = std::thread([this] { acceptLoop(); });
  return true;
}

void ImFront::stop() {
  {
    std::lock_guard lock(m_mutex);
    m_stopping = true;
    m_refreshed.notify_all();
    if (m_acceptWake >= 0) {
      std::uint64_t one = 1;
      (void)!::write(m_acceptWake, &one, sizeof one);
    }
    // Wakes the loops, and the reads of a CONNECT or CONNACK still awaited.
    for (auto& connection : m_connections) {
      wake(*connection);
      if (connection->client >= 0) ::shutdown(connection->client, SHUT_RDWR);
      if (connection->broker >= 0) ::shutdown(connection->broker, SHUT_RDWR);
      if (connection->session >= 0) ::shutdown(connection->session, SHUT_RDWR);
    }
    if (m_replaySocket >= 0) ::shutdown(m_replaySocket, SHUT_RDWR);
  }
  if (m_acceptThread.joinable()) m_acceptThread.join();
  std::list<std::shared_ptr<Connection>> connections;
  {
    std::lock_guard lock(m_mutex);
    connections.swap(m_connections);
    if (m_listener >= 0) ::close(m_listener);
    if (m_acceptWake >= 0) ::close(m_acceptWake);
    m_listener = m_acceptWake = -1;
  }
  for (auto& connection : connections)
    if (connection->thread.joinable()) connection->thread.join();
}

void ImFront::setBrokerPort(std::uint16_t port) {
  std::lock_guard lock(m_mutex);
  m_brokerPort = port;
}

void ImFront::brokerRestarted() {
  // Connections whose broker side just ended journal the client's last
  // acknowledgements first: what a client took is not handed again.
  {
    std::unique_lock lock(m_mutex);
    m_brokerRestarting = true;
    m_refreshed.wait_for(lock, std::chrono::milliseconds(kFrontAckGraceMillis + 1000), [this] {
      return m_stopping || std::none_of(m_connections.begin(), m_connections.end(),
                                        [](const auto& connection) { return connection->inGrace && !connection->finished; });
    });
  }
  std::unique_lock replayGuard(m_replayMutex);
  {
    std::lock_guard lock(m_mutex);
    m_sessionTopics.clear();
  }
  // Beside a save the broker kept, what receivers took from it since is taken off first.
  if (m_journal.damagedAtSomeOpen()) dropTakenFromSave();
  handOver();
  std::lock_guard lock(m_mutex);
  m_brokerRestarting = false;
  m_refreshed.notify_all();
}

void ImFront::noteDelivered(const std::string& receiver, const std::string& topic, std::string_view payload) {
  const bool savedSinceItWasTaken = m_journal.delivered(receiver, topic, payload);
  std::lock_guard lock(m_mutex);
  // Acknowledged at last (a redelivery by the broker): nothing the journal hands again.
  if (auto counts = m_mayHaveTaken.find(receiver); counts != m_mayHaveTaken.end()) {
    auto count = counts->second.find(frontTextKey(topic, payload));
    if (count != counts->second.end() && --count->second == 0) counts->second.erase(count);
  }
  if (savedSinceItWasTaken || !m_journal.damagedAtSomeOpen()) return;
  ++m_takenFromSave[receiver][frontTextKey(topic, payload)];
}

void ImFront::noteMayHaveTaken(const std::string& receiver,
                               const std::vector<std::pair<std::string, std::string>>& texts) {
  std::lock_guard lock(m_mutex);
  for (const auto& [topic, payload] : texts) ++m_mayHaveTaken[receiver][frontTextKey(topic, payload)];
}

bool ImFront::takeMayHaveTaken(const std::string& receiver, std::string_view topic, std::string_view payload) {
  std::lock_guard lock(m_mutex);
  auto counts = m_mayHaveTaken.find(receiver);
  if (counts == m_mayHaveTaken.end() || counts->second.empty()) return false;
  auto count = counts->second.find(frontTextKey(topic, payload));
  if (count == counts->second.end()) return false;
  if (--count->second == 0) counts->second.erase(count);
  return true;
}

void ImFront::dropTakenFromSave() {
  std::map<std::string, std::map<std::string, std::size_t>> taken;
  {
    std::lock_guard lock(m_mutex);
    taken = m_takenFromSave;
  }
  for (auto& [receiver, counts] : taken) {
    bool live = false;
    {
      std::lock_guard lock(m_mutex);
      for (const auto& other : m_connections)
        live = live || (other->identification == receiver && other->broker >= 0 && !other->finished);
    }
    if (live) {
      // A second connection under its client id would end it.
      kit::log::print("standin: IM front: ", receiver, " is connected to the broker again; the texts it had taken "
                      "are left on the broker's kept save");
      continue;
    }
    auto sessionMutex = sessionLock(receiver);
    std::lock_guard sessionGuard(*sessionMutex);
    std::size_t dropped = 0;
    const bool ok = dropTakenFromSession(receiver, std::move(counts), dropped);
    kit::log::print("standin: IM front: took off the broker's kept save ", std::to_string(dropped), " texts ",
                    receiver, " had taken", ok ? "" : "; the broker did not answer for the rest");
  }
}

int ImFront::openReplayConnection(const std::string& connect, mqtt::FrameReader& reader) {
  std::uint16_t port;
  {
    std::lock_guard lock(m_mutex);
    if (m_stopping) return -1;
    port = m_brokerPort;
  }
  const int fd = frontConnectLoopback(port);
  if (fd < 0) return -1;
  {
    std::lock_guard lock(m_mutex);
    m_replaySocket = fd;
    if (m_stopping) ::shutdown(fd, SHUT_RDWR);
  }
  bool ok = frontWriteAll(fd, connect);
  if (ok) {
    auto connack = frontReadPacket(fd, reader, kFrontSessionMillis);
    ok = connack && connack->type() == mqtt::kConnack && connack->body().size() >= 2 && connack->body()[1] == 0;
  }
  if (ok) return fd;
  closeReplayConnection(fd, false, reader);
  return -1;
}

void ImFront::closeReplayConnection(int fd, bool ok, mqtt::FrameReader& reader) {
  if (ok) {
    frontWriteAll(fd, mqtt::disconnect());
    ::shutdown(fd, SHUT_WR);
    frontAwaitEnd(fd, kFrontSessionMillis, reader, {});
  }
  {
    std::lock_guard lock(m_mutex);
    m_replaySocket = -1;
  }
  ::close(fd);
}

// Through a connection of the front's own under the receiver's session: the session
// hands over from its start what waits for it, in order; what the receiver had taken
// (by count, texts alike included) is acknowledged, and so are the group texts back
// to their sender, which no connection passes on; the first text it had not taken
// ends the reading, and it and all after it stay queued, in order, for the receiver.
// The receiver took its texts in the order its session hands them, so those it took
// are the first ones.
bool ImFront::dropTakenFromSession(const std::string& receiver, std::map<std::string, std::size_t> counts,
                                   std::size_t& dropped) {
  std::size_t left = 0;
  for (const auto& [key, count] : counts) left += count;
  if (left == 0) return true;
  mqtt::FrameReader reader(kFrontBrokerPacketLimit);
  const int fd = openReplayConnection(brokerConnect(receiver, 60), reader);
  if (fd < 0) return false;
  bool ok = true;
  const std::string replayHead = frontReplayTopic(receiver, "");
  while (ok && left > 0) {
    auto packet = frontReadPacket(fd, reader, kFrontSessionMillis);
    if (!packet) {
      ok = false;
      break;
    }
    if (packet->type() != mqtt::kPublish) continue;
    auto publish = mqtt::parsePublish(*packet);
    if (!publish) {
      ok = false;
      break;
    }
    const std::string_view payload = mqtt::publishPayload(*packet, *publish);
    std::string_view topic = publish->topic;
    if (topic.size() > replayHead.size() && topic.substr(0, replayHead.size()) == replayHead)
      topic.remove_prefix(replayHead.size());
    const auto parts = frontSplitTopic(std::string(topic));
    const bool echo = parts.size() == 4 && parts[3] == receiver;
    auto count = counts.find(frontTextKey(topic, payload));
    if (!echo) {
      if (count == counts.end() || count->second == 0) break;
      --count->second;
      --left;
      ++dropped;
    }
    if (publish->qos == 1) ok = frontWriteAll(fd, mqtt::puback(publish->messageId));
  }
  closeReplayConnection(fd, ok, reader);
  return ok;
}

void ImFront::brokerDied() {
  {
    std::lock_guard lock(m_mutex);
    m_brokerRestarting = true;
  }
  m_journal.handOverBegins();
}

void ImFront::handOver() {
  m_journal.handOverBegins();
  if (replayJournal()) m_journal.handOverDone();
}

bool ImFront::journalSupersedesSave(const std::string& savePath) {
  m_handAtStart = false;
  // Damaged at this open: the save is the better source of all that waited before.
  if (!m_journal.isOpen() || m_journal.damagedAtThisOpen()) return false;
  const std::int64_t journalWritten = m_journal.modifiedAtOpenNanos();
  if (journalWritten == 0) return false;  // a new journal: the save is all there is
  // Damaged at an earlier open: the save holds texts the journal lost, and is kept
  // whatever it lacks; what it lacks is handed to it at start beside it.
  const bool besideSave = m_journal.damagedAtSomeOpen();
  std::uint64_t saveLacksFrom = m_journal.firstOfRun();
  struct stat save {};
  if (m_journal.handOverPending()) {
    kit::log::print("standin: IM front: a hand-over of its journal to the broker did not end; it is handed again",
                    besideSave ? " beside the broker's save, from the first text that save lacked" : "");
    m_handAtStart = true;
    saveLacksFrom = m_journal.saveMayLackFromAtLastStart();
  } else if (::stat(savePath.c_str(), &save) != 0) {
    m_handAtStart = !m_journal.waiting().empty();
    saveLacksFrom = 0;  // no save: all that waits
  } else if (static_cast<std::int64_t>(save.st_mtim.tv_sec) * 1000000000 + save.st_mtim.tv_nsec < journalWritten) {
    kit::log::print("standin: IM front: the broker's save is older than its journal (the broker ended unsaved); "
                    "the journal is handed to it",
                    besideSave ? " beside that save, from the first text the save lacked" : "");
    m_handAtStart = true;
    saveLacksFrom = m_journal.saveMayLackFromAtLastStart();
  }
  if (!besideSave) return m_handAtStart;
  // On file before the broker starts: until this run's broker stops and saves, a start
  // after a death of this stand-in, and every death of the broker, hand it that much.
  m_journal.saveMayLackFrom(saveLacksFrom);
  m_handAtStart = m_handAtStart && !m_journal.waitingSaveMayLack().empty();
  return false;
}

void ImFront::forgetForRestart() {
  std::lock_guard lock(m_mutex);
  m_logins.clear();
  m_forcedCodes.clear();
  m_sessionTopics.clear();
  m_acknowledgedPublishes.clear();
  m_takenFromSave.clear();
  m_mayHaveTaken.clear();
  m_brokerRestarting = false;
  m_handAtStart = false;
  m_journal.close();
}

bool ImFront::setJournalFolder(const std::string& folder) {
  std::string tag;
  for (char ch : m_sessionTag)
    if (std::isalnum(static_cast<unsigned char>(ch))) tag.push_back(ch);
  if (!m_journal.open(folder + "/im-journal-" + tag)) return false;
  // What waited at this start may have been handed before it (nothing tells what was):
  // however it comes again, from the broker's save or from the journal, it goes marked.
  std::lock_guard lock(m_mutex);
  for (const auto& text : m_journal.waiting())
    for (const auto& receiver : text.receivers) ++m_mayHaveTaken[receiver][frontTextKey(text.topic, text.payload)];
  return true;
}

// What the journal holds goes to the receivers' sessions, made first, through a
// connection of the front's own (a clean session): each text on each of its
// receivers' replay topics. Called with the replay lock held, so no client's
// connection reaches the broker meanwhile.
bool ImFront::replayJournal() {
  if (!m_journal.isOpen()) return false;
  // Beside a save the broker kept, only what that save cannot hold.
  const std::vector<ImJournal::Waiting> waiting =
      m_journal.damagedAtSomeOpen() ? m_journal.waitingSaveMayLack() : m_journal.waiting();
  if (waiting.empty()) return true;
  std::set<std::string> receivers;
  for (const auto& text : waiting) receivers.insert(text.receivers.begin(), text.receivers.end());
  for (const auto& receiver : receivers) {
    auto userId = userIdOf(receiver);
    if (!userId) continue;
    auto sessionMutex = sessionLock(receiver);
    std::lock_guard sessionGuard(*sessionMutex);
    if (!makeSession(m_replaySocket, receiver, sessionTopics(receiver, *userId)))
      kit::log::print("standin: IM front: the broker did not take the session of ", receiver);
  }
  mqtt::FrameReader reader(kFrontBrokerPacketLimit);
  const int fd = openReplayConnection(brokerConnect("front-replay", 60, true), reader);
  if (fd < 0) {
    kit::log::error("standin: IM front: the broker did not take again what the journal holds");
    return false;
  }
  std::size_t handed = 0, outstanding = 0;
  bool ok = true;
  // A few hundred out at a time: their acknowledgements never fill the socket.
  auto awaitAcks = [&](std::size_t most) {
    while (ok && outstanding > most) {
      auto packet = frontReadPacket(fd, reader, kFrontSessionMillis);
      ok = packet.has_value();
      if (ok && packet->type() == mqtt::kPuback) --outstanding;
    }
  };
  std::uint16_t id = 0;
  const std::size_t stopAfter = m_handOverStopAfter;
  for (const auto& text : waiting) {
    for (const auto& receiver : text.receivers) {
      if (!ok) break;
      if (stopAfter > 0 && handed >= stopAfter) {
        // Ended here, as by the stand-in's end: no word to the broker.
        ok = false;
        outstanding = 0;
        break;
      }
      id = static_cast<std::uint16_t>(id == 65535 ? 1 : id + 1);
      ok = frontWriteAll(fd, mqtt::publish(0x02, frontReplayTopic(receiver, text.topic), id, text.payload));
      ++outstanding;
      ++handed;
      awaitAcks(256);
    }
  }
  awaitAcks(0);
  closeReplayConnection(fd, ok, reader);
  if (ok)
    kit::log::print("standin: IM front: handed the broker again ", std::to_string(handed),
                    " deliveries of texts its journal holds");
  else
    kit::log::error("standin: IM front: the broker did not take again what the journal holds");
  return ok;
}

void ImFront::noteAcknowledged(const std::string& identification, std::string key) {
  std::lock_guard lock(m_mutex);
  auto& kept = m_acknowledgedPublishes[identification];
  kept.push_back(std::move(key));
  if (kept.size() > kFrontAcknowledgedKept) kept.pop_front();
}

bool ImFront::wasAcknowledged(const std::string& identification, const std::string& key) {
  std::lock_guard lock(m_mutex);
  auto kept = m_acknowledgedPublishes.find(identification);
  return kept != m_acknowledgedPublishes.end() &&
         std::find(kept->second.begin(), kept->second.end(), key) != kept->second.end();
}

void ImFront::setBrokerLogin(std::string user, std::string password) {
  std::lock_guard lock(m_mutex);
  m_brokerUser = std::move(user);
  m_brokerPassword = std::move(password);
}

// The front's own CONNECT for the identification's persistent session: clean
// session off, the front's login, no Will, whatever the client asked for.
std::string ImFront::brokerConnect(const std::string& identification, std::uint16_t keepAlive, bool clean) {
  mqtt::Connect connect;
  connect.keepAlive = keepAlive;
  connect.clientId = brokerClientId(identification);
  std::lock_guard lock(m_mutex);
  if (!m_brokerUser.empty()) {
    connect.flags = mqtt::kConnectUsername | mqtt::kConnectPassword;
    connect.username = m_brokerUser;
    connect.password = m_brokerPassword;
  }
  if (clean) connect.flags = static_cast<std::uint8_t>(connect.flags | mqtt::kConnectCleanSession);
  return mqtt::mqisdpConnect(connect);
}

std::shared_ptr<std::mutex> ImFront::sessionLock(const std::string& identification) {
  std::lock_guard lock(m_mutex);
  auto& found = m_sessionLocks[identification];
  if (!found) found = std::make_shared<std::mutex>();
  return found;
}

void ImFront::wake(Connection& connection) {
  std::uint64_t one = 1;
  if (connection.wake >= 0) (void)!::write(connection.wake, &one, sizeof one);
}

// --- IM logins ----------------------------------------------------------------------------

ImLogin ImFront::createLogin(const std::string& userId, const std::string& account) {
  ImLogin login{m_prefix + account, frontSessionId(), userId};
  std::lock_guard lock(m_mutex);
  m_logins[login.identification] = login;
  return login;
}

std::optional<ImLogin> ImFront::loginFor(const std::string& identification) const {
  std::lock_guard lock(m_mutex);
  auto found = m_logins.find(identification);
  if (found == m_logins.end()) return std::nullopt;
  return found->second;
}

void ImFront::endLogin(const std::string& identification) {
  std::lock_guard lock(m_mutex);
  m_logins.erase(identification);
}

std::uint8_t ImFront::checkCredentials(const std::string& clientId, const std::optional<std::string>& username,
                                       const std::optional<std::string>& password, std::string& userId) {
  std::lock_guard lock(m_mutex);
  if (auto forced = m_forcedCodes.find(clientId); forced != m_forcedCodes.end()) {
    std::uint8_t code = forced->second;
    m_forcedCodes.erase(forced);
    return code;
  }
  // Not a live login of this identification: not authorised (the app logs in again).
  auto login = m_logins.find(clientId);
  if (login == m_logins.end() || !username || *username != clientId) return 5;
  // The wrong session id: bad user name or password.
  const std::string& expected = login->second.sessionId;
  if (!password || password->size() != expected.size() ||
      CRYPTO_memcmp(password->data(), expected.data(), expected.size()) != 0)
    return 4;
  userId = login->second.userId;
  return 0;
}

std::optional<std::string> ImFront::userIdOf(const std::string& identification) {
  const std::string head = m_prefix + kImAccountPrefix;
  if (identification.size() <= head.size() || identification.compare(0, head.size(), head) != 0) return std::nullopt;
  std::string userId = identification.substr(head.size());
  if (userId.size() > 9 || userId.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  if (!directory::userById(m_store, userId)) return std::nullopt;
  return userId;
}

// --- Routing ------------------------------------------------------------------------------

std::vector<std::string> ImFront::groupsOf(const std::string& userId) {
  std::vector<std::string> groups;
  for (const auto& row : m_store.query(
           "SELECT DISTINCT c.taskid AS taskid FROM standin_classrooms c JOIN standin_class_members m "
           "ON m.classroomId = CAST(c.id AS TEXT) WHERE m.userId = ? AND m.state = 'joined' AND c.taskid != '' "
           "UNION SELECT '1062' || groupId AS taskid FROM standin_temp_group_members WHERE userId = ? "
           "ORDER BY taskid",
           {userId, userId})) {
    if (row.contains("taskid") && row["taskid"].is_string()) groups.push_back(row["taskid"].get<std::string>());
  }
  return groups;
}

std::vector<std::string> ImFront::membersOf(const std::string& group) {
  std::vector<std::string> members;
  for (const auto& row : m_store.query(
           "SELECT DISTINCT m.userId AS userId FROM standin_classrooms c JOIN standin_class_members m "
           "ON m.classroomId = CAST(c.id AS TEXT) WHERE c.taskid = ? AND m.state = 'joined' "
           "UNION SELECT userId FROM standin_temp_group_members WHERE '1062' || groupId = ? "
           "ORDER BY userId",
           {group, group})) {
    std::string userId = row.contains("userId") ? frontJsonText(row["userId"]) : std::string();
    if (!userId.empty()) members.push_back(std::move(userId));
  }
  return members;
}

std::vector<std::string> ImFront::prepareReceivers(Connection& connection, const std::string& topic,
                                                   const std::string& me) {
  auto parts = frontSplitTopic(topic);
  if (parts.size() != 4) return {};
  if (parts[0] == "u") {
    // Most publishes go to someone whose session this run already made or resumed:
    // known without asking the store who the receiver is.
    const std::string receiverTopic = "u/m/" + parts[2] + "/+";
    {
      std::lock_guard lock(m_mutex);
      auto known = m_sessionTopics.find(parts[2]);
      if (known != m_sessionTopics.end() && known->second.count(receiverTopic)) return {parts[2]};
    }
    auto userId = userIdOf(parts[2]);
    if (!userId) {
      // The broker takes it and keeps it for no one; the sender hears it was sent.
      kit::log::print("standin: IM front: ", me, " sent a text to ", parts[2],
                      ", an identity nobody has; it reaches no one");
      return {};
    }
    ensureSession(connection, parts[2], *userId, receiverTopic);
    return {parts[2]};
  }
  std::vector<std::string> receivers;
  for (const auto& member : membersOf(parts[2])) {
    std::string identification = identificationOf(member);
    if (identification == me) continue;
    ensureSession(connection, identification, member, "g/m/" + parts[2] + "/+");
    receivers.push_back(std::move(identification));
  }
  return receivers;
}

std::vector<std::string> ImFront::sessionTopics(const std::string& identification, const std::string& userId) {
  std::vector<std::string> topics{"u/m/" + identification + "/+", frontReplayTopic(identification, "#")};
  for (const auto& group : groupsOf(userId)) topics.push_back("g/m/" + group + "/+");
  return topics;
}

// Made on the publishing connection's thread: its own connection to the broker
// under the receiver's session client id, the subscriptions, then DISCONNECT. What
// the broker hands over meanwhile (messages queued earlier) is not acknowledged, so
// it stays queued, in order, for the receiver's own connection.
void ImFront::ensureSession(Connection& connection, const std::string& identification, const std::string& userId,
                            const std::string& topic) {
  auto sessionMutex = sessionLock(identification);
  std::lock_guard sessionGuard(*sessionMutex);
  {
    std::lock_guard lock(m_mutex);
    if (m_stopping || m_sessionTopics[identification].count(topic)) return;
    // A live connection of the receiver subscribes itself; a second connection under
    // its client id would end it.
    for (const auto& other : m_connections)
      if (other->identification == identification && other->broker >= 0 && !other->finished) return;
  }
  if (!makeSession(connection.session, identification, sessionTopics(identification, userId)))
    kit::log::print("standin: IM front: the broker did not take the session of ", identification);
}

bool ImFront::makeSession(int& slot, const std::string& identification, const std::vector<std::string>& topics) {
  std::uint16_t port;
  {
    std::lock_guard lock(m_mutex);
    if (m_stopping) return false;
    port = m_brokerPort;
  }
  int fd = frontConnectLoopback(port);
  if (fd < 0) return false;
  {
    std::lock_guard lock(m_mutex);
    slot = fd;
    if (m_stopping) ::shutdown(fd, SHUT_RDWR);
  }
  mqtt::FrameReader reader(kFrontBrokerPacketLimit);
  bool subscribed = false;
  if (frontWriteAll(fd, brokerConnect(identification, 60))) {
    auto connack = frontReadPacket(fd, reader, kFrontSessionMillis);
    if (connack && connack->type() == mqtt::kConnack && connack->body().size() >= 2 && connack->body()[1] == 0 &&
        frontWriteAll(fd, mqtt::subscribe(1, topics, 1))) {
      while (auto packet = frontReadPacket(fd, reader, kFrontSessionMillis)) {
        if (packet->type() == mqtt::kSuback && mqtt::ackMessageId(*packet) == 1) {
          subscribed = true;
          break;
        }
      }
    }
  }
  if (subscribed) frontWriteAll(fd, mqtt::disconnect());
  {
    std::lock_guard lock(m_mutex);
    slot = -1;
    if (subscribed) m_sessionTopics[identification].insert(topics.begin(), topics.end());
  }
  ::close(fd);
  return subscribed;
}

void ImFront::refreshSubscriptions(const std::string& userId) {
  std::unique_lock lock(m_mutex);
  std::vector<std::pair<std::shared_ptr<Connection>, std::uint64_t>> asked;
  for (auto& connection : m_connections) {
    if (connection->userId != userId) continue;
    connection->refreshRequested = true;
    asked.emplace_back(connection, ++connection->refreshAsked);
    wake(*connection);
  }
  m_refreshed.wait_for(lock, std::chrono::seconds(2), [&] {
    return m_stopping || std::all_of(asked.begin(), asked.end(), [](const auto& entry) {
             return entry.first->finished || entry.first->refreshDone >= entry.second;
           });
  });
}

// --- Test hooks ---------------------------------------------------------------------------

void ImFront::forceConnack(const std::string& identification, std::uint8_t code) {
  std::lock_guard lock(m_mutex);
  m_forcedCodes[identification] = code;
}

void ImFront::dropConnections(const std::string& identification) {
  std::lock_guard lock(m_mutex);
  for (auto& connection : m_connections) {
    if (connection->identification != identification) continue;
    connection->dropRequested = true;
    wake(*connection);
  }
}

std::size_t ImFront::liveConnections(const std::string& identification) const {
  std::lock_guard lock(m_mutex);
  std::size_t live = 0;
  for (const auto& connection : m_connections)
    if (connection->live && !connection->finished && connection->identification == identification) ++live;
  return live;
}

// --- Connections --------------------------------------------------------------------------

// A connection accepted and not yet admitted: what it sent so far.
struct ImFront::Awaiting {
  int fd = -1;
  mqtt::FrameReader reader;
  std::chrono::steady_clock::time_point deadline;
};

// The accepting thread: takes every connection the listener holds at once and keeps
// those whose CONNECT is not whole yet, without a thread of their own, until it is
// (admit()), they fail, their time is up or newer ones push them out.
void ImFront::acceptLoop() {
  using Clock = std::chrono::steady_clock;
  std::deque<Awaiting> awaiting;  // oldest first: all wait the same time, so deadlines ascend
  std::vector<pollfd> fds;
  bool flooded = false;
  std::size_t closedInFlood = 0;
  char buffer[4096];
  while (!m_stopping) {
    fds.assign({{m_acceptWake, POLLIN, 0}, {m_listener, POLLIN, 0}});
    for (const auto& waiting : awaiting) fds.push_back({waiting.fd, POLLIN, 0});
    int timeout = -1;
    if (!awaiting.empty()) {
      auto left = std::chrono::ceil<std::chrono::milliseconds>(awaiting.front().deadline - Clock::now());
      timeout = static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
    }
    if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) {
      kit::log::error("standin: IM front: cannot wait for connections; the front stops accepting");
      break;
    }
    if (m_stopping) break;

    // What the waiting ones sent: a whole first packet goes on with its connection.
    const auto now = Clock::now();
    std::deque<Awaiting> kept;
    for (std::size_t i = 0; i < awaiting.size(); ++i) {
      Awaiting& waiting = awaiting[i];
      if (fds[i + 2].revents) {
        ssize_t n = ::recv(waiting.fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) waiting.reader.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
        const bool gone = n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
        if (auto first = waiting.reader.next()) {
          admit(waiting.fd, std::move(*first), std::move(waiting.reader));
          continue;
        }
        if (waiting.reader.failed() || waiting.reader.buffered() > kFrontConnectBytesLimit) {
          kit::log::line("standin: IM front: not the service's CONNECT; closing");
          ::close(waiting.fd);
          continue;
        }
        if (gone) {
          ::close(waiting.fd);
          continue;
        }
      }
      if (waiting.deadline <= now) {
        kit::log::debug("standin: IM front: a connection sent no CONNECT in time; closing");
        if (flooded) ++closedInFlood;
        ::close(waiting.fd);
        continue;
      }
      kept.push_back(std::move(waiting));
    }
    awaiting.swap(kept);

    // Every connection waiting in the listener's backlog, at once.
    if (fds[1].revents) {
      for (;;) {
        int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
          if (errno == EINTR || errno == ECONNABORTED) continue;
          if (errno != EAGAIN && errno != EWOULDBLOCK)
            kit::log::warning("standin: IM front: accept failed: ", std::strerror(errno));
          break;
        }
        if (awaiting.size() >= kAwaitingConnectLimit) {
          if (!flooded)
            kit::log::warning("standin: IM front: more than ", std::to_string(kAwaitingConnectLimit),
                              " connections wait for their CONNECT; closing the longest waiting as new ones come");
          flooded = true;
          ++closedInFlood;
          ::close(awaiting.front().fd);
          awaiting.pop_front();
        }
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        awaiting.push_back({fd, mqtt::FrameReader(), Clock::now() + std::chrono::milliseconds(kFrontFirstPacketMillis)});
      }
    }
    if (flooded && awaiting.empty()) {
      kit::log::print("standin: IM front: the flood is over; ", std::to_string(closedInFlood),
                      " connections were closed before their CONNECT");
      flooded = false;
      closedInFlood = 0;
    }
  }
  for (const auto& waiting : awaiting) ::close(waiting.fd);
}

void ImFront::admit(int fd, mqtt::Packet first, mqtt::FrameReader fromClient) {
  // The connection's own thread waits on its socket as it likes.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::lock_guard lock(m_mutex);
  for (auto it = m_connections.begin(); it != m_connections.end();) {
    if ((*it)->finished) {
      (*it)->thread.join();
      it = m_connections.erase(it);
    } else {
      ++it;
    }
  }
  if (m_stopping) {
    ::close(fd);
    return;
  }
  auto connection = std::make_shared<Connection>();
  connection->client = fd;
  connection->wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  m_connections.push_back(connection);
  connection->thread = std::thread(
      [this, connection, first = std::move(first), fromClient = std::move(fromClient)]() mutable {
        serve(connection, first, fromClient);
      });
}

void ImFront::serve(const std::shared_ptr<Connection>& connection, const mqtt::Packet& first,
                    mqtt::FrameReader& fromClient) {
  Connection& c = *connection;
  auto finish = [&] {
    std::lock_guard lock(m_mutex);
    if (c.client >= 0) ::close(c.client);
    if (c.broker >= 0) ::close(c.broker);
    if (c.wake >= 0) ::close(c.wake);
    c.client = c.broker = c.wake = -1;
    c.live = false;
    c.finished = true;
    m_refreshed.notify_all();
  };

  auto connect = mqtt::parseImqConnect(first);
  if (!connect) {
    kit::log::line("standin: IM front: not the service's CONNECT; closing");
    return finish();
  }
  // The broker would publish a Will under the client's name on whatever topic it
  // names, past the publish rules; the service's clients set none.
  if (connect->flags & mqtt::kConnectWill) {
    kit::log::print("standin: IM front: ", connect->clientId, " sent a CONNECT with a Will; refused with CONNACK 5");
    frontWriteAll(c.client, mqtt::connack(5));
    return finish();
  }
  std::string userId;
  std::uint8_t code = checkCredentials(connect->clientId, connect->username, connect->password, userId);
  if (code != 0) {
    kit::log::print("standin: IM front: ", connect->clientId, " refused with CONNACK ", std::to_string(code));
    frontWriteAll(c.client, mqtt::connack(code));
    return finish();
  }

  // An earlier connection of this identity passes on what its client sent and ends
  // before this one reaches the broker: the broker would end it on this one's CONNECT,
  // losing the acknowledgements it had not read yet, and hand those texts over again.
  {
    std::unique_lock lock(m_mutex);
    c.identification = connect->clientId;
    std::vector<std::shared_ptr<Connection>> earlier;
    for (const auto& other : m_connections) {
      if (other == connection || other->finished || other->identification != c.identification) continue;
      other->superseded = true;
      wake(*other);
      earlier.push_back(other);
    }
    if (!m_refreshed.wait_for(lock, std::chrono::milliseconds(kFrontHandoverMillis), [&] {
          return m_stopping || std::all_of(earlier.begin(), earlier.end(),
                                           [](const auto& other) { return other->finished.load(); });
        }))
      kit::log::warning("standin: IM front: an earlier connection of ", c.identification,
                        " did not end in time; the new one goes on");
    if (m_stopping) {
      lock.unlock();
      return finish();
    }
  }

  // Nobody makes this identity's session meanwhile: the session lock is held until
  // the subscriptions are on their way; nor does the connection reach the broker
  // while it is handed again what the journal holds.
  {
    // Nor while a broker that died comes back, until it has been handed what it lacks.
    std::unique_lock lock(m_mutex);
    m_refreshed.wait(lock, [this] { return m_stopping || !m_brokerRestarting; });
    if (m_stopping) {
      lock.unlock();
      return finish();
    }
  }
  std::shared_lock replayGuard(m_replayMutex);
  auto sessionMutex = sessionLock(connect->clientId);
  std::unique_lock sessionGuard(*sessionMutex);
  std::uint16_t brokerPort;
  {
    std::lock_guard lock(m_mutex);
    brokerPort = m_brokerPort;
    c.identification = connect->clientId;
    c.userId = userId;
  }
  int broker = frontConnectLoopback(brokerPort);
  if (broker < 0) {
    frontWriteAll(c.client, mqtt::connack(3));  // server unavailable
    return finish();
  }
  {
    std::lock_guard lock(m_mutex);
    c.broker = broker;
  }
  // The identity's persistent session, resumed: what waited for it follows the CONNACK.
  mqtt::FrameReader fromBroker(kFrontBrokerPacketLimit);
  if (!frontWriteAll(broker, brokerConnect(connect->clientId, connect->keepAlive))) return finish();
  auto connack = frontReadPacket(broker, fromBroker, kFrontFirstPacketMillis);
  if (!connack || connack->type() != mqtt::kConnack || connack->body().size() < 2) return finish();
  if (connack->body()[1] != 0) {
    // The front's own login refused: nothing the client could change.
    kit::log::print("standin: IM front: the broker refused the front with CONNACK ",
                    std::to_string(static_cast<int>(connack->body()[1])));
    frontWriteAll(c.client, mqtt::connack(3));
    return finish();
  }
  frontWriteAll(c.client, connack->bytes);
  // The chat password is made from the user id, so whoever signs in to the chat as a
  // user takes what waited for him: the log says whether the user also holds a
  // platform session, so that a queue drained by someone else shows.
  kit::log::print("standin: IM front: ", connect->clientId,
                  " resumes its persistent session, what waited for it goes to this connection; ",
                  m_store.hasLiveSession(userId) ? "signed in on the platform" : "no platform session");

  // Subscribed to its own topic and its groups before the client's packets go on.
  const std::string& me = c.identification;
  const std::vector<std::string> topics = sessionTopics(me, userId);
  std::set<std::string> groups;
  for (const auto& topic : topics)
    if (topic.rfind("g/m/", 0) == 0) groups.insert(frontSplitTopic(topic)[2]);
  std::uint16_t nextId = 1;
  // Packet identifiers of the front's own packets to the broker: 1 to 65535, round.
  auto takeId = [&nextId] {
    const std::uint16_t id = nextId;
    nextId = static_cast<std::uint16_t>(nextId == 65535 ? 1 : nextId + 1);
    return id;
  };
  std::optional<std::uint16_t> awaited = takeId();
  if (!frontWriteAll(broker, mqtt::subscribe(*awaited, topics, 1))) return finish();
  {
    std::lock_guard lock(m_mutex);
    m_sessionTopics[me].insert(topics.begin(), topics.end());
  }
  sessionGuard.unlock();
  replayGuard.unlock();
  // Groups the session still held from before the user left them, unsubscribed once.
  std::set<std::string> leftGroups;
  // The packet identifiers of refresh subscriptions awaiting their SUBACK, with the
  // refresh each completes.
  std::map<std::uint16_t, std::uint64_t> refreshSubacks;

  auto mayPublish = [&](const std::string& topic) {
    auto parts = frontSplitTopic(topic);
    if (parts.size() != 4 || parts[1] != "m" || parts[3] != me || parts[2].empty()) return false;
    if (parts[0] == "u") return true;
    return parts[0] == "g" && groups.count(parts[2]) > 0;
  };
  auto isEcho = [&](const std::string& topic) {
    auto parts = frontSplitTopic(topic);
    return parts.size() == 4 && parts[3] == me;
  };
  // QoS 1 publishes of the client gone on to the broker and not yet acknowledged, by
  // packet identifier: once the broker takes one, the journal has it before the
  // client hears so.
  std::map<std::uint16_t, FrontForwarded> forwarded;
  // QoS 1 publishes handed to the client and not yet acknowledged, by the broker's
  // packet identifier: the client's acknowledgement is in the journal before it goes
  // on to the broker.
  const bool journaled = m_journal.isOpen();
  std::map<std::uint16_t, FrontDelivery> delivering;
  const std::string replayHead = frontReplayTopic(me, "");

  // From here on neither socket blocks: each side's bytes wait in its outbox.
  FrontOutbox toClient(c.client), toBroker(broker);
  // The client is read while the SUBACK is awaited: its acknowledgements of what the
  // broker hands over meanwhile go on at once, its other packets wait here, in order.
  std::deque<mqtt::Packet> held;
  std::size_t heldBytes = 0;
  // Bytes that came with the CONNECT may hold whole packets: read before any wait.
  bool clientBuffered = fromClient.buffered() > 0;
  enum class Ending {
    ClientGone,  // the client hung up, or a newer connection of its identity came
    BrokerGone,  // the broker's side ended (it died, say)
    Refused,     // a packet the service does not take, or bytes that are no MQTT
    Dropped,     // stop() or dropConnections()
  };
  Ending ending = Ending::ClientGone;

  // The broker acknowledged a publish of the client: in the journal before the
  // client hears so, and known when the client sends it again.
  auto brokerTook = [&](const mqtt::Packet& packet) {
    auto id = mqtt::ackMessageId(packet);
    auto found = id ? forwarded.find(*id) : forwarded.end();
    if (found == forwarded.end()) return;
    // The publish is kept as taken on file with its text: known after a restart of the
    // stand-in too.
    if (journaled) {
      std::vector<std::string> tookAlready;
      m_journal.taken(found->second.topic, found->second.payload, found->second.receivers, me, found->second.key,
                      &tookAlready);
      // An acknowledgement that came before the text was written here was of this run's text.
      if (!tookAlready.empty() && m_journal.damagedAtSomeOpen()) {
        std::lock_guard lock(m_mutex);
        for (const auto& receiver : tookAlready) {
          auto counts = m_takenFromSave.find(receiver);
          if (counts == m_takenFromSave.end()) continue;
          auto count = counts->second.find(frontTextKey(found->second.topic, found->second.payload));
          if (count != counts->second.end() && count->second > 0) --count->second;
        }
      }
    } else {
      noteAcknowledged(me, std::move(found->second.key));
    }
    forwarded.erase(found);
  };
  // The client acknowledged a delivery: in the journal before it goes on.
  auto clientTook = [&](const mqtt::Packet& packet) {
    if (!journaled) return;
    auto id = mqtt::ackMessageId(packet);
    auto found = id ? delivering.find(*id) : delivering.end();
    if (found == delivering.end()) return;
    noteDelivered(me, found->second.topic, found->second.payload);
    delivering.erase(found);
  };
  // One packet of the client, once the subscriptions are in place; false when the
  // connection is to end (`ending` says why).
  auto passClientPacket = [&](const mqtt::Packet& packet) -> bool {
    const std::uint8_t type = packet.type();
    if (type == mqtt::kSubscribe || type == mqtt::kUnsubscribe || type == mqtt::kConnect) {
      kit::log::print("standin: IM front: ", me, " sent a packet of type ", std::to_string(type),
                      " that the service does not take; closing");
      ending = Ending::Refused;
      return false;
    }
    if (type == mqtt::kPublish) {
      auto publish = mqtt::parsePublish(packet);
      if (!publish || !mayPublish(publish->topic)) {
        kit::log::print("standin: IM front: ", me, " published to ",
                        publish ? publish->topic : std::string("(malformed)"), ", not its own; closing");
        ++m_refusedPublishes;
        ending = Ending::Refused;
        return false;
      }
      // A retained message would be handed again to every later subscriber.
      if (publish->retain) {
        kit::log::print("standin: IM front: ", me, " sent a retained publish to ", publish->topic, "; closing");
        ++m_refusedPublishes;
        ending = Ending::Refused;
        return false;
      }
      std::string key;
      if (publish->qos == 1) {
        key = frontPublishKey(packet);
        // Sent again, marked as a duplicate, after the broker took it: acknowledged
        // here, routed once.
        if ((packet.flags() & 0x08) && (journaled ? m_journal.wasPublished(me, key) : wasAcknowledged(me, key))) {
          kit::log::debug("standin: IM front: ", me, " sent again publish ", std::to_string(publish->messageId),
                          " that the broker took; acknowledged here");
          if (toClient.write(mqtt::puback(publish->messageId))) return true;
          ending = Ending::ClientGone;
          return false;
        }
      }
      kit::log::debug("standin: IM front: ", me, " publishes to ", publish->topic, " (QoS ",
                      std::to_string(publish->qos), ", ", std::to_string(packet.bytes.size()), " bytes)");
      std::vector<std::string> receivers = prepareReceivers(c, publish->topic, me);
      if (publish->qos == 1)
        forwarded[publish->messageId] =
            FrontForwarded{std::move(key), publish->topic,
                           journaled ? std::string(mqtt::publishPayload(packet, *publish)) : std::string(),
                           std::move(receivers)};
    }
    if (type == mqtt::kPuback) clientTook(packet);
    if (toBroker.write(packet.bytes)) return true;
    ending = Ending::BrokerGone;
    return false;
  };

  char buffer[65536];
  for (;;) {
    const bool readBroker = toClient.waiting() < kFrontOutboxHighWater;
    const bool readClient = toBroker.waiting() < kFrontOutboxHighWater && heldBytes < kFrontOutboxHighWater;
    const short brokerEvents =
        static_cast<short>((readBroker ? POLLIN : 0) | (toBroker.waiting() > 0 ? POLLOUT : 0));
    const short clientEvents =
        static_cast<short>((readClient ? POLLIN : 0) | (toClient.waiting() > 0 ? POLLOUT : 0));
    pollfd fds[3] = {{c.wake, POLLIN, 0}, {broker, brokerEvents, 0}, {c.client, clientEvents, 0}};
    if (::poll(fds, 3, readClient && clientBuffered ? 0 : -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // A side that hung up or failed while nothing is read from it ends the connection
    // (while it is read, its last bytes are read first and then its end).
    if ((fds[1].revents & (POLLHUP | POLLERR)) && !readBroker) {
      ending = Ending::BrokerGone;
      break;
    }
    if ((fds[2].revents & (POLLHUP | POLLERR)) && !readClient) {
      ending = Ending::ClientGone;
      break;
    }
    if ((fds[1].revents & POLLOUT) && !toBroker.flush()) {
      ending = Ending::BrokerGone;
      break;
    }
    if ((fds[2].revents & POLLOUT) && !toClient.flush()) {
      ending = Ending::ClientGone;
      break;
    }
    if (fds[0].revents) {
      std::uint64_t count;
      (void)!::read(c.wake, &count, sizeof count);
      bool drop, superseded, refresh;
      std::uint64_t refreshing;
      {
        std::lock_guard lock(m_mutex);
        drop = c.dropRequested || m_stopping;
        superseded = c.superseded;
        refresh = c.refreshRequested;
        c.refreshRequested = false;
        refreshing = c.refreshAsked;
      }
      if (drop) {
        ending = Ending::Dropped;
        break;
      }
      if (superseded) {
        ending = Ending::ClientGone;
        break;
      }
      if (refresh) {
        std::set<std::string> now;
        for (auto& group : groupsOf(userId)) now.insert(group);
        std::vector<std::string> added, removed;
        for (const auto& g : now)
          if (!groups.count(g)) added.push_back("g/m/" + g + "/+");
        for (const auto& g : groups)
          if (!now.count(g)) removed.push_back("g/m/" + g + "/+");
        groups = std::move(now);
        if (!added.empty()) {
          std::lock_guard lock(m_mutex);
          m_sessionTopics[me].insert(added.begin(), added.end());
        }
        if (!added.empty()) {
          const std::uint16_t id = takeId();
          refreshSubacks[id] = refreshing;
          if (!toBroker.write(mqtt::subscribe(id, added, 1))) {
            ending = Ending::BrokerGone;
            break;
          }
        } else {
          // Nothing to wait for: a group left is filtered here at once.
          std::lock_guard lock(m_mutex);
          c.refreshDone = std::max(c.refreshDone, refreshing);
          m_refreshed.notify_all();
        }
        if (!removed.empty() && !toBroker.write(mqtt::unsubscribe(takeId(), removed))) {
          ending = Ending::BrokerGone;
          break;
        }
      }
    }
    bool closed = false;
    if (readBroker && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
      ssize_t n = ::recv(broker, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) n = -2;
      if (n == 0 || n == -1) {
        ending = Ending::BrokerGone;
        break;
      }
      if (n > 0) fromBroker.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
      while (auto packet = fromBroker.next()) {
        std::uint8_t type = packet->type();
        if (type == mqtt::kSuback || type == mqtt::kUnsuback) {
          if (awaited && mqtt::ackMessageId(*packet) == awaited) {
            awaited.reset();
            {
              std::lock_guard lock(m_mutex);
              c.live = true;
            }
            // What the client sent meanwhile goes on now, in its order.
            while (!closed && !held.empty()) {
              mqtt::Packet waiting = std::move(held.front());
              held.pop_front();
              closed = !passClientPacket(waiting);
            }
            heldBytes = 0;
            if (closed) break;
          }
          if (auto id = mqtt::ackMessageId(*packet); id && refreshSubacks.count(*id)) {
            std::lock_guard lock(m_mutex);
            c.refreshDone = std::max(c.refreshDone, refreshSubacks[*id]);
            refreshSubacks.erase(*id);
            m_refreshed.notify_all();
          }
          continue;  // the client never subscribed
        }
        std::string_view out = packet->bytes;
        std::string rewritten;
        if (type == mqtt::kPublish) {
          auto publish = mqtt::parsePublish(*packet);
          if (!publish) {
            ending = Ending::BrokerGone;
            closed = true;
            break;
          }
          const std::string_view payload = mqtt::publishPayload(*packet, *publish);
          // Handed again from the journal: under the text's own topic. One the client may
          // have taken already (m_mayHaveTaken), from the journal or from the broker's
          // save, is marked with the retain flag (which nothing else reaching a client
          // carries: retained publishes are refused), so that the client tells it by which
          // copy of its bytes it is. One it never had comes as a new text.
          const bool replayed =
              publish->topic.size() > replayHead.size() && publish->topic.rfind(replayHead, 0) == 0;
          if (replayed) publish->topic.erase(0, replayHead.size());
          const bool mayHaveIt = publish->qos == 1 && takeMayHaveTaken(me, publish->topic, payload);
          if (replayed || mayHaveIt) {
            rewritten = mqtt::publish(
                static_cast<std::uint8_t>(mayHaveIt ? packet->flags() | mqtt::kPublishRetain : packet->flags()),
                publish->topic, publish->messageId, payload);
            out = rewritten;
          }
          if (isEcho(publish->topic)) {
            if (publish->qos == 1 && !toBroker.write(mqtt::puback(publish->messageId))) {
              ending = Ending::BrokerGone;
              closed = true;
              break;
            }
            continue;
          }
          // Queued for the session while the user was still in the group.
          auto parts = frontSplitTopic(publish->topic);
          if (parts.size() == 4 && parts[0] == "g" && !groups.count(parts[2])) {
            if (journaled) noteDelivered(me, publish->topic, payload);
            if ((publish->qos == 1 && !toBroker.write(mqtt::puback(publish->messageId))) ||
                (leftGroups.insert(parts[2]).second &&
                 !toBroker.write(mqtt::unsubscribe(takeId(), {"g/m/" + parts[2] + "/+"})))) {
              ending = Ending::BrokerGone;
              closed = true;
              break;
            }
            continue;
          }
          if (journaled && publish->qos == 1)
            delivering[publish->messageId] = FrontDelivery{publish->topic, std::string(payload)};
        }
        if (type == mqtt::kPuback) brokerTook(*packet);
        if (!toClient.write(out)) {
          ending = Ending::ClientGone;
          closed = true;
          break;
        }
      }
      if (closed) break;
      if (fromBroker.failed()) {
        ending = Ending::BrokerGone;
        break;
      }
    }
    // The client's packets: acknowledgements at once, the rest once subscribed.
    if (readClient && ((fds[2].revents & (POLLIN | POLLHUP | POLLERR)) || clientBuffered)) {
      clientBuffered = false;
      if (fds[2].revents & (POLLIN | POLLHUP | POLLERR)) {
        ssize_t n = ::recv(c.client, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) n = -2;
        if (n == 0 || n == -1) {
          ending = Ending::ClientGone;
          break;
        }
        if (n > 0) fromClient.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
      }
      while (auto packet = fromClient.next()) {
        if (awaited && packet->type() != mqtt::kPuback) {
          heldBytes += packet->bytes.size();
          held.push_back(std::move(*packet));
          continue;
        }
        if (!passClientPacket(*packet)) {
          closed = true;
          break;
        }
      }
      if (closed) break;
      if (fromClient.failed()) {
        ending = Ending::Refused;
        break;
      }
    }
  }

  // What the client was handed and has not acknowledged it may have taken all the same:
  // should the journal hand it again, it goes marked.
  auto noteUnacknowledged = [&] {
    if (!journaled || delivering.empty()) return;
    std::vector<std::pair<std::string, std::string>> texts;
    for (auto& [id, delivery] : delivering) texts.emplace_back(std::move(delivery.topic), std::move(delivery.payload));
    delivering.clear();
    noteMayHaveTaken(me, texts);
  };
  if (ending == Ending::BrokerGone) {
    // The client's acknowledgements of what it was handed still come for a while:
    // each goes in the journal, so that a broker that comes back empty is not handed
    // again what the client took.
    if (journaled && !delivering.empty()) {
      {
        std::lock_guard lock(m_mutex);
        c.inGrace = true;
      }
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kFrontAckGraceMillis);
      while (!delivering.empty()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd fds[2] = {{c.wake, POLLIN, 0},
                         {c.client, static_cast<short>(POLLIN | (toClient.waiting() > 0 ? POLLOUT : 0)), 0}};
        const int ready = ::poll(fds, 2, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        if (fds[0].revents) {
          std::uint64_t count;
          (void)!::read(c.wake, &count, sizeof count);
          std::lock_guard lock(m_mutex);
          if (c.dropRequested || c.superseded || m_stopping) break;
        }
        if ((fds[1].revents & POLLOUT) && !toClient.flush()) break;
        if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
          const ssize_t n = ::recv(c.client, buffer, sizeof buffer, MSG_DONTWAIT);
          if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
          if (n <= 0) break;
          fromClient.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
          while (auto packet = fromClient.next())
            if (packet->type() == mqtt::kPuback) clientTook(*packet);
          if (fromClient.failed()) break;
        }
      }
      // Before the broker that comes back is handed the journal.
      noteUnacknowledged();
      std::lock_guard lock(m_mutex);
      c.inGrace = false;
      m_refreshed.notify_all();
    }
  } else if (ending != Ending::Dropped) {
    // What a client that hung up had sent still goes on: its acknowledgements (each in
    // the journal first) and its DISCONNECT; its publishes, which it never saw
    // acknowledged, it sends again on its next connection.
    if (ending == Ending::ClientGone) {
      for (;;) {
        const ssize_t n = ::recv(c.client, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        fromClient.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
      }
      for (const auto& packet : held)
        if (packet.type() == mqtt::kDisconnect) toBroker.write(packet.bytes);
      while (auto packet = fromClient.next()) {
        if (packet->type() == mqtt::kPuback) clientTook(*packet);
        if (packet->type() == mqtt::kPuback || packet->type() == mqtt::kDisconnect) toBroker.write(packet->bytes);
      }
    }
    toBroker.drain(kFrontSessionMillis);
    // The broker's side is closed after all of it (the client's last acknowledgements
    // before its DISCONNECT, say) and the broker has closed its own: a socket closed
    // while the broker's bytes wait unread in it resets the connection, and the broker
    // drops what it had not read yet. What it acknowledges meanwhile of the client's
    // publishes is journalled as taken and known when the client sends it again.
    ::shutdown(broker, SHUT_WR);
    frontAwaitEnd(broker, kFrontSessionMillis, fromBroker, brokerTook);
    toClient.drain(kFrontSessionMillis);
  }
  noteUnacknowledged();
  finish();
}

}  // namespace standin
