#pragma once
// Whether the device can reach a network at all: some interface other than loopback
// is up, running and has an address. Tests (and headless runs) may force the
// answer. Safe on any thread. ReachabilityMonitor reports changes.
#include <optional>

namespace kit::net {

class Reachability {
 public:
  enum class Status { NotReachable, ReachableViaWiFi, ReachableViaWWAN };

  // The status now (interfaces are looked at on every call).
  static Status currentStatus();
  // Forces currentStatus() until cleared with nullopt (tests); running monitors
  // look again at once.
  static void setForcedStatus(std::optional<Status> status);
};

}  // namespace kit::net
