/*
 * Tests for bitmap operations, canvas drawing and the step from an image to its pixels, run on
 * small pictures made in memory. Many of them start from the four-coloured picture of quarters()
 * and probe single pixels, so a result that is flipped, shifted or wrongly mixed shows as a wrong
 * colour. The file tests write JPEGs into the documents folder and read them back through
 * pixelsOf(), which is where caching and logging happen. Exact colours are compared where flat
 * areas must survive untouched, and near() where filtering may move a channel a little.
 */
#include "kit/image/ImageOps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/image/Canvas.h"
#include "kit/image/Images.h"
#include "kit/image/TestPictures.h"

namespace kit::image {
namespace {

using testing::near;
using testing::quarters;

TEST(ImageOps, ScaleGivesExactlyTheSizeAskedFor) {
  BitmapPtr source = quarters(101, 37);
  // The sizes cover different shapes: nearly square, exactly three times as large, a single pixel,
  // and narrower but taller at once.
  for (auto [w, h] : {std::pair{50, 50}, {303, 111}, {1, 1}, {13, 200}}) {
    BitmapPtr scaled = scale(*source, w, h);
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->width(), w);
    EXPECT_EQ(scaled->height(), h);
  }
  // The source changes colour at x = 50 and y = 18, which lands near x = 25 and y = 9 after
  // halving. Both probes stay well away from those borders, where the filter mixes colours.
  BitmapPtr half = scale(*source, 50, 18);
  EXPECT_TRUE(near(half->pixel(10, 4), {255, 0, 0, 255}));
  EXPECT_TRUE(near(half->pixel(40, 14), {255, 255, 0, 255}));
  EXPECT_FALSE(scale(*source, 0, 10));
}

TEST(ImageOps, ScalingKeepsTransparentEdgesClean) {
  // Half transparent black, half opaque white: premultiplied scaling must not
  // darken the white side nor tint the transparent one.
  std::vector<std::uint8_t> pixels(40 * 10 * 4, 0);
  // Pixel (x, y) starts at byte (y * 40 + x) * 4; setting its four bytes to 255 makes it opaque
  // white.
  for (int y = 0; y < 10; ++y)
    for (int x = 20; x < 40; ++x) std::fill_n(pixels.begin() + (y * 40 + x) * 4, 4, 255);
  BitmapPtr half = Bitmap::make(40, 10, pixels);
  BitmapPtr small = scale(*half, 20, 5);
  // Halving moves the border from x = 20 to x = 10, so columns 18 and 1 are far enough from it to
  // be compared exactly.
  EXPECT_EQ(small->pixel(18, 2), (Rgba{255, 255, 255, 255}));
  EXPECT_EQ(small->pixel(1, 2).a, 0);
}

TEST(ImageOps, CropClipsToTheBitmap) {
  BitmapPtr source = quarters(40, 20);
  // quarters() splits at width / 2 = 20, so this cut starts on the first green column.
  BitmapPtr right = crop(*source, 20, 0, 20, 10);
  ASSERT_TRUE(right);
  EXPECT_EQ(right->pixel(0, 0), (Rgba{0, 255, 0, 255}));
  // From (30, 15) only 40 - 30 = 10 columns and 20 - 15 = 5 rows remain, so the 100 × 100 request
  // shrinks to 10 × 5.
  BitmapPtr clipped = crop(*source, 30, 15, 100, 100);
  ASSERT_TRUE(clipped);
  EXPECT_EQ(clipped->width(), 10);
  EXPECT_EQ(clipped->height(), 5);
  // Three ways to end up with nothing: starting one past the last column, ending just before the
  // first pixel, and asking for no width.
  EXPECT_FALSE(crop(*source, 40, 0, 5, 5));
  EXPECT_FALSE(crop(*source, -10, -10, 10, 10));
  EXPECT_FALSE(crop(*source, 0, 0, 0, 5));
}

TEST(ImageOps, BoxBlurSpreadsEdgesAndKeepsFlatAreas) {
  BitmapPtr flat = Bitmap::filled(30, 30, {10, 200, 30, 255});
  BitmapPtr blurredFlat = boxBlur(*flat, 7);
  ASSERT_TRUE(blurredFlat);
  EXPECT_EQ(blurredFlat->pixel(0, 0), (Rgba{10, 200, 30, 255}));  // edges extended, not faded
  EXPECT_EQ(blurredFlat->pixel(29, 29), (Rgba{10, 200, 30, 255}));

  BitmapPtr source = quarters(40, 40);
  // A side of 21 reaches 10 pixels each way in every pass. Unblurred, (20, 20) is the first yellow
  // pixel, with no blue at all. Around it red and green each fill two quarters of four (about 127)
  // and blue fills one (about 64), so the limits below leave room for rounding.
  BitmapPtr blurred = boxBlur(*source, 21);
  ASSERT_TRUE(blurred);
  EXPECT_EQ(blurred->width(), 40);
  Rgba middle = blurred->pixel(20, 20);  // where the four colours meet
  EXPECT_GT(middle.r, 60);
  EXPECT_GT(middle.g, 60);
  EXPECT_GT(middle.b, 20);
  // Side 1 (or even sides made odd to 1) changes nothing.
  EXPECT_EQ(boxBlur(*source, 1)->pixels(), source->pixels());
  EXPECT_EQ(boxBlur(*source, 0)->pixels(), source->pixels());
}

TEST(Canvas, DrawsStretchedAndClipsRoundedCorners) {
  Canvas canvas(40, 40);
  canvas.clipRoundedRect(0, 0, 40, 40, 12);
  canvas.drawBitmap(*Bitmap::filled(4, 4, {0, 0, 255, 255}), 0, 0, 40, 40);
  BitmapPtr out = canvas.makeBitmap();
  // The arc of this corner is centred on (12, 12) with radius 12, and the corner pixel lies about
  // 16 away, outside it. The top edge is straight from x = 12 to x = 28, so (20, 0) below keeps
  // its colour.
  EXPECT_EQ(out->pixel(0, 0).a, 0);    // corner cut away
  EXPECT_EQ(out->pixel(39, 39).a, 0);
  EXPECT_EQ(out->pixel(20, 20), (Rgba{0, 0, 255, 255}));
  EXPECT_EQ(out->pixel(20, 0), (Rgba{0, 0, 255, 255}));  // edge middles stay
}

TEST(Canvas, TransformsApplyToLaterDrawing) {
  Canvas canvas(20, 10);
  canvas.translate(20, 10);
  // Together the two steps send (x, y) to (20 - x, 10 - y), so the picture still covers the
  // canvas. In the other order the drawing would land wholly outside it.
  canvas.rotate(M_PI);  // a half turn about the far corner
  canvas.drawBitmap(*quarters(20, 10), 0, 0, 20, 10);
  BitmapPtr out = canvas.makeBitmap(true);
  EXPECT_FALSE(out->hasAlpha());
  EXPECT_TRUE(near(out->pixel(2, 2), {255, 255, 0, 255}, 2));   // bottom right came to the top left
  EXPECT_TRUE(near(out->pixel(17, 7), {255, 0, 0, 255}, 2));
}

TEST(Images, RedrawMakesAnImageOfTheSizeAndScale) {
  ImagePtr image = makeImage(quarters(40, 20));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->size(), (Size{40, 20}));
  // 30 × 10 points at scale 2 need 60 × 20 pixels; the 2:1 source is stretched to 3:1 rather than
  // fitted.
  ImagePtr redrawn = redraw(*image, {30, 10}, 2.0);
  ASSERT_TRUE(redrawn);
  EXPECT_EQ(redrawn->size(), (Size{30, 10}));
  EXPECT_EQ(redrawn->scale(), 2.0);
  EXPECT_EQ(redrawn->bitmap()->width(), 60);
  EXPECT_EQ(redrawn->bitmap()->height(), 20);
  EXPECT_FALSE(redraw(*image, {0, 10}));

