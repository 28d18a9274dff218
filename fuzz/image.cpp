// Pictures as downloads and the sandbox hold them: the header probe, then decoding
// (whole, and shrunk to fit) with a pixel limit that keeps each run small.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "kit/image/ImageCodec.h"

// One decoding thread: the pictures are small and the fuzzer runs one input at a time.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("VIPS_CONCURRENCY", "1", 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)kit::image::sniffFormat(bytes);
  std::string error;
  std::optional<kit::image::ImageInfo> info = kit::image::probe(bytes, &error);
  if (!info) return 0;
  kit::image::DecodeOptions options;
  options.maxPixels = 1 << 18;
  options.applyOrientation = (size & 1) != 0;
  kit::image::DecodeResult whole = kit::image::decode(bytes, options);
  if (whole && (whole.bitmap->width() <= 0 || whole.bitmap->height() <= 0)) __builtin_trap();
  (void)kit::image::decodeFitting(bytes, 64, 48, options);
  return 0;
}
