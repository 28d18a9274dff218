#pragma once
// The leftovers of test runs killed before their end (a crash, a timeout): each run
// keeps everything in "hearthline-test-<pid>-XXXXXX" under the temporary folder, with
// a "pid-namespace" file naming the pid namespace the pid belongs to; the next run
// removes the folders whose process is gone.
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace kit::testing {

inline constexpr const char* kSandboxOwnerFile = "pid-namespace";

// The pid namespace of this process: a pid names a process only within it, so a
// folder written from another namespace (a container sharing the temporary folder)
// is never judged by pids seen here.
inline std::string pidNamespace() {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/self/ns/pid", error).string();
}

// The pid a leftover's name carries after `prefix`, or 0.
inline pid_t sandboxPidAfter(std::string_view name, std::string_view prefix) {
  if (name.substr(0, prefix.size()) != prefix) return 0;
  std::string_view digits = name.substr(prefix.size());
  pid_t pid = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
  if (error != std::errc() || end == digits.data() || (end != digits.data() + digits.size() && *end != '-')) return 0;
  return pid;
}

inline bool sandboxProcessIsGone(pid_t pid) { return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH; }

// Removes what runs killed before their end left in `temporary`: sandboxes whose
// process is gone (and was of this pid namespace), and broker folders of runs older
// than the sandbox layout.
inline void removeTestLeftovers(const std::filesystem::path& temporary, const std::string& pidNamespace) {
  std::error_code error;
  for (auto it = std::filesystem::directory_iterator(temporary, error);
       !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (pid_t pid = sandboxPidAfter(name, "hearthline-test-"); sandboxProcessIsGone(pid)) {
      std::ifstream owner(it->path() / kSandboxOwnerFile);
      std::string written((std::istreambuf_iterator<char>(owner)), std::istreambuf_iterator<char>());
      std::error_code ignored;
      if (!pidNamespace.empty() && written == pidNamespace) std::filesystem::remove_all(it->path(), ignored);
    } else if (pid_t broker = sandboxPidAfter(name, "hl-broker-"); sandboxProcessIsGone(broker)) {
      std::error_code ignored;
      std::filesystem::remove_all(it->path(), ignored);
    }
  }
}

// Makes this run's folder in `temporary`, marked with its owner; empty when it could not.
inline std::string makeTestSandbox(const std::filesystem::path& temporary, const std::string& pidNamespace) {
  std::string root = (temporary / ("hearthline-test-" + std::to_string(::getpid()) + "-XXXXXX")).string();
  if (!::mkdtemp(root.data())) return {};
  std::ofstream(root + "/" + kSandboxOwnerFile) << pidNamespace;
  return root;
}

}  // namespace kit::testing
