#include "kit/image/ImagePipeline.h"

#include <algorithm>

#include "kit/foundation/Dispatch.h"
#include "kit/image/ImageCache.h"
#include "kit/image/Images.h"

namespace kit::image {

ImagePipeline& ImagePipeline::shared() {
  static ImagePipeline* pipeline = new ImagePipeline;  // never destroyed: disk reads may finish at exit
  return *pipeline;
}

ImagePipeline::ImagePipeline() : m_disk(std::make_unique<dispatch::SerialQueue>("kit.image.disk")) {}
ImagePipeline::~ImagePipeline() = default;

void ImagePipeline::waitForDisk() {
  m_disk->sync([] {});
}

ImagePipeline::Ticket ImagePipeline::request(const std::string& url, const CachePolicy& policy, Done done) {
  Ticket ticket = m_nextTicket++;
  Key key{url, policy};
  m_ticketKey[ticket] = key;
  auto found = m_jobs.find(key);
  if (found != m_jobs.end()) {
    found->second.waiters.emplace_back(ticket, std::move(done));
    return ticket;
  }
  Job& job = m_jobs[key];
  job.id = m_nextJob++;
  job.waiters.emplace_back(ticket, std::move(done));
  const std::uint64_t jobId = job.id;

  if (!policy.usesDisk()) {
    startNetwork(key, jobId);
    return ticket;
  }
  m_disk->async([this, key, jobId] {
    ImagePtr image;
    if (auto bytes = ImageCache::shared().diskData(key.second.nameSpace, key.first, key.second.maxAge)) {
      image = imageFromData(*bytes);
      // A file that no longer decodes is dropped so the network can replace it.
      if (!image) ImageCache::shared().removeImage(key.second.nameSpace, key.first);
    }
    dispatch::main([this, key, jobId, image] {
      auto job = m_jobs.find(key);
      if (job == m_jobs.end() || job->second.id != jobId) return;
      if (image) {
        finish(key, jobId, image, std::nullopt, ImageSource::Disk);
      } else {
        startNetwork(key, jobId);
      }
    });
  });
  return ticket;
}

void ImagePipeline::startNetwork(const Key& key, std::uint64_t jobId) {
  auto job = m_jobs.find(key);
  if (job == m_jobs.end() || job->second.id != jobId) return;
  job->second.fetch = ImageFetcher::shared().fetch(key.first, [this, key, jobId](const ImageFetcher::Result& result) {
    auto current = m_jobs.find(key);
    if (current == m_jobs.end() || current->second.id != jobId) return;
    current->second.fetch = 0;
    if (result.image && key.second.usesDisk()) {
      m_disk->async([key, bytes = result.bytes] { ImageCache::shared().storeOnDisk(key.second.nameSpace, key.first, bytes); });
    }
    finish(key, jobId, result.image, result.error, ImageSource::Network);
  });
}

void ImagePipeline::finish(const Key& key, std::uint64_t jobId, const ImagePtr& image,
                           const std::optional<net::Error>& error, ImageSource source) {
  auto found = m_jobs.find(key);
  if (found == m_jobs.end() || found->second.id != jobId) return;
  if (image && key.second.usesMemory()) ImageCache::shared().storeInMemory(key.second.nameSpace, key.first, image);
  std::vector<std::pair<Ticket, Done>> waiters = std::move(found->second.waiters);
  m_jobs.erase(found);
  for (auto& waiter : waiters) m_ticketKey.erase(waiter.first);
  for (auto& [ticket, done] : waiters) {
    if (done) done(image, error, source);
  }
}

void ImagePipeline::cancel(Ticket ticket) {
  auto t = m_ticketKey.find(ticket);
  if (t == m_ticketKey.end()) return;
  Key key = t->second;
  m_ticketKey.erase(t);
  auto found = m_jobs.find(key);
  if (found == m_jobs.end()) return;
  auto& waiters = found->second.waiters;
  waiters.erase(std::remove_if(waiters.begin(), waiters.end(), [&](const auto& w) { return w.first == ticket; }),
                waiters.end());
  if (waiters.empty()) {
    ImageFetcher::Ticket fetch = found->second.fetch;
    m_jobs.erase(found);
    if (fetch) ImageFetcher::shared().cancel(fetch);
  }
}

}  // namespace kit::image
