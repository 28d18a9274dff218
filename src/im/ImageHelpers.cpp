/*
 * Computes fitted sizes, redraws pictures as opaque bitmaps and keeps companion images.
 * ImageFitSize only calculates; a caller can hand its result to ImageRedrawToSize, which draws.
 * The companions sit in one process-wide list, guarded by its mutex and matched by image identity
 * through weak pointers, so an entry does not keep its owner alive.
 */
#include "im/ImageHelpers.h"

#include <cfloat>
#include <cmath>
#include <mutex>
#include <vector>

#include "kit/image/Canvas.h"
#include "kit/image/ImageOps.h"
#include "kit/image/Images.h"
#include "kit/ui/Screen.h"

namespace hl::im {

kit::Size ImageFitSize(kit::Size size, kit::Size maxSize) {
  // Raising the sides first keeps the divisor in the width step above zero for an empty size.
  double width = size.width < 1 ? 1 : size.width;
  double height = size.height < 1 ? 1 : size.height;
  if (width > maxSize.width) {
    height = std::floor(height * maxSize.width / width);
    width = maxSize.width;
  }
  // Works on the height the first step may have reduced: 2000 × 3000 in 1000 × 1000 becomes 1000 ×
  // 1500, then 666 × 1000.
  if (height > maxSize.height) {
    width = std::floor(width * maxSize.height / height);
    height = maxSize.height;
  }
  return {width, height};
}

kit::ImagePtr ImageRedrawToSize(const kit::ImagePtr& image, kit::Size size) {
  if (!image) return nullptr;
  // The canvas needs whole pixels, while the image is given the size unrounded: 50.5 × 20 is drawn
  // on 51 × 20. A side below 0.5 rounds to 0 and ends in null.
  const int width = static_cast<int>(std::lround(size.width));
  const int height = static_cast<int>(std::lround(size.height));
  if (width <= 0 || height <= 0) return nullptr;
  kit::BitmapPtr source = kit::image::pixelsOf(*image);
  // Copied onto an empty canvas, then taken as an opaque picture: each pixel keeps
  // its colour times its alpha (over black), so soft edges fade to black instead of
  // coming out at full colour.
  kit::image::Canvas canvas(width, height);
  // Turned before drawing, since width and height describe the upright picture.
  if (source && source->orientation() != kit::Orientation::Up) source = kit::image::applyOrientation(*source);
  if (source) canvas.drawBitmap(*source, 0, 0, width, height);
  kit::BitmapPtr opaque = canvas.makeBitmap(true);
  return opaque ? kit::Image::withBitmap(opaque, size, 1.0) : nullptr;
}

bool IsRetinaScreen() {
  static const bool retina = kit::Screen::scale() > 1.5;
  return retina;
}

namespace Preloading {
namespace {

// Medium images by the image they belong to; an entry lives as long as its image.
struct PreloadingMediumImages {
  std::mutex mutex;
  std::vector<std::pair<std::weak_ptr<const kit::Image>, kit::ImagePtr>> entries;

  // The caller must hold the mutex.
  void prune() {
    std::erase_if(entries, [](const auto& entry) { return entry.first.expired(); });
  }
};

PreloadingMediumImages& preloadingMediumImages() {
  static PreloadingMediumImages images;
  return images;
}

}  // namespace

kit::ImagePtr preloadedImage(const kit::ImagePtr& image) {
  if (!image) return nullptr;
  return kit::image::redraw(*image, image->size(), kit::Screen::scale());
}

void tgPreload(const kit::ImagePtr& image) {
  if (image) kit::image::pixelsOf(*image);
}

void setMediumImage(const kit::ImagePtr& image, kit::ImagePtr medium) {
  if (!image) return;
  auto& images = preloadingMediumImages();
  std::lock_guard lock(images.mutex);
  images.prune();
  for (auto& [owner, held] : images.entries) {
    if (owner.lock() == image) {
      // A null medium clears the companion; the entry itself stays until its image is gone and a
      // later call prunes it.
      held = std::move(medium);
      return;
    }
  }
  if (medium) images.entries.emplace_back(image, std::move(medium));
}

kit::ImagePtr mediumImage(const kit::ImagePtr& image) {
  // Without this a null image would equal the first expired owner and get that entry's medium.
  if (!image) return nullptr;
  auto& images = preloadingMediumImages();
  std::lock_guard lock(images.mutex);
  for (const auto& [owner, held] : images.entries) {
    if (owner.lock() == image) return held;
  }
  return nullptr;
}

kit::Size screenSize(const kit::ImagePtr& image) {
  if (!image) return {};
  kit::Size size = image->size();
  if (std::fabs(image->scale() - 1.0) < FLT_EPSILON) {
    double divisor = IsRetinaScreen() ? 2.0 : 1.0;
    return {size.width / divisor, size.height / divisor};
  }
  return size;
}

}  // namespace Preloading
}  // namespace hl::im
