/*
 * Finds bar codes and QR codes by cutting the crop out of a picture, turning it into 8-bit grey
 * and passing that to a zbar scanner kept for the object's whole life. Still images are reduced to
 * their pixels first and then take the same path as bitmaps. A scan that ends early leaves the
 * stored results empty, so they describe the latest call. Symbology switches live in the zbar
 * scanner and act on the scans that follow.
 */
#include "kit/media/CodeScanner.h"

#include <zbar.h>

#include <algorithm>
#include <cmath>

#include "kit/image/ImageOps.h"
#include "kit/image/Images.h"

namespace kit::media {

// Defined here so that zbar's types stay out of the header; the destructor below needs the
// complete type.
struct ImageScanner::State {
  zbar::zbar_image_scanner_t* scanner = nullptr;
};

ImageScanner::ImageScanner() : m_state(std::make_unique<State>()) {
  m_state->scanner = zbar::zbar_image_scanner_create();
}

ImageScanner::~ImageScanner() {
  if (m_state->scanner) zbar::zbar_image_scanner_destroy(m_state->scanner);
}

void ImageScanner::setSymbologyEnabled(Symbology symbology, bool enabled) {
  zbar::zbar_image_scanner_set_config(m_state->scanner, static_cast<zbar::zbar_symbol_type_t>(symbology), zbar::ZBAR_CFG_ENABLE,
                                enabled ? 1 : 0);
}

std::vector<Symbol> ImageScanner::scan(const Bitmap& bitmap, const Rect& crop) {
  m_results.clear();
  BitmapPtr upright;
  const Bitmap* pixels = &bitmap;
  // Widened before multiplying, since the product of two int sides could overflow. The check
  // precedes turning, which would allocate a second picture.
  if (static_cast<std::int64_t>(bitmap.width()) * bitmap.height() > kMaxPixels) return m_results;
  if (bitmap.orientation() != Orientation::Up) {
    upright = image::applyOrientation(bitmap);
    if (!upright) return m_results;
    pixels = upright.get();
  }
  // The crop in whole pixels, clipped to the picture.
  const double w = pixels->width(), h = pixels->height();
  const double left = std::clamp(crop.x(), 0.0, 1.0), top = std::clamp(crop.y(), 0.0, 1.0);
  const double right = std::clamp(crop.x() + crop.width(), 0.0, 1.0);
  const double bottom = std::clamp(crop.y() + crop.height(), 0.0, 1.0);
  // Rounds outwards so that pixels cut by the crop's edge are kept: 0.1 to 0.9 of 97 pixels is 9.7
  // to 87.3, giving columns 9 to 87.
  const int x0 = static_cast<int>(std::floor(left * w)), y0 = static_cast<int>(std::floor(top * h));
  const int x1 = static_cast<int>(std::ceil(right * w)), y1 = static_cast<int>(std::ceil(bottom * h));
  const int cw = x1 - x0, ch = y1 - y0;
  if (cw <= 0 || ch <= 0) return m_results;

  // Y800: one byte of luma a pixel (BT.601), alpha over white as a printed code is.
  std::vector<std::uint8_t> grey(static_cast<std::size_t>(cw) * ch);
  for (int y = 0; y < ch; ++y) {
    const std::uint8_t* row = pixels->pixels().data() + static_cast<std::size_t>(y0 + y) * pixels->stride();
    for (int x = 0; x < cw; ++x) {
      const std::uint8_t* p = row + static_cast<std::size_t>(x0 + x) * Bitmap::kBytesPerPixel;
      const int luma = (299 * p[0] + 587 * p[1] + 114 * p[2]) / 1000;
      const int a = pixels->hasAlpha() ? p[3] : 255;
      // A fully transparent black pixel becomes 255, and one with alpha 128 becomes 127.
      grey[static_cast<std::size_t>(y) * cw + x] = static_cast<std::uint8_t>((luma * a + 255 * (255 - a)) / 255);
    }
  }

  zbar::zbar_image_t* image = zbar::zbar_image_create();
  zbar::zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
  zbar::zbar_image_set_size(image, static_cast<unsigned>(cw), static_cast<unsigned>(ch));
  // No cleanup handler is given: the vector keeps the bytes and must outlive the image.
  zbar::zbar_image_set_data(image, grey.data(), grey.size(), nullptr);
  if (zbar::zbar_scan_image(m_state->scanner, image) > 0) {
    for (const zbar::zbar_symbol_t* symbol = zbar::zbar_image_first_symbol(image); symbol; symbol = zbar::zbar_symbol_next(symbol)) {
      Symbol found;
      const zbar::zbar_symbol_type_t type = zbar::zbar_symbol_get_type(symbol);
      found.type = static_cast<Symbology>(type);
      found.typeName = zbar::zbar_get_symbol_name(type);
      const char* data = zbar::zbar_symbol_get_data(symbol);
      // Copied with its length, so zero bytes survive, and before the image that owns the symbols
      // is destroyed.
      found.data.assign(data ? data : "", zbar::zbar_symbol_get_data_length(symbol));
      found.quality = zbar::zbar_symbol_get_quality(symbol);
      m_results.push_back(std::move(found));
    }
  }
  zbar::zbar_image_destroy(image);
  return m_results;
}

std::vector<Symbol> ImageScanner::scanImage(const Image& image, const Rect& crop) {
  BitmapPtr pixels = image::pixelsOf(image);
  if (!pixels) {
    // Otherwise results() would still show the previous picture's codes.
    m_results.clear();
    return m_results;
  }
  return scan(*pixels, crop);
}

}  // namespace kit::media
