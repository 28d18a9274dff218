#include "kit/net/TransferEngine.h"

#include <curl/curl.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "kit/foundation/Config.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Text.h"
#include "kit/net/PublicAddress.h"

namespace kit::net {

// Easy handles kept for reuse: as many as transfers usually run at once.
constexpr std::size_t kIdleHandlesKept = 8;
// The network thread's longest sleep. Everything that gives it work wakes it, so this
// only bounds an idle sleep (an hour: an idle thread costs nothing).
constexpr int kNetworkIdleWaitMillis = 3'600'000;

// One transfer in flight; owned by the network thread.
struct EngineTransfer {
  std::uint64_t id = 0;
  HttpRequest request;
  TransferEngine::Done done;
  TransferEngine::Progress progress;
  CURL* easy = nullptr;
  curl_slist* headerList = nullptr;
  curl_mime* mime = nullptr;
  HttpResponse response;
  // Answers are kept in memory: past this many bytes the transfer stops and fails.
  std::size_t maxBodyBytes = 0;
  bool tooLarge = false;
  // A GET or POST with none of the options only some transfers set (a form of parts,
  // progress, public addresses only, an overall time limit): every option it sets, the
  // next plain transfer sets again, so its handle needs no reset between them.
  bool plain = false;
  char errorBuffer[CURL_ERROR_SIZE] = {};

  ~EngineTransfer() {
    if (easy) curl_easy_cleanup(easy);
    if (mime) curl_mime_free(mime);
    if (headerList) curl_slist_free_all(headerList);
  }
};

namespace {

// A transfer's socket, for public addresses only (a refused one fails the
// transfer as a connection that could not be made).
curl_socket_t publicOnlySocket(void*, curlsocktype, curl_sockaddr* address) {
  if (!address || !isPublicAddress(&address->addr)) return CURL_SOCKET_BAD;
  return socket(address->family, address->socktype, address->protocol);
}

size_t writeBody(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<EngineTransfer*>(user);
  const std::size_t n = size * count;
  // A running count: a Content-Length may be missing or false.
  if (n > transfer->maxBodyBytes - transfer->response.body.size()) {
    transfer->tooLarge = true;
    return 0;  // less than given: libcurl stops the transfer
  }
  transfer->response.body.append(data, n);
  return n;
}

// The setting net.maxAnswerBytes (16 MB unless configured; at least 1 KB).
std::size_t transferAnswerLimit() {
  constexpr std::int64_t kDefault = 16 * 1024 * 1024;
  return static_cast<std::size_t>(std::max<std::int64_t>(1024, Config::shared().integer("net.maxAnswerBytes", kDefault)));
}

Error transferTooLargeError(std::size_t limit) {
  return Error::make(kURLErrorDomain, kErrorDataLengthExceedsMaximum, "The answer is too large.",
                     "The answer is larger than " + std::to_string(limit) + " bytes.");
}

int transferProgress(void* user, curl_off_t receiveTotal, curl_off_t received, curl_off_t sendTotal,
                     curl_off_t sent) {
  auto* transfer = static_cast<EngineTransfer*>(user);
  if (transfer->progress) transfer->progress(sent, sendTotal, received, receiveTotal);
  return 0;
}

size_t writeHeader(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<EngineTransfer*>(user);
  std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    // A new status line (after "100 Continue" or the like): forget earlier fields.
    transfer->response.headers = HeaderFields();
  } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
    transfer->response.headers.set(text::trim(line.substr(0, colon)), text::trim(line.substr(colon + 1)));
  }
  return size * count;
}

