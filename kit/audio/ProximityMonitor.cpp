/*
 * Combines two flags, kept under one mutex, into a single near state that is true only when both
 * are set. Each setter notes the combined state, stores its flag and passes the earlier state to
 * changeState(), which posts on the main run loop if the result differs.
 */
#include "kit/audio/ProximityMonitor.h"

#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"

namespace kit::audio {

ProximityMonitor& ProximityMonitor::shared() {
  static ProximityMonitor monitor;
  return monitor;
}

void ProximityMonitor::setMonitoringEnabled(bool enabled) {
  bool before = proximityState();
  {
    // The scope ends before changeState(), which takes the same non-recursive mutex again through
    // proximityState().
    std::lock_guard lock(m_mutex);
    m_enabled = enabled;
  }
  changeState(before);
}

bool ProximityMonitor::isMonitoringEnabled() const {
  std::lock_guard lock(m_mutex);
  return m_enabled;
}

bool ProximityMonitor::proximityState() const {
  std::lock_guard lock(m_mutex);
  return m_enabled && m_near;
}

void ProximityMonitor::setSensorNear(bool near) {
  bool before = proximityState();
  {
    std::lock_guard lock(m_mutex);
    m_near = near;
  }
  changeState(before);
}

void ProximityMonitor::changeState(bool before) {
  // With monitoring off, a sensor going near leaves the state false before and after, and nothing
  // is posted.
  if (proximityState() == before) return;
  RunLoop::main().post([] { NotificationCenter::defaultCenter().post(ProximityStateDidChangeNotification); });
}

void ProximityMonitor::reset() {
  std::lock_guard lock(m_mutex);
  m_enabled = false;
  m_near = false;
}

}  // namespace kit::audio
