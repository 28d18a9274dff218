/*
 * Downloads pictures and turns their bytes into images, letting callers who want the same URL
 * share one transfer. fetch() files a ticket under a job and queues the transfer; its body goes
 * through decodeAndFinish(), which decodes in the background and returns to the main queue, where
 * finish() calls the waiters. The job tables have no lock and belong to the main thread, and a
 * job's absence from m_jobs tells a late result that nobody waits for it.
 */
#include "kit/image/ImageFetcher.h"

#include <algorithm>
#include <cstdio>

#include "kit/foundation/Config.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Log.h"
#include "kit/image/ImageCodec.h"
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

ImageFetcher::Ticket ImageFetcher::fetch(const std::string& url, Done done, bool joinable) {
  return fetch(url, std::move(done), joinable, Options{});
}

ImageFetcher::Ticket ImageFetcher::fetch(const std::string& url, Done done, const Options& options) {
  return fetch(url, std::move(done), false, options);
}

ImageFetcher::Ticket ImageFetcher::fetch(const std::string& url, Done done, bool joinable, const Options& options) {
  const Ticket ticket = m_nextTicket++;
  auto running = joinable ? m_joinable.find(url) : m_joinable.end();
  if (running != m_joinable.end()) {
    // The joiner gets a ticket of its own on the running job: two fetches of one URL may hold
    // tickets 1 and 2 on job 1, and cancelling one leaves the other waiting.
    m_ticketJob[ticket] = running->second;
    m_jobs[running->second].waiters.emplace_back(ticket, std::move(done));
    return ticket;
  }
  const JobId jobId = m_nextJob++;
  Job& job = m_jobs[jobId];
  job.url = url;
  job.waiters.emplace_back(ticket, std::move(done));
  if (joinable) m_joinable[url] = jobId;
  m_ticketJob[ticket] = jobId;

  if (!isFetchableURL(url)) {
    // Failed on the next turn, like any other failure, so callers see one order.
    RunLoop::main().post([this, jobId] {
      finish(jobId, {nullptr, {}, net::Error::make(net::kURLErrorDomain, net::kErrorUnsupportedURL, "unsupported URL")});
    });
    return ticket;
  }

  net::HttpRequest request;
  request.url = url;
  request.publicAddressesOnly = options.publicAddressesOnly;
  // A host that sends a byte now and then never trips the transfer's stall limit;
  // the whole transfer has a time limit too, so it gives its place back.
  const double configured = Config::shared().number("images.transferSeconds", kDefaultTransferSeconds);
  // A zero or negative setting falls back to the default of 30 seconds.
  const double limit = configured > 0 ? configured : kDefaultTransferSeconds;
  request.overallTimeout = limit;
  const std::int64_t maxPixels = options.maxPixels > 0 ? options.maxPixels : kDefaultMaxPixels;
  auto operation = net::RequestOperation::create(std::move(request), net::ResponseSerializer::http());
  operation->setCompletionBlock(
      [this, jobId, maxPixels, budget = options.budget](const std::shared_ptr<net::RequestOperation>& op,
                                                        const std::optional<Json>&) {
        std::string body = op->response() ? op->response()->body : std::string();
        decodeAndFinish(jobId, std::move(body), maxPixels, budget);
      },
      [this, jobId, url, limit](const std::shared_ptr<net::RequestOperation>&, const net::Error& error) {
        if (error.code == net::kErrorTimedOut) {
          char seconds[32];
          std::snprintf(seconds, sizeof seconds, "%g", limit);
          // Cut at the first '?', which keeps the query out of the log; a URL without one is
          // logged whole.
          log::warning("picture ", url.substr(0, url.find('?')), ": the transfer timed out (its limit is ", seconds,
                       " s)");
        }
        finish(jobId, {nullptr, {}, error});
      });
  job.operation = operation;
  ++m_transfersStarted;
  (options.queue ? *options.queue : m_queue).addOperation(operation);
  return ticket;
}