Error errorFromCurl(CURLcode code, const char* detail) {
  int mapped = kErrorUnknown;
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      mapped = kErrorCannotFindHost;
      break;
    case CURLE_COULDNT_CONNECT:
      mapped = kErrorCannotConnectToHost;
      break;
    case CURLE_OPERATION_TIMEDOUT:
      mapped = kErrorTimedOut;
      break;
    case CURLE_URL_MALFORMAT:
      mapped = kErrorBadURL;
      break;
    case CURLE_UNSUPPORTED_PROTOCOL:
      mapped = kErrorUnsupportedURL;
      break;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
      mapped = kErrorNetworkConnectionLost;
      break;
    default:
      break;
  }
  std::string reason = detail && *detail ? detail : curl_easy_strerror(code);
  return Error::make(kURLErrorDomain, mapped, curl_easy_strerror(code), std::move(reason));
}

std::string lowerMimeType(const char* contentType) {
  if (!contentType) return {};
  std::string_view value(contentType);
  value = value.substr(0, value.find(';'));
  return text::toLowerAscii(text::trim(value));
}

}  // namespace

struct TransferEngine::State {
  CURLM* multi = nullptr;

  mutable std::mutex mutex;  // guards the inbox, the cancel list and `stopping`
  std::deque<std::unique_ptr<EngineTransfer>> inbox;
  std::vector<std::uint64_t> cancels;
  bool stopping = false;
  std::uint64_t nextId = 1;
  std::atomic<std::size_t> active{0};

  // Network thread only.
  std::unordered_map<std::uint64_t, std::unique_ptr<EngineTransfer>> running;
  // Easy handles of finished transfers, reset and handed to the next ones: making a
  // handle costs more than a small request on loopback.
  std::vector<CURL*> idleHandles;

  std::deque<std::function<void()>> jobs;  // guarded by `mutex`; run on the network thread

  std::thread network;
  std::thread::id networkId;
  // Wakes the network thread's wait (new work, a cancel, stopping). An eventfd of its
  // own rather than curl_multi_wakeup: libcurl's is a socket pair, each wake-up a
  // socket write and two reads where this is one write and one read.
  int wake = -1;

  void wakeNetwork() const;
  void runNetwork();
  bool begin(EngineTransfer& transfer);
  void finish(std::uint64_t id, std::optional<HttpResponse> response, std::optional<Error> error);
};

TransferEngine& TransferEngine::shared() {
  static TransferEngine engine;
  return engine;
}

void TransferEngine::State::wakeNetwork() const {
  if (wake < 0) {
    curl_multi_wakeup(multi);
    return;
  }
  const std::uint64_t one = 1;
  (void)!::write(wake, &one, sizeof one);
}

TransferEngine::TransferEngine() : m_state(std::make_unique<State>()) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  m_state->multi = curl_multi_init();
  m_state->wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  m_state->network = std::thread([s = m_state.get()] { s->runNetwork(); });
  std::lock_guard lock(m_state->mutex);
  m_state->networkId = m_state->network.get_id();
}

TransferEngine::~TransferEngine() {
  {
    std::lock_guard lock(m_state->mutex);
    m_state->stopping = true;
  }
  m_state->wakeNetwork();
  m_state->network.join();
  curl_multi_cleanup(m_state->multi);
  if (m_state->wake >= 0) ::close(m_state->wake);
  curl_global_cleanup();
}

std::uint64_t TransferEngine::submit(HttpRequest request, Done done, Progress progress) {
  auto transfer = std::make_unique<EngineTransfer>();
  transfer->request = std::move(request);
  transfer->done = std::move(done);
  transfer->progress = std::move(progress);
  std::uint64_t id;
  {
    std::lock_guard lock(m_state->mutex);
    id = m_state->nextId++;
    transfer->id = id;
    m_state->inbox.push_back(std::move(transfer));
  }
  m_state->active++;
  m_state->wakeNetwork();
  return id;
}

void TransferEngine::cancel(std::uint64_t id) {
  {
    std::lock_guard lock(m_state->mutex);
    m_state->cancels.push_back(id);
  }
  m_state->wakeNetwork();
}

