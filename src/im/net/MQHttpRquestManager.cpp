/*
 * Turns each request object into one or more HTTP attempts and hands the final reply to the
 * caller's block. The three do… calls fill a request and pass it to enqueueRawHttpRequest, which
 * builds a fresh operation from its fields. Both outcomes of that operation meet in
 * rawHttpRequestCompleted on the send-file queue, where the attempt is dropped, repeated or
 * finished. The request's fields must therefore survive until the last attempt, and dispose comes
 * only at the end or on a cancel. The mutex in the request covers just the progress block and the
 * link to the running operation.
 */
#include "im/net/MQHttpRquestManager.h"

#include <fcntl.h>
#include <unistd.h>

#include "im/net/QuvImKit.h"
#include "im/QuvLog.h"
#include "im/net/QuvImAnswers.h"
#include "kit/net/FormEncoding.h"
#include "kit/net/RequestOperation.h"
#include "kit/net/Serializers.h"

namespace hl::im {
namespace {

// Time-outs and pause in seconds. Plain form posts get the short time-out, while uploads and
// downloads share the long one. The pause is the same before every retry and does not grow.
constexpr double kHttpRequestTimeout = 10.0;
constexpr double kHttpUploadTimeout = 60.0;
constexpr double kHttpRetryPause = 1.0;

// A download's answer goes into the file at `path` (replaced); the reply is an empty
// data object.
kit::net::ResponseSerializer httpRequestFileWriter(std::string path) {
  kit::net::ResponseSerializer serializer = kit::net::ResponseSerializer::http();
  serializer.reader = [path = std::move(path)](const kit::net::HttpResponse& response) -> kit::net::ReadResult {
    kit::net::ReadResult result;
    if (response.statusCode < 200 || response.statusCode > 299) return result;  // the status fails it
    // Opened only after the status check, so an error answer leaves an existing file as it was.
    // O_TRUNC makes a repeated attempt start from an empty file, and 0600 applies only when the
    // file is created here.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool written = fd >= 0;
    std::size_t done = 0;
    // write may take fewer bytes than offered, so the rest is offered again from `done`. An empty
    // body skips the loop and leaves an empty file, which counts as success.
    while (written && done < response.body.size()) {
      ssize_t n = ::write(fd, response.body.data() + done, response.body.size() - done);
      if (n <= 0) written = false;
      else done += static_cast<std::size_t>(n);
    }
    if (fd >= 0) ::close(fd);
    if (!written) {
      result.error = kit::net::Error::make(kit::net::kURLErrorDomain, kit::net::kErrorUnknown,
                                           "The file could not be written.");
      return result;
    }
    result.object = kit::Json::binary({});
    return result;
  };
  return serializer;
}

// The URL as a log line may show it: without its query (queries can carry tokens).
std::string httpRequestLoggedUrl(const std::string& url) { return url.substr(0, url.find('?')); }

}  // namespace

// --- The request --------------------------------------------------------------------------

MQHttpRequset::ProgressBlock MQHttpRequset::progressBlock() const {
  // Hands out a copy, so the caller runs the block without holding the mutex. A copy already taken
  // can still run once after a cancel has cleared the stored one.
  std::lock_guard lock(m_mutex);
  return m_progressBlock;
}

void MQHttpRequset::setProgressBlock(ProgressBlock block) {
  std::lock_guard lock(m_mutex);
  m_progressBlock = std::move(block);
}

// Null before the first attempt and once the operation has been destroyed, because the stored
// pointer is weak.
std::shared_ptr<kit::net::RequestOperation> MQHttpRequset::realManager() const {
  std::lock_guard lock(m_mutex);
  return m_realManager.lock();
}

void MQHttpRequset::setRealManager(std::shared_ptr<kit::net::RequestOperation> manager) {
  std::lock_guard lock(m_mutex);
  m_realManager = std::move(manager);
}

void MQHttpRequset::cancel() {
  // The flag goes up before the operation is stopped, so whatever completion the stop brings finds
  // it set and calls no finish block.
  cancelled = true;
  if (auto manager = realManager()) {
    manager->cancel();
    setRealManager(nullptr);
  }
  dispose();
}

// May run more than once, also from inside the completion block when a finish block cancels its
// own token. The completion block is left in place, so a function still running is not destroyed.
// With the URL gone, enqueueRawHttpRequest refuses the request.
void MQHttpRequset::dispose() {
  url.reset();
  successBlock = nullptr;
  failureBlock = nullptr;
  fileToUpload.reset();
  filename.reset();
  std::lock_guard lock(m_mutex);
  m_progressBlock = nullptr;
  m_realManager.reset();
}

// --- The manager --------------------------------------------------------------------------

MQHttpRquestManager& MQHttpRquestManager::getInstance() {
  static MQHttpRquestManager manager;
  return manager;
}

MQHttpRequsetPtr MQHttpRquestManager::doRequestRawHttp(const std::string& url, std::int32_t maxRetryCount,
                                                       std::optional<kit::Json> postData, FinishBlock finish,
                                                       MQHttpRequset::ProgressBlock progress) {
  auto request = std::make_shared<MQHttpRequset>();
  request->url = url;
  request->postData = std::move(postData);
  request->maxRetryCount = maxRetryCount;
  // Keeps its own copy of the URL, so the finish block gets it whatever dispose has cleared, and
  // holds no pointer to the request, which would be a cycle.
  request->completionBlock = [url, finish = std::move(finish)](const std::optional<kit::Json>& reply) {
    if (finish) finish(url, reply);
  };
  request->setProgressBlock(std::move(progress));
  enqueueRawHttpRequest(request);
  return request;
}

MQHttpRequsetPtr MQHttpRquestManager::doUploadFile(const std::string& url, std::string data, kit::Json params,
                                                   std::string filename, FinishBlock finish,
                                                   MQHttpRequset::ProgressBlock progress) {
  auto request = std::make_shared<MQHttpRequset>();
  request->url = url;
  request->postData = std::move(params);
  request->fileToUpload = std::move(data);
  request->filename = std::move(filename);
  request->maxRetryCount = 3;
  // Selects only which progress is reported. The multipart form is chosen by fileToUpload being
  // set.
  request->upload = 1;
  request->acceptCodes.reset();
  request->completionBlock = [url, finish = std::move(finish)](const std::optional<kit::Json>& reply) {
    if (finish) finish(url, reply);
  };
  request->setProgressBlock(std::move(progress));
  enqueueRawHttpRequest(request);
  return request;
}

MQHttpRequsetPtr MQHttpRquestManager::doDownloadFile(const std::string& url, std::string filename, FinishBlock finish,
                                                     MQHttpRequset::ProgressBlock progress) {
  auto request = std::make_shared<MQHttpRequset>();
  request->url = url;
  request->filename = std::move(filename);
  request->maxRetryCount = 3;
  request->download = true;
  request->acceptCodes.reset();
  request->completionBlock = [url, finish = std::move(finish)](const std::optional<kit::Json>& reply) {
    if (finish) finish(url, reply);
  };
  request->setProgressBlock(std::move(progress));
  enqueueRawHttpRequest(request);
  return request;
}

void MQHttpRquestManager::cancelRequestByToken(const MQHttpRequsetPtr& token, bool softCancel) {
  (void)softCancel;
  if (!token) return;
  // The captured token keeps the request alive until the queue gets to it. Using the same queue as
  // the completion handling puts a cancel before or after that handling, not in its middle.
  QuvImKit::dispatchOnSendFileQueue([token] { token->cancel(); });
}

void MQHttpRquestManager::enqueueRawHttpRequest(const MQHttpRequsetPtr& request) {
  if (request->cancelled || !request->url) return;
  const std::string url = *request->url;
  kit::net::HttpRequest httpRequest;
  kit::net::RequestSerializer form;
  // Copied rather than moved out of the request, since a retry builds the same form again.
  const kit::Json fields = request->postData.value_or(kit::Json::object());
  // Tested first, so a download ignores any form fields and file.
  if (request->download) {
    httpRequest = form.requestWithMethod("GET", url, kit::Json::object());
    httpRequest.timeoutInterval = kHttpUploadTimeout;
  } else if (request->fileToUpload) {
    // Fields in ascending order of key, then the file part.
    httpRequest = form.multipartFormRequest(
        url, fields, {kit::net::FileData{"filedata", request->filename.value_or(""), "image/jpg", *request->fileToUpload}});
    httpRequest.timeoutInterval = kHttpUploadTimeout;
  } else {
    httpRequest = form.requestWithMethod("POST", url, fields);
    httpRequest.timeoutInterval = kHttpRequestTimeout;
  }

  auto operation = kit::net::RequestOperation::create(
      std::move(httpRequest),
      request->download ? httpRequestFileWriter(request->filename.value_or("")) : QuvImAnswerReader());
  operation->setCompletionBlock(
      [this, request](const std::shared_ptr<kit::net::RequestOperation>&, const std::optional<kit::Json>& reply) {
        rawHttpRequestCompleted(request, reply, std::nullopt);
      },
      [this, request](const std::shared_ptr<kit::net::RequestOperation>&, const kit::net::Error& error) {
        rawHttpRequestCompleted(request, std::nullopt, error);
      });
  if (request->progressBlock()) {
    // The operation keeps this step, so a strong pointer here would tie the request's life to it.
    std::weak_ptr<MQHttpRequset> weak = request;
    auto step = [weak](std::int64_t bytes, std::int64_t totalBytes, std::int64_t totalExpected) {
      auto owner = weak.lock();
      if (!owner) return;
      auto block = owner->progressBlock();
      if (!block) return;  // cancelled or finished meanwhile
      QuvLog("%lld = %lld = %lld", static_cast<long long>(bytes), static_cast<long long>(totalBytes),
             static_cast<long long>(totalExpected));
      // No fraction of an unknown (or empty) total.
      if (totalExpected <= 0) return;
      // For example, 512 of 2048 bytes gives 0.25.
      block(static_cast<float>(static_cast<double>(totalBytes) / static_cast<double>(totalExpected)));
    };
    if (request->upload == 1)
      operation->setUploadProgressBlock(step);
    else
      operation->setDownloadProgressBlock(step);
  }
  // Recorded before start, so a cancel that comes while the transfer runs finds the operation to
  // stop.
  request->setRealManager(operation);
  QuvLog("%s", httpRequestLoggedUrl(url).c_str());
  operation->start();
}

void MQHttpRquestManager::rawHttpRequestCompleted(const MQHttpRequsetPtr& request,
                                                  const std::optional<kit::Json>& response,
                                                  const std::optional<kit::net::Error>& error) {
  // Reply and error are captured by value, because the references end with the operation's
  // callback.
  QuvImKit::dispatchOnSendFileQueue([this, request, response, error] {
    if (request->cancelled) {
      request->dispose();
      return;
    }
    // Counted before the limit is tested, so the limit means attempts in total: with 3, failures
    // leave the count at 1 and 2 and are retried, and the third gives up. A limit of 0 or 1 allows
    // a single attempt.
    request->retryCount += 1;
    if (error) {
      QuvLog("Http error: %d %s", error->code, error->description.c_str());
      if (request->maxRetryCount == -1 || request->retryCount < request->maxRetryCount) {
        QuvImKit::sendFileDispatchQueue()->after(kHttpRetryPause, [this, request] {
          // A cancel during the pause has no transfer to stop, so the flag alone keeps the next
          // attempt from starting.
          if (request->cancelled) return;
          enqueueRawHttpRequest(request);
        });
        // Leaves without dispose, as the next attempt still needs the URL, fields and file.
        return;
      }
      // Only the last failure reaches the caller, as a reply of none without the error's details.
      if (request->completionBlock) request->completionBlock(std::nullopt);
      request->dispose();
      return;
    }
    if (request->completionBlock) request->completionBlock(response);
    request->dispose();
  });
}

}  // namespace hl::im
