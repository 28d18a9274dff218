#include "kit/foundation/RunLoop.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kit {
namespace {

using Clock = std::chrono::steady_clock;
using Nanos = std::int64_t;

// Times are kept in whole nanoseconds so that ten advances of 0.1 s reach exactly the
// timer due at 1.0 s; floating sums would miss it by a rounding error.
constexpr Nanos kNanosPerSecond = 1'000'000'000;
// About 30 years: far enough to mean "never" and far from int64 overflow.
constexpr double kMaxSeconds = 1e9;
// The shortest repeat interval (as the platform's timers had): a zero interval would
// make advance() fire forever.
constexpr Nanos kMinInterval = 100'000;
// runUntil() sleeps on the condition variable, but wakes at least this often to look
// at a condition that changes without posting to the loop (a flag set by a worker).
constexpr auto kConditionRecheck = std::chrono::milliseconds(10);

Nanos toNanos(double seconds) {
  if (!(seconds > 0)) return 0;  // negative and NaN delays mean "now"
  return static_cast<Nanos>(std::llround(std::min(seconds, kMaxSeconds) * kNanosPerSecond));
}

}  // namespace

struct RunLoop::State {
  struct Timer {
    Nanos due = 0;
    Nanos interval = 0;  // 0: one-shot
    std::uint64_t seq = 0;
    // Shared so that a callback that cancels its own timer keeps running safely.
    std::shared_ptr<std::function<void()>> fn;
    bool handOff = false;  // fired by the ticker thread on the real clock
  };
  enum class Source { Loop, HandOff, Both };
  using QueueKey = std::pair<Nanos, std::uint64_t>;  // (due, scheduling order)

  mutable std::mutex mutex;
  std::condition_variable wake;  // posted work, a new timer or stop()

  std::deque<std::function<void()>> posted;
  std::unordered_map<TimerId, Timer> timers;
  std::map<QueueKey, TimerId> queue;         // the loop's own timers in firing order
  std::map<QueueKey, TimerId> handOffQueue;  // hand-off timers in firing order
  TimerId nextId = 1;
  std::uint64_t nextSeq = 1;

  std::atomic<bool> manual{false};
  Nanos manualNow = 0;
  Clock::time_point origin = Clock::now();
  bool stopRequested = false;
  std::thread::id thread;

  // The ticker thread fires hand-off timers on the real clock. Started with the first
  // hand-off timer.
  std::condition_variable tickerWake;
  std::thread ticker;
  bool tickerStopping = false;

