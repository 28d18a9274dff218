// Upload bytes of photos: every EXIF orientation comes out upright, pixel for pixel
// as the codec's own turn, and a rotated 12-megapixel photo becomes an upright JPEG
// that both our codec and libvips read. Scale-to-fill covers and cuts to the target.
#include "media/NSDataImage.h"

#include <gtest/gtest.h>
#include <vips/vips8>

#include "kit/image/ImageCodec.h"
#include "kit/image/ImageOps.h"
#include "kit/image/Images.h"
#include "kit/image/TestPictures.h"
#include "media/UIImageTransformation.h"

namespace hl {
namespace {

// The stored form of an upright picture for an EXIF orientation (the inverse of the
// turn the orientation asks for), as a JPEG with the tag set.
std::string imageDataStoredJpeg(const kit::Bitmap& upright, int orientation, int quality = 95) {
  // Our codec starts libvips the way it wants it; use it once first.
  static const bool started = !kit::image::testing::jpegOf(2, 2).empty();
  (void)started;
  vips::VImage s = vips::VImage::new_from_memory(const_cast<std::uint8_t*>(upright.pixels().data()),
                                                 upright.pixels().size(), upright.width(), upright.height(), 4,
                                                 VIPS_FORMAT_UCHAR)
                       .extract_band(0, vips::VImage::option()->set("n", 3))
                       .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
  switch (orientation) {
    case 2: s = s.flip(VIPS_DIRECTION_HORIZONTAL); break;
    case 3: s = s.rot(VIPS_ANGLE_D180); break;
    case 4: s = s.flip(VIPS_DIRECTION_VERTICAL); break;
    case 5: s = s.rot(VIPS_ANGLE_D90).flip(VIPS_DIRECTION_HORIZONTAL); break;
    case 6: s = s.rot(VIPS_ANGLE_D270); break;
    case 7: s = s.rot(VIPS_ANGLE_D270).flip(VIPS_DIRECTION_HORIZONTAL); break;
    case 8: s = s.rot(VIPS_ANGLE_D90); break;
    default: break;
  }
  s = s.copy_memory();
  s.set("orientation", orientation);
  size_t length = 0;
  void* bytes = nullptr;
  s.write_to_buffer(".jpg", &bytes, &length, vips::VImage::option()->set("Q", quality));
  std::string out(static_cast<char*>(bytes), length);
  g_free(bytes);
  return out;
}

// The photo as a picker hands it over: stored pixels with their orientation.
kit::ImagePtr imageDataPickedPhoto(const std::string& jpeg) {
  kit::image::DecodeOptions keep;
  keep.applyOrientation = false;
  return kit::image::imageFromData(jpeg, 1.0, keep);
}

TEST(NSDataImage, FixOrientationTurnsEveryExifOrientationUprightPixelForPixel) {
  kit::BitmapPtr upright = kit::image::testing::quarters(48, 32);
  for (int o = 1; o <= 8; ++o) {
    SCOPED_TRACE("orientation " + std::to_string(o));
    const std::string jpeg = imageDataStoredJpeg(*upright, o);
    kit::ImagePtr photo = imageDataPickedPhoto(jpeg);
    ASSERT_TRUE(photo);
    ASSERT_EQ(static_cast<int>(Image::orientationOf(*photo)), o);
    EXPECT_EQ(photo->size(), (kit::Size{48, 32}));  // the displayed size

    kit::ImagePtr fixed = Image::fixOrientation(photo);
    ASSERT_TRUE(fixed && fixed->bitmap());
    if (o == 1) {
      EXPECT_EQ(fixed, photo);  // the same object
      continue;
    }
    EXPECT_NE(fixed, photo);
    EXPECT_EQ(Image::orientationOf(*fixed), kit::Orientation::Up);
    // The reference: the codec's own turn of the same decoded pixels.
    kit::BitmapPtr reference = kit::image::applyOrientation(*photo->bitmap());
    ASSERT_TRUE(reference);
    ASSERT_EQ(fixed->bitmap()->width(), reference->width());
    ASSERT_EQ(fixed->bitmap()->height(), reference->height());
    int differing = 0;
    for (int y = 0; y < reference->height(); ++y)
      for (int x = 0; x < reference->width(); ++x)
        if (!(fixed->bitmap()->pixel(x, y) == reference->pixel(x, y))) ++differing;
    EXPECT_EQ(differing, 0);
  }
}

TEST(NSDataImage, UploadBytesOfARotatedTwelveMegapixelPhotoAreAnUprightJpeg) {
  kit::BitmapPtr upright = kit::image::testing::quarters(3000, 4000);
  kit::ImagePtr photo = imageDataPickedPhoto(imageDataStoredJpeg(*upright, 6, 85));
  ASSERT_TRUE(photo);
  ASSERT_EQ(photo->bitmap()->width(), 4000);  // stored on its side
  ASSERT_EQ(Image::orientationOf(*photo), kit::Orientation::Right);
  auto bytes = Image::dataWithImage(photo);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(kit::image::sniffFormat(*bytes), kit::image::Format::JPEG);
  auto info = kit::image::probe(*bytes);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->orientation, kit::Orientation::Up);
  auto decoded = kit::image::decode(*bytes);
  ASSERT_TRUE(decoded) << decoded.error;
  ASSERT_EQ(decoded.bitmap->width(), 3000);
  ASSERT_EQ(decoded.bitmap->height(), 4000);
  const kit::Bitmap& shown = *decoded.bitmap;
  EXPECT_TRUE(kit::image::testing::near(shown.pixel(750, 1000), upright->pixel(750, 1000)));    // red
  EXPECT_TRUE(kit::image::testing::near(shown.pixel(2250, 1000), upright->pixel(2250, 1000)));  // green
  EXPECT_TRUE(kit::image::testing::near(shown.pixel(750, 3000), upright->pixel(750, 3000)));    // blue
  EXPECT_TRUE(kit::image::testing::near(shown.pixel(2250, 3000), upright->pixel(2250, 3000)));  // yellow

