/*
 * Listens on a loopback port and passes connections on to the configured target, changing only the
 * MQTT CONNECT that opens them. start() runs acceptLoop() on its own thread, which gives a new
 * connection a further thread in relay(). That thread rewrites the first packet, connects to the
 * target and then copies bytes both ways. m_mutex guards the connection list, the target and the
 * closing of connection sockets. stop() merely shuts those sockets down to wake the threads, which
 * close them themselves.
 */
#include "im/net/ImqConnectRelay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace hl::im {
namespace {

// A CONNECT of our own client is a few hundred bytes; anything this large is not one.
constexpr std::size_t kRelayMaxConnect = 1 << 20;
constexpr std::string_view kRelayMqisdpHeader{"\x00\x06MQIsdp\x03", 9};
constexpr std::string_view kRelayImqName{"\x00\x03IMQ", 5};
// How long the real connection may take to open.
constexpr int kRelayConnectMillis = 10000;

// Loops because send() may take only part of the data. MSG_NOSIGNAL turns a closed peer into an
// error return instead of SIGPIPE.
bool relayWriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Opens a TCP connection to host:port, giving up after kRelayConnectMillis or when
// `stopping` is set. -1 on failure.
int relayOpenTarget(const std::string& host, std::uint16_t port, const std::atomic<bool>& stopping) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  std::string service = std::to_string(port);
  if (host.empty() || ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0) return -1;
  int result = -1;
  for (addrinfo* entry = found; entry && result < 0 && !stopping; entry = entry->ai_next) {
    int fd = ::socket(entry->ai_family, entry->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, entry->ai_protocol);
    if (fd < 0) continue;
    int rc = ::connect(fd, entry->ai_addr, entry->ai_addrlen);
    if (rc != 0 && errno == EINPROGRESS) {
      // Waits in 100 steps of 100 ms for one address, so that a set `stopping` is noticed within
      // about one step. rc keeps its failure value if the steps run out.
      for (int waited = 0; waited < kRelayConnectMillis && !stopping; waited += 100) {
        pollfd p{fd, POLLOUT, 0};
        int ready = ::poll(&p, 1, 100);
        if (ready < 0 && errno != EINTR) break;
        if (ready > 0) {
          int error = 0;
          socklen_t len = sizeof error;
          ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len);
          rc = error == 0 ? 0 : -1;
          break;
        }
      }
    }
    if (rc == 0 && !stopping) {
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      int one = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      result = fd;
    } else {
      ::close(fd);
    }
  }
  ::freeaddrinfo(found);
  return result;
}

// Header, length bytes and remaining length of a packet whose length is complete.
std::size_t relayPacketSize(std::string_view bytes) {
  // The loop checks no bounds, so the length field must be complete. 10 0C gives i = 1 and r = 12,
  // hence 14.
  std::size_t r = 0, shift = 0, i = 1;
  for (;; ++i) {
    auto byte = static_cast<unsigned char>(bytes[i]);
    r |= static_cast<std::size_t>(byte & 0x7F) << shift;
    shift += 7;
    if (!(byte & 0x80)) break;
  }
  return i + 1 + r;
}

}  // namespace

// One accepted client and its target socket. A descriptor is -1 while absent or once closed;
// `finished` is set last and marks the entry ready for reapFinished().
struct ImqConnectRelay::Connection {
  std::thread thread;
  int local = -1;
  int remote = -1;
  std::atomic<bool> finished{false};
};

ImqConnectRelay::ImqConnectRelay() = default;

ImqConnectRelay::~ImqConnectRelay() { stop(); }

// Returns true at once if already listening. Nothing here clears m_stopping, so after stop() it
// returns false.
bool ImqConnectRelay::start() {
  std::lock_guard lock(m_mutex);
  if (m_listener >= 0) return true;
  if (m_stopping) return false;
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t len = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &len) != 0) {
    ::close(fd);
    return false;
  }
  m_listener = fd;
  m_port = ntohs(address.sin_port);
  m_acceptThread = std::thread([this] { acceptLoop(); });
  return true;
}

// Reaches connections that have not yet copied the target in relay(); the others keep the old one.
void ImqConnectRelay::setTarget(const std::string& host, std::uint16_t port) {
  std::lock_guard lock(m_mutex);
  m_host = host;
  m_targetPort = port;
}

void ImqConnectRelay::stop() {
  std::list<std::shared_ptr<Connection>> connections;
  {
    std::lock_guard lock(m_mutex);
    m_stopping = true;
    // shutdown() ends blocking calls on a socket but keeps its descriptor number reserved, so no
    // thread can end up using a number that now belongs to another socket.
    if (m_listener >= 0) ::shutdown(m_listener, SHUT_RDWR);
    for (auto& connection : m_connections) {
      if (connection->local >= 0) ::shutdown(connection->local, SHUT_RDWR);
      if (connection->remote >= 0) ::shutdown(connection->remote, SHUT_RDWR);
    }
  }
  // Joined without m_mutex, which acceptLoop() may be waiting for, and before the swap, so that no
  // connection is added after it.
  if (m_acceptThread.joinable()) m_acceptThread.join();
  {
    std::lock_guard lock(m_mutex);
    connections.swap(m_connections);
    if (m_listener >= 0) ::close(m_listener);
    m_listener = -1;
  }
  for (auto& connection : connections)
    if (connection->thread.joinable()) connection->thread.join();
}

// Finished connections stay in the list until the next accept or stop(), so its size alone could
// count too many.
std::size_t ImqConnectRelay::openConnections() const {
  std::lock_guard lock(m_mutex);
  std::size_t open = 0;
  for (const auto& connection : m_connections)
    if (!connection->finished) ++open;
  return open;
}

