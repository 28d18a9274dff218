#pragma once
// The image loader: hands out pictures by URL to observers. An image in its memory
// cache comes back at once; otherwise the observer is registered for the URL and
// hears of the picture later: getCachedImage() when the disk cache had it,
// imageLoaderDidLoad() when it was downloaded, imageLoaderDidFailToLoad() when the
// download failed. How a picture is kept is set per request by the attributes, a
// dictionary of exactly "cacheType" (2 memory and disk, 1 memory only, other values
// no cache), "nameSpace" (empty: the loader's own) and "cacheAge" (seconds a disk
// entry stays valid).
//
// Observers are held weakly and told on the main run loop. Requests for the same
// URL and attributes share one lookup; cancelling a URL ends its download once no
// observer is left waiting for it. Main thread only; one per process.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "kit/foundation/Json.h"
#include "kit/image/ImagePipeline.h"
#include "kit/net/Http.h"
#include "kit/ui/Image.h"

namespace kit::image {

// The user information of a loader notification: the URL and either the image or
// the error.
struct ImageLoaderNotification {
  std::string imageURL;
  ImagePtr image;
  std::optional<net::Error> error;
};

class ImageLoaderObserver {
 public:
  virtual ~ImageLoaderObserver() = default;
  virtual void imageLoaderDidLoad(const ImageLoaderNotification& notification) { (void)notification; }
  virtual void imageLoaderDidFailToLoad(const ImageLoaderNotification& notification) { (void)notification; }
  // The disk cache had the picture.
  virtual void getCachedImage(const ImagePtr& image) { (void)image; }
};

class ImageLoader {
 public:
  static constexpr const char* kDefaultNameSpace = "ImageLoader";

  static ImageLoader& sharedImageLoader();

  // The image when it is in the memory cache; otherwise null, and `observer` is
  // told later. An empty URL gives null and registers nothing.
  ImagePtr imageForURL(const std::string& url, const std::weak_ptr<ImageLoaderObserver>& observer,
                       const Json& attributes);
  // Stops telling `observer` about `url` (for the same attributes).
  void removeObserver(const ImageLoaderObserver* observer, const std::string& url, const Json& attributes);
  // Stops telling `observer` about anything.
  void removeObserver(const ImageLoaderObserver* observer);
  // Ends the download of `url` once no observer waits for it any more (checked on
  // the next turn of the run loop, after the caller has removed its observation).
  void cancelLoadForURL(const std::string& url);

  // The picture at `url` has changed under `nameSpace` (empty: the loader's own): it
  // leaves the caches, and loads of it under way tell their observers but keep
  // nothing; later requests load it afresh.
  void forget(const std::string& url, const std::string& nameSpace);

  bool isLoadingURL(const std::string& url) const;
  // Empties the loader's cache, memory and disk: the default namespace and every
  // namespace it has loaded into. The download cache's pictures on disk stay.
  void clearCache();
  std::size_t observerCount(const std::string& url) const;

  // The policy the attributes describe.
  static CachePolicy policyOf(const Json& attributes);

  ImageLoader() = default;
  ImageLoader(const ImageLoader&) = delete;
  ImageLoader& operator=(const ImageLoader&) = delete;

 private:
  using Key = std::pair<std::string, CachePolicy>;
  struct Observation {
    const ImageLoaderObserver* identity;
    std::weak_ptr<ImageLoaderObserver> observer;
  };
  struct Job {
    std::uint64_t id = 0;
    ImagePipeline::Ticket ticket = 0;
    std::vector<Observation> observers;
  };
  void deliver(const Key& key, std::uint64_t jobId, const ImagePtr& image, const std::optional<net::Error>& error,
               ImageSource source);

  std::map<Key, Job> m_jobs;
  std::map<std::uint64_t, Job> m_forgotten;  // loads begun before their picture changed
  std::uint64_t m_nextJob = 1;
  std::set<std::string> m_nameSpaces{kDefaultNameSpace};
};

}  // namespace kit::image
