#pragma once
// The socket options of our loopback HTTP servers (the stand-in, the servers of the
// tests): an address left in TIME_WAIT by a server that stopped may be bound again
// (SO_REUSEADDR), but a port another server still listens on is never shared (no
// SO_REUSEPORT, which the HTTP library sets by default), so binding it fails and the
// server says so instead of two servers answering on one port.
//
//   server.set_socket_options(kit::net::exclusiveListenSocket);
//   ... bind, start the thread that calls listen_after_bind() ...
//   kit::net::waitUntilListening(server);
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <thread>

namespace kit::net {

inline void exclusiveListenSocket(int socket) {
  int yes = 1;
  setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

// A socket listening on 127.0.0.1 at a port the system picks, written to `port`; -1
// when it could not be made. For the small servers of tests and benchmarks.
inline int listenOnLoopback(int backlog, std::uint16_t& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, backlog) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(fd);
    return -1;
  }
  port = ntohs(address.sin_port);
  return fd;
}

// Waits (up to ten seconds) until a server whose listening thread was just started
// runs. The HTTP library forgets a stop() that comes before that, and the thread
// then never ends: on a busy machine a server stopped right after it was started
// hung its owner's join.
template <class Server>
void waitUntilListening(const Server& server) {
  for (int i = 0; i < 10000 && !server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// A loopback port kept for a server that stops and starts again on it (a broker or a
// front brought back after a fault). While the server is down nothing else on the
// machine may take the port: neither a connection's own end, which the system picks
// from the ports nobody bound, nor another server asking for a free one. It is a socket
// bound with SO_REUSEADDR that never listens, so the server itself (binding with
// SO_REUSEADDR too) still may. Closed with the object.
class PortHold {
 public:
  // Holds `port` on 127.0.0.1, or a free port the system picks for 0; port() is 0
  // when it could not be held.
  explicit PortHold(std::uint16_t port = 0) {
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0) return;
    exclusiveListenSocket(m_fd);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    socklen_t length = sizeof address;
    if (::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      ::close(m_fd);
      m_fd = -1;
      return;
    }
    m_port = ntohs(address.sin_port);
  }
  ~PortHold() {
    if (m_fd >= 0) ::close(m_fd);
  }
  PortHold(const PortHold&) = delete;
  PortHold& operator=(const PortHold&) = delete;
  std::uint16_t port() const { return m_port; }

 private:
  int m_fd = -1;
  std::uint16_t m_port = 0;
};

}  // namespace kit::net
