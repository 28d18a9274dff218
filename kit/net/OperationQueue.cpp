#include "kit/net/OperationQueue.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <vector>

namespace kit::net {

struct OperationQueue::State : std::enable_shared_from_this<OperationQueue::State> {
  mutable std::mutex mutex;
  int maxConcurrent = kUnlimited;
  std::deque<std::shared_ptr<RequestOperation>> waiting;
  std::vector<std::shared_ptr<RequestOperation>> running;

  // Starts waiting operations while slots are free. Never called with `mutex` held:
  // starting an operation may finish it at once and come back here.
  void schedule() {
    std::vector<std::shared_ptr<RequestOperation>> toStart;
    {
      std::lock_guard lock(mutex);
      while (!waiting.empty() && (maxConcurrent < 0 || static_cast<int>(running.size()) < maxConcurrent)) {
        running.push_back(waiting.front());
        toStart.push_back(waiting.front());
        waiting.pop_front();
      }
    }
    for (auto& operation : toStart) operation->start();
  }

  void finished(const RequestOperation* operation) {
    {
      std::lock_guard lock(mutex);
      std::erase_if(running, [&](const auto& op) { return op.get() == operation; });
    }
    schedule();
  }
};

OperationQueue::OperationQueue(int maxConcurrentOperationCount) : m_state(std::make_shared<State>()) {
  m_state->maxConcurrent = maxConcurrentOperationCount;
}

// Operations already added still run to their end: each holds the queue's state
// until it has finished, so a client dropped right after sending loses nothing.
OperationQueue::~OperationQueue() = default;

void OperationQueue::setMaxConcurrentOperationCount(int count) {
  {
    std::lock_guard lock(m_state->mutex);
    m_state->maxConcurrent = count;
  }
  m_state->schedule();
}

int OperationQueue::maxConcurrentOperationCount() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->maxConcurrent;
}

void OperationQueue::addOperation(std::shared_ptr<RequestOperation> operation) {
  if (!operation) return;
  {
    std::lock_guard lock(operation->m_mutex);
    // The hook holds the state strongly; it is dropped once it has run.
    operation->m_onFinished = [state = m_state, raw = operation.get()] { state->finished(raw); };
  }
  {
    std::lock_guard lock(m_state->mutex);
    m_state->waiting.push_back(std::move(operation));
  }
  m_state->schedule();
}

void OperationQueue::cancelAllOperations() {
  std::deque<std::shared_ptr<RequestOperation>> waiting;
  std::vector<std::shared_ptr<RequestOperation>> running;
  {
    std::lock_guard lock(m_state->mutex);
    waiting.swap(m_state->waiting);
    running = m_state->running;
  }
  for (auto& operation : waiting) {
    {
      std::lock_guard lock(operation->m_mutex);
      operation->m_onFinished = nullptr;
    }
    operation->cancel();
    operation->start();  // finishes at once with the cancelled error
  }
  for (auto& operation : running) operation->cancel();
}

std::size_t OperationQueue::operationCount() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->waiting.size() + m_state->running.size();
}

std::size_t OperationQueue::runningCount() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->running.size();
}

}  // namespace kit::net
