/*
 * Turns file bytes into bitmaps and back through libvips. Reading goes in a fixed order: the
 * signature picks the format, the header gives size and orientation, the pixel limit is applied,
 * and only then are pixels produced. Writing turns the bitmap upright, labels it sRGB, drops or
 * flattens alpha where needed and saves to memory. The libvips C++ calls report failure by
 * throwing VError, which each public function that uses them catches and turns into an empty
 * result.
 */
#include "kit/image/ImageCodec.h"

#include <cmath>
#include <cstring>

#include "kit/image/ImageOps.h"
#include "kit/image/VipsSupport.h"

namespace kit::image {
namespace {

using vips::VImage;
using vips::VError;

// Loads the header of `bytes` with the one loader its format calls for; the pixels
// are read (and checked) later, when the image is written out.
VImage openHeader(const detail::BorrowedBlob& blob, Format format) {
  if (format == Format::Unknown) throw VError("not a JPEG, PNG or GIF picture");
  // A truncated file fails instead of coming out half grey.
  auto options = VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL)->set("fail_on", VIPS_FAIL_ON_TRUNCATED);
  // The loader is named outright instead of being left for libvips to find, so the bytes reach
  // only the decoder their signature called for. Sequential access reads top to bottom, which is
  // why decode copies the picture to memory before turning it.
  if (format == Format::JPEG) return VImage::jpegload_buffer(blob.get(), options);
  if (format == Format::PNG) return VImage::pngload_buffer(blob.get(), options);
  return VImage::gifload_buffer(blob.get(), options);
}

Orientation orientationOf(const VImage& image) {
  // Asking for a field that is absent would throw, so its presence is tested first. A value
  // outside 1 to 8 is treated as upright.
  if (image.get_typeof(VIPS_META_ORIENTATION) == 0) return Orientation::Up;
  int value = image.get_int(VIPS_META_ORIENTATION);
  return value >= 1 && value <= 8 ? static_cast<Orientation>(value) : Orientation::Up;
}

bool withinLimit(int width, int height, std::int64_t maxPixels) {
  // Widened before multiplying: 100000 × 100000 is 10,000,000,000, which does not fit in a 32-bit
  // int.
  return width > 0 && height > 0 && static_cast<std::int64_t>(width) * height <= maxPixels;
}

std::string tooLarge(int width, int height) {
  return "picture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels is over the pixel limit";
}

bool hasAlphaBand(const VImage& image) { return image.bands() == 2 || image.bands() == 4; }

// Takes over the caller's reference: the bytes are copied out and the blob is released, so the
// pointer must not be used afterwards.
std::optional<std::string> takeBlob(VipsBlob* blob) {
  if (!blob) return std::nullopt;
  std::size_t length = 0;
  const void* data = vips_blob_get(blob, &length);
  std::string bytes(static_cast<const char*>(data), length);
  vips_area_unref(VIPS_AREA(blob));
  return bytes;
}

}  // namespace

void startImageLibrary() { detail::ensureVips(); }

Format sniffFormat(std::string_view b) {
  // The casts matter where char is signed: there the byte 0xFF reads as -1 and would never equal
  // 0xFF. Each size test comes before the bytes are looked at, so short or empty input ends as
  // Unknown.
  if (b.size() >= 3 && static_cast<unsigned char>(b[0]) == 0xFF && static_cast<unsigned char>(b[1]) == 0xD8 &&
      static_cast<unsigned char>(b[2]) == 0xFF) {
    return Format::JPEG;
  }
  if (b.size() >= 8 && b.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8)) return Format::PNG;
  if (b.size() >= 6 && (b.substr(0, 6) == "GIF87a" || b.substr(0, 6) == "GIF89a")) return Format::GIF;
  return Format::Unknown;
}

int jpegQualitySetting(double quality) {
  if (!(quality >= 0)) quality = 0;  // NaN too
  if (quality > 1) quality = 1;
  // 0.856 gives 86; 0.004 rounds to 0 and is raised to 1, the lowest setting.
  int q = static_cast<int>(std::lround(quality * 100));
  return q < 1 ? 1 : q;
}

std::optional<ImageInfo> probe(std::string_view bytes, std::string* error) {
  Format format = sniffFormat(bytes);
  if (format == Format::Unknown) {
    if (error) *error = "not a JPEG, PNG or GIF picture";
    return std::nullopt;
  }
  detail::ensureVips();
  try {
    detail::BorrowedBlob blob(bytes);
    VImage image = openHeader(blob, format);
    ImageInfo info;
    info.format = format;
    info.width = image.width();
    info.height = image.height();
    info.orientation = orientationOf(image);
    return info;
  } catch (const VError& e) {
    if (error) *error = detail::takeError(e);
    return std::nullopt;
  }
}

