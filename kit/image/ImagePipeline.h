#pragma once
// The lookup behind both the image loader and the image download cache: for a URL
// and a cache policy, the disk cache (when the policy keeps images on disk), then
// the network; what arrives is kept as the policy says. Lookups for the same URL
// and policy at the same time share one disk read and one download.
//
// The memory cache is not consulted here: callers ask it themselves first so that
// a memory hit is answered at once. Main thread only; disk reads and decoding run
// on a serial queue of their own. One per process (shared()).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "kit/image/ImageFetcher.h"
#include "kit/net/Http.h"
#include "kit/ui/Image.h"

namespace kit::dispatch {
class SerialQueue;
}

namespace kit::image {

// How an image is kept: cache type 2 memory and disk, 1 memory only, anything
// else not at all; under a namespace; disk entries valid for maxAge seconds.
struct CachePolicy {
  int cacheType = 2;
  std::string nameSpace;
  double maxAge = 604800;

  bool usesMemory() const { return cacheType == 1 || cacheType == 2; }
  bool usesDisk() const { return cacheType == 2; }
  friend bool operator<(const CachePolicy& a, const CachePolicy& b) {
    return std::tie(a.cacheType, a.nameSpace, a.maxAge) < std::tie(b.cacheType, b.nameSpace, b.maxAge);
  }
};

enum class ImageSource { Memory, Disk, Network };

class ImagePipeline {
 public:
  using Done = std::function<void(const ImagePtr& image, const std::optional<net::Error>& error, ImageSource source)>;
  using Ticket = std::uint64_t;

  static ImagePipeline& shared();

  // Looks the URL up on disk, then on the network; `done` runs once on the main
  // run loop unless cancelled.
  Ticket request(const std::string& url, const CachePolicy& policy, Done done);
  void cancel(Ticket ticket);

  // The picture at `url` has changed under `nameSpace`: it leaves the memory cache
  // now and the disk after any write queued before. Lookups of it under way still
  // answer their callers but keep nothing, and later requests start afresh (not
  // joining a transfer begun before).
  void forget(const std::string& url, const std::string& nameSpace);

  // Runs until the disk queue has finished what was queued so far (tests).
  void waitForDisk();

  ImagePipeline();
  ~ImagePipeline();
  ImagePipeline(const ImagePipeline&) = delete;
  ImagePipeline& operator=(const ImagePipeline&) = delete;

 private:
  using Key = std::pair<std::string, CachePolicy>;
  using JobId = std::uint64_t;
  struct Job {
    Key key;
    bool forgotten = false;          // its result is kept nowhere
    ImageFetcher::Ticket fetch = 0;  // 0 while reading the disk
    std::vector<std::pair<Ticket, Done>> waiters;
  };
  void startNetwork(JobId jobId);
  void finish(JobId jobId, const ImagePtr& image, const std::optional<net::Error>& error, ImageSource source);

  std::map<JobId, Job> m_jobs;
  std::map<Key, JobId> m_joinable;  // the job a new request for the key joins
  std::map<Ticket, JobId> m_ticketJob;
  Ticket m_nextTicket = 1;
  std::uint64_t m_nextJob = 1;
  std::unique_ptr<dispatch::SerialQueue> m_disk;
};

}  // namespace kit::image
