#pragma once
// The chat benches' world: a home of their own, the in-process stand-in and its IM
// front, the network reachable and the log silent; all of it undone when the world
// goes (a bench that stops early with an error included).
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "QuietLog.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/net/Reachability.h"
#include "standin/ImFront.h"
#include "standin/Platform.h"

namespace bench {

class ImBenchWorld {
 public:
  // `name` prefixes the temporary home's folder name.
  explicit ImBenchWorld(const std::string& name)
      : home((std::filesystem::temp_directory_path() / (name + "-XXXXXX")).string()) {
    if (!mkdtemp(home.data())) std::abort();
    kit::paths::setHome(home);
    bench::quietLog();
    platform = &standin::testPlatform();
    front = standin::testImFront();
    kit::net::Reachability::setForcedStatus(kit::net::Reachability::Status::ReachableViaWiFi);
  }
  ~ImBenchWorld() {
    kit::net::Reachability::setForcedStatus(std::nullopt);
    bench::restoreLog();
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
  }
  ImBenchWorld(const ImBenchWorld&) = delete;
  ImBenchWorld& operator=(const ImBenchWorld&) = delete;

  std::string home;
  standin::Platform* platform = nullptr;
  standin::ImFront* front = nullptr;
  // This process's mark in the account numbers a bench makes: another run's accounts
  // in a shared stand-in never collide with them.
  const std::string tag = std::to_string(::getpid() % 100000);
};

}  // namespace bench
