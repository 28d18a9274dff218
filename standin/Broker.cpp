#include "standin/Broker.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "kit/foundation/Log.h"
#include "kit/foundation/Text.h"
#include "kit/net/ListenSocket.h"

namespace standin {
namespace {

bool brokerAccepts(std::uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return ok;
}

std::string brokerRandomBytes(std::size_t count) {
  std::string bytes(count, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(count)) != 1) return {};
  return bytes;
}

std::string brokerBase64(const std::string& bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                               reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
  return out;
}

// A password file line as mosquitto_passwd writes it: "$7$", PBKDF2-HMAC-SHA512 with
// 101 iterations over a 12-byte salt, salt and digest in base64.
std::string brokerPasswordLine(const std::string& user, const std::string& password) {
  constexpr int kIterations = 101;
  const std::string salt = brokerRandomBytes(12);
  std::string digest(64, '\0');
  if (salt.empty() ||
      PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                        reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()), kIterations,
                        EVP_sha512(), static_cast<int>(digest.size()),
                        reinterpret_cast<unsigned char*>(digest.data())) != 1)
    return {};
  return user + ":$7$" + std::to_string(kIterations) + "$" + brokerBase64(salt) + "$" + brokerBase64(digest) + "\n";
}

// Writes `text` as the whole of the file at `path`, readable by its owner alone (an
// older file of a wider mode is narrowed first).
bool brokerWritePrivateFile(const std::string& path, const std::string& text) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  bool ok = ::fchmod(fd, 0600) == 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  return ::close(fd) == 0 && ok;
}

}  // namespace

Broker::Broker(std::string folder, BrokerAccess access)
    : m_folder(std::move(folder)), m_access(access), m_frontPassword(kit::text::hexEncode(brokerRandomBytes(24))) {}

Broker::~Broker() {
  {
    std::lock_guard lock(m_mutex);
    m_unwatch = true;
  }
  m_changed.notify_all();
  if (m_watchWake >= 0) {
    std::uint64_t one = 1;
    (void)!::write(m_watchWake, &one, sizeof one);
  }
  if (m_watcher.joinable()) m_watcher.join();
  if (m_watchWake >= 0) ::close(m_watchWake);
  stop();
}

bool Broker::writeConfiguration() const {
  // The folder is the broker's alone: it holds the queued chats of offline users
  // (the persistence file, which mosquitto writes with its own mode) and the log.
  std::error_code error;
  std::filesystem::create_directories(m_folder, error);
  std::filesystem::permissions(m_folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace,
                               error);
  if (error) {
    kit::log::error("standin: cannot keep the broker's folder " + m_folder + " to its owner: " + error.message());
    return false;
  }
  std::ostringstream out;
  out << "# Written by the stand-in; one loopback listener for its IM front.\n"
      << "listener " << m_port << " 127.0.0.1\n";
  if (m_access == BrokerAccess::FrontOnly)
    out << "allow_anonymous false\n"
        << "password_file " << m_folder << "/passwords\n";
  else
    out << "allow_anonymous true\n";
  // Persistent sessions keep what they queued across a restart: the broker saves all
  // it holds as it stops, and only then (each save rewrites the whole store, so a
  // save per change costs the square of what waits). What it took since a save that
  // a crash left behind is in the IM front's journal, which hands it again; such a
  // save is removed before the next start (see startLocked()).
  out << "persistence true\n"
      << "persistence_location " << m_folder << "/\n"
      << "autosave_interval 0\n"
      // A persistent session's queue holds every text that waits for an offline
      // receiver: past the limit the broker drops what it already acknowledged to
      // its sender (its default keeps 1 000).
      << "max_queued_messages 100000\n"
      // What a receiver's session holds goes out with up to this many unacknowledged
      // at once (the broker's default of 20 makes a backlog a round trip per 20 texts).
      << "max_inflight_messages 1000\n"
      << "log_dest file " << m_folder << "/mosquitto.log\n"
      << "log_type error\nlog_type warning\nlog_type notice\nlog_type information\n";
  // Run as the user that started it: as root it would switch to its own user, who
  // cannot write the log here.
  if (::geteuid() == 0) out << "user root\n";
  // Private like the rest of the folder (it names the password file and the log).
  if (!brokerWritePrivateFile(m_folder + "/mosquitto.conf", out.str())) {
    kit::log::error("standin: cannot write the broker's configuration in " + m_folder);
    return false;
  }
  return true;
}

