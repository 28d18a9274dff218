/*
 * Makes new bitmaps from existing ones, which it leaves unchanged. Turning, cropping and dropping
 * alpha work directly on rows of four-byte pixels, while scaling and blurring go through libvips
 * and give null when it reports an error. All but applyOrientation() pass the orientation on
 * untouched, so their widths, heights and coordinates refer to the pixels as stored, not as seen
 * upright.
 */
#include "kit/image/ImageOps.h"

#include <algorithm>

#include "kit/image/VipsSupport.h"

namespace kit::image {
namespace {

using vips::VError;
using vips::VImage;

// Rotations and flips are plain index arithmetic; no need to go through vips.
BitmapPtr remap(const Bitmap& b, int outW, int outH, auto sourceOf) {
  // Works backwards from the result: sourceOf names the stored pixel for each output pixel, so
  // every output pixel is filled exactly once. It must stay inside the source, since nothing here
  // checks it.
  std::vector<std::uint8_t> out(static_cast<std::size_t>(outW) * static_cast<std::size_t>(outH) * 4);
  const auto& in = b.pixels();
  for (int y = 0; y < outH; ++y) {
    for (int x = 0; x < outW; ++x) {
      auto [sx, sy] = sourceOf(x, y);
      std::size_t from = (static_cast<std::size_t>(sy) * b.width() + sx) * 4;
      std::size_t to = (static_cast<std::size_t>(y) * outW + x) * 4;
      std::copy_n(in.begin() + static_cast<std::ptrdiff_t>(from), 4, out.begin() + static_cast<std::ptrdiff_t>(to));
    }
  }
  // The orientation is not handed on, because the turning is now done in the pixels themselves.
  return Bitmap::make(outW, outH, std::move(out), b.hasAlpha());
}

}  // namespace

BitmapPtr applyOrientation(const Bitmap& b) {
  const int w = b.width(), h = b.height();
  // For each upright pixel (x, y), where it is stored. The upright picture is
  // w × h for orientations 1-4 and h × w for 5-8.
  switch (b.orientation()) {
    case Orientation::Up:
      return remap(b, w, h, [](int x, int y) { return std::pair{x, y}; });
    case Orientation::UpMirrored:
      return remap(b, w, h, [w](int x, int y) { return std::pair{w - 1 - x, y}; });
    case Orientation::Down:
      return remap(b, w, h, [w, h](int x, int y) { return std::pair{w - 1 - x, h - 1 - y}; });
    case Orientation::DownMirrored:
      return remap(b, w, h, [h](int x, int y) { return std::pair{x, h - 1 - y}; });
    case Orientation::LeftMirrored:  // transpose
      // From here on the output is h wide and w high, so x stays below h and y below w, and the
      // swapped indices stay in range.
      return remap(b, h, w, [](int x, int y) { return std::pair{y, x}; });
    case Orientation::Right:  // stored turned a quarter counterclockwise: turn clockwise
      // With 3 × 2 stored pixels the result is 2 × 3: its corner (0, 0) comes from (0, 1), the
      // stored bottom left, and (1, 0) comes from (0, 0).
      return remap(b, h, w, [h](int x, int y) { return std::pair{y, h - 1 - x}; });
    case Orientation::RightMirrored:  // transverse
      return remap(b, h, w, [w, h](int x, int y) { return std::pair{w - 1 - y, h - 1 - x}; });
    case Orientation::Left:
      // The opposite turn: with 3 × 2 stored pixels, (0, 0) comes from (2, 0), the stored top
      // right.
      return remap(b, h, w, [w](int x, int y) { return std::pair{w - 1 - y, x}; });
  }
  return nullptr;
}

BitmapPtr scale(const Bitmap& bitmap, int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  if (width == bitmap.width() && height == bitmap.height()) {
    return Bitmap::make(width, height, bitmap.pixels(), bitmap.hasAlpha(), bitmap.orientation());
  }
  detail::ensureVips();
  try {
    // The copy changes only the colour space tag, not the pixel values.
    VImage image = detail::toVips(bitmap).copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    // The two factors are independent, so proportions are not kept: 100 × 50 scaled to 50 × 50
    // gives 0.5 and 1.0.
    double hscale = static_cast<double>(width) / bitmap.width();
    double vscale = static_cast<double>(height) / bitmap.height();
    // Colours are weighted by alpha while pixels are averaged. Without that, the hidden colour of
    // transparent pixels would bleed into the edges.
    image = image.premultiply().resize(hscale, VImage::option()->set("vscale", vscale)).unpremultiply();
    // resize rounds its output size; settle on the exact size asked for.
    if (image.width() != width || image.height() != height) {
      // Placed at the top left, a surplus row or column is cut off and a missing one repeats the
      // last.
      image = image.embed(0, 0, width, height, VImage::option()->set("extend", VIPS_EXTEND_COPY));
    }
    return detail::fromVips(image, bitmap.hasAlpha(), bitmap.orientation());
  } catch (const VError& e) {
    detail::takeError(e);
    return nullptr;
  }
}

BitmapPtr crop(const Bitmap& bitmap, int x, int y, int width, int height) {
  // The rectangle is clipped to the picture, not moved: x = -10 with width 30 gives columns 0 to
  // 19, so the result is 20 wide. One that lies wholly outside gives null.
  int left = std::max(x, 0), top = std::max(y, 0);
  long right = std::min<long>(static_cast<long>(x) + width, bitmap.width());
  long bottom = std::min<long>(static_cast<long>(y) + height, bitmap.height());
  if (width <= 0 || height <= 0 || right <= left || bottom <= top) return nullptr;
  int w = static_cast<int>(right - left), h = static_cast<int>(bottom - top);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  for (int row = 0; row < h; ++row) {
    // Start of the row in the source, in bytes: the full source width for each row above it plus
    // the left edge, times four.
    auto from = bitmap.pixels().begin() +
                static_cast<std::ptrdiff_t>((static_cast<std::size_t>(top + row) * bitmap.width() + left) * 4);
    std::copy_n(from, static_cast<std::size_t>(w) * 4,
                out.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(row) * w * 4));
  }
  return Bitmap::make(w, h, std::move(out), bitmap.hasAlpha(), bitmap.orientation());
}

