/*
 * Gives pictures by URL to plain callers and to image views, trying the memory cache first and
 * otherwise asking the shared ImagePipeline under this cache's policy. load() maps its own ids to
 * pipeline tickets so that cancel() can reach the request, and setImageWithURL() also maps the
 * view to its id so that a new URL replaces the load still running.
 */
#include "kit/image/ImageDownloadCache.h"

#include "kit/image/ImageCache.h"
#include "kit/ui/ImageView.h"

namespace kit::image {

ImageDownloadCache& ImageDownloadCache::shared() {
  static ImageDownloadCache* cache = new ImageDownloadCache;  // never destroyed, like the caches below it
  return *cache;
}

ImagePtr ImageDownloadCache::memoryImage(const std::string& url) const {
  return ImageCache::shared().memoryImage(kNameSpace, url);
}

ImageDownloadCache::LoadId ImageDownloadCache::load(const std::string& url, Completion completion) {
  if (ImagePtr image = memoryImage(url)) {
    if (completion) completion(image, std::nullopt, ImageSource::Memory);
    // 0 can stand for a load that is already over because m_nextId starts at 1; a memory hit uses
    // up no id.
    return 0;
  }
  LoadId id = m_nextId++;
  m_loads[id] = ImagePipeline::shared().request(
      url, policy(),
      [this, id, completion = std::move(completion)](const ImagePtr& image, const std::optional<net::Error>& error,
                                                     ImageSource source) {
        m_loads.erase(id);
        if (completion) completion(image, error, source);
      });
  return id;
}

void ImageDownloadCache::cancel(LoadId id) {
  auto found = m_loads.find(id);
  if (found == m_loads.end()) return;
  ImagePipeline::Ticket ticket = found->second;
  m_loads.erase(found);
  ImagePipeline::shared().cancel(ticket);
}

void ImageDownloadCache::setImageWithURL(const std::shared_ptr<ImageView>& view, const std::string& url,
                                         ImagePtr placeholder, Completion completion) {
  if (!view) return;
  // Comes before the empty-URL check, so an empty URL also ends the earlier load, which could
  // otherwise put its picture over the placeholder.
  cancelCurrentImageLoad(*view);
  view->setImage(std::move(placeholder));
  if (url.empty()) {
    if (completion) {
      completion(nullptr, net::Error::make(net::kURLErrorDomain, net::kErrorBadURL, "no URL"), ImageSource::Network);
    }
    return;
  }
  std::weak_ptr<ImageView> weak = view;
  const ImageView* identity = view.get();
  // Set before load() so that an answer given at once clears it again.
  LoadId id = m_nextId;
  // load() takes the same number through m_nextId++ when memory has no picture: with m_nextId at
  // 7, both are 7. Starting another load between the read and load() would make them differ.
  m_viewLoads[identity] = id;
  LoadId started = load(url, [this, weak, identity, id, completion = std::move(completion)](
                                 const ImagePtr& image, const std::optional<net::Error>& error, ImageSource source) {
    auto running = m_viewLoads.find(identity);
    // An entry with another number belongs to a later load for the view and stays.
    if (running != m_viewLoads.end() && running->second == id) m_viewLoads.erase(running);
    auto view = weak.lock();
    if (!view) return;
    if (image) view->setImage(image);
    if (completion) completion(image, error, source);
  });
  if (started == 0) {
    auto running = m_viewLoads.find(identity);
    if (running != m_viewLoads.end() && running->second == id) m_viewLoads.erase(running);
  }
}

void ImageDownloadCache::cancelCurrentImageLoad(const ImageView& view) {
  auto found = m_viewLoads.find(&view);
  if (found == m_viewLoads.end()) return;
  LoadId id = found->second;
  m_viewLoads.erase(found);
  cancel(id);
}

void ImageDownloadCache::clearMemory() { ImageCache::shared().clearMemory(); }

void ImageDownloadCache::clearDisk() { ImageCache::shared().clearDisk(kNameSpace); }

}  // namespace kit::image
