#pragma once
// A queue of request operations that runs at most a given number at once, in the
// order they were added. Owned by its client; operations added to it hold only a
// weak link back, so the queue may go first. Thread-safe.
#include <cstddef>
#include <memory>

#include "kit/net/RequestOperation.h"

namespace kit::net {

class OperationQueue {
 public:
  static constexpr int kUnlimited = -1;

  explicit OperationQueue(int maxConcurrentOperationCount = kUnlimited);
  ~OperationQueue();
  OperationQueue(const OperationQueue&) = delete;
  OperationQueue& operator=(const OperationQueue&) = delete;

  void setMaxConcurrentOperationCount(int count);
  int maxConcurrentOperationCount() const;

  // Starts the operation now when a slot is free, else when one frees.
  void addOperation(std::shared_ptr<RequestOperation> operation);
  // Cancels every waiting and running operation; each fails with kErrorCancelled.
  void cancelAllOperations();

  std::size_t operationCount() const;  // waiting and running
  std::size_t runningCount() const;

 private:
  struct State;
  std::shared_ptr<State> m_state;
};

}  // namespace kit::net