BitmapPtr boxBlur(const Bitmap& bitmap, int side, int passes) {
  // An even side becomes the next odd one, 4 becoming 5, so the box has a centre pixel. 0 becomes
  // 1, which blurs nothing and gives a plain copy, as negative sides do.
  side |= 1;
  if (side <= 1 || passes <= 0) {
    return Bitmap::make(bitmap.width(), bitmap.height(), bitmap.pixels(), bitmap.hasAlpha(), bitmap.orientation());
  }
  detail::ensureVips();
  try {
    int radius = side / 2;
    std::vector<double> ones(static_cast<std::size_t>(side), 1.0);
    VImage mask = VImage::new_matrix(side, 1, ones.data(), side);
    // Dividing the sum by the side turns the row of ones into a mean: with side 5 each pixel
    // weighs a fifth.
    mask.set("scale", static_cast<double>(side));
    VImage image = detail::toVips(bitmap).copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    const int w = bitmap.width(), h = bitmap.height();
    // Each pass takes the previous result at w × h again. Copying to memory computes it there and
    // then, so the chain of pending vips operations does not grow with the passes.
    for (int i = 0; i < passes; ++i) {
      // Each pass is separable: a row of ones, then a column. Edges repeat the
      // outermost pixels, and every pass rounds back to bytes as the box filter
      // of the platform did.
      image = image.embed(radius, radius, w + 2 * radius, h + 2 * radius, VImage::option()->set("extend", VIPS_EXTEND_COPY))
                  .convsep(mask, VImage::option()->set("precision", VIPS_PRECISION_INTEGER))
                  .extract_area(radius, radius, w, h)
                  .cast(VIPS_FORMAT_UCHAR)
                  .copy_memory();
    }
    return detail::fromVips(image, bitmap.hasAlpha(), bitmap.orientation());
  } catch (const VError& e) {
    detail::takeError(e);
    return nullptr;
  }
}

BitmapPtr dropAlpha(const Bitmap& bitmap) {
  std::vector<std::uint8_t> pixels = bitmap.pixels();
  // Alpha is every fourth byte, starting at index 3. The colours stay as they are and are not
  // blended with any background.
  for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
  return Bitmap::make(bitmap.width(), bitmap.height(), std::move(pixels), false, bitmap.orientation());
}

}  // namespace kit::image
