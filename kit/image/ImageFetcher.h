#pragma once
// Downloads pictures over kit/net and decodes them off the main thread. One
// transfer per URL however many ask for it at the same time: a second request for
// a URL already on its way joins the first. The transfer is aborted when every
// request for it has been cancelled. Only http and https URLs are fetched.
//
// At most kMaxConcurrentDownloads transfers run at once (a list of avatars does not
// open a connection per row); the rest wait in order. Pictures from addresses that
// outside content names (a web page's) may be given a queue of their own, so that a
// slow host holds none of the app's places. Every transfer ends by its time limit
// (the setting "images.transferSeconds"), however slowly its bytes keep coming.
//
// Main thread only (requests, cancels and callbacks); the transfer and the decoding
// run elsewhere. One per process (shared()).
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "kit/image/PixelBudget.h"
#include "kit/net/Http.h"
#include "kit/net/OperationQueue.h"
#include "kit/ui/Image.h"

namespace kit::image {

class ImageFetcher {
 public:
  struct Result {
    ImagePtr image;                  // null on failure
    std::string bytes;               // the downloaded bytes (for the disk cache)
    std::optional<net::Error> error;  // set on failure
    // The pixels of a picture refused undecoded because they did not fit in what its
    // budget had left (0 otherwise).
    std::int64_t refusedPixels = 0;
  };
  using Done = std::function<void(const Result& result)>;
  using Ticket = std::uint64_t;
  // How one picture may be fetched. A fetch with options of its own neither joins
  // another nor is joined.
  struct Options {
    std::int64_t maxPixels = 0;        // pictures with more are refused undecoded; 0: the codec's own limit
    bool publicAddressesOnly = false;  // see net::HttpRequest
    // Pixels the picture reserves, as its header gives them, before it is decoded;
    // one that does not fit is refused undecoded (Result::refusedPixels).
    std::shared_ptr<PixelBudget> budget;
    // The queue whose places the transfer waits for; null: the app's shared one.
    std::shared_ptr<net::OperationQueue> queue;
  };
  static constexpr int kMaxConcurrentDownloads = 6;
  // Seconds a picture's transfer may take, from its start to its last byte, when
  // the setting "images.transferSeconds" gives none.
  static constexpr double kDefaultTransferSeconds = 30;

  static ImageFetcher& shared();

  // Starts (or joins) the download of `url`; `done` runs once on the main run loop
  // unless the ticket is cancelled first. A download that is not `joinable` neither
  // joins another nor is joined (a picture forgotten meanwhile).
  Ticket fetch(const std::string& url, Done done, bool joinable = true);
  Ticket fetch(const std::string& url, Done done, const Options& options);
  void cancel(Ticket ticket);

  // Later fetches of `url` start a transfer of their own instead of joining the one
  // under way (the picture there has changed); that one still answers its callers.
  void forget(const std::string& url);

  bool isFetching(const std::string& url) const { return m_joinable.count(url) != 0; }
  // Downloads started and not yet finished or cancelled (tests).
  std::size_t fetchCount() const { return m_jobs.size(); }
  // Ends every download now: its transfer is cancelled and each waiter hears a
  // cancelled failure (tests: their reset of the main run loop can drop a
  // download's answer, which would leave the URL's place taken for good and every
  // later request for it waiting forever).
  void reset();
  // Transfers begun since the process started (tests and benchmarks).
  std::uint64_t transfersStarted() const { return m_transfersStarted; }
  // Pictures whose pixels were decoded since the process started (tests and
  // benchmarks).
  std::uint64_t decodesStarted() const { return m_decodesStarted.load(); }

  ImageFetcher();
  ImageFetcher(const ImageFetcher&) = delete;
  ImageFetcher& operator=(const ImageFetcher&) = delete;

 private:
  using JobId = std::uint64_t;
  struct Job {
    std::string url;
    std::shared_ptr<net::RequestOperation> operation;
    std::vector<std::pair<Ticket, Done>> waiters;
  };
  Ticket fetch(const std::string& url, Done done, bool joinable, const Options& options);
  void finish(JobId jobId, const Result& result);
  void decodeAndFinish(JobId jobId, std::string bytes, std::int64_t maxPixels, std::shared_ptr<PixelBudget> budget);
  // Forgets the job's place for joining, when it still holds it.
  void leave(JobId jobId, const std::string& url);

  net::OperationQueue m_queue{kMaxConcurrentDownloads};
  std::unordered_map<JobId, Job> m_jobs;
  std::unordered_map<std::string, JobId> m_joinable;  // the transfer a new fetch of the URL joins
  std::unordered_map<Ticket, JobId> m_ticketJob;
  Ticket m_nextTicket = 1;
  std::uint64_t m_nextJob = 1;
  std::uint64_t m_transfersStarted = 0;
  std::atomic<std::uint64_t> m_decodesStarted{0};
};

// True for absolute http and https URLs (the only ones pictures are fetched from).
bool isFetchableURL(const std::string& url);

}  // namespace kit::image
