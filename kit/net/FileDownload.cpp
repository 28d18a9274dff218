/*
 * Streams one HTTP body into a private part file and turns it into the destination by a rename as
 * the last step. The transfer runs on the calling thread: libcurl calls back with data and
 * progress, both callbacks share one sink on the stack, and the outcome is judged after the file
 * is closed. The asynchronous start wraps that call in a worker task and hands the result to the
 * main loop. The atomic cancel flag is the state both threads touch: the worker polls it during
 * the transfer and the main loop reads it once more before completing.
 */
#include "kit/net/FileDownload.h"

#include <curl/curl.h>

#include <cstdio>
#include <filesystem>

#include "kit/foundation/Config.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Paths.h"

namespace kit::net {

namespace {

// Lives on the stack of transfer() and is reached by both callbacks through their user pointer, so
// it must outlast curl_easy_perform. The file is closed by transfer(), not by the sink.
struct FileDownloadSink {
  std::FILE* file = nullptr;
  std::int64_t bytes = 0;
  bool writeFailed = false;
  const std::atomic<bool>* cancelled = nullptr;
};

// Returning a number other than the one received makes curl fail with a write error. The flag
// records that the cause was local, so the caller does not report it as a lost connection.
std::size_t fileDownloadWrite(char* data, std::size_t size, std::size_t count, void* user) {
  auto* sink = static_cast<FileDownloadSink*>(user);
  const std::size_t n = size * count;
  if (std::fwrite(data, 1, n, sink->file) != n) {
    sink->writeFailed = true;
    return 0;  // curl stops the transfer
  }
  sink->bytes += static_cast<std::int64_t>(n);
  return n;
}

// A nonzero return makes curl end with CURLE_ABORTED_BY_CALLBACK, which becomes kErrorCancelled.
// Curl also calls this while no data flows, so a stalled transfer can be cancelled too. A null
// flag means the transfer cannot be cancelled.
int fileDownloadProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* sink = static_cast<FileDownloadSink*>(user);
  return sink->cancelled && sink->cancelled->load() ? 1 : 0;
}

int fileDownloadErrorCode(CURLcode rc) {
  switch (rc) {
    case CURLE_UNSUPPORTED_PROTOCOL: return kErrorUnsupportedURL;
    case CURLE_URL_MALFORMAT: return kErrorBadURL;
    case CURLE_COULDNT_RESOLVE_HOST: return kErrorCannotFindHost;
    case CURLE_COULDNT_CONNECT: return kErrorCannotConnectToHost;
    case CURLE_OPERATION_TIMEDOUT: return kErrorTimedOut;
    case CURLE_ABORTED_BY_CALLBACK: return kErrorCancelled;
    // Everything not listed lands here, a body cut short of its announced length among them.
    default: return kErrorNetworkConnectionLost;
  }
}

}  // namespace

std::int64_t FileDownload::maxBytes() {
  // The floor of 1024 keeps a zero setting from reaching curl, which reads 0 as no limit. A
  // setting of 0 or 500 therefore gives 1024.
  return std::max<std::int64_t>(1024, Config::shared().integer("net.maxDownloadBytes", 256ll * 1024 * 1024));
}

FileDownload::Result FileDownload::transfer(const std::string& url, const std::string& destination,
                                            double timeoutSeconds, const std::atomic<bool>* cancelled) {
  Result result;
  result.path = destination;
  const std::string part = destination + ".part";
  FileDownloadSink sink;
  sink.cancelled = cancelled;
  // Opened before any network work, so an unwritable folder fails without a request. An earlier
  // file at the destination stays untouched until the rename.
  sink.file = paths::openPrivateFile(part, "wb");
  if (!sink.file) {
    result.error = Error::make(kURLErrorDomain, kErrorUnknown, "cannot create " + part);
    return result;
  }
  CURL* e = curl_easy_init();
  char errorBuffer[CURL_ERROR_SIZE] = {};
  // The fraction is cut off and the floor is one second: 0.5 becomes 0 and then 1. Zero would
  // select curl's own default connect timeout and switch the low-speed check off.
  const long seconds = std::max(1L, static_cast<long>(timeoutSeconds));
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  // Keeps curl from using signals for timeouts, which is needed because this runs on worker
  // threads.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorBuffer);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, fileDownloadWrite);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, fileDownloadProgress);
  curl_easy_setopt(e, CURLOPT_XFERINFODATA, &sink);
  // Curl calls the progress function only when this is off; without it cancelling would go
  // unnoticed.
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes()));
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, seconds);
  // Together with the next option this is a stall limit, not a total one: the transfer fails after
  // that many seconds below one byte per second, while a slow but steady body may take longer.
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, seconds);
  const CURLcode rc = curl_easy_perform(e);
  long status = 0;
  curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(e);
  // Closing flushes buffered bytes, so a full disk may show up only here. It also has to come
  // before the part file is removed or renamed.
  const bool closed = std::fclose(sink.file) == 0;
  result.statusCode = static_cast<int>(status);

  std::error_code ignored;
  if (rc != CURLE_OK || sink.writeFailed || !closed) {
    std::filesystem::remove(part, ignored);
    // Local file trouble is looked at first, since curl's write error would otherwise map to a
    // lost connection.
    const int code = sink.writeFailed || !closed ? kErrorUnknown : fileDownloadErrorCode(rc);
    result.error = Error::make(kURLErrorDomain, code, errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc));
    result.error->statusCode = result.statusCode;
    return result;
  }
  // Error pages are written to the part file like any body, so they are dropped here. Redirects
  // are not followed, so a 302 also ends in this branch.
  if (status < 200 || status > 299) {
    std::filesystem::remove(part, ignored);
    result.error = Error::make(kURLErrorDomain, kErrorBadServerResponse,
                               "Request failed: status " + std::to_string(status));
    result.error->statusCode = result.statusCode;
    return result;
  }
  std::error_code renamed;
  // Both names are in the same folder, so this is a rename and not a copy, and readers never see a
  // half-written destination.
  std::filesystem::rename(part, destination, renamed);
  if (renamed) {
    std::filesystem::remove(part, ignored);
    result.error = Error::make(kURLErrorDomain, kErrorUnknown, "cannot keep " + destination);
    return result;
  }
  result.bytes = sink.bytes;
  return result;
}

std::shared_ptr<FileDownload> FileDownload::start(std::string url, std::string destination, Completion completion,
                                                  double timeoutSeconds) {
  // The constructor is private, which rules out std::make_shared.
  auto download = std::shared_ptr<FileDownload>(new FileDownload(std::move(url), std::move(destination)));
  // The captured pointer keeps the object, and the cancel flag whose address goes to transfer(),
  // alive even if the caller drops its own.
  dispatch::global([download, completion = std::move(completion), timeoutSeconds] {
    Result result = transfer(download->m_url, download->m_destination, timeoutSeconds, &download->m_cancelled);
    dispatch::main([download, completion, result = std::move(result)] {
      // A cancel may come after the transfer succeeded but before this block runs. The finished
      // file is then removed and the completion skipped, just as for a cancel in mid-transfer.
      if (download->m_cancelled.load()) {
        if (result.ok()) {
          std::error_code ignored;
          std::filesystem::remove(result.path, ignored);
        }
        return;
      }
      if (completion) completion(result);
    });
  });
  return download;
}

void FileDownload::cancel() { m_cancelled.store(true); }

}  // namespace kit::net
