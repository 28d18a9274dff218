// The code reader on arbitrary pictures: any bitmap (of any size, with any crop and
// orientation) and any picture file that decodes are scanned for every symbology,
// as the camera reader and the still-image scanner scan what the camera sees.
//
// Input: a selector byte. Even: a raw bitmap, width and height (one byte each, 1 to
// 255), an orientation byte, four crop bytes (fractions in 64ths), then grey pixels
// (repeated to fill the bitmap). Odd: the rest is a picture file (PNG, JPEG, GIF).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "FuzzInput.h"
#include "kit/image/ImageCodec.h"
#include "kit/media/CodeScanner.h"

// The reader library loses a few small blocks of its own on some pictures (inside its
// decoders, with nothing of ours on the stack); that is its fault, not the scanner's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libzbar.so\nleak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("VIPS_CONCURRENCY", "1", 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  hl::fuzz::FuzzInput input(data, size);
  const std::uint8_t selector = input.selector();
  std::string_view rest = input.rest();
  static kit::media::ImageScanner scanner;

  if (selector & 1) {
    kit::image::DecodeOptions options;
    options.maxPixels = 1 << 18;
    auto decoded = kit::image::decode(rest, options);
    if (!decoded) return 0;
    for (const auto& symbol : scanner.scan(*decoded.bitmap))
      if (symbol.typeName.empty()) __builtin_trap();
    return 0;
  }

  auto byte = [&rest](std::size_t i) { return i < rest.size() ? static_cast<std::uint8_t>(rest[i]) : std::uint8_t{0}; };
  const int width = std::max(1, static_cast<int>(byte(0)));
  const int height = std::max(1, static_cast<int>(byte(1)));
  const auto orientation = static_cast<kit::Orientation>(1 + byte(2) % 8);
  const kit::Rect crop(byte(3) / 64.0 - 1, byte(4) / 64.0 - 1, byte(5) / 64.0, byte(6) / 64.0);
  const std::string_view grey = rest.size() > 7 ? rest.substr(7) : std::string_view("\x80", 1);
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
  for (std::size_t i = 0; i < pixels.size() / 4; ++i) {
    const auto value = static_cast<std::uint8_t>(grey[i % grey.size()]);
    pixels[i * 4] = pixels[i * 4 + 1] = pixels[i * 4 + 2] = value;
    pixels[i * 4 + 3] = static_cast<std::uint8_t>(selector);
  }
  auto bitmap = kit::Bitmap::make(width, height, std::move(pixels), (selector & 2) != 0, orientation);
  if (!bitmap) __builtin_trap();
  (void)scanner.scan(*bitmap, crop);
  (void)scanner.scan(*bitmap);
  return 0;
}
