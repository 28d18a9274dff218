#pragma once
// Reports changes of Reachability's status on the main run loop: once right after
// start() (the status then), and then whenever the status differs from the last
// one reported. Changes are looked for every two seconds on the run loop's clock
// and at once when a test forces a status. start() and stop() on the main thread;
// the handler runs there too.
#include <functional>
#include <memory>

#include "kit/foundation/RunLoop.h"
#include "kit/net/Reachability.h"

namespace kit::net {

class ReachabilityMonitor : public std::enable_shared_from_this<ReachabilityMonitor> {
 public:
  using Handler = std::function<void(Reachability::Status)>;

  static std::shared_ptr<ReachabilityMonitor> create(Handler handler);
  ~ReachabilityMonitor();

  void start();
  void stop();
  bool isMonitoring() const { return m_timer != 0; }

  // Seconds between looks at the interfaces.
  static constexpr double kPollInterval = 2.0;

 private:
  friend class Reachability;
  explicit ReachabilityMonitor(Handler handler) : m_handler(std::move(handler)) {}
  void check();
  // Called by Reachability::setForcedStatus: every running monitor looks at once.
  static void statusForced();

  Handler m_handler;
  TimerId m_timer = 0;
  bool m_reported = false;
  Reachability::Status m_last = Reachability::Status::NotReachable;
};

}  // namespace kit::net
