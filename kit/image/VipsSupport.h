#pragma once
// Private to kit/image: the one place that includes libvips. Nothing outside this
// folder includes this header, so kit's public headers stay free of vips and glib.
#include <vips/vips8>

#include <string>
#include <string_view>

#include "kit/image/Bitmap.h"

// The libvips releases whose idle workers retire racily (8.14, and 8.15 before
// 8.15.4): VipsSupport.cpp replaces their timed idle wait.
#define KIT_VIPS_REPLACES_IDLE_WAIT \
  (VIPS_MAJOR_VERSION == 8 && (VIPS_MINOR_VERSION == 14 || (VIPS_MINOR_VERSION == 15 && VIPS_MICRO_VERSION < 4)))

namespace kit::image::detail {

// Starts libvips once per process (thread-safe): no operation cache (every result
// is copied out at once, and a cache would hold on to callers' buffers), and the
// loaders libvips marks untrusted are blocked.
void ensureVips();

// A blob over bytes the caller keeps alive; no copy.
class BorrowedBlob {
 public:
  explicit BorrowedBlob(std::string_view bytes) : m_blob(vips_blob_new(nullptr, bytes.data(), bytes.size())) {}
  ~BorrowedBlob() { vips_area_unref(VIPS_AREA(m_blob)); }
  BorrowedBlob(const BorrowedBlob&) = delete;
  BorrowedBlob& operator=(const BorrowedBlob&) = delete;
  VipsBlob* get() const { return m_blob; }

 private:
  VipsBlob* m_blob;
};

// A vips image over the bitmap's pixels (no copy: the bitmap must outlive every
// image made from it until the result is copied out).
vips::VImage toVips(const Bitmap& bitmap);
// Copies a vips image out as a bitmap, after bringing it to 8-bit sRGB with alpha.
BitmapPtr fromVips(vips::VImage image, bool hasAlpha, Orientation orientation = Orientation::Up);
// 8-bit sRGB with four bands (alpha added as opaque when missing).
vips::VImage toRgba8(vips::VImage image);

// The message libvips left for the failed call, trimmed; clears it.
std::string takeError(const vips::VError& error);

}  // namespace kit::image::detail
