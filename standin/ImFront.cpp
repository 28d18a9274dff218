#include "standin/ImFront.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <set>

#include "kit/foundation/Config.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Text.h"
#include "kit/net/ListenSocket.h"
#include "standin/MqttFrames.h"

namespace standin {
namespace {

// How long a new connection may take to send its CONNECT, and the broker its CONNACK.
constexpr int kFrontFirstPacketMillis = 30000;

bool frontWriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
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
  std::string identification;  // set once accepted
  std::string userId;
  bool live = false;
  bool dropRequested = false;
  bool refreshRequested = false;
  std::atomic<bool> finished{false};
};

ImFront::ImFront(StandinStore& store)
    : m_store(store), m_prefix(kit::Config::shared().string("servers.imBroker.prefix", "t")) {}

ImFront::~ImFront() { stop(); }

bool ImFront::start(std::uint16_t port, std::uint16_t brokerPort) {
  std::lock_guard lock(m_mutex);
  if (m_listener >= 0) return true;
  m_brokerPort = brokerPort;
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  socklen_t len = sizeof address;
  // A front started again at once finds its port in TIME_WAIT from the last run.
  if (fd >= 0) kit::net::exclusiveListenSocket(fd);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 64) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &len) != 0) {
    if (fd >= 0) ::close(fd);
    return false;
  }
  m_listener = fd;
  m_port = ntohs(address.sin_port);
  m_stopping = false;
  m_acceptThread = std::thread([this] { acceptLoop(); });
  return true;
}

void ImFront::stop() {
  {
    std::lock_guard lock(m_mutex);
    m_stopping = true;
    if (m_listener >= 0) ::shutdown(m_listener, SHUT_RDWR);
    // Wakes the loops, and the reads of a CONNECT or CONNACK still awaited.
    for (auto& connection : m_connections) {
      wake(*connection);
      if (connection->client >= 0) ::shutdown(connection->client, SHUT_RDWR);
      if (connection->broker >= 0) ::shutdown(connection->broker, SHUT_RDWR);
    }
  }
  if (m_acceptThread.joinable()) m_acceptThread.join();
  std::list<std::shared_ptr<Connection>> connections;
  {
    std::lock_guard lock(m_mutex);
    connections.swap(m_connections);
    if (m_listener >= 0) ::close(m_listener);
    m_listener = -1;
  }
  for (auto& connection : connections)
    if (connection->thread.joinable()) connection->thread.join();
}

void ImFront::setBrokerPort(std::uint16_t port) {
  std::lock_guard lock(m_mutex);
  m_brokerPort = port;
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

void ImFront::refreshSubscriptions(const std::string& userId) {
  std::lock_guard lock(m_mutex);
  for (auto& connection : m_connections) {
    if (connection->userId != userId) continue;
    connection->refreshRequested = true;
    wake(*connection);
  }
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

void ImFront::acceptLoop() {
  while (!m_stopping) {
    int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      break;
    }
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::list<std::shared_ptr<Connection>> done;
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
      break;
    }
    auto connection = std::make_shared<Connection>();
    connection->client = fd;
    connection->wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_connections.push_back(connection);
    connection->thread = std::thread([this, connection] { serve(connection); });
  }
}