  vips::VImage byVips = vips::VImage::new_from_buffer(bytes->data(), bytes->size(), "");
  EXPECT_EQ(byVips.width(), 3000);
  EXPECT_EQ(byVips.height(), 4000);
  EXPECT_GT(byVips.avg(), 0.0);  // decodes all the way through
  // Quality 0.2: far smaller than the 85 it came in at.
  EXPECT_LT(bytes->size(), 3'000'000u);
}

TEST(NSDataImage, PngBytesAreOfTheUprightImage) {
  kit::BitmapPtr upright = kit::image::testing::quarters(20, 10);
  kit::ImagePtr photo = imageDataPickedPhoto(imageDataStoredJpeg(*upright, 8));
  auto png = Image::dataWithPngImage(photo);
  ASSERT_TRUE(png);
  EXPECT_EQ(kit::image::sniffFormat(*png), kit::image::Format::PNG);
  auto decoded = kit::image::decode(*png);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded.bitmap->width(), 20);
  EXPECT_EQ(decoded.bitmap->height(), 10);
  EXPECT_TRUE(kit::image::testing::near(decoded.bitmap->pixel(2, 2), upright->pixel(2, 2)));
  EXPECT_FALSE(Image::dataWithImage(nullptr));
  EXPECT_FALSE(Image::fixOrientation(nullptr));
}

TEST(UIImageTransformation, ScaleToFillCoversTheTargetAndCutsTheOverflowEvenly) {
  UIImageTransformation transformation;
  // 40 × 20 quarters into 20 × 20: scaled by 1 (height), 10 cut off each side.
  kit::ImagePtr wide = kit::image::makeImage(kit::image::testing::quarters(40, 20));
  kit::ImagePtr square = transformation.imageByScalingAndCroppingForSize({20, 20}, wide);
  ASSERT_TRUE(square && square->bitmap());
  EXPECT_EQ(square->size(), (kit::Size{20, 20}));
  EXPECT_EQ(square->bitmap()->width(), 20);
  EXPECT_EQ(square->bitmap()->height(), 20);
  // The middle of the picture: red meets green at the centre column.
  EXPECT_TRUE(kit::image::testing::near(square->bitmap()->pixel(2, 2), {255, 0, 0, 255}));
  EXPECT_TRUE(kit::image::testing::near(square->bitmap()->pixel(17, 2), {0, 255, 0, 255}));
  EXPECT_TRUE(kit::image::testing::near(square->bitmap()->pixel(2, 17), {0, 0, 255, 255}));
  EXPECT_EQ(square->bitmap()->pixel(10, 10).a, 255);  // covered, no empty margin

  // 10 × 30 into 30 × 30: scaled by 3, 30 cut off top and bottom.
  kit::ImagePtr tall = kit::image::makeImage(kit::image::testing::quarters(10, 30));
  kit::ImagePtr filled = transformation.imageByScalingAndCroppingForSize({30, 30}, tall);
  ASSERT_TRUE(filled);
  EXPECT_EQ(filled->bitmap()->width(), 30);
  EXPECT_EQ(filled->bitmap()->height(), 30);
  EXPECT_EQ(filled->bitmap()->pixel(15, 0).a, 255);
  EXPECT_EQ(filled->bitmap()->pixel(15, 29).a, 255);

  // The target's own size: drawn unscaled.
  kit::ImagePtr same = transformation.imageByScalingAndCroppingForSize({40, 20}, wide);
  EXPECT_EQ(same->bitmap()->pixel(39, 19), wide->bitmap()->pixel(39, 19));

  kit::ImagePtr empty = kit::Image::blank({0, 10});
  EXPECT_EQ(transformation.imageByScalingAndCroppingForSize({20, 20}, empty), empty);
}

}  // namespace
}  // namespace hl
