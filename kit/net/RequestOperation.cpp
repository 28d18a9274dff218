/*
 * Carries one request from start() through the transfer engine to a callback on the main run loop.
 * start() submits the transfer, whose end reaches didFinishTransfer(); that queues a job which
 * settles the response, object and error, marks the operation finished, runs the queue's hook and
 * the observer, and posts deliver(). The closures hold shared pointers to the operation, so it
 * must be owned by a shared_ptr, as create() arranges. Cancelling goes the same way and ends as an
 * error.
 */
#include "kit/net/RequestOperation.h"

#include <algorithm>

#include "kit/foundation/RunLoop.h"
#include "kit/net/TransferEngine.h"

namespace kit::net {
namespace {

std::mutex g_observerMutex;
std::shared_ptr<const RequestOperation::ActivityObserver> g_observer;

std::shared_ptr<const RequestOperation::ActivityObserver> activityObserver() {
  // Callers get their own reference and call the observer outside the lock, so it stays alive even
  // if it is replaced during the call.
  std::lock_guard lock(g_observerMutex);
  return g_observer;
}

}  // namespace

void RequestOperation::setActivityObserver(ActivityObserver observer) {
  auto shared =
      observer.started || observer.finished ? std::make_shared<const ActivityObserver>(std::move(observer)) : nullptr;
  std::lock_guard lock(g_observerMutex);
  g_observer = std::move(shared);
}

std::shared_ptr<RequestOperation> RequestOperation::create(HttpRequest request, ResponseSerializer serializer) {
  return std::make_shared<RequestOperation>(std::move(request), std::move(serializer));
}

RequestOperation::RequestOperation(HttpRequest request, ResponseSerializer serializer)
    : m_request(std::move(request)), m_serializer(std::move(serializer)) {}

void RequestOperation::setResponseSerializer(ResponseSerializer serializer) { m_serializer = std::move(serializer); }

void RequestOperation::setCompletionBlock(Success success, Failure failure) {
  m_success = std::move(success);
  m_failure = std::move(failure);
}

void RequestOperation::start() {
  State expected = State::Ready;
  // Only the caller that moves Ready to Executing goes on, so of two simultaneous starts one
  // returns here.
  if (!m_state.compare_exchange_strong(expected, State::Executing)) return;
  if (auto observer = activityObserver(); observer && observer->started) observer->started();
  if (m_cancelled.load()) {
    // Cancelled before start: nothing is submitted, but the usual ending still runs, so the
    // observer, the hook and the failure callback are served.
    didFinishTransfer(std::nullopt, std::nullopt);
    return;
  }
  auto self = shared_from_this();
  TransferEngine::Progress progress;
  if (m_uploadProgress || m_downloadProgress) {
    // Runs on the network thread; each change becomes one step on the main run loop.
    struct Seen {
      std::int64_t sent = 0;
      std::int64_t received = 0;
    };
    // Weak, so the progress closure held by the engine doesn't extend the operation's life; a step
    // already posted holds it strongly.
    std::weak_ptr<RequestOperation> weak = self;
    progress = [weak, seen = std::make_shared<Seen>()](std::int64_t sent, std::int64_t sendTotal,
                                                          std::int64_t received, std::int64_t receiveTotal) {
      auto op = weak.lock();
      if (!op) return;
      // Reports only growth, so a repeated or smaller count is dropped. Counts of 100 and then 250
      // give steps of 100 and 150.
      if (sent > seen->sent && op->m_uploadProgress) {
        const std::int64_t step = sent - seen->sent;
        RunLoop::main().post([op, step, sent, sendTotal] { op->m_uploadProgress(step, sent, sendTotal); });
      }
      if (received > seen->received && op->m_downloadProgress) {
        const std::int64_t step = received - seen->received;
        const std::int64_t expected = receiveTotal > 0 ? receiveTotal : -1;
        RunLoop::main().post([op, step, received, expected] { op->m_downloadProgress(step, received, expected); });
      }
      seen->sent = std::max(seen->sent, sent);
      seen->received = std::max(seen->received, received);
    };
  }
  std::uint64_t id;
  {
    // The lock is held across submit() so that cancel() sees either 0 or the finished id. If it
    // sees 0, m_cancelled was already set, and the check after this block cancels the transfer.
    std::lock_guard lock(m_mutex);
    id = m_transferId = TransferEngine::shared().submit(
        m_request,
        [self](std::optional<HttpResponse> response, std::optional<Error> error) {
          self->didFinishTransfer(std::move(response), std::move(error));
        },
        std::move(progress));
  }
  // A cancel that came between the check above and the id being known.
  if (m_cancelled.load()) TransferEngine::shared().cancel(id);
}

void RequestOperation::cancel() {
  if (m_cancelled.exchange(true)) return;
  std::uint64_t id;
  {
    std::lock_guard lock(m_mutex);
    id = m_transferId;
  }
  if (id != 0 && m_state.load() == State::Executing) TransferEngine::shared().cancel(id);
}

void RequestOperation::didFinishTransfer(std::optional<HttpResponse> response, std::optional<Error> error) {
  auto self = shared_from_this();
  TransferEngine::shared().process([self, response = std::move(response), error = std::move(error)]() mutable {
    self->m_response = std::move(response);
    // Tested before the outcome, so a cancel that arrives after the answer still fails the
    // operation; the response is kept but the serializer doesn't read it.
    if (self->m_cancelled.load()) {
      self->m_error = Error::make(kURLErrorDomain, kErrorCancelled, "cancelled");
    } else if (error) {
      self->m_error = std::move(error);
    } else if (self->m_response) {
      ReadResult result = self->m_serializer.read(*self->m_response);
      self->m_responseObject = std::move(result.object);
      self->m_error = std::move(result.error);
    } else {
      self->m_error = Error::make(kURLErrorDomain, kErrorBadServerResponse, "no response");
    }
    // Stored after the results and before the hook, so whoever sees Finished also sees the
    // results.
    self->m_state.store(State::Finished);
    std::function<void()> hook;
    {
      std::lock_guard lock(self->m_mutex);
      // Swapped out under the lock and run outside it: the hook runs at most once and may itself
      // call functions that take m_mutex.
      hook.swap(self->m_onFinished);
    }
    if (hook) hook();
    if (auto observer = activityObserver(); observer && observer->finished) observer->finished();
    RunLoop::main().post([self] { self->deliver(); });
  });
}

void RequestOperation::deliver() {
  Success success = std::move(m_success);
  Failure failure = std::move(m_failure);
  // A moved-from std::function has an unspecified value, so both are cleared explicitly. Dropping
  // them also breaks the cycle when a callback captures its own operation.
  m_success = nullptr;
  m_failure = nullptr;
  auto self = shared_from_this();
  // The error decides alone: after a bad status m_responseObject may also be set, and failure can
  // read it from the operation. Success may get an empty object.
  if (m_error) {
    if (failure) failure(self, *m_error);
  } else if (success) {
    success(self, m_responseObject);
  }
}

}  // namespace kit::net
