#pragma once
// Reading and writing image files: JPEG, PNG and GIF in, JPEG and PNG out.
//
// Bytes from outside (downloads, files) are not trusted. The format is told from
// the bytes themselves and only the three decoders above are ever used; the size
// is read from the header and a picture over the pixel limit is refused before any
// pixel is decoded; a file that is cut short or corrupt fails with an error text.
// Nothing here throws. Safe on any thread; decoding is meant for background threads.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kit/image/Bitmap.h"

namespace kit::image {

// Starts the picture library. Call it on the main thread at the start of a process,
// before any other thread runs: starting, the library writes the environment, and a
// thread reading the environment meanwhile (a name lookup of the network) can crash.
// Decoding starts it otherwise, on whatever thread decodes first.
void startImageLibrary();

enum class Format { Unknown, JPEG, PNG, GIF };

// The format the first bytes announce.
Format sniffFormat(std::string_view bytes);

// 50 megapixels: a 12-megapixel photo fits four times over; 200 MB of pixels at most.
inline constexpr std::int64_t kDefaultMaxPixels = 50'000'000;

struct DecodeOptions {
  // Turn the pixels upright as the file's orientation says (EXIF). Off: keep the
  // stored pixels and carry the orientation in the bitmap.
  bool applyOrientation = true;
  // Pictures with more pixels than this are refused (first frame of a GIF).
  std::int64_t maxPixels = kDefaultMaxPixels;
};

// What the header says, without decoding pixels.
struct ImageInfo {
  Format format = Format::Unknown;
  int width = 0;   // as stored
  int height = 0;  // as stored
  Orientation orientation = Orientation::Up;

  int uprightWidth() const { return swapsSides(orientation) ? height : width; }
  int uprightHeight() const { return swapsSides(orientation) ? width : height; }
};

struct DecodeResult {
  BitmapPtr bitmap;   // null on failure
  std::string error;  // why it failed
  explicit operator bool() const { return bitmap != nullptr; }
};

// Reads the header; nullopt (and the reason in `error`) for bytes that are no
// JPEG, PNG or GIF or whose header is unreadable.
std::optional<ImageInfo> probe(std::string_view bytes, std::string* error = nullptr);

// Decodes the whole picture (the first frame of a GIF).
DecodeResult decode(std::string_view bytes, const DecodeOptions& options = {});

// Decodes straight to the largest size that fits in maxWidth × maxHeight keeping
// the shape, never enlarging. JPEGs are shrunk while they load, so a photo never
// exists at full size in memory: the path for photos bound for upload.
DecodeResult decodeFitting(std::string_view bytes, int maxWidth, int maxHeight, const DecodeOptions& options = {});

// JPEG at a quality from 0 (smallest) to 1 (best), as the platform's quality
// argument; transparent pixels come out over black. Baseline, 4:2:0, no metadata.
std::optional<std::string> encodeJPEG(const Bitmap& bitmap, double quality);
// PNG, with alpha when the bitmap has it.
std::optional<std::string> encodePNG(const Bitmap& bitmap);

// The JPEG quality setting (1 to 100) that a platform quality from 0 to 1 maps to.
int jpegQualitySetting(double quality);

}  // namespace kit::image