  // An image without pixels reads as transparent pixels of its size.
  ImagePtr blank = Image::blank({3, 2});
  BitmapPtr pixels = pixelsOf(*blank);
  ASSERT_TRUE(pixels);
  EXPECT_EQ(pixels->width(), 3);
  EXPECT_EQ(pixels->pixel(1, 1).a, 0);

  // Data images decode on demand.
  ImagePtr fromData = Image::fromData(testing::jpegOf(12, 6));
  ASSERT_TRUE(fromData);
  ASSERT_TRUE(pixelsOf(*fromData));
  EXPECT_EQ(pixelsOf(*fromData)->width(), 12);
  EXPECT_FALSE(imageFromData("junk"));
}

// A picture file cut short (a download or a write that ended early) has a readable
// header and no pixels: it is drawn empty, and the log names it once.
TEST(Images, APictureFileCutShortIsLoggedOnceAndDrawnEmpty) {
  std::mutex mutex;
  std::vector<std::string> log;
  kit::log::setSink([&](const std::string& line) {
    std::lock_guard lock(mutex);
    log.push_back(line);
  });
  const std::string jpeg = testing::jpegOf(64, 48);
  const std::string path = kit::paths::join(kit::paths::documents(), "cut-short.jpg");
  // The unnamed stream closes at the end of the statement, so the file is complete on disk before
  // it is read.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << jpeg.substr(0, jpeg.size() / 2);
  ImagePtr image = Image::fromFile(path);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->size(), (Size{64, 48}));
  EXPECT_FALSE(pixelsOf(*image));
  EXPECT_FALSE(pixelsOf(*image));
  // redraw() still returns an image when pixelsOf() gives null: the canvas is simply left undrawn.
  ImagePtr drawn = redraw(*image, {64, 48}, 1.0);
  ASSERT_TRUE(drawn);
  EXPECT_EQ(drawn->bitmap()->pixel(32, 24).a, 0);
  // The sink writes to the local log, which is read below without the lock, so it is taken away
  // first.
  kit::log::setSink(nullptr);
  std::size_t lines = 0;
  for (const auto& line : log)
    if (line.find("the picture cut-short.jpg cannot be read") != std::string::npos) ++lines;
  // The file failed to decode three times, twice directly and once inside redraw(), yet the path
  // is noted only the first time.
  EXPECT_EQ(lines, 1u) << ::testing::PrintToString(log);
  // The whole picture reads, and says nothing.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << jpeg;
  EXPECT_TRUE(pixelsOf(*Image::fromFile(path)));
}

