#include "kit/image/Images.h"

#include <cmath>
#include <fstream>
#include <iterator>

#include "kit/image/Canvas.h"
#include "kit/image/ImageOps.h"

namespace kit::image {

ImagePtr makeImage(BitmapPtr bitmap, double scale, std::string name) {
  if (!bitmap) return nullptr;
  if (!(scale > 0)) scale = 1.0;
  Size size{bitmap->uprightWidth() / scale, bitmap->uprightHeight() / scale};
  return Image::withBitmap(std::move(bitmap), size, scale, std::move(name));
}

ImagePtr imageFromData(std::string_view bytes, double scale, const DecodeOptions& options) {
  DecodeResult result = decode(bytes, options);
  return result ? makeImage(result.bitmap, scale) : nullptr;
}

int pixelWidth(const Image& image) { return static_cast<int>(std::lround(image.size().width * image.scale())); }
int pixelHeight(const Image& image) { return static_cast<int>(std::lround(image.size().height * image.scale())); }

BitmapPtr pixelsOf(const Image& image) {
  if (image.bitmap()) return image.bitmap();
  if (!image.data().empty()) return decode(image.data()).bitmap;
  if (!image.path().empty()) {
    std::ifstream in(image.path(), std::ios::binary);
    if (!in) return nullptr;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return decode(bytes).bitmap;
  }
  int w = pixelWidth(image), h = pixelHeight(image);
  if (w <= 0 || h <= 0) return nullptr;
  return Bitmap::filled(w, h, Rgba{0, 0, 0, 0});
}

ImagePtr redraw(const Image& image, Size size, double scale) {
  if (!(scale > 0)) scale = 1.0;
  int w = static_cast<int>(std::lround(size.width * scale)), h = static_cast<int>(std::lround(size.height * scale));
  if (w <= 0 || h <= 0) return nullptr;
  BitmapPtr source = pixelsOf(image);
  Canvas canvas(w, h);
  if (source) {
    // Drawing turns the picture upright, as the platform's drawing did.
    if (source->orientation() != Orientation::Up) source = applyOrientation(*source);
    if (source) canvas.drawBitmap(*source, 0, 0, w, h);
  }
  return Image::withBitmap(canvas.makeBitmap(), size, scale);
}

std::optional<std::string> jpegRepresentation(const Image& image, double quality) {
  BitmapPtr pixels = pixelsOf(image);
  return pixels ? encodeJPEG(*pixels, quality) : std::nullopt;
}

std::optional<std::string> pngRepresentation(const Image& image) {
  BitmapPtr pixels = pixelsOf(image);
  return pixels ? encodePNG(*pixels) : std::nullopt;
}

}  // namespace kit::image
