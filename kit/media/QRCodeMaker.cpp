/*
 * Encodes text with libqrencode and paints the resulting module grid into an RGBA bitmap, which
 * can then be packed as PNG. Both entry points share the same checks, so a text that yields no
 * bitmap yields no PNG either.
 */
#include "kit/media/QRCodeMaker.h"

#include <qrencode.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "kit/image/ImageCodec.h"

namespace kit::media {
namespace {

constexpr int kQrQuietModules = 4;
constexpr int kQrMaxModuleSize = 64;

// Lets unique_ptr release the code through the library's own function on each return path.
struct QrCodeFree {
  void operator()(QRcode* code) const { QRcode_free(code); }
};

}  // namespace

BitmapPtr qrCodeBitmap(std::string_view text, int moduleSize) {
  if (text.empty() || moduleSize < 1 || moduleSize > kQrMaxModuleSize) return nullptr;
  // The 8-bit mode takes the bytes as they are, with their length: no NUL ends the text early.
  std::unique_ptr<QRcode, QrCodeFree> code(QRcode_encodeData(static_cast<int>(text.size()),
                                                             reinterpret_cast<const unsigned char*>(text.data()), 0,
                                                             QR_ECLEVEL_M));
  if (!code || code->width <= 0) return nullptr;
  // The quiet zone lies on both sides: a 21-module code becomes 29 modules, or 232 pixels at 8
  // pixels a module.
  const int modules = code->width + 2 * kQrQuietModules;
  const int side = modules * moduleSize;
  // Starts as opaque white, so the margin and light modules need no drawing.
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side) * side * Bitmap::kBytesPerPixel, 0xFF);
  for (int my = 0; my < code->width; ++my) {
    for (int mx = 0; mx < code->width; ++mx) {
      // The lowest bit of a module's byte is its colour, 1 for dark; the other bits describe its
      // role.
      if (!(code->data[my * code->width + mx] & 1)) continue;
      const int x0 = (mx + kQrQuietModules) * moduleSize;
      const int y0 = (my + kQrQuietModules) * moduleSize;
      for (int y = y0; y < y0 + moduleSize; ++y) {
        std::uint8_t* row = pixels.data() + (static_cast<std::size_t>(y) * side + x0) * Bitmap::kBytesPerPixel;
        for (int x = 0; x < moduleSize; ++x) {
          row[x * 4] = row[x * 4 + 1] = row[x * 4 + 2] = 0;  // alpha stays 0xFF
        }
      }
    }
  }
  return Bitmap::make(side, side, std::move(pixels), false);
}

std::optional<std::string> qrCodePNG(std::string_view text, int moduleSize) {
  const BitmapPtr bitmap = qrCodeBitmap(text, moduleSize);
  if (!bitmap) return std::nullopt;
  return image::encodePNG(*bitmap);
}

}  // namespace kit::media
