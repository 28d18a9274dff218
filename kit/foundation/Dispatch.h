#pragma once
// Queues besides the main run loop: a global concurrent pool and named serial
// queues, as the platform's dispatch offered. Results come back with main().
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace kit::dispatch {

// Runs `fn` on the main run loop (RunLoop::main().post).
void main(std::function<void()> fn);
// Runs `fn` on the global pool (a few worker threads).
void global(std::function<void()> fn);
// Waits until the global pool has run everything queued so far (tests).
void waitGlobalIdle();

// A serial queue with its own thread: jobs run one at a time in order.
class SerialQueue {
 public:
  explicit SerialQueue(std::string label);
  ~SerialQueue();  // finishes queued jobs, then joins
  SerialQueue(const SerialQueue&) = delete;
  SerialQueue& operator=(const SerialQueue&) = delete;

  void async(std::function<void()> fn);
  // Runs `fn` on the queue and waits for it (deadlock-free when called on the queue
  // itself: it then runs inline). An idle queue runs it on the calling thread, held
  // for it as for a job of its own (isCurrent() is true there meanwhile).
  void sync(const std::function<void()>& fn);
  // Runs `fn` at once on the calling thread when the queue is idle, held for it as for
  // a sync job; otherwise (or when called on the queue) queues it as async() does.
  // Never waits. For short jobs that must not wait for a thread switch: handing a job
  // to a sleeping queue costs the caller a wake-up and the job the queue's.
  void asyncOrHere(std::function<void()> fn);
  // Runs `fn` on the queue `seconds` from now on the run loop's clock (see TimerSource).
  void after(double seconds, std::function<void()> fn);
  const std::string& label() const;
  bool isCurrent() const;

  // Tests: waits until the queue has run every job posted to it, jobs posted by
  // those jobs included, and is idle. Returns at once when called on the queue.
  void waitIdle();

 private:
  friend class TimerSource;
  // Runs `fn` inline when the queue is idle; false (nothing run) when it is not. A
  // job's exception reaches the caller when `rethrow`, else it is logged as the
  // queue's thread logs it.
  bool runHereIfIdle(const std::function<void()>& fn, bool rethrow);
  struct State;
  std::unique_ptr<State> m_state;
};

// A timer bound to a serial queue (the platform's dispatch timer source). Its handler
// runs on the queue: first `startNanos` after resume(), then every `intervalNanos`
// (kNever: once), with no leeway. Time is the run loop's clock, so on the manual
// clock RunLoop::advance() posts the due firings to their queues in due order
// (SerialQueue::waitIdle() then waits for them to run).
//
// While scheduled, the source keeps itself alive (and so whatever its handler
// holds); cancel() ends that hold, and firings already posted to the queue but not
// yet run are dropped. A source whose queue is gone fires nothing. Safe on any
// thread.
class TimerSource : public std::enable_shared_from_this<TimerSource> {
 public:
  static constexpr std::uint64_t kNever = ~std::uint64_t{0};

  static std::shared_ptr<TimerSource> create(SerialQueue& queue);
  ~TimerSource();

  // Sets when the source fires; takes effect at resume() (or at once when resumed).
  void setTimer(std::uint64_t startNanos, std::uint64_t intervalNanos);
  void setEventHandler(std::function<void()> handler);
  // Starts the timer. A cancelled source stays cancelled.
  void resume();
  void cancel();
  bool isCancelled() const;

 private:
  explicit TimerSource(std::weak_ptr<void> queueCore);
  void scheduleLocked();
  void fire();
  void runHandler();

  mutable std::mutex m_mutex;
  std::weak_ptr<void> m_queue;  // the queue's job list; expires with the queue
  std::function<void()> m_handler;
  std::uint64_t m_start = kNever;
  std::uint64_t m_interval = kNever;
  std::uint64_t m_timer = 0;  // the run loop's timer id while scheduled
  bool m_resumed = false;
  bool m_cancelled = false;
};

// Once-only initialisation (dispatch_once): std::call_once with a static flag.
}  // namespace kit::dispatch
