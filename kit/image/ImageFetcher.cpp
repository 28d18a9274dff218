#include "kit/image/ImageFetcher.h"

#include <algorithm>

#include "kit/foundation/Dispatch.h"
#include "kit/foundation/RunLoop.h"
#include "kit/image/Images.h"
#include "kit/net/RequestOperation.h"

namespace kit::image {

bool isFetchableURL(const std::string& url) {
  auto startsWith = [&](std::string_view prefix) {
    if (url.size() <= prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
      if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
    }
    return true;
  };
  return startsWith("http://") || startsWith("https://");
}

ImageFetcher& ImageFetcher::shared() {
  static ImageFetcher* fetcher = new ImageFetcher;  // never destroyed: transfers may finish at exit
  return *fetcher;
}

ImageFetcher::ImageFetcher() = default;

ImageFetcher::Ticket ImageFetcher::fetch(const std::string& url, Done done) {
  Ticket ticket = m_nextTicket++;
  m_ticketURL[ticket] = url;
  auto found = m_jobs.find(url);
  if (found != m_jobs.end()) {
    found->second.waiters.emplace_back(ticket, std::move(done));
    return ticket;
  }
  Job& job = m_jobs[url];
  job.id = m_nextJob++;
  job.waiters.emplace_back(ticket, std::move(done));
  const std::uint64_t jobId = job.id;

  if (!isFetchableURL(url)) {
    // Failed on the next turn, like any other failure, so callers see one order.
    RunLoop::main().post([this, url, jobId] {
      finish(url, jobId, {nullptr, {}, net::Error::make(net::kURLErrorDomain, net::kErrorUnsupportedURL, "unsupported URL")});
    });
    return ticket;
  }

  net::HttpRequest request;
  request.url = url;
  auto operation = net::RequestOperation::create(std::move(request), net::ResponseSerializer::http());
  operation->setCompletionBlock(
      [this, url, jobId](const std::shared_ptr<net::RequestOperation>& op, const std::optional<Json>&) {
        std::string body = op->response() ? op->response()->body : std::string();
        decodeAndFinish(url, jobId, std::move(body));
      },
      [this, url, jobId](const std::shared_ptr<net::RequestOperation>&, const net::Error& error) {
        finish(url, jobId, {nullptr, {}, error});
      });
  job.operation = operation;
  ++m_transfersStarted;
  m_queue.addOperation(operation);
  return ticket;
}

void ImageFetcher::decodeAndFinish(const std::string& url, std::uint64_t jobId, std::string bytes) {
  auto found = m_jobs.find(url);
  if (found == m_jobs.end() || found->second.id != jobId) return;  // cancelled meanwhile
  dispatch::global([this, url, jobId, bytes = std::move(bytes)]() mutable {
    Result result;
    DecodeResult decoded = decode(bytes);
    if (decoded) {
      result.image = makeImage(decoded.bitmap);
      result.bytes = std::move(bytes);
    } else {
      result.error = net::Error::make(net::kURLErrorDomain, net::kErrorCannotDecodeContentData,
                                      "the data is not a picture", decoded.error);
    }
    dispatch::main([this, url, jobId, result = std::move(result)] { finish(url, jobId, result); });
  });
}

void ImageFetcher::finish(const std::string& url, std::uint64_t jobId, const Result& result) {
  auto found = m_jobs.find(url);
  if (found == m_jobs.end() || found->second.id != jobId) return;
  std::vector<std::pair<Ticket, Done>> waiters = std::move(found->second.waiters);
  m_jobs.erase(found);
  for (auto& [ticket, done] : waiters) m_ticketURL.erase(ticket);
  for (auto& [ticket, done] : waiters) {
    if (done) done(result);
  }
}

void ImageFetcher::cancel(Ticket ticket) {
  auto t = m_ticketURL.find(ticket);
  if (t == m_ticketURL.end()) return;
  std::string url = t->second;
  m_ticketURL.erase(t);
  auto found = m_jobs.find(url);
  if (found == m_jobs.end()) return;
  auto& waiters = found->second.waiters;
  waiters.erase(std::remove_if(waiters.begin(), waiters.end(), [&](const auto& w) { return w.first == ticket; }),
                waiters.end());
  if (waiters.empty()) {
    auto operation = std::move(found->second.operation);
    m_jobs.erase(found);
    if (operation) operation->cancel();
  }
}

void ImageFetcher::reset() {
  std::unordered_map<std::string, Job> jobs = std::move(m_jobs);
  m_jobs.clear();
  m_ticketURL.clear();
  const Result cancelled{nullptr, {}, net::Error::make(net::kURLErrorDomain, net::kErrorCancelled, "cancelled")};
  for (auto& [url, job] : jobs) {
    if (job.operation) job.operation->cancel();
    for (auto& [ticket, done] : job.waiters) {
      if (done) done(cancelled);
    }
  }
}

}  // namespace kit::image
