#include "standin/Broker.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "kit/foundation/Log.h"

namespace standin {
namespace {

std::uint16_t brokerFreePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof address;
  std::uint16_t port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &len) == 0)
    port = ntohs(address.sin_port);
  ::close(fd);
  return port;
}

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

}  // namespace

Broker::Broker(std::string folder) : m_folder(std::move(folder)) {}

Broker::~Broker() { stop(); }

bool Broker::writeConfiguration() const {
  std::error_code error;
  std::filesystem::create_directories(m_folder, error);
  std::ofstream out(m_folder + "/mosquitto.conf", std::ios::trunc);
  out << "# Written by the stand-in; one loopback listener for its IM front.\n"
      << "listener " << m_port << " 127.0.0.1\n"
      << "allow_anonymous true\n"
      << "persistence false\n"
      << "log_dest file " << m_folder << "/mosquitto.log\n"
      << "log_type error\nlog_type warning\nlog_type notice\nlog_type information\n";
  // Run as the user that started it: as root it would switch to its own user, who
  // cannot write the log here.
  if (::geteuid() == 0) out << "user root\n";
  return static_cast<bool>(out);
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
  if (m_pid > 0) return true;
  if (m_port == 0) m_port = brokerFreePort();
  if (m_port == 0 || !writeConfiguration()) return false;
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
    ::execl(kExecutable, kExecutable, "-c", config.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  m_pid = pid;
  if (!waitUntilAccepting()) {
    kit::log::line("standin: the broker did not start; see " + m_folder + "/mosquitto.log");
    stop();
    return false;
  }
  return true;
}

void Broker::stop() {
  if (m_pid <= 0) return;
  ::kill(m_pid, SIGTERM);
  int status = 0;
  for (int i = 0; i < 250; ++i) {
    if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
      m_pid = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(m_pid, SIGKILL);
  ::waitpid(m_pid, &status, 0);
  m_pid = -1;
}

bool Broker::restart() {
  stop();
  return start();
}

namespace {
Broker* g_sharedTestBroker = nullptr;
std::string g_sharedTestBrokerFolder;
}  // namespace

Broker& sharedTestBroker() {
  if (!g_sharedTestBroker) {
    g_sharedTestBrokerFolder =
        (std::filesystem::temp_directory_path() / ("hl-broker-" + std::to_string(::getpid()))).string();
    g_sharedTestBroker = new Broker(g_sharedTestBrokerFolder);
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