  Nanos nowLocked() const {
    if (manual) return manualNow;
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - origin).count();
  }

  std::map<QueueKey, TimerId>& queueOf(const Timer& t) { return t.handOff ? handOffQueue : queue; }

  TimerId schedule(Nanos delay, Nanos interval, std::function<void()> fn, bool handOff = false) {
    std::lock_guard lock(mutex);
    TimerId id = nextId++;
    Timer t{nowLocked() + delay, interval, nextSeq++, std::make_shared<std::function<void()>>(std::move(fn)), handOff};
    queueOf(t).emplace(QueueKey{t.due, t.seq}, id);
    timers.emplace(id, std::move(t));
    if (handOff) {
      if (!ticker.joinable()) ticker = std::thread([this] { tick(); });
      tickerWake.notify_all();
    } else {
      wake.notify_all();
    }
    return id;
  }

  // Takes the earliest timer due at or before `limit` out of the queue (a repeating one
  // goes back in for its next time) and returns its callback; null when none is due.
  // On the manual clock the clock moves to the timer's due time first.
  std::shared_ptr<std::function<void()>> takeDue(Nanos limit, Source source) {
    std::lock_guard lock(mutex);
    auto isDue = [limit](const std::map<QueueKey, TimerId>& q) { return !q.empty() && q.begin()->first.first <= limit; };
    std::map<QueueKey, TimerId>* from = nullptr;
    if (source != Source::HandOff && isDue(queue)) from = &queue;
    if (source != Source::Loop && isDue(handOffQueue) &&
        (!from || handOffQueue.begin()->first < from->begin()->first)) {
      from = &handOffQueue;
    }
    if (!from) return nullptr;
    TimerId id = from->begin()->second;
    from->erase(from->begin());
    auto it = timers.find(id);
    Timer& t = it->second;
    auto fn = t.fn;
    if (manual) manualNow = std::max(manualNow, t.due);
    if (t.interval == 0) {
      timers.erase(it);
      return fn;
    }
    t.due += t.interval;
    if (!manual) {
      // A real loop that fell behind skips the missed beats instead of firing them
      // in a burst.
      Nanos now = nowLocked();
      if (t.due <= now) t.due += ((now - t.due) / t.interval + 1) * t.interval;
    }
    t.seq = nextSeq++;
    queueOf(t).emplace(QueueKey{t.due, t.seq}, id);
    return fn;
  }

  // Runs the work posted so far; false when there was none.
  bool runPostedBatch() {
    std::deque<std::function<void()>> batch;
    {
      std::lock_guard lock(mutex);
      batch.swap(posted);
    }
    if (batch.empty()) return false;
    while (!batch.empty()) {
      auto fn = std::move(batch.front());
      batch.pop_front();
      if (!fn) continue;
      try {
        fn();
      } catch (...) {
        // The exception goes to whoever runs the loop; the rest of the batch stays
        // queued, ahead of anything posted since.
        std::lock_guard lock(mutex);
        posted.insert(posted.begin(), std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.end()));
        throw;
      }
    }
    return true;
  }

  void drain() {
    while (runPostedBatch()) {
    }
  }

  // Fires the timers due by now (by the time this turn started, so a fast repeating
  // timer cannot hold the loop).
  void fireDue() {
    Nanos limit;
    {
      std::lock_guard lock(mutex);
      limit = nowLocked();
    }
    while (auto fn = takeDue(limit, Source::Loop)) (*fn)();
  }

  // The ticker thread: on the real clock, fires each hand-off timer at its time. On
  // the manual clock it only waits; advance() fires them.
  void tick() {
    std::unique_lock lock(mutex);
    while (!tickerStopping) {
      if (manual || handOffQueue.empty()) {
        tickerWake.wait(lock);
        continue;
      }
      Nanos due = handOffQueue.begin()->first.first;
      Nanos now = nowLocked();
      if (due > now) {
        tickerWake.wait_until(lock, origin + std::chrono::nanoseconds(due));
        continue;
      }
      lock.unlock();
      while (auto fn = takeDue(now, Source::HandOff)) (*fn)();
      lock.lock();
    }
  }
};

RunLoop& RunLoop::main() {
  // Never destroyed: worker threads may still post to it while the process exits.
  static RunLoop* loop = new RunLoop;
  return *loop;
}

RunLoop::RunLoop() : m_state(std::make_unique<State>()) { m_state->thread = std::this_thread::get_id(); }

RunLoop::~RunLoop() {
  {
    std::lock_guard lock(m_state->mutex);
    m_state->tickerStopping = true;
    m_state->tickerWake.notify_all();
  }
  if (m_state->ticker.joinable()) m_state->ticker.join();
}

void RunLoop::post(std::function<void()> fn) {
  {
    std::lock_guard lock(m_state->mutex);
    m_state->posted.push_back(std::move(fn));
  }
  // Woken after the lock is released, the loop's thread does not wake only to wait
  // for it: posting is how every answer comes back to the main thread.
  m_state->wake.notify_all();
}

TimerId RunLoop::after(double seconds, std::function<void()> fn) {
  return m_state->schedule(toNanos(seconds), 0, std::move(fn));
}

TimerId RunLoop::every(double interval, std::function<void()> fn) {
  Nanos step = std::max(toNanos(interval), kMinInterval);
  return m_state->schedule(step, step, std::move(fn));
}

TimerId RunLoop::scheduleHandOff(std::int64_t delayNanos, std::int64_t intervalNanos, std::function<void()> handOff) {
  Nanos delay = std::clamp<Nanos>(delayNanos, 0, toNanos(kMaxSeconds));
  Nanos interval = intervalNanos > 0 ? std::clamp<Nanos>(intervalNanos, kMinInterval, toNanos(kMaxSeconds)) : 0;
  return m_state->schedule(delay, interval, std::move(handOff), true);
}

