#pragma once
// hl-im-peer run as a second chat identity in its own process, as a second device
// would be: commands in on a pipe, event lines read on a thread. The tests that use
// it name the peer's settings file (its IM service and broker) and home folder.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "kit/foundation/Config.h"
#include "kit/foundation/Json.h"
#include "platform/DES3Util.h"

namespace hl::testing {

// Makes `folder` and writes into it the peers' settings file, config.json: the same
// IM service and broker front as the app's own settings name.
inline std::string writeImPeerSettings(const std::string& folder) {
  std::filesystem::create_directories(folder);
  kit::Config& config = kit::Config::shared();
  kit::Json settings{{"servers",
                      {{"imHttp", {{"host", "127.0.0.1"}, {"port", config.integer("servers.imHttp.port")}}},
                       {"imBroker",
                        {{"host", "127.0.0.1"},
                         {"port", config.integer("servers.imBroker.port")},
                         {"prefix", config.string("servers.imBroker.prefix", "t")}}}}}};
  const std::string path = folder + "/config.json";
  std::ofstream(path) << settings.dump();
  return path;
}

// One hl-im-peer process: commands in on a pipe, event lines read on a thread.
class ImPeerProcess {
 public:
  ~ImPeerProcess() { stop(); }

  bool start(const std::string& userId, const std::string& configPath, const std::string& home) {
    account = "1062_" + userId;
    return launch({HL_IM_PEER, "--home", home, account, DES3Util::encrypt(account)}, configPath);
  }

#ifdef HL_CHAT_APP
  // hl-chat-app instead: the app's receiving end of the chat, signed in as `userId`.
  bool startApp(const std::string& userId, const std::string& configPath, const std::string& home) {
    account = "1062_" + userId;
    return launch({HL_CHAT_APP, "--home", home, userId}, configPath);
  }
#endif

  // Ends the process at once (SIGKILL), as a phone's system or a crash would.
  void kill() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGKILL);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    m_pid = -1;
    ::close(m_in);
    if (m_reader.joinable()) m_reader.join();
    ::close(m_out);
  }

  // Says "quit" and waits (up to a minute) for the process to end by itself: its wait
  // status, or -1 when it had to be killed.
  int quit() {
    if (m_pid <= 0) return -1;
    say("quit");
    ::close(m_in);
    int status = 0;
    bool ended = false;
    for (int i = 0; i < 6000 && !ended; ++i) {
      ended = ::waitpid(m_pid, &status, WNOHANG) == m_pid;
      if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!ended) {
      ::kill(m_pid, SIGKILL);
      ::waitpid(m_pid, &status, 0);
      status = -1;
    }
    m_pid = -1;
    if (m_reader.joinable()) m_reader.join();
    ::close(m_out);
    return status;
  }

 private:
  bool launch(std::vector<std::string> arguments, const std::string& configPath) {
    {
      std::lock_guard lock(m_mutex);
      m_lines.clear();
    }
    int in[2];
    int out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return false;
    // Everything the child needs is made before the fork: between fork and exec the
    // child of a process with threads may only make async-signal-safe calls. (Setting
    // its environment there allocates, and hangs the child for good when another
    // thread held the allocator's lock at the fork.)
    std::vector<std::string> environment{"ASAN_OPTIONS=detect_leaks=0", "HEARTHLINE_CONFIG=" + configPath};
    for (char** entry = environ; *entry; ++entry) {
      const std::string_view variable(*entry);
      if (variable.rfind("ASAN_OPTIONS=", 0) != 0 && variable.rfind("HEARTHLINE_CONFIG=", 0) != 0)
        environment.emplace_back(variable);
    }
    std::vector<char*> envp;
    for (std::string& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    const std::string program = arguments.front();
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    m_pid = ::fork();
    if (m_pid < 0) return false;
    if (m_pid == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      ::execve(program.c_str(), argv.data(), envp.data());
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    m_in = in[1];
    m_out = out[0];
    m_reader = std::thread([this] {
      std::string pending;
      char buffer[4096];
      ssize_t n;
      while ((n = ::read(m_out, buffer, sizeof buffer)) > 0) {
        pending.append(buffer, static_cast<std::size_t>(n));
        std::size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
          std::lock_guard lock(m_mutex);
          m_lines.push_back(pending.substr(0, end));
          pending.erase(0, end + 1);
        }
      }
    });
    return true;
  }

 public:
  void say(const std::string& line) {
    const std::string text = line + "\n";
    [[maybe_unused]] ssize_t written = ::write(m_in, text.data(), text.size());
  }

  // The lines so far that start with `prefix`.
  std::vector<std::string> lines(const std::string& prefix = "") {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> out;
    for (const auto& line : m_lines)
      if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
  }
  bool has(const std::string& prefix) { return !lines(prefix).empty(); }

  void stop() {
    if (m_pid <= 0) return;
    say("quit");
    ::close(m_in);
    int status = 0;
    bool ended = false;
    for (int i = 0; i < 500 && !ended; ++i) {
      ended = ::waitpid(m_pid, &status, WNOHANG) == m_pid;
      if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!ended) {
      ::kill(m_pid, SIGKILL);
      ::waitpid(m_pid, &status, 0);
    }
    m_pid = -1;
    if (m_reader.joinable()) m_reader.join();
    ::close(m_out);
  }

  std::string account;

 private:
  pid_t m_pid = -1;
  int m_in = -1;
  int m_out = -1;
  std::thread m_reader;
  std::mutex m_mutex;
  std::vector<std::string> m_lines;
};

}  // namespace hl::testing
