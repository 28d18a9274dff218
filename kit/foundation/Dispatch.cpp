#include "kit/foundation/Dispatch.h"

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "kit/foundation/Log.h"
#include "kit/foundation/RunLoop.h"

namespace kit::dispatch {
namespace {

// A job that throws must not take the whole process down from a worker thread; the
// failure is logged and the queue goes on with its next job.
void runJob(const std::function<void()>& fn, const std::string& where) {
  if (!fn) return;
  try {
    fn();
  } catch (const std::exception& e) {
    log::error("dispatch: job on ", where, " threw: ", e.what());
  } catch (...) {
    log::error("dispatch: job on ", where, " threw");
  }
}

void nameThread(const std::string& label) {
  // Linux allows 15 characters; the name only helps debuggers and `top -H`.
  pthread_setname_np(pthread_self(), label.substr(0, 15).c_str());
}

// The global concurrent queue: a few workers sharing one FIFO. Created on first use;
// at exit the workers finish what was queued and are joined.
class GlobalPool {
 public:
  static GlobalPool& shared() {
    static GlobalPool pool;
    return pool;
  }

  void push(std::function<void()> fn) {
    std::lock_guard lock(m_mutex);
    m_jobs.push_back(std::move(fn));
    m_work.notify_one();
  }

  void waitIdle() {
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_jobs.empty() && m_busy == 0; });
  }

  ~GlobalPool() {
    {
      std::lock_guard lock(m_mutex);
      m_stopping = true;
      m_work.notify_all();
    }
    for (auto& t : m_workers) t.join();
  }

 private:
  GlobalPool() {
    unsigned n = std::clamp(std::thread::hardware_concurrency(), 2u, 4u);
    for (unsigned i = 0; i < n; ++i) m_workers.emplace_back([this] { work(); });
  }

  void work() {
    nameThread("hl-global");
    std::unique_lock lock(m_mutex);
    for (;;) {
      m_work.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
      if (m_jobs.empty()) return;  // stopping, and nothing left to do
      auto fn = std::move(m_jobs.front());
      m_jobs.pop_front();
      ++m_busy;
      lock.unlock();
      runJob(fn, "the global queue");
      fn = nullptr;  // captures die before the pool counts the job done
      lock.lock();
      --m_busy;
      if (m_jobs.empty() && m_busy == 0) m_idle.notify_all();
    }
  }

  std::mutex m_mutex;
  std::condition_variable m_work;
  std::condition_variable m_idle;
  std::deque<std::function<void()>> m_jobs;
  int m_busy = 0;
  bool m_stopping = false;
  std::vector<std::thread> m_workers;
};

}  // namespace

void main(std::function<void()> fn) { RunLoop::main().post(std::move(fn)); }

void global(std::function<void()> fn) { GlobalPool::shared().push(std::move(fn)); }

void waitGlobalIdle() { GlobalPool::shared().waitIdle(); }

// The queue's jobs and thread-facing state live in Core, shared with the thread, so a
// queue destroyed from one of its own jobs can let its thread finish on its own.
struct SerialQueue::State {
  struct Core {
    std::string label;
    std::mutex mutex;
    std::condition_variable work;
    std::deque<std::function<void()>> jobs;
    bool busy = false;  // a job is running (on the queue's thread or inline)
    std::condition_variable idle;
    bool stopping = false;
    std::thread::id thread;
    // The thread running a sync job inline, if one is.
    std::thread::id inlineThread;

    // Queues a job; false (and the job dropped) once the queue is shutting down.
    bool post(std::function<void()> fn) {
      std::lock_guard lock(mutex);
      if (stopping) return false;
      jobs.push_back(std::move(fn));
      work.notify_one();
      return true;
    }
  };
  std::shared_ptr<Core> core;
  std::thread thread;

