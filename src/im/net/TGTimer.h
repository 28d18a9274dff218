#pragma once
// The library's one-shot or repeating timer: calls its completion on a serial queue
// one time-out after start(), and then every time-out when it repeats. Built on a
// timer source of the queue, so it runs on the run loop's clock (manual in tests).
//
// The owner serialises its calls (the MQTT session makes them on the queue the timer
// fires on). While scheduled, the timer keeps itself alive; invalidate() (or a
// one-shot firing) ends that hold, and a firing already due is then dropped.
#include <cstdint>
#include <functional>
#include <memory>

#include "kit/foundation/Dispatch.h"

namespace hl::im {

class TGTimer : public std::enable_shared_from_this<TGTimer> {
 public:
  // initWithTimeout:repeat:completion:queue: — made, not started.
  static std::shared_ptr<TGTimer> create(double timeout, bool repeat, std::function<void()> completion,
                                         std::shared_ptr<kit::dispatch::SerialQueue> queue);
  ~TGTimer();

  // Schedules the timer (its first firing one time-out from now). Starting a timer
  // that is scheduled first cancels the running source.
  void start();
  // timeoutDate 0; cancels and drops the source. Harmless when not scheduled.
  void invalidate();
  bool isScheduled() const { return m_timer != nullptr; }
  // invalidate, the new time-out, start.
  void resetTimeout(double timeout);
  // Seconds to the first expiry of the last start (negative once past); the largest
  // double after invalidate().
  double remainingTime() const;
  // Calls the completion now, on the caller's thread, then invalidates.
  void fireAndInvalidate();

  // The time-out in whole nanoseconds, as the source is set (fraction cut off).
  static std::uint64_t timeoutNanos(double timeout);
  // Unix time on the run loop's clock (moves with advance() in tests).
  static double currentTime();

  // --- Fields ---------------------------------------------------------------------------
  bool repeat() const { return m_repeat; }
  void setRepeat(bool repeat) { m_repeat = repeat; }
  double timeout() const { return m_timeout; }
  void setTimeout(double timeout) { m_timeout = timeout; }
  double timeoutDate() const { return m_timeoutDate; }
  void setTimeoutDate(double date) { m_timeoutDate = date; }
  const std::function<void()>& completion() const { return m_completion; }
  void setCompletion(std::function<void()> completion) { m_completion = std::move(completion); }
  const std::shared_ptr<kit::dispatch::SerialQueue>& queue() const { return m_queue; }
  void setQueue(std::shared_ptr<kit::dispatch::SerialQueue> queue) { m_queue = std::move(queue); }
  const std::shared_ptr<kit::dispatch::TimerSource>& timer() const { return m_timer; }

 private:
  TGTimer() = default;

  bool m_repeat = false;
  std::shared_ptr<kit::dispatch::TimerSource> m_timer;
  std::function<void()> m_completion;
  std::shared_ptr<kit::dispatch::SerialQueue> m_queue;
  double m_timeoutDate = 2147483647.0;
  double m_timeout = 0;
};

}  // namespace hl::im
