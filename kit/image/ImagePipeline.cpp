/*
 * Runs each lookup as a job that goes from the disk queue to the network if needed and ends in
 * finish(), which keeps the image and answers the waiters. m_jobs owns the jobs, m_joinable finds
 * the one a new request may share, and m_ticketJob leads from a caller's ticket to its job. A job
 * can be cancelled while work for it is under way, so callbacks carry its id and look it up again.
 * The maps have no lock: the disk task works on its own copies and posts back to the main thread.
 */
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

// An empty task on a serial queue returns once everything queued before it has run. Results those
// tasks posted to the main loop may still be waiting there.
void ImagePipeline::waitForDisk() {
  m_disk->sync([] {});
}

ImagePipeline::Ticket ImagePipeline::request(const std::string& url, const CachePolicy& policy, Done done) {
  const Ticket ticket = m_nextTicket++;
  // The whole policy is part of the key, so requests for one URL that differ only in maxAge do not
  // share a job.
  Key key{url, policy};
  auto joinable = m_joinable.find(key);
  if (joinable != m_joinable.end()) {
    m_ticketJob[ticket] = joinable->second;
    m_jobs[joinable->second].waiters.emplace_back(ticket, std::move(done));
    return ticket;
  }
  const JobId jobId = m_nextJob++;
  Job& job = m_jobs[jobId];
  job.key = key;
  job.waiters.emplace_back(ticket, std::move(done));
  m_joinable[key] = jobId;
  m_ticketJob[ticket] = jobId;

  if (!policy.usesDisk()) {
    startNetwork(jobId);
    return ticket;
  }
  m_disk->async([this, key, jobId] {
    ImagePtr image;
    if (auto bytes = ImageCache::shared().diskData(key.second.nameSpace, key.first, key.second.maxAge)) {
      image = imageFromData(*bytes);
      // A file that no longer decodes is dropped so the network can replace it.
      if (!image) ImageCache::shared().removeImage(key.second.nameSpace, key.first);
    }
    dispatch::main([this, jobId, image] {
      // The last waiter may have cancelled during the disk read; the result is then dropped and no
      // download starts.
      if (!m_jobs.count(jobId)) return;
      if (image) {
        finish(jobId, image, std::nullopt, ImageSource::Disk);
      } else {
        startNetwork(jobId);
      }
    });
  });
  return ticket;
}

void ImagePipeline::startNetwork(JobId jobId) {
  auto job = m_jobs.find(jobId);
  if (job == m_jobs.end()) return;
  auto done = [this, jobId](const ImageFetcher::Result& result) {
    auto current = m_jobs.find(jobId);
    if (current == m_jobs.end()) return;
    current->second.fetch = 0;
    const Key& key = current->second.key;
    if (result.image && key.second.usesDisk() && !current->second.forgotten) {
      // The capture copies the key, because finish() erases the job it refers to while this write
      // may still be queued.
      m_disk->async([key, bytes = result.bytes] { ImageCache::shared().storeOnDisk(key.second.nameSpace, key.first, bytes); });
    }
    finish(jobId, result.image, result.error, ImageSource::Network);
  };
  job->second.fetch = ImageFetcher::shared().fetch(job->second.key.first, std::move(done), !job->second.forgotten);
}

void ImagePipeline::finish(JobId jobId, const ImagePtr& image, const std::optional<net::Error>& error,
                           ImageSource source) {
  auto found = m_jobs.find(jobId);
  if (found == m_jobs.end()) return;
  // The job leaves the maps before any callback runs, so a callback can call request() again, even
  // for the same key, and gets a new job.
  Job job = std::move(found->second);
  m_jobs.erase(found);
  // A forgotten job has already left m_joinable, and its key may now belong to a newer job that
  // must stay joinable.
  if (!job.forgotten) m_joinable.erase(job.key);
  if (image && job.key.second.usesMemory() && !job.forgotten) {
    ImageCache::shared().storeInMemory(job.key.second.nameSpace, job.key.first, image);
  }
  for (auto& waiter : job.waiters) m_ticketJob.erase(waiter.first);
  for (auto& [ticket, done] : job.waiters) {
    if (done) done(image, error, source);
  }
}

void ImagePipeline::cancel(Ticket ticket) {
  auto t = m_ticketJob.find(ticket);
  if (t == m_ticketJob.end()) return;
  const JobId jobId = t->second;
  m_ticketJob.erase(t);
  auto found = m_jobs.find(jobId);
  if (found == m_jobs.end()) return;
  auto& waiters = found->second.waiters;
  waiters.erase(std::remove_if(waiters.begin(), waiters.end(), [&](const auto& w) { return w.first == ticket; }),
                waiters.end());
  // Other waiters keep the job alive. Only the last one to leave ends it, and a fetch of 0 means
  // there is no transfer to stop.
  if (waiters.empty()) {
    const ImageFetcher::Ticket fetch = found->second.fetch;
    if (!found->second.forgotten) m_joinable.erase(found->second.key);
    m_jobs.erase(found);
    if (fetch) ImageFetcher::shared().cancel(fetch);
  }
}

void ImagePipeline::forget(const std::string& url, const std::string& nameSpace) {
  // Several jobs can match, since keys with the same URL and namespace may differ in cache type or
  // maxAge.
  for (auto& [jobId, job] : m_jobs) {
    if (job.key.first != url || job.key.second.nameSpace != nameSpace || job.forgotten) continue;
    job.forgotten = true;
    m_joinable.erase(job.key);
  }
  ImageFetcher::shared().forget(url);
  ImageCache::shared().removeImage(nameSpace, url);
  // Again behind what the disk queue holds: a write queued earlier must not bring it back.
  m_disk->async([url, nameSpace] { ImageCache::shared().removeImage(nameSpace, url); });
}

}  // namespace kit::image
