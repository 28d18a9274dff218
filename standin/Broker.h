#pragma once
// The stand-in's MQTT broker: Debian's `mosquitto` executable run as a child
// process with a configuration written here (one listener on 127.0.0.1 at a free
// port, its log and its persistence in the given folder, so that the messages it
// queued for a persistent session outlive a restart). Never the system's broker
// service. Stopped by its own process id; it also ends when the process that
// started it ends. Not thread-safe: one owner.
//
// Only the IM front may connect: the broker takes one user, whose password is
// made afresh for each Broker object from a cryptographic random source, kept in
// memory and written to the broker's password file only as a salted PBKDF2 digest
// (the form mosquitto_passwd writes). A test broker may take anyone instead.
//
// Supervised (watch()), a broker that ends by itself — killed, crashed — is reaped
// and started again on the same port and folder; its persistence file, saved only
// when it last stopped, is set aside (unless keepSaveAfterDeath()), and the front
// hands the broker again what its journal holds; the stand-in's log says so. The owner's own stop() and restart()
// are not mistaken for a death (a broker stopped by its owner saves all it holds).
#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace kit::net {
class PortHold;
}

namespace standin {

enum class BrokerAccess {
  FrontOnly,  // the front's user and password, nobody else
  Anyone,     // anonymous clients too (tests of the MQTT client against a real broker)
};

class Broker {
 public:
  // `folder` holds mosquitto.conf, mosquitto.log, the password file and the
  // persistence file (made when missing, and set to 0700 at every start: the
  // persistence file holds the chats queued for offline users).
  explicit Broker(std::string folder, BrokerAccess access = BrokerAccess::FrontOnly);
  ~Broker();  // stops watching, then stop()
  Broker(const Broker&) = delete;
  Broker& operator=(const Broker&) = delete;

  // Starts the broker and waits until it accepts connections. The first start picks
  // a free port; later ones (restart) use the same port again.
  bool start();
  void stop();
  bool restart();
  bool isRunning() const;

  // From now on a broker that ends without stop() is started again (retried with a
  // growing pause while it fails); `restarted` is then called on the watcher's own
  // thread. `died`, when given, is called on that thread before the broker is started
  // again, its save not yet set aside (under the broker's lock: it must not call the
  // broker). Once per Broker.
  void watch(std::function<void()> restarted = {}, std::function<void()> died = {});
  // Times the watcher brought the broker back.
  int restarts() const;
  // While set, a broker that died keeps the save of its last stop and comes back with
  // what it held then: the front's journal was found damaged, so the save is the
  // better source of what waited before this run, and the front hands the broker again
  // only what its journal took since (ImFront::brokerRestarted()).
  void keepSaveAfterDeath(bool keep);
  // The next start sets the save aside whatever it holds: the front's journal holds
  // more than it (ImFront::journalSupersedesSave()).
  void discardSaveAtNextStart();
  std::string savePath() const { return m_folder + "/mosquitto.db"; }

  std::uint16_t port() const { return m_port; }
  pid_t pid() const;
  const std::string& folder() const { return m_folder; }
  // The login the front connects with (never logged).
  const std::string& frontUser() const { return m_frontUser; }
  const std::string& frontPassword() const { return m_frontPassword; }

  static constexpr const char* kExecutable = "/usr/sbin/mosquitto";

 private:
  bool writeConfiguration() const;
  bool writePasswordFile() const;
  bool waitUntilAccepting() const;
  // start() and stop() with m_mutex held.
  bool startLocked();
  void stopLocked();
  void watchLoop();

  std::string m_folder;
  BrokerAccess m_access;
  std::string m_frontUser = "front";
  std::string m_frontPassword;
  std::uint16_t m_port = 0;
  // The port stays ours while the broker is down between a stop and a start.
  std::unique_ptr<kit::net::PortHold> m_portHold;
  // The child's process id and the watcher's state, under m_mutex.
  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  pid_t m_pid = -1;
  int m_restarts = 0;
  bool m_unwatch = false;
  int m_watchWake = -1;  // an eventfd that ends the watcher's wait on the child
  // The broker ended without saving (killed, crashed): its save is older than what
  // it held, and is not taken up at the next start.
  bool m_saveStale = false;
  bool m_keepSaveAfterDeath = false;
  bool m_discardSave = false;
  std::function<void()> m_restarted;
  std::function<void()> m_died;
  std::thread m_watcher;
};

// The broker of a test executable: started on first use in a folder of its own
// under the temporary directory (whether it runs says isRunning(); without the
// mosquitto executable it does not). It takes anyone: the IM library's tests speak
// to it directly. stopSharedTestBroker() stops it and removes the folder; both are
// for the main thread.
Broker& sharedTestBroker();
void stopSharedTestBroker();

}  // namespace standin
