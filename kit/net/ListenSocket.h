#pragma once
// The socket options of our loopback HTTP servers (the stand-in, the servers of the
// tests): an address left in TIME_WAIT by a server that stopped may be bound again
// (SO_REUSEADDR), but a port another server still listens on is never shared (no
// SO_REUSEPORT, which the HTTP library sets by default), so binding it fails and the
// server says so instead of two servers answering on one port.
//
//   server.set_socket_options(kit::net::exclusiveListenSocket);
#include <sys/socket.h>

namespace kit::net {

inline void exclusiveListenSocket(int socket) {
  int yes = 1;
  setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

}  // namespace kit::net
