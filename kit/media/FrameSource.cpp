/*
 * Supplies camera frames, one for each nextFrame() call, from decoded pictures or from generated
 * colour bars. Both picture constructors drop nulls and then run normaliseSizes(), so nextFrame()
 * only has to work out an index. Each source keeps its own plain frame counter, which alone
 * decides what comes next, so calls must not overlap.
 */
#include "kit/media/FrameSource.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "kit/foundation/Log.h"
#include "kit/image/ImageCodec.h"
#include "kit/image/ImageOps.h"

namespace kit::media {

namespace {

// Null means the file did not open or did not decode. Both cases are logged here, so the
// constructor just skips it.
BitmapPtr frameSourceReadPicture(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    log::print("camera: cannot read the picture ", path);
    return nullptr;
  }
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto decoded = image::decode(bytes);
  if (!decoded) log::print("camera: ", path, " is no picture (", decoded.error, ")");
  return decoded.bitmap;
}

}  // namespace

// The clamp to 1 matters because nextFrame() divides by this value.
ImageFilesFrameSource::ImageFilesFrameSource(const std::vector<std::string>& paths, int framesPerPicture)
    : m_framesPerPicture(std::max(1, framesPerPicture)) {
  for (const auto& path : paths)
    if (auto picture = frameSourceReadPicture(path)) m_pictures.push_back(std::move(picture));
  normaliseSizes();
}

ImageFilesFrameSource::ImageFilesFrameSource(std::vector<BitmapPtr> pictures, int framesPerPicture)
    : m_framesPerPicture(std::max(1, framesPerPicture)) {
  for (auto& picture : pictures)
    if (picture) m_pictures.push_back(std::move(picture));
  normaliseSizes();
}

// The first picture sets the size. An entry is replaced only when scaling gave a result, so the
// list never gains a null.
void ImageFilesFrameSource::normaliseSizes() {
  if (m_pictures.empty()) return;
  const int w = m_pictures.front()->width(), h = m_pictures.front()->height();
  for (auto& picture : m_pictures) {
    if (picture->width() == w && picture->height() == h) continue;
    if (auto scaled = image::scale(*picture, w, h)) picture = std::move(scaled);
  }
}

BitmapPtr ImageFilesFrameSource::nextFrame() {
  if (m_pictures.empty()) return nullptr;
  // With 2 frames per picture and 3 pictures, frames 0 and 1 give index 0, frames 4 and 5 give 2,
  // and frame 6 is back at 0.
  std::size_t index = (m_frame / static_cast<std::size_t>(m_framesPerPicture)) % m_pictures.size();
  ++m_frame;
  return m_pictures[index];
}

int ImageFilesFrameSource::frameWidth() const { return m_pictures.empty() ? 0 : m_pictures.front()->width(); }
int ImageFilesFrameSource::frameHeight() const { return m_pictures.empty() ? 0 : m_pictures.front()->height(); }

TestPatternFrameSource::TestPatternFrameSource(int width, int height)
    : m_width(std::max(2, width)), m_height(std::max(2, height)) {}

BitmapPtr TestPatternFrameSource::nextFrame() {
  static constexpr Rgba kBars[] = {{192, 192, 192, 255}, {192, 192, 0, 255}, {0, 192, 192, 255}, {0, 192, 0, 255},
                                   {192, 0, 192, 255},   {192, 0, 0, 255},   {0, 0, 192, 255}};
  constexpr int kBarCount = static_cast<int>(std::size(kBars));
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(m_width) * m_height * Bitmap::kBytesPerPixel);
  const int side = std::max(1, std::min(m_width, m_height) / 8);
  const int span = std::max(1, m_width - side);
  // At 320 × 240 the side is 30 and the span 290: frame 72 puts the square at 288, frame 73 at 292
  // % 290 = 2. It stays below the span, so the square is not cut off at the right edge.
  const int squareX = static_cast<int>((m_frame * 4) % static_cast<std::uint64_t>(span));
  const int squareY = (m_height - side) / 2;
  for (int y = 0; y < m_height; ++y) {
    std::uint8_t* row = pixels.data() + static_cast<std::size_t>(y) * m_width * Bitmap::kBytesPerPixel;
    for (int x = 0; x < m_width; ++x) {
      // Integer scaling spreads the bars evenly: at width 64, x = 9 is still bar 0, x = 10 is bar
      // 1 and x = 63 is bar 6.
      Rgba c = kBars[std::min(kBarCount - 1, x * kBarCount / m_width)];
      if (x >= squareX && x < squareX + side && y >= squareY && y < squareY + side) c = {255, 255, 255, 255};
      std::uint8_t* p = row + static_cast<std::size_t>(x) * Bitmap::kBytesPerPixel;
      p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 255;
    }
  }
  // Must follow the drawing loop, which would overwrite it. Frame 300 gives red 44 and green 1;
  // the number repeats after 65536 frames.
  pixels[0] = static_cast<std::uint8_t>(m_frame & 0xff);
  pixels[1] = static_cast<std::uint8_t>((m_frame >> 8) & 0xff);
  ++m_frame;
  return Bitmap::make(m_width, m_height, std::move(pixels), false);
}

}  // namespace kit::media