void RunLoop::cancel(TimerId id) {
  std::shared_ptr<std::function<void()>> doomed;  // destroyed after the lock is released
  std::lock_guard lock(m_state->mutex);
  auto it = m_state->timers.find(id);
  if (it == m_state->timers.end()) return;
  m_state->queueOf(it->second).erase(State::QueueKey{it->second.due, it->second.seq});
  doomed = std::move(it->second.fn);
  m_state->timers.erase(it);
}

double RunLoop::now() const {
  std::lock_guard lock(m_state->mutex);
  return static_cast<double>(m_state->nowLocked()) / kNanosPerSecond;
}

bool RunLoop::isLoopThread() const { return std::this_thread::get_id() == m_state->thread; }

void RunLoop::run() {
  State& s = *m_state;
  for (;;) {
    s.runPostedBatch();
    s.fireDue();
    std::unique_lock lock(s.mutex);
    if (s.stopRequested) break;
    if (!s.posted.empty()) continue;
    auto ready = [&s] { return s.stopRequested || !s.posted.empty(); };
    if (s.manual || s.queue.empty()) {
      // On the manual clock timers wait for advance(); only posts and stop() wake us.
      s.wake.wait(lock, ready);
    } else {
      Nanos due = s.queue.begin()->first.first;
      s.wake.wait_until(lock, s.origin + std::chrono::nanoseconds(due), ready);
    }
  }
  // A stop() that came before run() started still ends this run; the flag is spent here.
  std::lock_guard lock(s.mutex);
  s.stopRequested = false;
}

void RunLoop::stop() {
  std::lock_guard lock(m_state->mutex);
  m_state->stopRequested = true;
  m_state->wake.notify_all();
}

void RunLoop::setManualClock(bool manual) {
  std::lock_guard lock(m_state->mutex);
  m_state->manual = manual;
  m_state->wake.notify_all();
  m_state->tickerWake.notify_all();
}

bool RunLoop::manualClock() const { return m_state->manual; }

void RunLoop::advance(double seconds) {
  State& s = *m_state;
  s.drain();
  Nanos target;
  {
    std::lock_guard lock(s.mutex);
    target = s.nowLocked() + toNanos(seconds);
  }
  // One timer at a time, re-reading the queue after each: callbacks may schedule or
  // cancel timers inside the window. Work they post runs before the next timer.
  while (auto fn = s.takeDue(target, State::Source::Both)) {
    (*fn)();
    s.drain();
  }
  {
    std::lock_guard lock(s.mutex);
    if (s.manual) s.manualNow = std::max(s.manualNow, target);
  }
  s.drain();
}

bool RunLoop::runUntil(const std::function<bool()>& condition, double realSeconds) {
  State& s = *m_state;
  auto deadline = Clock::now() + std::chrono::nanoseconds(toNanos(realSeconds));
  for (;;) {
    if (condition()) return true;
    s.runPostedBatch();
    s.fireDue();
    if (condition()) return true;
    std::unique_lock lock(s.mutex);
    if (!s.posted.empty()) continue;
    auto now = Clock::now();
    if (now >= deadline) break;
    auto until = std::min(deadline, now + kConditionRecheck);
    if (!s.manual && !s.queue.empty()) {
      until = std::min(until, s.origin + std::chrono::nanoseconds(s.queue.begin()->first.first));
    }
    s.wake.wait_until(lock, until, [&s] { return !s.posted.empty(); });
  }
  return condition();
}

void RunLoop::drain() { m_state->drain(); }

void RunLoop::reset() {
  std::deque<std::function<void()>> posted;
  std::unordered_map<TimerId, State::Timer> timers;
  {
    std::lock_guard lock(m_state->mutex);
    posted.swap(m_state->posted);
    timers.swap(m_state->timers);
    m_state->queue.clear();
    m_state->handOffQueue.clear();
    m_state->manualNow = 0;
    m_state->stopRequested = false;
  }
  // The callbacks are destroyed here, outside the lock: their captures may post or
  // cancel as they go.
}

std::size_t RunLoop::pendingTimers() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->timers.size();
}

}  // namespace kit
