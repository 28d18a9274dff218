#pragma once
// For tests only: small pictures made in memory with the image codec.
#include <string>

#include "kit/image/Bitmap.h"
#include "kit/image/ImageCodec.h"

namespace kit::image::testing {

// Four coloured quarters (top left red, top right green, bottom left blue,
// bottom right yellow), so that a test can tell which way up a picture is.
inline BitmapPtr quarters(int width, int height) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      bool right = x >= width / 2, bottom = y >= height / 2;
      Rgba c = !bottom ? (right ? Rgba{0, 255, 0, 255} : Rgba{255, 0, 0, 255})
                       : (right ? Rgba{255, 255, 0, 255} : Rgba{0, 0, 255, 255});
      std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
      pixels[i] = c.r, pixels[i + 1] = c.g, pixels[i + 2] = c.b, pixels[i + 3] = c.a;
    }
  }
  return Bitmap::make(width, height, std::move(pixels), false);
}

inline std::string jpegOf(int width, int height, Rgba colour = {200, 120, 40, 255}, double quality = 0.9) {
  return *encodeJPEG(*Bitmap::filled(width, height, colour), quality);
}

inline std::string pngOf(int width, int height, Rgba colour = {30, 60, 90, 128}) {
  return *encodePNG(*Bitmap::filled(width, height, colour));
}

// Close enough for lossy JPEG: each channel within `tolerance`.
inline bool near(Rgba a, Rgba b, int tolerance = 40) {
  auto d = [](int x, int y) { return x > y ? x - y : y - x; };
  return d(a.r, b.r) <= tolerance && d(a.g, b.g) <= tolerance && d(a.b, b.b) <= tolerance && d(a.a, b.a) <= tolerance;
}

}  // namespace kit::image::testing
