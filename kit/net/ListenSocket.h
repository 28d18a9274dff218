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
#include <sys/socket.h>

#include <chrono>
#include <thread>

namespace kit::net {

inline void exclusiveListenSocket(int socket) {
  int yes = 1;
  setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

// Waits (up to ten seconds) until a server whose listening thread was just started
// runs. The HTTP library forgets a stop() that comes before that, and the thread
// then never ends: on a busy machine a server stopped right after it was started
// hung its owner's join.
template <class Server>
void waitUntilListening(const Server& server) {
  for (int i = 0; i < 10000 && !server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace kit::net