  static void work(const std::shared_ptr<Core>& core) {
    nameThread(core->label);
    std::unique_lock lock(core->mutex);
    for (;;) {
      // Never beside a sync job running inline: the queue runs one job at a time.
      core->work.wait(lock, [&] { return !core->busy && (core->stopping || !core->jobs.empty()); });
      if (core->jobs.empty()) return;
      auto fn = std::move(core->jobs.front());
      core->jobs.pop_front();
      core->busy = true;
      lock.unlock();
      runJob(fn, core->label);
      fn = nullptr;
      lock.lock();
      core->busy = false;
      if (core->jobs.empty()) core->idle.notify_all();
    }
  }
};

SerialQueue::SerialQueue(std::string label) : m_state(std::make_unique<State>()) {
  m_state->core = std::make_shared<State::Core>();
  m_state->core->label = std::move(label);
  // The thread id is known before any job can ask isCurrent().
  std::lock_guard lock(m_state->core->mutex);
  m_state->thread = std::thread([core = m_state->core] { State::work(core); });
  m_state->core->thread = m_state->thread.get_id();
}

SerialQueue::~SerialQueue() {
  {
    std::lock_guard lock(m_state->core->mutex);
    m_state->core->stopping = true;
    m_state->core->work.notify_all();
  }
  if (isCurrent()) {
    // Destroyed by one of its own jobs: the thread cannot join itself. It finishes the
    // queued jobs after this one and ends; Core lives as long as it does.
    m_state->thread.detach();
  } else {
    m_state->thread.join();
  }
}

void SerialQueue::async(std::function<void()> fn) {
  std::lock_guard lock(m_state->core->mutex);
  m_state->core->jobs.push_back(std::move(fn));
  m_state->core->work.notify_one();
}

bool SerialQueue::runHereIfIdle(const std::function<void()>& fn, bool rethrow) {
  // The queue is held (busy) meanwhile and counts the caller as its own thread, so the
  // job sees the same serial queue. Held here: a job may destroy its own queue.
  const std::shared_ptr<State::Core> held = m_state->core;
  State::Core& core = *held;
  std::unique_lock lock(core.mutex);
  if (core.busy || !core.jobs.empty()) return false;
  core.busy = true;
  core.inlineThread = std::this_thread::get_id();
  lock.unlock();
  std::exception_ptr failure;
  if (rethrow) {
    try {
      fn();
    } catch (...) {
      failure = std::current_exception();
    }
  } else {
    runJob(fn, core.label);
  }
  lock.lock();
  core.busy = false;
  core.inlineThread = std::thread::id();
  if (core.jobs.empty()) {
    core.idle.notify_all();
  } else {
    core.work.notify_one();
  }
  lock.unlock();
  if (failure) std::rethrow_exception(failure);
  return true;
}

void SerialQueue::asyncOrHere(std::function<void()> fn) {
  if (isCurrent()) {
    async(std::move(fn));
    return;
  }
  if (!runHereIfIdle(fn, false)) async(std::move(fn));
}

void SerialQueue::sync(const std::function<void()>& fn) {
  if (isCurrent()) {
    fn();
    return;
  }
  // An idle queue runs the job on the calling thread, which waits for it anyway:
  // without two thread switches for each call.
  if (runHereIfIdle(fn, true)) return;
  std::mutex doneMutex;
  std::condition_variable doneSignal;
  bool done = false;
  std::exception_ptr failure;
  async([&] {
    try {
      fn();
    } catch (...) {
      failure = std::current_exception();
    }
    std::lock_guard lock(doneMutex);
    done = true;
    doneSignal.notify_one();
  });
  std::unique_lock lock(doneMutex);
  doneSignal.wait(lock, [&] { return done; });
  lock.unlock();
  // The caller sees the job's exception, as if it had run the job itself.
  if (failure) std::rethrow_exception(failure);
}

void SerialQueue::after(double seconds, std::function<void()> fn) {
  std::int64_t nanos = seconds > 0 ? static_cast<std::int64_t>(std::llround(std::min(seconds, 1e9) * 1e9)) : 0;
  std::weak_ptr<State::Core> weakCore = m_state->core;
  RunLoop::main().scheduleHandOff(nanos, 0, [weakCore, fn = std::move(fn)]() mutable {
    if (auto core = weakCore.lock()) core->post(std::move(fn));
  });
}

