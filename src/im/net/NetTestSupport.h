#pragma once
// For the MQTT tests: loopback sockets that record what reaches them and send what
// a test tells them to. Reads wait on the socket with a real-time limit (they never
// sleep), so a busy machine only makes them slower.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hl::im::testing {

inline bool netWriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Reads until `count` bytes are in (or the peer closes, or `seconds` pass).
inline std::string netReadExactly(int fd, std::size_t count, int seconds = 20) {
  std::string out;
  char buffer[65536];
  while (out.size() < count) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, seconds * 1000) <= 0) break;
    ssize_t n = ::recv(fd, buffer, std::min(sizeof buffer, count - out.size()), 0);
    if (n <= 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return out;
}

// True when the peer closes the connection (after any bytes) within `seconds`.
inline bool netClosedByPeer(int fd, int seconds = 20) {
  char buffer[4096];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, seconds * 1000) <= 0) return false;
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return true;
  }
}

inline int netConnectLoopback(std::uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// A listener on 127.0.0.1 at a port the system picks; accept() takes one connection.
class LoopbackListener {
 public:
  LoopbackListener() {
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof address;
    ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(m_fd, 8);
    ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &len);
    m_port = ntohs(address.sin_port);
  }
  ~LoopbackListener() {
    closeAccepted();
    ::close(m_fd);
  }
  std::uint16_t port() const { return m_port; }
  // The next connection, or -1 when none comes within `seconds`.
  int accept(int seconds = 20) {
    pollfd p{m_fd, POLLIN, 0};
    if (::poll(&p, 1, seconds * 1000) <= 0) return -1;
    closeAccepted();
    m_accepted = ::accept(m_fd, nullptr, nullptr);
    return m_accepted;
  }
  void closeAccepted() {
    if (m_accepted >= 0) ::close(m_accepted);
    m_accepted = -1;
  }

 private:
  int m_fd = -1;
  int m_accepted = -1;
  std::uint16_t m_port = 0;
};

}  // namespace hl::im::testing
