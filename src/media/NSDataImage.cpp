#include "media/NSDataImage.h"

#include <numbers>

#include "kit/image/Canvas.h"
#include "kit/image/ImageCodec.h"
#include "kit/image/Images.h"

namespace hl::Image {

kit::Orientation orientationOf(const kit::Image& image) {
  return image.bitmap() ? image.bitmap()->orientation() : kit::Orientation::Up;
}

std::optional<std::string> dataWithImage(const kit::ImagePtr& image) {
  if (!image) return std::nullopt;
  kit::BitmapPtr pixels = kit::image::pixelsOf(*image);
  if (!pixels) return std::nullopt;
  // Our JPEG carries no orientation tag: the encoder writes the pixels turned as
  // the bitmap's orientation says, so the decoded copy is upright already and
  // fixOrientation() hands it back as it is.
  auto first = kit::image::encodeJPEG(*pixels, kUploadJpegQuality);
  if (!first) return std::nullopt;
  kit::ImagePtr reread = kit::image::imageFromData(*first, image->scale());
  kit::ImagePtr upright = fixOrientation(reread);
  return upright ? kit::image::jpegRepresentation(*upright, kUploadJpegQuality) : std::nullopt;
}

std::optional<std::string> dataWithPngImage(const kit::ImagePtr& image) {
  kit::ImagePtr upright = fixOrientation(image);
  return upright ? kit::image::pngRepresentation(*upright) : std::nullopt;
}

kit::ImagePtr fixOrientation(const kit::ImagePtr& image) {
  if (!image) return nullptr;
  const kit::Orientation orientation = orientationOf(*image);
  if (orientation == kit::Orientation::Up) return image;
  const kit::Bitmap& source = *image->bitmap();
  // Sizes in pixels: displayed (upright) and stored.
  const double width = source.uprightWidth(), height = source.uprightHeight();
  constexpr double pi = std::numbers::pi;
  using O = kit::Orientation;

  kit::image::Canvas canvas(source.uprightWidth(), source.uprightHeight());
  // The platform's bitmap context has y growing upwards and the turns below are
  // written for it; the canvas grows downwards, so it is flipped once here and the
  // picture once more where it is drawn.
  canvas.translate(0, height);
  canvas.scale(1, -1);
  switch (orientation) {
    case O::Down:
    case O::DownMirrored:
      canvas.translate(width, height);
      canvas.rotate(pi);
      break;
    case O::Left:
    case O::LeftMirrored:
      canvas.translate(width, 0);
      canvas.rotate(pi / 2);
      break;
    case O::Right:
    case O::RightMirrored:
      canvas.translate(0, height);
      canvas.rotate(-pi / 2);
      break;
    default:
      break;
  }
  switch (orientation) {
    case O::UpMirrored:
    case O::DownMirrored:
      canvas.translate(width, 0);
      canvas.scale(-1, 1);
      break;
    case O::LeftMirrored:
    case O::RightMirrored:
      canvas.translate(height, 0);
      canvas.scale(-1, 1);
      break;
    default:
      break;
  }
  const bool sideways = kit::swapsSides(orientation);
  const double drawWidth = sideways ? height : width, drawHeight = sideways ? width : height;
  canvas.translate(0, drawHeight);
  canvas.scale(1, -1);
  canvas.drawBitmap(source, 0, 0, drawWidth, drawHeight);
  return kit::image::makeImage(canvas.makeBitmap(!source.hasAlpha()), image->scale(), image->name());
}

}  // namespace hl::Image
