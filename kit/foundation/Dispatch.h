#pragma once
// Queues besides the main run loop: a global concurrent pool and named serial
// queues, as the platform's dispatch offered. Results come back with main().
#include <functional>
#include <memory>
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
  // itself: it then runs inline).
  void sync(const std::function<void()>& fn);
  const std::string& label() const;
  bool isCurrent() const;

 private:
  struct State;
  std::unique_ptr<State> m_state;
};

// Once-only initialisation (dispatch_once): std::call_once with a static flag.
}  // namespace kit::dispatch
