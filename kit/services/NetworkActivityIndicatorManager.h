#pragma once
// The status bar's network-activity indicator, run automatically: while enabled, the
// application's indicator is shown exactly while request operations of the kit's
// HTTP client are in flight. The manager counts operations as they start and finish
// (it becomes RequestOperation's activity observer when first reached) and sets the
// application's flag on the main run loop, so the indicator is already off when the
// last operation's callbacks run. Work that uses the network outside the client can
// count itself in with increment/decrement. One per process, never destroyed; the
// count may change on any thread, everything else is main-thread use.
#include <atomic>

namespace kit {

class NetworkActivityIndicatorManager {
 public:
  static NetworkActivityIndicatorManager& sharedManager();

  // Off at first. While off the application's flag is left as it is; turning the
  // manager off hides an indicator it had shown, turning it on shows one for work
  // already in flight.
  void setEnabled(bool enabled);
  bool isEnabled() const { return m_enabled; }

  // Operations in flight as counted so far.
  int activityCount() const { return m_count.load(); }
  // Thread-safe; the indicator follows on the main run loop.
  void incrementActivityCount();
  // Never below zero: an operation that started before the manager was reached is
  // not counted in, so its finish is not counted out.
  void decrementActivityCount();

  NetworkActivityIndicatorManager(const NetworkActivityIndicatorManager&) = delete;
  NetworkActivityIndicatorManager& operator=(const NetworkActivityIndicatorManager&) = delete;

 private:
  NetworkActivityIndicatorManager();
  void scheduleUpdate();
  void updateIndicator();  // main run loop

  std::atomic<int> m_count{0};
  bool m_enabled{false};
  bool m_showing{false};  // what the manager last set the flag to
};

}  // namespace kit
