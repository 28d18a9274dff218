#include "kit/net/ListenSocket.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace kit::net {
namespace {

// A loopback TCP socket, bound to `port` (errno kept on failure); -1 when it was refused.
int boundTo(std::uint16_t port, bool reuseAddress) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (reuseAddress) exclusiveListenSocket(fd);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

// A held port is the server's alone while it is down: anyone else's bind fails, the
// server's own (SO_REUSEADDR) succeeds and listens, again after each stop, and once
// the hold ends the port is free for all.
TEST(PortHoldTest, AHeldPortTakesOnlyTheServerThatComesBack) {
  std::uint16_t port = 0;
  {
    PortHold hold;
    port = hold.port();
    ASSERT_NE(port, 0);
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round);
      errno = 0;
      EXPECT_EQ(boundTo(port, false), -1);
      EXPECT_EQ(errno, EADDRINUSE);
      const int server = boundTo(port, true);
      ASSERT_GE(server, 0);
      EXPECT_EQ(::listen(server, 4), 0);
      ::close(server);
    }
    // Holding a port that a server listens on is refused.
    const int server = boundTo(port, true);
    ASSERT_EQ(::listen(server, 4), 0);
    EXPECT_EQ(PortHold(port).port(), 0);
    ::close(server);
  }
  const int anyone = boundTo(port, false);
  EXPECT_GE(anyone, 0);
  if (anyone >= 0) ::close(anyone);
}

}  // namespace
}  // namespace kit::net