DecodeResult decode(std::string_view bytes, const DecodeOptions& options) {
  Format format = sniffFormat(bytes);
  if (format == Format::Unknown) return {nullptr, "not a JPEG, PNG or GIF picture"};
  detail::ensureVips();
  try {
    detail::BorrowedBlob blob(bytes);
    VImage image = openHeader(blob, format);
    // Has to stay ahead of copy_memory and fromVips: up to here only the header has been read, and
    // those calls are what bring the pixels into memory.
    if (!withinLimit(image.width(), image.height(), options.maxPixels)) {
      return {nullptr, tooLarge(image.width(), image.height())};
    }
    // Read before the turn, because autorot removes the orientation field from the image it
    // returns.
    Orientation orientation = orientationOf(image);
    bool alpha = hasAlphaBand(image);
    if (options.applyOrientation && orientation != Orientation::Up) {
      // autorot needs the whole picture at hand for a turn; the image is small
      // enough (the limit above) to hold.
      image = image.copy_memory().autorot();
      // The pixels are upright now; keeping the old value would have them turned a second time.
      orientation = Orientation::Up;
    }
    BitmapPtr bitmap = detail::fromVips(image, alpha, orientation);
    if (!bitmap) return {nullptr, "picture has no pixels"};
    return {bitmap, {}};
  } catch (const VError& e) {
    return {nullptr, detail::takeError(e)};
  }
}

DecodeResult decodeFitting(std::string_view bytes, int maxWidth, int maxHeight, const DecodeOptions& options) {
  if (maxWidth <= 0 || maxHeight <= 0) return {nullptr, "target size is empty"};
  std::string error;
  // Also starts libvips, which is why this function does not do so itself. The format check inside
  // matters too, since thumbnail_buffer picks its own loader from the bytes.
  auto info = probe(bytes, &error);
  if (!info) return {nullptr, error};
  // The limit applies to the stored size, not the target: with the default limit, a 10000 × 10000
  // picture is refused even for a 100 × 100 result.
  if (!withinLimit(info->width, info->height, options.maxPixels)) return {nullptr, tooLarge(info->width, info->height)};
  try {
    detail::BorrowedBlob blob(bytes);
    // Both sides bound the result: 4000 × 3000 into 1000 × 1000 gives 1000 × 750, while 500 × 400
    // stays as it is.
    VImage image = VImage::thumbnail_buffer(blob.get(), maxWidth,
                                            VImage::option()
                                                ->set("height", maxHeight)
                                                ->set("size", VIPS_SIZE_DOWN)
                                                ->set("no_rotate", !options.applyOrientation)
                                                ->set("fail_on", VIPS_FAIL_ON_TRUNCATED));
    // Without turning, the bitmap carries the orientation probe found, so that it can still be
    // turned later.
    Orientation orientation = options.applyOrientation ? Orientation::Up : info->orientation;
    BitmapPtr bitmap = detail::fromVips(image, hasAlphaBand(image), orientation);
    if (!bitmap) return {nullptr, "picture has no pixels"};
    return {bitmap, {}};
  } catch (const VError& e) {
    return {nullptr, detail::takeError(e)};
  }
}

std::optional<std::string> encodeJPEG(const Bitmap& bitmap, double quality) {
  detail::ensureVips();
  try {
    // JPEG has no alpha: pixels are laid over black first, and oriented pixels are
    // written upright (the file gets no orientation tag).
    BitmapPtr upright = bitmap.orientation() == Orientation::Up ? nullptr : applyOrientation(bitmap);
    // `upright` owns the turned copy that `source` refers to, so it has to live until the save has
    // run; libvips computes pixels only when the output is written.
    const Bitmap& source = upright ? *upright : bitmap;
    // Changes only the label that says how to read the numbers; no pixel is converted.
    VImage image = detail::toVips(source).copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    // An opaque picture's colour bands are what flattening would give.
    image = source.hasAlpha() ? image.flatten(VImage::option()->set("background", std::vector<double>{0, 0, 0}))
                              : image.extract_band(0, VImage::option()->set("n", 3));
    // The save is what runs the steps above. A failure in any of them surfaces here as a VError
    // and ends as nullopt, without its text.
    return takeBlob(image.jpegsave_buffer(VImage::option()
                                               ->set("Q", jpegQualitySetting(quality))
                                               ->set("strip", true)
                                               ->set("subsample_mode", VIPS_FOREIGN_SUBSAMPLE_ON)));
  } catch (const VError& e) {
    detail::takeError(e);
    return std::nullopt;
  }
}

std::optional<std::string> encodePNG(const Bitmap& bitmap) {
  detail::ensureVips();
  try {
    // Turned for the same reason as in encodeJPEG: stripping metadata leaves no orientation tag to
    // tell a reader how to turn the picture.
    BitmapPtr upright = bitmap.orientation() == Orientation::Up ? nullptr : applyOrientation(bitmap);
    const Bitmap& source = upright ? *upright : bitmap;
    VImage image = detail::toVips(source).copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    // An opaque bitmap still stores four bytes a pixel; taking the first three bands writes a
    // plain RGB file with no alpha channel.
    if (!source.hasAlpha()) image = image.extract_band(0, VImage::option()->set("n", 3));
    return takeBlob(image.pngsave_buffer(VImage::option()->set("strip", true)));
  } catch (const VError& e) {
    detail::takeError(e);
    return std::nullopt;
  }
}

}  // namespace kit::image