bool Broker::writePasswordFile() const {
  const std::string line = brokerPasswordLine(m_frontUser, m_frontPassword);
  if (m_frontPassword.empty() || line.empty()) return false;
  return brokerWritePrivateFile(m_folder + "/passwords", line);
}

bool Broker::waitUntilAccepting() const {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  while (Clock::now() < deadline) {
    if (brokerAccepts(m_port)) return true;
    int status = 0;
    if (::waitpid(m_pid, &status, WNOHANG) == m_pid) return false;  // it ended
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

bool Broker::start() {
  std::lock_guard lock(m_mutex);
  return startLocked();
}

void Broker::stop() {
  std::lock_guard lock(m_mutex);
  stopLocked();
}

bool Broker::restart() {
  std::lock_guard lock(m_mutex);
  stopLocked();
  return startLocked();
}

bool Broker::isRunning() const {
  std::lock_guard lock(m_mutex);
  return m_pid > 0;
}

pid_t Broker::pid() const {
  std::lock_guard lock(m_mutex);
  return m_pid;
}

void Broker::keepSaveAfterDeath(bool keep) {
  std::lock_guard lock(m_mutex);
  m_keepSaveAfterDeath = keep;
}

void Broker::discardSaveAtNextStart() {
  std::lock_guard lock(m_mutex);
  m_discardSave = true;
}

int Broker::restarts() const {
  std::lock_guard lock(m_mutex);
  return m_restarts;
}

bool Broker::startLocked() {
  if (m_pid > 0) return true;
  if (!m_portHold) {
    m_portHold = std::make_unique<kit::net::PortHold>();
    m_port = m_portHold->port();
  }
  if (m_port == 0 || !writeConfiguration()) return false;
  // A broker that did not stop by our hand left a save from its last stop, which
  // still holds what was delivered since and lacks what was taken since: it starts
  // empty instead, and the front hands it again what waits.
  if (m_discardSave) {
    std::error_code error;
    if (std::filesystem::remove(savePath(), error))
      kit::log::print("standin: the broker's save was set aside: the IM front's journal holds what waits, and hands "
                      "it to the broker");
  } else if (m_saveStale && m_keepSaveAfterDeath) {
    if (std::filesystem::exists(m_folder + "/mosquitto.db"))
      kit::log::print("standin: the broker's save from before it died is kept (the IM front's journal was found "
                      "damaged); the front hands it again what its journal took since");
  } else if (m_saveStale) {
    std::error_code error;
    if (std::filesystem::remove(m_folder + "/mosquitto.db", error))
      kit::log::print("standin: the broker's save from before it died was set aside; the IM front hands it again "
                      "what waits");
  }
  m_saveStale = false;
  m_discardSave = false;
  if (m_access == BrokerAccess::FrontOnly && !writePasswordFile()) {
    kit::log::error("standin: cannot write the broker's password file in " + m_folder);
    return false;
  }
  const std::string config = m_folder + "/mosquitto.conf";
  const pid_t parent = ::getpid();
  pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    // Ends with the stand-in, however the stand-in ends.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(127);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // What the broker writes (persistence, log) is for the stand-in's user alone.
    ::umask(077);
    ::execl(kExecutable, kExecutable, "-c", config.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  m_pid = pid;
  if (!waitUntilAccepting()) {
    kit::log::line("standin: the broker did not start; see " + m_folder + "/mosquitto.log");
    stopLocked();
    return false;
  }
  m_changed.notify_all();
  return true;
}

void Broker::stopLocked() {
  if (m_pid <= 0) return;
  ::kill(m_pid, SIGTERM);
  int status = 0;
  for (int i = 0; i < 250; ++i) {
    if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
      m_pid = -1;
      // Saved as it stopped only when it ended by the SIGTERM (it had died before, say).
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) m_saveStale = true;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(m_pid, SIGKILL);
  ::waitpid(m_pid, &status, 0);
  m_pid = -1;
  m_saveStale = true;
}

// --- Supervision ------------------------------------------------------------------------

void Broker::watch(std::function<void()> restarted, std::function<void()> died) {
  std::lock_guard lock(m_mutex);
  if (m_watcher.joinable()) return;
  m_restarted = std::move(restarted);
  m_died = std::move(died);
  m_watchWake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  m_watcher = std::thread([this] { watchLoop(); });
}

namespace {

std::string brokerEnding(int status) {
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  return "with status " + std::to_string(WEXITSTATUS(status));
}

}  // namespace

// The watcher's thread: waits on the child's process descriptor (or, without one,
// looks twice a second) and on its wake descriptor. Only the owner's stop() and
// start() change m_pid besides it, under the same lock; a child that is gone while
// m_pid still names it ended by itself.
void Broker::watchLoop() {
  for (;;) {
    pid_t watched;
    {
      std::unique_lock lock(m_mutex);
      m_changed.wait(lock, [this] { return m_unwatch || m_pid > 0; });
      if (m_unwatch) return;
      watched = m_pid;
    }
    const int child = static_cast<int>(::syscall(SYS_pidfd_open, watched, 0));
    pollfd fds[2] = {{m_watchWake, POLLIN, 0}, {child, POLLIN, 0}};
    if (::poll(fds, child >= 0 ? 2 : 1, child >= 0 ? -1 : 500) < 0 && errno != EINTR) {
      if (child >= 0) ::close(child);
      kit::log::error("standin: the broker's watcher cannot wait; it stops watching");
      return;
    }
    if (child >= 0) ::close(child);

    std::function<void()> restarted;
    {
      std::unique_lock lock(m_mutex);
      if (m_unwatch) return;
      int status = 0;
      if (m_pid != watched || ::waitpid(watched, &status, WNOHANG) != watched) continue;
      m_pid = -1;
      m_saveStale = true;
      kit::log::warning("standin: the broker (process ", std::to_string(watched), ") ended ", brokerEnding(status),
                        "; starting it again on port ", std::to_string(m_port));
      if (m_died) m_died();
      // A start that fails (the port taken meanwhile, say) is tried again after a
      // pause that doubles up to half a minute.
      for (auto pause = std::chrono::milliseconds(500); !startLocked();
           pause = std::min<std::chrono::milliseconds>(pause * 2, std::chrono::seconds(30))) {
        kit::log::error("standin: the broker did not start again; next try in ", std::to_string(pause.count()),
                        " ms");
        if (m_changed.wait_for(lock, pause, [this] { return m_unwatch; })) return;
      }
      ++m_restarts;
      kit::log::print("standin: the broker is back on port ", std::to_string(m_port), " (process ",
                      std::to_string(m_pid), ")");
      restarted = m_restarted;
    }
    if (restarted) restarted();
  }
}

namespace {
Broker* g_sharedTestBroker = nullptr;
std::string g_sharedTestBrokerFolder;
}  // namespace

Broker& sharedTestBroker() {
  if (!g_sharedTestBroker) {
    g_sharedTestBrokerFolder =
        (std::filesystem::temp_directory_path() / ("hl-broker-" + std::to_string(::getpid()))).string();
    g_sharedTestBroker = new Broker(g_sharedTestBrokerFolder, BrokerAccess::Anyone);
    if (!g_sharedTestBroker->start()) kit::log::error("standin: the test broker did not start");
  }
  return *g_sharedTestBroker;
}

void stopSharedTestBroker() {
  if (!g_sharedTestBroker) return;
  delete g_sharedTestBroker;
  g_sharedTestBroker = nullptr;
  std::error_code error;
  std::filesystem::remove_all(g_sharedTestBrokerFolder, error);
}

}  // namespace standin
