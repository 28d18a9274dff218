/*
 * Creates immutable pixel buffers, with four channels read per pixel in the order r, g, b, a, and
 * reads single pixels back. The constructor checks nothing; make does the checks, and filled goes
 * through it.
 */
#include "kit/image/Bitmap.h"

namespace kit {

Bitmap::Bitmap(int width, int height, std::vector<std::uint8_t> pixels, bool hasAlpha, Orientation orientation)
    : m_width(width), m_height(height), m_pixels(std::move(pixels)), m_hasAlpha(hasAlpha), m_orientation(orientation) {}

BitmapPtr Bitmap::make(int width, int height, std::vector<std::uint8_t> pixels, bool hasAlpha,
                       Orientation orientation) {
  if (width <= 0 || height <= 0) return nullptr;
  // The factors are widened before multiplying, as the product of two large ints could overflow.
  if (pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * kBytesPerPixel) {
    return nullptr;
  }
  int o = static_cast<int>(orientation);
  // An orientation outside 1 to 8 falls back to Up instead of failing.
  if (o < 1 || o > 8) orientation = Orientation::Up;
  return std::make_shared<const Bitmap>(width, height, std::move(pixels), hasAlpha, orientation);
}

BitmapPtr Bitmap::filled(int width, int height, Rgba colour) {
  if (width <= 0 || height <= 0) return nullptr;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * kBytesPerPixel);
  for (std::size_t i = 0; i < pixels.size(); i += kBytesPerPixel) {
    pixels[i] = colour.r;
    pixels[i + 1] = colour.g;
    pixels[i + 2] = colour.b;
    pixels[i + 3] = colour.a;
  }
  return make(width, height, std::move(pixels), colour.a != 255);
}

Rgba Bitmap::pixel(int x, int y) const {
  // Coordinates outside the bitmap give a default Rgba.
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return {};
  std::size_t i = static_cast<std::size_t>(y) * stride() + static_cast<std::size_t>(x) * kBytesPerPixel;
  return {m_pixels[i], m_pixels[i + 1], m_pixels[i + 2], m_pixels[i + 3]};
}

}  // namespace kit