void ImageFetcher::decodeAndFinish(JobId jobId, std::string bytes, std::int64_t maxPixels,
                                   std::shared_ptr<PixelBudget> budget) {
  if (!m_jobs.count(jobId)) return;  // cancelled meanwhile
  // Off the main thread this leaves m_jobs alone, and the counter it raises is atomic.
  dispatch::global([this, jobId, maxPixels, budget = std::move(budget), bytes = std::move(bytes)]() mutable {
    Result result;
    auto notAPicture = [](const std::string& why) {
      return net::Error::make(net::kURLErrorDomain, net::kErrorCannotDecodeContentData, "the data is not a picture",
                              why);
    };
    // The budget's share is taken from the header before a pixel is made.
    std::int64_t reserved = 0;
    if (budget) {
      std::string why;
      const std::optional<ImageInfo> info = probe(bytes, &why);
      // Widened before multiplying: 60000 × 60000 is 3,600,000,000, too large for a signed 32-bit
      // int.
      const std::int64_t pixels = info ? static_cast<std::int64_t>(info->width) * info->height : 0;
      if (!info) {
        result.error = notAPicture(why);
      } else if (pixels > maxPixels || !budget->reserve(pixels)) {
        // A picture over maxPixels is refused before reserve() is called, so it takes nothing from
        // the budget: with maxPixels 1,000,000, a 2000 × 1000 picture reports 2,000,000 here.
        // Without a budget, decode() applies the limit and refusedPixels stays 0.
        result.refusedPixels = pixels;
        result.error = net::Error::make(net::kURLErrorDomain, net::kErrorCannotDecodeContentData,
                                        "the picture does not fit in its share of pixels",
                                        std::to_string(pixels) + " pixels, " + std::to_string(budget->left()) +
                                            " left");
      } else {
        reserved = pixels;
      }
    }
    if (!result.error) {
      DecodeOptions options;
      options.maxPixels = maxPixels;
      ++m_decodesStarted;
      DecodeResult decoded = decode(bytes, options);
      if (decoded) {
        result.image = makeImage(decoded.bitmap);
        result.bytes = std::move(bytes);
      } else {
        // The header can read well and the pixels still fail, so the share goes back; after a
        // successful decode it stays reserved.
        if (budget) budget->giveBack(reserved);
        result.error = notAPicture(decoded.error);
      }
    }
    dispatch::main([this, jobId, result = std::move(result)] { finish(jobId, result); });
  });
}

// The id is compared because the URL's place may have passed on: after forget(), job 2 can hold it
// while job 1 still runs, and job 1's end must not remove job 2's entry.
void ImageFetcher::leave(JobId jobId, const std::string& url) {
  auto joinable = m_joinable.find(url);
  if (joinable != m_joinable.end() && joinable->second == jobId) m_joinable.erase(joinable);
}

// Does nothing for a job already cancelled or finished. The job leaves the tables before the
// callbacks run, so a callback that fetches the same URL again cannot join the finished job.
void ImageFetcher::finish(JobId jobId, const Result& result) {
  auto found = m_jobs.find(jobId);
  if (found == m_jobs.end()) return;
  Job job = std::move(found->second);
  m_jobs.erase(found);
  leave(jobId, job.url);
  for (auto& waiter : job.waiters) m_ticketJob.erase(waiter.first);
  for (auto& [ticket, done] : job.waiters) {
    if (done) done(result);
  }
}

void ImageFetcher::cancel(Ticket ticket) {
  auto t = m_ticketJob.find(ticket);
  if (t == m_ticketJob.end()) return;
  const JobId jobId = t->second;
  m_ticketJob.erase(t);
  auto found = m_jobs.find(jobId);
  if (found == m_jobs.end()) return;
  auto& waiters = found->second.waiters;
  waiters.erase(std::remove_if(waiters.begin(), waiters.end(), [&](const auto& w) { return w.first == ticket; }),
                waiters.end());
  if (waiters.empty()) {
    // The job is erased before its transfer is cancelled, so if the cancel reports a failure,
    // finish() finds no job. The operation is null for a URL that is not fetchable.
    auto operation = std::move(found->second.operation);
    leave(jobId, found->second.url);
    m_jobs.erase(found);
    if (operation) operation->cancel();
  }
}

void ImageFetcher::forget(const std::string& url) { m_joinable.erase(url); }

void ImageFetcher::reset() {
  // Moved out so that callbacks can start new fetches without disturbing the loop, and so that a
  // failure reported by a cancelled operation finds no job to answer twice. The id counters go on,
  // so a late answer cannot match a newer job.
  std::unordered_map<JobId, Job> jobs = std::move(m_jobs);
  m_jobs.clear();
  m_joinable.clear();
  m_ticketJob.clear();
  const Result cancelled{nullptr, {}, net::Error::make(net::kURLErrorDomain, net::kErrorCancelled, "cancelled")};
  for (auto& [jobId, job] : jobs) {
    if (job.operation) job.operation->cancel();
    for (auto& [ticket, done] : job.waiters) {
      if (done) done(cancelled);
    }
  }
}

}  // namespace kit::image
