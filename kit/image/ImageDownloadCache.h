#pragma once
// The image download cache and its image-view extension: a picture by URL from
// the memory cache, the disk cache or the network (one download per URL however
// many views ask), kept in memory and on disk for a week under its own namespace.
//
// setImageWithURL() is the view extension: it cancels the view's running load,
// shows the placeholder at once through the view's own image setter (so subclasses
// that override setImage see it), and sets the picture through the same setter
// when it arrives. A failed load leaves the placeholder. Completions run on the
// main run loop; a memory hit is set before setImageWithURL returns.
// Main thread only; one per process.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "kit/image/ImagePipeline.h"
#include "kit/net/Http.h"
#include "kit/ui/Image.h"

namespace kit {
class ImageView;
}

namespace kit::image {

class ImageDownloadCache {
 public:
  static constexpr const char* kNameSpace = "ImageDownloadCache";
  static constexpr double kMaxCacheAge = 604800;  // one week

  using Completion = std::function<void(const ImagePtr& image, const std::optional<net::Error>& error,
                                        ImageSource source)>;
  using LoadId = std::uint64_t;

  static ImageDownloadCache& shared();

  // --- Loading -------------------------------------------------------------------------
  // The picture at `url`; `completion` runs once (at once for a memory hit) unless
  // the load is cancelled. Returns 0 when it completed at once.
  LoadId load(const std::string& url, Completion completion);
  void cancel(LoadId id);

  // --- The image-view extension ----------------------------------------------------------
  void setImageWithURL(const std::shared_ptr<ImageView>& view, const std::string& url, ImagePtr placeholder,
                       Completion completion = {});
  void cancelCurrentImageLoad(const ImageView& view);
  // Whether the view has a load running (tests).
  bool isLoading(const ImageView& view) const { return m_viewLoads.count(&view) != 0; }

  // --- The cache -------------------------------------------------------------------------
  CachePolicy policy() const { return {2, kNameSpace, kMaxCacheAge}; }
  ImagePtr memoryImage(const std::string& url) const;
  // Empties the memory cache (which every namespace shares) / this cache's disk.
  void clearMemory();
  void clearDisk();

  ImageDownloadCache() = default;
  ImageDownloadCache(const ImageDownloadCache&) = delete;
  ImageDownloadCache& operator=(const ImageDownloadCache&) = delete;

 private:
  std::unordered_map<LoadId, ImagePipeline::Ticket> m_loads;
  std::unordered_map<const ImageView*, LoadId> m_viewLoads;
  LoadId m_nextId = 1;
};

}  // namespace kit::image
