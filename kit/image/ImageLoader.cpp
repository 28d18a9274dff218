/*
 * Turns requests for pictures by URL into shared pipeline requests and passes each answer on to
 * the observers waiting for it. A request that misses the memory cache joins or starts a job keyed
 * by URL and policy; the pipeline's callback runs deliver(), which takes the job out of the table
 * and then tells its observers. Jobs carry a number besides their key, so an answer to a load
 * begun before forget() finds its own observers and not those of a newer load under the same key.
 */
#include "kit/image/ImageLoader.h"

#include <algorithm>

#include "kit/foundation/RunLoop.h"
#include "kit/image/ImageCache.h"

namespace kit::image {

ImageLoader& ImageLoader::sharedImageLoader() {
  static ImageLoader* loader = new ImageLoader;  // never destroyed, like the caches it feeds
  return *loader;
}

// An attribute that is absent or of the wrong JSON type is passed over, so a null value gives
// cache type 0 and the default namespace.
CachePolicy ImageLoader::policyOf(const Json& attributes) {
  CachePolicy policy;
  policy.cacheType = 0;
  if (attributes.is_object()) {
    auto type = attributes.find("cacheType");
    if (type != attributes.end() && type->is_number()) policy.cacheType = type->get<int>();
    auto nameSpace = attributes.find("nameSpace");
    if (nameSpace != attributes.end() && nameSpace->is_string()) policy.nameSpace = nameSpace->get<std::string>();
    auto age = attributes.find("cacheAge");
    if (age != attributes.end() && age->is_number()) policy.maxAge = age->get<double>();
  }
  if (policy.nameSpace.empty()) policy.nameSpace = kDefaultNameSpace;
  return policy;
}

ImagePtr ImageLoader::imageForURL(const std::string& url, const std::weak_ptr<ImageLoaderObserver>& observer,
                                  const Json& attributes) {
  if (url.empty()) return nullptr;
  CachePolicy policy = policyOf(attributes);
  // Noted even when memory answers below, because clearCache() empties on disk only the namespaces
  // listed here.
  m_nameSpaces.insert(policy.nameSpace);
  if (policy.usesMemory()) {
    if (ImagePtr image = ImageCache::shared().memoryImage(policy.nameSpace, url)) return image;
  }
  Key key{url, policy};
  // The first request for a key creates the job here, with ticket 0. That zero is what makes the
  // code below start a pipeline request; later requests find a ticket and only add their observer.
  Job& job = m_jobs[key];
  auto self = observer.lock();
  const ImageLoaderObserver* identity = self.get();
  bool known = std::any_of(job.observers.begin(), job.observers.end(),
                           [&](const Observation& o) { return o.identity == identity; });
  // An observer asking twice is listed once and so told once. One that has already expired locks
  // to null and is not listed, though the load still starts.
  if (identity && !known) job.observers.push_back({identity, observer});
  if (!job.ticket) {
    job.id = m_nextJob++;
    job.ticket = ImagePipeline::shared().request(
        url, policy,
        [this, key, jobId = job.id](const ImagePtr& image, const std::optional<net::Error>& error, ImageSource source) {
          deliver(key, jobId, image, error, source);
        });
  }
  return nullptr;
}

void ImageLoader::deliver(const Key& key, std::uint64_t jobId, const ImagePtr& image,
                          const std::optional<net::Error>& error, ImageSource source) {
  std::vector<Observation> observers;
  if (auto found = m_jobs.find(key); found != m_jobs.end() && found->second.id == jobId) {
    // The list is moved out and the job erased before anyone is told, since a callback may come
    // back into the loader. A request for the same URL from there starts a new job instead of
    // changing the list being walked.
    observers = std::move(found->second.observers);
    m_jobs.erase(found);
  } else if (auto forgotten = m_forgotten.find(jobId); forgotten != m_forgotten.end()) {
    observers = std::move(forgotten->second.observers);
    m_forgotten.erase(forgotten);
  } else {
    // Neither table knows the number, as after a cancel, so the answer is dropped.
    return;
  }
  ImageLoaderNotification notification{key.first, image, error};
  for (const Observation& observation : observers) {
    auto observer = observation.observer.lock();
    if (!observer) continue;
    if (image && source == ImageSource::Disk) {
      observer->getCachedImage(image);
    } else if (image) {
      observer->imageLoaderDidLoad(notification);
    } else {
      observer->imageLoaderDidFailToLoad(notification);
    }
  }
}

void ImageLoader::removeObserver(const ImageLoaderObserver* observer, const std::string& url,
                                 const Json& attributes) {
  // The attributes must give the same policy as the request did, or the job is not found. A job
  // left with no observers keeps running until cancelLoadForURL() ends it.
  auto found = m_jobs.find(Key{url, policyOf(attributes)});
  if (found == m_jobs.end()) return;
  auto& list = found->second.observers;
  list.erase(std::remove_if(list.begin(), list.end(), [&](const Observation& o) { return o.identity == observer; }),
             list.end());
}

void ImageLoader::removeObserver(const ImageLoaderObserver* observer) {
  auto drop = [observer](Job& job) {
    auto& list = job.observers;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const Observation& o) { return o.identity == observer; }),
               list.end());
  };
  for (auto& [key, job] : m_jobs) drop(job);
  for (auto& [id, job] : m_forgotten) drop(job);
}

void ImageLoader::forget(const std::string& url, const std::string& nameSpace) {
  const std::string space = nameSpace.empty() ? std::string(kDefaultNameSpace) : nameSpace;
  for (auto it = m_jobs.begin(); it != m_jobs.end();) {
    if (it->first.first == url && it->first.second.nameSpace == space) {
      // Parking the job under its number frees the key, so the next request starts a load of its
      // own. The scan goes on after a match because jobs with other cache types or ages can share
      // this URL and namespace.
      m_forgotten[it->second.id] = std::move(it->second);
      it = m_jobs.erase(it);
    } else {
      ++it;
    }
  }
  ImagePipeline::shared().forget(url, space);
}

void ImageLoader::cancelLoadForURL(const std::string& url) {
  RunLoop::main().post([this, url] {
    for (auto it = m_jobs.begin(); it != m_jobs.end();) {
      // Looked at when the posted task runs, so a caller may cancel first and remove its observer
      // afterwards. Observers that have been destroyed do not count as waiting.
      bool waiting = std::any_of(it->second.observers.begin(), it->second.observers.end(),
                                 [](const Observation& o) { return !o.observer.expired(); });
      if (it->first.first == url && !waiting) {
        ImagePipeline::Ticket ticket = it->second.ticket;
        // The job goes before the pipeline is told, so an answer caused by the cancel finds nobody
        // to tell.
        it = m_jobs.erase(it);
        ImagePipeline::shared().cancel(ticket);
      } else {
        ++it;
      }
    }
  });
}

bool ImageLoader::isLoadingURL(const std::string& url) const {
  return std::any_of(m_jobs.begin(), m_jobs.end(), [&](const auto& entry) { return entry.first.first == url; });
}

std::size_t ImageLoader::observerCount(const std::string& url) const {
  std::size_t count = 0;
  for (const auto& [key, job] : m_jobs) {
    // Adds up the jobs of all policies for the URL: an observer waiting under two policies counts
    // twice.
    if (key.first == url) count += job.observers.size();
  }
  return count;
}

void ImageLoader::clearCache() {
  ImageCache& cache = ImageCache::shared();
  cache.clearMemory();
  for (const std::string& nameSpace : m_nameSpaces) cache.clearDisk(nameSpace);
}

}  // namespace kit::image
