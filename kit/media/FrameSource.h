#pragma once
// Where a camera's pictures come from. There is no sensor: a camera is fed either a
// list of image files (the simulator window's configured picture, the tests'
// fixtures) or a generated test pattern. The capture session asks its camera's
// source for one frame every 1/fps seconds of the run loop's clock.
//
// Sources are made on the main thread and read there; the frames they hand out are
// immutable bitmaps that any thread may keep.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kit/image/Bitmap.h"

namespace kit::media {

class FrameSource {
 public:
  virtual ~FrameSource() = default;
  // The next frame; null when the source has nothing to show.
  virtual BitmapPtr nextFrame() = 0;
  // The pixel size of the frames (0 × 0 when there are none).
  virtual int frameWidth() const = 0;
  virtual int frameHeight() const = 0;
};

// The pictures of a list of files, each shown for `framesPerPicture` frames, then the
// next, round and round. Files are decoded once, upright; files that are no picture
// are skipped (and logged). Frames of another size than the first picture's are
// scaled to it, as a sensor has one size.
class ImageFilesFrameSource : public FrameSource {
 public:
  explicit ImageFilesFrameSource(const std::vector<std::string>& paths, int framesPerPicture = 1);
  // Pictures already decoded (tests).
  explicit ImageFilesFrameSource(std::vector<BitmapPtr> pictures, int framesPerPicture = 1);

  BitmapPtr nextFrame() override;
  int frameWidth() const override;
  int frameHeight() const override;
  std::size_t pictureCount() const { return m_pictures.size(); }

 private:
  void normaliseSizes();

  std::vector<BitmapPtr> m_pictures;
  int m_framesPerPicture = 1;
  std::size_t m_frame = 0;
};

// Colour bars with a white square that moves one step a frame, so consecutive frames
// differ and an encoder has motion to code. The frame number is written into the
// first pixel's red and green bytes (low and high byte), so a test can tell frames apart.
class TestPatternFrameSource : public FrameSource {
 public:
  TestPatternFrameSource(int width, int height);

  BitmapPtr nextFrame() override;
  int frameWidth() const override { return m_width; }
  int frameHeight() const override { return m_height; }
  std::uint64_t framesMade() const { return m_frame; }

 private:
  int m_width;
  int m_height;
  std::uint64_t m_frame = 0;
};

}  // namespace kit::media
