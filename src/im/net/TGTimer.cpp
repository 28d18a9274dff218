/*
 * Wraps a timer source of a serial queue so that one object can be started, stopped and started
 * again. Every start makes a new source and writes down the expiry date; invalidate() clears both,
 * so source and date change together. The source's handler runs the completion first and lets a
 * one-shot end itself afterwards.
 */
#include "im/net/TGTimer.h"

#include <chrono>
#include <cmath>
#include <limits>

#include "kit/foundation/RunLoop.h"

namespace hl::im {

std::shared_ptr<TGTimer> TGTimer::create(double timeout, bool repeat, std::function<void()> completion,
                                         std::shared_ptr<kit::dispatch::SerialQueue> queue) {
  std::shared_ptr<TGTimer> timer(new TGTimer);
  timer->m_timeout = timeout;
  timer->m_repeat = repeat;
  timer->m_completion = std::move(completion);
  timer->m_queue = std::move(queue);
  return timer;
}

TGTimer::~TGTimer() {
  if (m_timer) m_timer->cancel();
}

double TGTimer::currentTime() {
  // The wall clock read once, moved on by the run loop's clock from then on.
  static const double anchor = [] {
    using namespace std::chrono;
    double wall = duration<double>(system_clock::now().time_since_epoch()).count();
    return wall - kit::RunLoop::main().now();
  }();
  return anchor + kit::RunLoop::main().now();
}

std::uint64_t TGTimer::timeoutNanos(double timeout) {
  double nanos = timeout * 1e9;
  // Written as a negation so that NaN, which fails every comparison, also gives 0 and does not
  // reach the cast.
  if (!(nanos > 0)) return 0;
  if (nanos >= 1.8e19) return kit::dispatch::TimerSource::kNever;
  return static_cast<std::uint64_t>(nanos);
}

void TGTimer::start() {
  if (!m_queue) return;
  if (m_timer) m_timer->cancel();
  m_timeoutDate = currentTime() + m_timeout;
  m_timer = kit::dispatch::TimerSource::create(*m_queue);
  const std::uint64_t nanos = timeoutNanos(m_timeout);
  m_timer->setTimer(nanos, m_repeat ? nanos : kit::dispatch::TimerSource::kNever);
  // The handler holds the timer while the source is scheduled.
  m_timer->setEventHandler([self = shared_from_this()] {
    if (self->m_completion) self->m_completion();
    if (!self->m_repeat) self->invalidate();
  });
  m_timer->resume();
}

void TGTimer::invalidate() {
  m_timeoutDate = 0;
  // The member is emptied before cancel() runs, and the local keeps the source alive through that
  // call.
  if (auto timer = std::move(m_timer)) timer->cancel();
}

void TGTimer::resetTimeout(double timeout) {
  invalidate();
  m_timeout = timeout;
  start();
}

double TGTimer::remainingTime() const {
  // Zero, as invalidate() leaves it, falls under this small bound; a timer not yet started holds
  // 2147483647 and is subtracted as usual.
  if (m_timeoutDate < 1.1920928955078125e-7) return std::numeric_limits<double>::max();
  return m_timeoutDate - currentTime();
}

void TGTimer::fireAndInvalidate() {
  if (m_completion) m_completion();
  invalidate();
}

}  // namespace hl::im
