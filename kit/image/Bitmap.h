#pragma once
// Decoded pixels: 8-bit sRGB with straight (not premultiplied) alpha, four bytes a
// pixel, rows packed top to bottom. Immutable once made and shared by
// std::shared_ptr<const Bitmap>, so a bitmap may be read from any thread.
//
// A bitmap can carry the orientation its file announced (the EXIF values 1 to 8)
// when the decoder was asked to keep it; the pixels are then stored as the file
// stored them and orientation() says how to turn them upright. Decoding applies
// the orientation by default, so most bitmaps are upright (orientation 1).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace kit {

class Bitmap;
using BitmapPtr = std::shared_ptr<const Bitmap>;

// The EXIF orientations, named as the platform named them (the pixels' top row is
// at the named edge of the upright picture; "mirrored" adds a horizontal flip).
enum class Orientation : int {
  Up = 1,
  UpMirrored = 2,
  Down = 3,
  DownMirrored = 4,
  LeftMirrored = 5,
  Right = 6,
  RightMirrored = 7,
  Left = 8,
};

// True for the four orientations that swap width and height.
inline bool swapsSides(Orientation o) { return static_cast<int>(o) >= 5; }

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

class Bitmap {
 public:
  static constexpr int kBytesPerPixel = 4;

  // A bitmap over `pixels` (width × height × 4 bytes); null when the sizes do not
  // match or a side is not positive.
  static BitmapPtr make(int width, int height, std::vector<std::uint8_t> pixels, bool hasAlpha = true,
                        Orientation orientation = Orientation::Up);
  // A bitmap of one colour.
  static BitmapPtr filled(int width, int height, Rgba colour);

  int width() const { return m_width; }
  int height() const { return m_height; }
  // Width and height once turned upright.
  int uprightWidth() const { return swapsSides(m_orientation) ? m_height : m_width; }
  int uprightHeight() const { return swapsSides(m_orientation) ? m_width : m_height; }
  std::size_t stride() const { return static_cast<std::size_t>(m_width) * kBytesPerPixel; }
  const std::vector<std::uint8_t>& pixels() const { return m_pixels; }
  // False when every pixel is known to be opaque (JPEG, or drawn without alpha).
  bool hasAlpha() const { return m_hasAlpha; }
  Orientation orientation() const { return m_orientation; }

  // The pixel at (x, y) of the stored pixels; transparent black outside.
  Rgba pixel(int x, int y) const;

  Bitmap(int width, int height, std::vector<std::uint8_t> pixels, bool hasAlpha, Orientation orientation);

 private:
  int m_width;
  int m_height;
  std::vector<std::uint8_t> m_pixels;
  bool m_hasAlpha;
  Orientation m_orientation;
};

}  // namespace kit
