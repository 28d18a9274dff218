#pragma once
// The in-process relay that makes libmosquitto speak the service's CONNECT.
//
// libmosquitto writes an MQTT 3.1 CONNECT ("MQIsdp", level 3); the service's broker
// wants the same packet under the name "IMQ" with three zero bytes after its fields,
// the remaining length unchanged. The client connects libmosquitto to this relay's
// loopback listener instead of the broker; for every connection accepted, the relay
// reads the first packet, rewrites it, opens the real connection to the target and
// then copies bytes both ways untouched. When either side closes, both are closed. A
// first packet that is not a 3.1 CONNECT closes the connection without a word.
//
// The listener lives as long as the relay, so libmosquitto's reconnect (which goes
// back to the same address) finds it again. Thread-safe; stop() joins every thread.
#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace hl::im {

class ImqConnectRelay {
 public:
  ImqConnectRelay();
  ~ImqConnectRelay();
  ImqConnectRelay(const ImqConnectRelay&) = delete;
  ImqConnectRelay& operator=(const ImqConnectRelay&) = delete;

  // Listens on 127.0.0.1 at a port the system picks (once; later calls only answer
  // whether it listens).
  bool start();
  // Where accepted connections go; read when each connection is accepted.
  void setTarget(const std::string& host, std::uint16_t port);
  std::uint16_t port() const { return m_port; }
  // Closes the listener and every connection and waits for their threads.
  void stop();
  // Connections being relayed now (tests).
  std::size_t openConnections() const;

  // --- The rewrite ----------------------------------------------------------------------
  // Bytes needed before the first packet is complete: 0 when `bytes` holds it whole,
  // -1 when the bytes can never start an acceptable packet, otherwise how many more
  // are needed at least.
  static long missingForFirstPacket(std::string_view bytes);
  // The "IMQ" form of one whole MQTT 3.1 CONNECT packet; nullopt when the packet is
  // not one (other type, other protocol name or level, lengths that disagree).
  static std::optional<std::string> rewriteConnect(std::string_view packet);
  // A blocking TCP connection to host:port with TCP_NODELAY, given up after 10 s; -1
  // when it cannot be opened.
  static int openTarget(const std::string& host, std::uint16_t port);

 private:
  struct Connection;
  void acceptLoop();
  void relay(const std::shared_ptr<Connection>& connection);
  void reapFinished();

  mutable std::mutex m_mutex;
  int m_listener = -1;
  std::uint16_t m_port = 0;
  std::string m_host;
  std::uint16_t m_targetPort = 0;
  std::atomic<bool> m_stopping{false};
  std::thread m_acceptThread;
  std::list<std::shared_ptr<Connection>> m_connections;
};

}  // namespace hl::im
