#pragma once
// One HTTP request and its answer, as an operation: started at once (start()) or by
// an OperationQueue of limited width. The transfer runs on the network thread, the
// response serializer's reader on the same network thread, and the completion
// callbacks always on the main run loop. Shared by whoever started it; keeps itself
// alive until its callbacks have run.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "kit/net/Http.h"
#include "kit/net/Serializers.h"

namespace kit::net {

class RequestOperation : public std::enable_shared_from_this<RequestOperation> {
 public:
  using Success = std::function<void(const std::shared_ptr<RequestOperation>& operation,
                                     const std::optional<Json>& responseObject)>;
  using Failure = std::function<void(const std::shared_ptr<RequestOperation>& operation, const Error& error)>;
  // Bytes of this step, bytes so far, bytes expected (the body's size; for an answer
  // the announced length, -1 while unknown). On the main run loop.
  using Progress = std::function<void(std::int64_t bytes, std::int64_t totalBytes, std::int64_t totalExpected)>;

  static std::shared_ptr<RequestOperation> create(HttpRequest request,
                                                  ResponseSerializer serializer = ResponseSerializer::http());

  // --- Set-up (before start) ----------------------------------------------------------
  void setResponseSerializer(ResponseSerializer serializer);
  // Exactly one of them runs, on the main run loop, once the answer is read. A
  // cancelled operation fails with kErrorCancelled.
  void setCompletionBlock(Success success, Failure failure);
  // Steps of sending the body and of receiving the answer, as they happen.
  void setUploadProgressBlock(Progress progress) { m_uploadProgress = std::move(progress); }
  void setDownloadProgressBlock(Progress progress) { m_downloadProgress = std::move(progress); }

  // --- Running --------------------------------------------------------------------------
  // Begins the transfer now. Later calls do nothing. Thread-safe.
  void start();
  // Aborts the transfer (or, before start, makes start finish at once). Thread-safe.
  void cancel();

  bool isExecuting() const { return m_state.load() == State::Executing; }
  bool isFinished() const { return m_state.load() == State::Finished; }
  bool isCancelled() const { return m_cancelled.load(); }

  // --- Results (read on the main run loop once finished) --------------------------------
  const HttpRequest& request() const { return m_request; }
  const std::optional<HttpResponse>& response() const { return m_response; }
  // The body as text ("" when there is no response).
  std::string responseString() const { return m_response ? m_response->body : std::string(); }
  const std::optional<Json>& responseObject() const { return m_responseObject; }
  const std::optional<Error>& error() const { return m_error; }

  // --- Watching every operation of the process ------------------------------------------
  // Told once when any operation starts and once when it finishes (its answer read,
  // just before its callbacks are posted to the main run loop), started always
  // before finished; an operation cancelled while waiting in a queue starts and
  // finishes at once. The calls come on whichever thread that happens, the starting
  // thread or the network thread, so the functions must be quick and thread-safe.
  // For process-wide watchers such as the network-activity indicator; one watcher at
  // a time, and empty functions remove it.
  struct ActivityObserver {
    std::function<void()> started;
    std::function<void()> finished;
  };
  static void setActivityObserver(ActivityObserver observer);

  explicit RequestOperation(HttpRequest request, ResponseSerializer serializer);  // use create()

 private:
  friend class OperationQueue;
  enum class State { Ready, Executing, Finished };

  void didFinishTransfer(std::optional<HttpResponse> response, std::optional<Error> error);
  void deliver();

  HttpRequest m_request;
  ResponseSerializer m_serializer;
  Success m_success;
  Failure m_failure;
  Progress m_uploadProgress;
  Progress m_downloadProgress;

  std::atomic<State> m_state{State::Ready};
  std::atomic<bool> m_cancelled{false};
  std::mutex m_mutex;  // guards m_transferId and m_onFinished
  std::uint64_t m_transferId = 0;
  std::function<void()> m_onFinished;  // the queue's hook, run on the network thread

  std::optional<HttpResponse> m_response;
  std::optional<Json> m_responseObject;
  std::optional<Error> m_error;
};

}  // namespace kit::net