void TransferEngine::process(std::function<void()> job) {
  {
    std::lock_guard lock(m_state->mutex);
    if (std::this_thread::get_id() != m_state->networkId) {
      m_state->jobs.push_back(std::move(job));
      job = nullptr;
    }
  }
  if (job) {
    job();
  } else {
    m_state->wakeNetwork();
  }
}

std::size_t TransferEngine::activeTransfers() const { return m_state->active.load(); }

bool TransferEngine::State::begin(EngineTransfer& t) {
  const HttpRequest& r = t.request;
  t.plain = !r.multipart && !t.progress && !r.publicAddressesOnly && r.overallTimeout <= 0 &&
            (r.method == "GET" || r.method == "POST");
  if (idleHandles.empty()) {
    t.easy = curl_easy_init();
  } else {
    t.easy = idleHandles.back();
    idleHandles.pop_back();
    // An idle handle holds a plain transfer's options (or none): any other transfer
    // starts from the defaults.
    if (!t.plain) curl_easy_reset(t.easy);
  }
  if (!t.easy) return false;
  CURL* e = t.easy;
  curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
  curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, writeBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
  // An announced length past the limit fails before the body; the write callback
  // counts what actually arrives.
  t.maxBodyBytes = transferAnswerLimit();
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.maxBodyBytes));
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, writeHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
  if (t.progress) {
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, transferProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  }
  // The platform's request time-out: a request fails after this long without progress.
  long seconds = std::max(1L, static_cast<long>(r.timeoutInterval));
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, seconds);
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, seconds);
  // A host that sends a byte now and then passes the stall limit for ever; the whole
  // transfer may have a limit too.
  if (r.overallTimeout > 0)
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, std::max(1L, std::lround(r.overallTimeout * 1000)));

  for (const auto& [name, value] : r.headers.fields()) {
    t.headerList = curl_slist_append(t.headerList, (name + ": " + value).c_str());
  }
  if (r.publicAddressesOnly) {
    // Judged at the connection itself, on the address the name resolved to, so no
    // spelling of a host and no second answer of a name server gets past it; and on
    // a fresh connection, since a kept one to the same host was never judged.
    curl_easy_setopt(e, CURLOPT_OPENSOCKETFUNCTION, publicOnlySocket);
    curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
  }
  // No "Expect: 100-continue" round trip before bodies.
  t.headerList = curl_slist_append(t.headerList, "Expect:");
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headerList);

  if (r.multipart) {
    t.mime = curl_mime_init(e);
    for (const auto& part : *r.multipart) {
      curl_mimepart* p = curl_mime_addpart(t.mime);
      curl_mime_name(p, part.name.c_str());
      curl_mime_data(p, part.data.data(), part.data.size());
      if (part.fileName) curl_mime_filename(p, part.fileName->c_str());
      if (part.mimeType) curl_mime_type(p, part.mimeType->c_str());
    }
    curl_easy_setopt(e, CURLOPT_MIMEPOST, t.mime);
    if (r.method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.method.c_str());
  } else if (r.method == "GET") {
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  } else if (r.method == "HEAD") {
    curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
  } else {
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body.data());
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
    if (r.method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.method.c_str());
  }
  return curl_multi_add_handle(multi, e) == CURLM_OK;
}

void TransferEngine::State::finish(std::uint64_t id, std::optional<HttpResponse> response,
                                   std::optional<Error> error) {
  auto it = running.find(id);
  if (it == running.end()) return;
  std::unique_ptr<EngineTransfer> transfer = std::move(it->second);
  running.erase(it);
  active--;
  // The answer goes on first: the caller waits for it, while the handle's clearing
  // below waits for nobody (the next transfer begins on this thread, after it).
  Done done = std::move(transfer->done);
  if (done) done(std::move(response), std::move(error));
  if (transfer->easy) {
    curl_multi_remove_handle(multi, transfer->easy);
    if (idleHandles.size() < kIdleHandlesKept) {
      // Every option back to its default before the transfer's header list and form
      // parts go, unless the next plain transfer sets them all again (the error buffer,
      // which goes with the transfer, is let go of at once); the connections stay with
      // the multi handle.
      if (transfer->plain) {
        curl_easy_setopt(transfer->easy, CURLOPT_ERRORBUFFER, nullptr);
      } else {
        curl_easy_reset(transfer->easy);
      }
      idleHandles.push_back(transfer->easy);
      transfer->easy = nullptr;
    }
  }
}

