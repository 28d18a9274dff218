#pragma once
// Downloads one URL straight into a file: the body goes to a temporary file beside
// the destination ("<name>.part") and becomes the destination only when the whole
// body arrived with a 2xx status, so a failed, cut or refused download leaves nothing
// behind and a file at the destination is always complete.
//
//   auto download = kit::net::FileDownload::start(url, path,
//       [](const kit::net::FileDownload::Result& result) { ... });  // on the main run loop
//
// The transfer runs on a worker with its own libcurl handle (http and https only, no
// redirects); the completion runs once, on the main run loop, unless cancelled.
// start() and cancel() are main-thread calls.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "kit/net/Http.h"

namespace kit::net {

class FileDownload : public std::enable_shared_from_this<FileDownload> {
 public:
  struct Result {
    std::string path;             // the destination
    int statusCode = 0;           // the answer's status; 0 without one
    std::int64_t bytes = 0;       // the file's size once complete
    std::optional<Error> error;   // set when nothing was kept
    bool ok() const { return !error; }
  };
  using Completion = std::function<void(const Result& result)>;

  // Bodies beyond this many bytes (setting net.maxDownloadBytes, default 256 MB) fail.
  static std::int64_t maxBytes();

  static std::shared_ptr<FileDownload> start(std::string url, std::string destination, Completion completion,
                                             double timeoutSeconds = 60.0);
  // Stops the transfer; the completion is not called and no file is left.
  void cancel();

  const std::string& url() const { return m_url; }
  const std::string& destination() const { return m_destination; }

  // The part that does the work, on the calling thread (the worker; tests).
  static Result transfer(const std::string& url, const std::string& destination, double timeoutSeconds,
                         const std::atomic<bool>* cancelled = nullptr);

 private:
  FileDownload(std::string url, std::string destination) : m_url(std::move(url)), m_destination(std::move(destination)) {}

  std::string m_url;
  std::string m_destination;
  std::atomic<bool> m_cancelled{false};
};

}  // namespace kit::net