TEST(Images, FilesOutsideTheResourcesAreReadAfresh) {
  std::string path = kit::paths::join(kit::paths::documents(), "saved.jpg");
  auto write = [&](int width) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << testing::jpegOf(width, 10);
  };
  write(10);
  EXPECT_EQ(pixelsOf(*Image::fromFile(path))->width(), 10);
  // The path stays the same and only the width differs, so pixels kept by path would still report
  // 10.
  write(20);
  EXPECT_EQ(pixelsOf(*Image::fromFile(path))->width(), 20);
  // Resources decode (and are kept) the same.
  ImagePtr named = Image::named("app_stub_image");
  ASSERT_FALSE(named->isPlaceholder());
  // This compares pointers, not colours: both calls must hand out the same bitmap.
  EXPECT_EQ(pixelsOf(*named), pixelsOf(*named));
  EXPECT_EQ(pixelsOf(*named)->width(), 200);
}

TEST(Images, AnOrientedBitmapHasItsUprightSize) {
  // Turning the stored 10 × 30 pixels upright gives 30 × 10, and scale 2 makes that 15 × 5 points.
  BitmapPtr stored = Bitmap::make(10, 30, std::vector<std::uint8_t>(10 * 30 * 4, 255), false, Orientation::Left);
  ImagePtr image = makeImage(stored, 2.0);
  EXPECT_EQ(image->size(), (Size{15, 5}));
}

}  // namespace
}  // namespace kit::image