void TransferEngine::State::runNetwork() {
  for (;;) {
    std::deque<std::unique_ptr<EngineTransfer>> added;
    std::vector<std::uint64_t> cancelled;
    std::deque<std::function<void()>> work;
    {
      std::lock_guard lock(mutex);
      if (stopping) break;
      added.swap(inbox);
      cancelled.swap(cancels);
      work.swap(jobs);
    }
    for (auto& job : work) job();
    for (auto& transfer : added) {
      std::uint64_t id = transfer->id;
      bool ok = begin(*transfer);
      running.emplace(id, std::move(transfer));
      if (!ok) {
        finish(id, std::nullopt, Error::make(kURLErrorDomain, kErrorUnknown, "The transfer could not start."));
      }
    }
    for (std::uint64_t id : cancelled) {
      finish(id, std::nullopt, Error::make(kURLErrorDomain, kErrorCancelled, "cancelled"));
    }

    int stillRunning = 0;
    curl_multi_perform(multi, &stillRunning);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
      if (message->msg != CURLMSG_DONE) continue;
      EngineTransfer* transfer = nullptr;
      curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
      if (!transfer) continue;
      CURLcode code = message->data.result;
      if (code == CURLE_OK) {
        long status = 0;
        char* contentType = nullptr;
        char* effectiveURL = nullptr;
        curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_getinfo(transfer->easy, CURLINFO_CONTENT_TYPE, &contentType);
        curl_easy_getinfo(transfer->easy, CURLINFO_EFFECTIVE_URL, &effectiveURL);
        HttpResponse response = std::move(transfer->response);
        response.statusCode = static_cast<int>(status);
        response.mimeType = lowerMimeType(contentType);
        response.url = effectiveURL ? effectiveURL : transfer->request.url;
        finish(transfer->id, std::move(response), std::nullopt);
      } else if (code == CURLE_FILESIZE_EXCEEDED || (code == CURLE_WRITE_ERROR && transfer->tooLarge)) {
        // The address without its query: queries can carry tokens.
        const std::string& url = transfer->request.url;
        log::warning("net: the answer of ", url.substr(0, url.find('?')), " is larger than ",
                     transfer->maxBodyBytes, " bytes; stopped");
        finish(transfer->id, std::nullopt, transferTooLargeError(transfer->maxBodyBytes));
      } else {
        Error error = errorFromCurl(code, transfer->errorBuffer);
        finish(transfer->id, std::nullopt, std::move(error));
      }
    }
    // Sleeps until a transfer's socket is ready, curl's own next time-out, or a
    // wake-up (new work, a cancel, stopping): no interval of its own. The wake-up is
    // taken back before the work is looked at again, so none is lost.
    curl_waitfd woken{wake, CURL_WAIT_POLLIN, 0};
    curl_multi_poll(multi, wake >= 0 ? &woken : nullptr, wake >= 0 ? 1 : 0, kNetworkIdleWaitMillis, nullptr);
    if (woken.revents) {
      std::uint64_t count = 0;
      (void)!::read(wake, &count, sizeof count);
    }
  }
  // Shutting down: transfers still in flight end without a report.
  for (auto& [id, transfer] : running) {
    if (transfer->easy) curl_multi_remove_handle(multi, transfer->easy);
  }
  running.clear();
  for (CURL* easy : idleHandles) curl_easy_cleanup(easy);
  idleHandles.clear();
  std::lock_guard lock(mutex);
  inbox.clear();
  jobs.clear();
}

}  // namespace kit::net
