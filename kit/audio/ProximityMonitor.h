#pragma once
// The proximity sensor: whether something (a face) is near the screen. Off until
// monitoring is turned on; while it is on, every change of the state posts
// ProximityStateDidChangeNotification (no object) on the main run loop. The sensor
// itself is set by tests and by the simulator. One per process; any thread.
#include <mutex>

namespace kit::audio {

inline constexpr const char* ProximityStateDidChangeNotification = "ProximityStateDidChangeNotification";

class ProximityMonitor {
 public:
  static ProximityMonitor& shared();

  void setMonitoringEnabled(bool enabled);
  bool isMonitoringEnabled() const;
  // True when monitoring is on and something is near; always false while it is off.
  bool proximityState() const;

  // The sensor (tests, the simulator).
  void setSensorNear(bool near);
  void reset();  // tests

 private:
  ProximityMonitor() = default;
  void changeState(bool before);

  mutable std::mutex m_mutex;
  bool m_enabled{false};
  bool m_near{false};
};

}  // namespace kit::audio
