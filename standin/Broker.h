#pragma once
// The stand-in's MQTT broker: Debian's `mosquitto` executable run as a child
// process with a configuration written here (one listener on 127.0.0.1 at a free
// port, anonymous clients, no persistence, its log in the given folder). Never the
// system's broker service. Stopped by its own process id; it also ends when the
// process that started it ends. Not thread-safe: one owner.
#include <sys/types.h>

#include <cstdint>
#include <string>

namespace standin {

class Broker {
 public:
  // `folder` holds mosquitto.conf and mosquitto.log (made when missing).
  explicit Broker(std::string folder);
  ~Broker();  // stop()
  Broker(const Broker&) = delete;
  Broker& operator=(const Broker&) = delete;

  // Starts the broker and waits until it accepts connections. The first start picks
  // a free port; later ones (restart) use the same port again.
  bool start();
  void stop();
  bool restart();
  bool isRunning() const { return m_pid > 0; }

  std::uint16_t port() const { return m_port; }
  pid_t pid() const { return m_pid; }
  const std::string& folder() const { return m_folder; }

  static constexpr const char* kExecutable = "/usr/sbin/mosquitto";

 private:
  bool writeConfiguration() const;
  bool waitUntilAccepting() const;

  std::string m_folder;
  std::uint16_t m_port = 0;
  pid_t m_pid = -1;
};

// The broker of a test executable: started on first use in a folder of its own
// under the temporary directory (whether it runs says isRunning(); without the
// mosquitto executable it does not). stopSharedTestBroker() stops it and removes the
// folder; both are for the main thread.
Broker& sharedTestBroker();
void stopSharedTestBroker();

}  // namespace standin
