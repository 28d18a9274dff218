#pragma once
// The library's only road to its HTTP server: a POST of form fields (or a multipart
// upload of one file), repeated 1 s after every failure up to an attempt limit, whose
// parsed reply reaches the caller's finish block once, on the kit's send-file queue.
// Each request is an MQHttpRequset, which is also the token that cancels it: after
// a cancel its finish block is never called.
//
// Attempts start on the caller's thread (the first) or on the send-file queue
// (retries); the transfer runs on kit::net's network thread; everything after an
// attempt ends (the cancel check, counting, retrying, the finish block) runs on the
// send-file queue, which settles every race between a reply and a cancel. Progress
// blocks run on the main run loop.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "kit/foundation/Json.h"

namespace kit::net {
class RequestOperation;
struct Error;
}

namespace hl::im {

class MQHttpRequset : public std::enable_shared_from_this<MQHttpRequset> {
 public:
  // The reply (the parsed JSON, normally an object) or none.
  using CompletionBlock = std::function<void(const std::optional<kit::Json>& reply)>;
  using ProgressBlock = std::function<void(float fraction)>;

  // --- Fields ---------------------------------------------------------------------------
  bool cancelled = false;
  std::int8_t cache = 0;                          // declared; nothing reads it
  std::int8_t upload = 0;                         // 1: progress follows the body sent
  std::optional<std::string> url;
  std::optional<std::vector<int>> acceptCodes;    // declared; nothing reads it
  std::function<void()> failureBlock;             // declared, never set
  std::function<void()> successBlock;             // declared, never set
  CompletionBlock completionBlock;
  std::int32_t retryCount = 0;                    // attempts ended so far
  std::int32_t maxRetryCount = 3;                 // -1: no limit
  std::optional<kit::Json> postData;              // the form fields
  std::optional<std::string> fileToUpload;        // set: multipart and the 60 s time-out
  std::optional<std::string> filename;            // the file part's name; a download's path
  std::optional<std::string> fileKeyName;         // declared; nothing reads it
  bool download = false;                          // a GET whose body goes to `filename`

  // The progress block and the attempt in flight; both are read on other threads.
  ProgressBlock progressBlock() const;
  void setProgressBlock(ProgressBlock block);
  std::shared_ptr<kit::net::RequestOperation> realManager() const;
  void setRealManager(std::shared_ptr<kit::net::RequestOperation> manager);

  // Marks the request cancelled, stops the attempt in flight and disposes it.
  void cancel();
  // Drops the URL, blocks (but the completion), the file and the attempt.
  void dispose();

 private:
  mutable std::mutex m_mutex;
  ProgressBlock m_progressBlock;
  // Weak: the transfer keeps its operation alive while it runs, and the operation's
  // completion holds this request; a strong pointer back would make a cycle that
  // outlives a completion never delivered.
  std::weak_ptr<kit::net::RequestOperation> m_realManager;
};

using MQHttpRequsetPtr = std::shared_ptr<MQHttpRequset>;

class MQHttpRquestManager {
 public:
  // (the URL of the request, the reply or none)
  using FinishBlock = std::function<void(const std::string& url, const std::optional<kit::Json>& reply)>;

  static MQHttpRquestManager& getInstance();

  MQHttpRequsetPtr doRequestRawHttp(const std::string& url, std::int32_t maxRetryCount,
                                    std::optional<kit::Json> postData, FinishBlock finish,
                                    MQHttpRequset::ProgressBlock progress);
  MQHttpRequsetPtr doUploadFile(const std::string& url, std::string data, kit::Json params, std::string filename,
                                FinishBlock finish, MQHttpRequset::ProgressBlock progress);
  // A GET whose body replaces the file at `filename`. Nothing in the system calls it.
  MQHttpRequsetPtr doDownloadFile(const std::string& url, std::string filename, FinishBlock finish,
                                  MQHttpRequset::ProgressBlock progress);

  // Cancels a request on the send-file queue (at once when already there); no
  // token is ignored. The flag changes nothing.
  void cancelRequestByToken(const MQHttpRequsetPtr& token) { cancelRequestByToken(token, false); }
  void cancelRequestByToken(const MQHttpRequsetPtr& token, bool softCancel);

  // Starts one attempt; ends one (on the send-file queue).
  void enqueueRawHttpRequest(const MQHttpRequsetPtr& request);
  void rawHttpRequestCompleted(const MQHttpRequsetPtr& request, const std::optional<kit::Json>& response,
                               const std::optional<kit::net::Error>& error);

 private:
  MQHttpRquestManager() = default;
};

}  // namespace hl::im