void SerialQueue::waitIdle() {
  if (isCurrent()) return;
  std::unique_lock lock(m_state->core->mutex);
  m_state->core->idle.wait(lock, [&] { return m_state->core->jobs.empty() && !m_state->core->busy; });
}

const std::string& SerialQueue::label() const { return m_state->core->label; }

bool SerialQueue::isCurrent() const {
  std::lock_guard lock(m_state->core->mutex);
  const std::thread::id self = std::this_thread::get_id();
  return self == m_state->core->thread || self == m_state->core->inlineThread;
}

}  // namespace kit::dispatch

namespace kit::dispatch {

// --- TimerSource --------------------------------------------------------------------

std::shared_ptr<TimerSource> TimerSource::create(SerialQueue& queue) {
  return std::shared_ptr<TimerSource>(new TimerSource(queue.m_state->core));
}

TimerSource::TimerSource(std::weak_ptr<void> queueCore) : m_queue(std::move(queueCore)) {}

TimerSource::~TimerSource() = default;  // a scheduled source is kept alive by its timer

void TimerSource::setTimer(std::uint64_t startNanos, std::uint64_t intervalNanos) {
  std::uint64_t stale = 0;
  {
    std::lock_guard lock(m_mutex);
    m_start = startNanos;
    m_interval = intervalNanos;
    if (m_resumed && !m_cancelled) {
      stale = m_timer;
      scheduleLocked();
    }
  }
  if (stale) RunLoop::main().cancel(stale);
}

void TimerSource::setEventHandler(std::function<void()> handler) {
  std::lock_guard lock(m_mutex);
  if (!m_cancelled) m_handler = std::move(handler);
}

void TimerSource::resume() {
  std::lock_guard lock(m_mutex);
  if (m_resumed || m_cancelled) return;
  m_resumed = true;
  scheduleLocked();
}

void TimerSource::scheduleLocked() {
  m_timer = 0;
  if (m_start == kNever) return;
  // Beyond int64 nanoseconds (292 years) is "never" for every practical purpose.
  constexpr std::uint64_t kLimit = static_cast<std::uint64_t>(INT64_MAX);
  auto delay = static_cast<std::int64_t>(std::min(m_start, kLimit));
  std::int64_t interval = m_interval == kNever ? 0 : static_cast<std::int64_t>(std::min(m_interval, kLimit));
  // The run loop's timer holds the source: a scheduled source lives until cancelled
  // (or, once only, until it has fired).
  m_timer = RunLoop::main().scheduleHandOff(delay, interval, [self = shared_from_this()] { self->fire(); });
}

void TimerSource::cancel() {
  std::uint64_t timer = 0;
  std::function<void()> handler;  // released outside the lock: it may hold this source's owner
  {
    std::lock_guard lock(m_mutex);
    if (m_cancelled) return;
    m_cancelled = true;
    timer = m_timer;
    m_timer = 0;
    handler.swap(m_handler);
  }
  if (timer) RunLoop::main().cancel(timer);
}

bool TimerSource::isCancelled() const {
  std::lock_guard lock(m_mutex);
  return m_cancelled;
}

// Called by the run loop's clock (ticker thread, or advance() in tests): hands the
// firing to the queue. The job holds the source until it runs.
void TimerSource::fire() {
  std::shared_ptr<SerialQueue::State::Core> core;
  {
    std::lock_guard lock(m_mutex);
    if (m_cancelled) return;
    core = std::static_pointer_cast<SerialQueue::State::Core>(m_queue.lock());
  }
  if (core) core->post([self = shared_from_this()] { self->runHandler(); });
}

void TimerSource::runHandler() {
  std::function<void()> handler;
  {
    std::lock_guard lock(m_mutex);
    if (m_cancelled) return;  // cancelled after this firing was posted: dropped
    handler = m_handler;
  }
  if (handler) handler();
}

}  // namespace kit::dispatch
