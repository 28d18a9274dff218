#pragma once
// The main thread's run loop: posted work, delayed calls and repeating timers, all
// run on the thread that runs the loop (the main thread). post() is safe from any
// thread; everything else is main-thread only.
//
// Time comes from a clock that is real in the app and manual in tests. On the
// manual clock nothing is due until advance() moves time on: advance(s) fires every
// timer due in (now, now + s] in due-time order (ties in scheduling order),
// including timers that those callbacks schedule inside the window, and leaves the
// clock at now + s.
#include <cstdint>
#include <functional>
#include <memory>

namespace kit {

using TimerId = std::uint64_t;  // 0 is never a valid id

class RunLoop {
 public:
  // The process's main loop. The thread that first calls main() is its thread.
  static RunLoop& main();

  // --- Work ---------------------------------------------------------------------------
  // Queues `fn` to run on the loop's thread at the next turn. Thread-safe.
  void post(std::function<void()> fn);
  // Calls `fn` once, `seconds` from now.
  TimerId after(double seconds, std::function<void()> fn);
  // Calls `fn` every `interval` seconds until cancelled (first call one interval on).
  TimerId every(double interval, std::function<void()> fn);
  // Stops a timer; unknown or fired ids are ignored. Safe inside a timer's callback.
  void cancel(TimerId id);
  // Seconds on the loop's clock (monotonic; the manual clock starts at 0).
  double now() const;
  bool isLoopThread() const;

  // --- Timers of other queues (kit::dispatch) ----------------------------------------
  // A timer whose callback only hands work to another thread (posts a job to a queue);
  // it must be thread-safe and quick. On the real clock the loop's ticker thread fires
  // it at its time, whatever the loop's own thread is doing; on the manual clock
  // advance() fires it together with the loop's own timers, in due order. Times are
  // whole nanoseconds; an interval of 0 fires once. cancel() stops it.
  TimerId scheduleHandOff(std::int64_t delayNanos, std::int64_t intervalNanos, std::function<void()> handOff);

  // --- Running (the app) ----------------------------------------------------------------
  // Runs until stop(); posted work and due timers run in order.
  void run();
  // Thread-safe; run() returns after the current turn.
  void stop();

  // --- Tests ----------------------------------------------------------------------------
  // Switches between the manual clock (tests) and the real one. Dropping all timers
  // and posted work: reset().
  void setManualClock(bool manual);
  bool manualClock() const;
  // Manual clock: runs posted work, then fires the timers due in the window.
  void advance(double seconds);
  // Runs posted work (from any thread) and due timers until `condition` holds or
  // `realSeconds` of wall time pass; true when the condition held.
  bool runUntil(const std::function<bool()>& condition, double realSeconds = 5.0);
  // Runs all work posted so far (and work it posts) without moving the clock.
  void drain();
  // Forgets all timers and posted work; the manual clock goes back to 0.
  void reset();
  // Number of timers waiting, hand-off timers included (tests check that screens
  // cancel theirs).
  std::size_t pendingTimers() const;

  ~RunLoop();

 private:
  RunLoop();
  struct State;
  std::unique_ptr<State> m_state;
};

}  // namespace kit
