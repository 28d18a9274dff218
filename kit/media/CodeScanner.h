#pragma once
// Bar-code and QR-code recognition on zbar: a scanner for one bitmap at a time,
// with the symbologies switched on and off one by one and the part of the picture
// to search given as fractions of its sides.
//
// Pictures are outside bytes: any bitmap is scanned (converted to 8-bit grey, zbar's
// "Y800"), and zbar's findings are copied out as plain texts. Pictures larger than
// kMaxPixels are refused before any work. A scanner is used from one thread at a
// time; separate scanners may run on separate threads.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kit/image/Bitmap.h"
#include "kit/ui/Geometry.h"
#include "kit/ui/Image.h"

namespace kit::media {

// The symbologies zbar reads (numbered as zbar numbers them).
enum class Symbology : int {
  None = 0,
  EAN2 = 2,
  EAN5 = 5,
  EAN8 = 8,
  UPCE = 9,
  ISBN10 = 10,
  UPCA = 12,
  EAN13 = 13,
  ISBN13 = 14,
  Composite = 15,
  I25 = 25,
  DataBar = 34,
  DataBarExp = 35,
  Codabar = 38,
  Code39 = 39,
  PDF417 = 57,
  QRCode = 64,
  SQCode = 80,
  Code93 = 93,
  Code128 = 128,
};

struct Symbol {
  Symbology type = Symbology::None;
  std::string typeName;  // zbar's name ("QR-Code", "I2/5", …)
  std::string data;      // the text as zbar decoded it (UTF-8)
  int quality = 0;
};

class ImageScanner {
 public:
  // 40 megapixels: a 12-megapixel photo fits three times over.
  static constexpr std::int64_t kMaxPixels = 40'000'000;

  ImageScanner();
  ~ImageScanner();
  ImageScanner(const ImageScanner&) = delete;
  ImageScanner& operator=(const ImageScanner&) = delete;

  // Switches one symbology on or off (Symbology::None: all of them). zbar's own
  // defaults hold for the ones not named.
  void setSymbologyEnabled(Symbology symbology, bool enabled);

  // Scans the upright pixels inside `crop` (fractions of width and height; the whole
  // picture by default) and returns what was found, first symbol first.
  std::vector<Symbol> scan(const Bitmap& bitmap, const Rect& crop = Rect(0, 0, 1, 1));
  // The still-image reader: scans an image of kit/image (its pixels, upright).
  std::vector<Symbol> scanImage(const Image& image, const Rect& crop = Rect(0, 0, 1, 1));

  // The symbols of the last scan.
  const std::vector<Symbol>& results() const { return m_results; }

 private:
  struct State;
  std::unique_ptr<State> m_state;
  std::vector<Symbol> m_results;
};

}  // namespace kit::media
