/*
 * Polls the reachability status with a repeating run loop timer and passes it to the handler when
 * it differs from the last one reported. A nonzero m_timer means running, and start(), stop() and
 * check() all decide by it. Running monitors are also listed in a global vector, through which a
 * forced status posts an extra check.
 */
#include "kit/net/ReachabilityMonitor.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace kit::net {
namespace {

std::mutex g_monitorsMutex;
std::vector<std::weak_ptr<ReachabilityMonitor>> g_runningMonitors;

}  // namespace

std::shared_ptr<ReachabilityMonitor> ReachabilityMonitor::create(Handler handler) {
  return std::shared_ptr<ReachabilityMonitor>(new ReachabilityMonitor(std::move(handler)));
}

ReachabilityMonitor::~ReachabilityMonitor() {
  if (m_timer != 0) RunLoop::main().cancel(m_timer);
}

void ReachabilityMonitor::start() {
  if (m_timer != 0) return;
  // Weak, so neither the timer nor the list keeps a monitor alive after its owner drops it.
  std::weak_ptr<ReachabilityMonitor> weak = weak_from_this();
  m_timer = RunLoop::main().every(kPollInterval, [weak] {
    if (auto self = weak.lock()) self->check();
  });
  {
    std::lock_guard lock(g_monitorsMutex);
    g_runningMonitors.push_back(weak);
  }
  // Makes a restarted monitor report again even if the status is unchanged.
  m_reported = false;
  RunLoop::main().post([weak] {
    if (auto self = weak.lock()) self->check();
  });
}

void ReachabilityMonitor::stop() {
  if (m_timer == 0) return;
  RunLoop::main().cancel(m_timer);
  m_timer = 0;
  std::lock_guard lock(g_monitorsMutex);
  // Also sweeps out monitors destroyed without stop(), since the destructor leaves their expired
  // entries behind.
  std::erase_if(g_runningMonitors, [this](const auto& weak) {
    auto other = weak.lock();
    return !other || other.get() == this;
  });
}

void ReachabilityMonitor::check() {
  // A check posted before stop() can still run after it.
  if (m_timer == 0) return;
  Reachability::Status status = Reachability::currentStatus();
  if (m_reported && status == m_last) return;
  m_reported = true;
  m_last = status;
  if (m_handler) m_handler(status);
}

void ReachabilityMonitor::statusForced() {
  std::vector<std::weak_ptr<ReachabilityMonitor>> monitors;
  {
    std::lock_guard lock(g_monitorsMutex);
    // Copied so that posting happens outside the lock.
    monitors = g_runningMonitors;
  }
  for (auto& weak : monitors) {
    RunLoop::main().post([weak] {
      if (auto self = weak.lock()) self->check();
    });
  }
}

}  // namespace kit::net