// A std::thread must be joined before it is destroyed, so finished entries move to `done` and are
// joined once the lock is released.
void ImqConnectRelay::reapFinished() {
  std::list<std::shared_ptr<Connection>> done;
  {
    std::lock_guard lock(m_mutex);
    for (auto it = m_connections.begin(); it != m_connections.end();) {
      if ((*it)->finished) {
        done.push_back(*it);
        it = m_connections.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& connection : done) connection->thread.join();
}

void ImqConnectRelay::acceptLoop() {
  while (!m_stopping) {
    int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      break;  // shut down
    }
    reapFinished();
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    auto connection = std::make_shared<Connection>();
    connection->local = fd;
    std::lock_guard lock(m_mutex);
    // stop() may already have walked the list; a connection added now would miss its shutdown, and
    // joining its thread could block.
    if (m_stopping) {
      ::close(fd);
      break;
    }
    m_connections.push_back(connection);
    connection->thread = std::thread([this, connection] { relay(connection); });
  }
}

void ImqConnectRelay::relay(const std::shared_ptr<Connection>& connection) {
  // Closing and resetting to -1 under m_mutex keeps stop() from shutting down a descriptor number
  // that has since been reused.
  auto closeBoth = [&] {
    std::lock_guard lock(m_mutex);
    if (connection->local >= 0) ::close(connection->local);
    if (connection->remote >= 0) ::close(connection->remote);
    connection->local = connection->remote = -1;
    connection->finished = true;
  };
  const int local = connection->local;

  // The first packet, however it is split.
  std::string first;
  char buffer[65536];
  long missing;
  while ((missing = missingForFirstPacket(first)) > 0) {
    ssize_t n = ::recv(local, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return closeBoth();
    first.append(buffer, static_cast<std::size_t>(n));
  }
  if (missing < 0) return closeBoth();
  // `first` may hold more than the CONNECT, as recv() knows no packet borders. Only the packet is
  // rewritten; the rest follows it unchanged.
  const std::size_t packetSize = relayPacketSize(first);
  auto rewritten = rewriteConnect(std::string_view(first).substr(0, packetSize));
  if (!rewritten) return closeBoth();

  std::string host;
  std::uint16_t port;
  {
    std::lock_guard lock(m_mutex);
    host = m_host;
    port = m_targetPort;
  }
  int remote = relayOpenTarget(host, port, m_stopping);
  if (remote < 0) return closeBoth();
  {
    std::lock_guard lock(m_mutex);
    connection->remote = remote;
    // stop() may have run while `remote` was still -1 and so missed it. This check, under the same
    // lock, shuts it down instead.
    if (m_stopping) ::shutdown(remote, SHUT_RDWR);
  }
  if (!relayWriteAll(remote, rewritten->data(), rewritten->size()) ||
      !relayWriteAll(remote, first.data() + packetSize, first.size() - packetSize))
    return closeBoth();

  // Then bytes both ways, untouched, until either side closes.
  pollfd fds[2] = {{local, POLLIN, 0}, {remote, POLLIN, 0}};
  while (!m_stopping) {
    int ready = ::poll(fds, 2, -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    bool ended = false;
    for (int side = 0; side < 2 && !ended; ++side) {
      // Hang-ups and errors set revents too; recv() reports them as 0 or an error, which ends the
      // relay.
      if (!fds[side].revents) continue;
      ssize_t n = ::recv(fds[side].fd, buffer, sizeof buffer, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0 || !relayWriteAll(fds[1 - side].fd, buffer, static_cast<std::size_t>(n))) ended = true;
    }
    if (ended) break;
  }
  closeBoth();
}

// Uses the relay's own connect code with a flag that stays false, so nothing cancels the wait
// early.
int ImqConnectRelay::openTarget(const std::string& host, std::uint16_t port) {
  const std::atomic<bool> never{false};
  return relayOpenTarget(host, port, never);
}

// A length field cut off after 10 AC asks for 1 more byte; with 10 AC 02 the total is 303, so 300
// are missing.
long ImqConnectRelay::missingForFirstPacket(std::string_view bytes) {
  if (bytes.empty()) return 1;
  if (static_cast<unsigned char>(bytes[0]) != 0x10) return -1;
  std::size_t r = 0, shift = 0;
  for (std::size_t i = 1;; ++i) {
    if (i > 4) return -1;  // a fifth length byte
    if (i >= bytes.size()) return 1;
    auto byte = static_cast<unsigned char>(bytes[i]);
    r |= static_cast<std::size_t>(byte & 0x7F) << shift;
    shift += 7;
    if (!(byte & 0x80)) {
      if (r > kRelayMaxConnect) return -1;
      std::size_t total = i + 1 + r;
      return total > bytes.size() ? static_cast<long>(total - bytes.size()) : 0;
    }
  }
}

std::optional<std::string> ImqConnectRelay::rewriteConnect(std::string_view packet) {
  if (missingForFirstPacket(packet) != 0) return std::nullopt;
  const std::size_t total = relayPacketSize(packet);
  if (packet.size() != total) return std::nullopt;
  std::size_t headerSize = 2;
  while (static_cast<unsigned char>(packet[headerSize - 1]) & 0x80) ++headerSize;
  std::string_view body = packet.substr(headerSize);
  // Name, level, flags and keep-alive at least.
  if (body.size() < 12 || body.substr(0, kRelayMqisdpHeader.size()) != kRelayMqisdpHeader) return std::nullopt;
  std::string out;
  out.reserve(packet.size());
  out.append(packet.substr(0, headerSize));
  out.append(kRelayImqName);
  // A 12-byte body keeps its size: 5 name bytes, 4 copied from the level onwards and 3 zeros. The
  // length field copied above therefore stays right.
  out.append(body.substr(8));  // level onwards
  out.append(3, '\0');
  return out;
}

}  // namespace hl::im