void ImFront::serve(const std::shared_ptr<Connection>& connection) {
  Connection& c = *connection;
  auto finish = [&] {
    std::lock_guard lock(m_mutex);
    if (c.client >= 0) ::close(c.client);
    if (c.broker >= 0) ::close(c.broker);
    if (c.wake >= 0) ::close(c.wake);
    c.client = c.broker = c.wake = -1;
    c.live = false;
    c.finished = true;
  };

  mqtt::FrameReader fromClient;
  auto first = frontReadPacket(c.client, fromClient, kFrontFirstPacketMillis);
  auto connect = first ? mqtt::parseImqConnect(*first) : std::nullopt;
  if (!connect) {
    kit::log::line("standin: IM front: not the service's CONNECT; closing");
    return finish();
  }
  std::string userId;
  std::uint8_t code = checkCredentials(connect->clientId, connect->username, connect->password, userId);
  if (code != 0) {
    kit::log::print("standin: IM front: ", connect->clientId, " refused with CONNACK ", std::to_string(code));
    frontWriteAll(c.client, mqtt::connack(code));
    return finish();
  }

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
  mqtt::FrameReader fromBroker(64 << 20);
  if (!frontWriteAll(broker, mqtt::mqisdpConnect(*connect))) return finish();
  auto connack = frontReadPacket(broker, fromBroker, kFrontFirstPacketMillis);
  if (!connack || connack->type() != mqtt::kConnack || connack->body().size() < 2) return finish();
  frontWriteAll(c.client, connack->bytes);
  if (connack->body()[1] != 0) return finish();

  // Subscribed to its own topic and its groups before the client's packets go on.
  const std::string& me = c.identification;
  std::set<std::string> groups;
  for (auto& group : groupsOf(userId)) groups.insert(group);
  std::vector<std::string> topics{"u/m/" + me + "/+"};
  for (const auto& group : groups) topics.push_back("g/m/" + group + "/+");
  std::uint16_t nextId = 1;
  std::optional<std::uint16_t> awaited = nextId;
  if (!frontWriteAll(broker, mqtt::subscribe(nextId++, topics, 1))) return finish();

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

  char buffer[65536];
  for (;;) {
    pollfd fds[3] = {{c.wake, POLLIN, 0}, {broker, POLLIN, 0}, {awaited ? -1 : c.client, POLLIN, 0}};
    if (::poll(fds, 3, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[0].revents) {
      std::uint64_t count;
      (void)!::read(c.wake, &count, sizeof count);
      bool drop, refresh;
      {
        std::lock_guard lock(m_mutex);
        drop = c.dropRequested || m_stopping;
        refresh = c.refreshRequested;
        c.refreshRequested = false;
      }
      if (drop) break;
      if (refresh) {
        std::set<std::string> now;
        for (auto& group : groupsOf(userId)) now.insert(group);
        std::vector<std::string> added, removed;
        for (const auto& g : now)
          if (!groups.count(g)) added.push_back("g/m/" + g + "/+");
        for (const auto& g : groups)
          if (!now.count(g)) removed.push_back("g/m/" + g + "/+");
        groups = std::move(now);
        if (!added.empty() && !frontWriteAll(broker, mqtt::subscribe(nextId++, added, 1))) break;
        if (!removed.empty() && !frontWriteAll(broker, mqtt::unsubscribe(nextId++, removed))) break;
      }
    }
    bool closed = false;
    if (fds[1].revents) {
      ssize_t n = ::recv(broker, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      fromBroker.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
      while (auto packet = fromBroker.next()) {
        std::uint8_t type = packet->type();
        if (type == mqtt::kSuback || type == mqtt::kUnsuback) {
          if (awaited && mqtt::ackMessageId(*packet) == awaited) {
            awaited.reset();
            std::lock_guard lock(m_mutex);
            c.live = true;
          }
          continue;  // the client never subscribed
        }
        if (type == mqtt::kPublish) {
          auto publish = mqtt::parsePublish(*packet);
          if (!publish) {
            closed = true;
            break;
          }
          if (isEcho(publish->topic)) {
            if (publish->qos == 1 && !frontWriteAll(broker, mqtt::puback(publish->messageId))) closed = true;
            continue;
          }
        }
        if (!frontWriteAll(c.client, packet->bytes)) {
          closed = true;
          break;
        }
      }
      if (closed || fromBroker.failed()) break;
    }
    // The client's packets, held until the SUBACK (some may be buffered already).
    if (!awaited && (fds[2].revents || fromClient.buffered() > 0)) {
      if (fds[2].revents) {
        ssize_t n = ::recv(c.client, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        fromClient.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
      }
      while (auto packet = fromClient.next()) {
        std::uint8_t type = packet->type();
        if (type == mqtt::kSubscribe || type == mqtt::kUnsubscribe || type == mqtt::kConnect) {
          kit::log::print("standin: IM front: ", me, " sent a packet of type ", std::to_string(type),
                          " that the service does not take; closing");
          closed = true;
          break;
        }
        if (type == mqtt::kPublish) {
          auto publish = mqtt::parsePublish(*packet);
          if (!publish || !mayPublish(publish->topic)) {
            kit::log::print("standin: IM front: ", me, " published to ",
                            publish ? publish->topic : std::string("(malformed)"), ", not its own; closing");
            ++m_refusedPublishes;
            closed = true;
            break;
          }
        }
        if (!frontWriteAll(broker, packet->bytes)) {
          closed = true;
          break;
        }
      }
      if (closed || fromClient.failed()) break;
    }
  }
  finish();
}

}  // namespace standin
