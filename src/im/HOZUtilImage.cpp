// HOZUtil's picture operations: turning upright, fitting and saving as JPEG.
#include <cmath>

#include "im/HOZUtil.h"
#include "im/ImageHelpers.h"
#include "kit/image/ImageCodec.h"
#include "kit/image/Images.h"

namespace hl::im {

kit::ImagePtr HOZUtil::fixOrientation(const kit::ImagePtr& image, kit::Size maxSize) {
  if (!image) return nullptr;
  // The size as displayed: upright, in whole units when the picture had to be turned.
  kit::Size upright = image->size();
  kit::BitmapPtr pixels = image->bitmap();
  if (pixels && pixels->orientation() != kit::Orientation::Up) {
    upright = {std::floor(upright.width), std::floor(upright.height)};
  }
  // Drawing turns the picture upright and scales it in one pass.
  return ImageRedrawToSize(image, ImageFitSize(upright, maxSize));
}

std::optional<PhotoInfo> HOZUtil::scaleAndSaveImage(const kit::ImagePtr& image, kit::Size size) {
  kit::ImagePtr fitted = fixOrientation(image, size);
  if (!fitted) return std::nullopt;
  std::optional<std::string> jpeg = kit::image::jpegRepresentation(*fitted, 1.0);
  if (!jpeg) return std::nullopt;
  std::optional<std::string> name = filenameSaveData(*jpeg, ".jpg");
  if (!name) return std::nullopt;
  PhotoInfo info;
  info.filename = *name;
  info.localPath = getAbsolutePath(*name);
  info.size = static_cast<std::int64_t>(jpeg->size());
  info.width = static_cast<float>(fitted->size().width);
  info.height = static_cast<float>(fitted->size().height);
  return info;
}

}  // namespace hl::im
