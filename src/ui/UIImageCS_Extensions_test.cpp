/*
 * Checks the image utilities by making small pictures with four differently coloured quarters and
 * reading single pixels of the results. Where a colour turns up shows scaling, cutting and turning
 * at once, and alpha tells painted areas from clear margins. Comparing image pointers shows when a
 * function hands back its argument instead of drawing. The remote size tests run against a picture
 * server created within the test, and the resource tests need the app's image files in place.
 */
#include "ui/UIImageCS_Extensions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>

#include "kit/foundation/RunLoop.h"
#include "kit/image/Images.h"
#include "kit/image/TestPictureServer.h"
#include "kit/image/TestPictures.h"

namespace hl {
namespace {

using kit::image::testing::near;
using kit::image::testing::quarters;
namespace ext = CS_Extensions;

// The quarters are red at the top left, green at the top right, blue at the bottom left and yellow
// at the bottom right. The last argument of `near` is the tolerance, wider where scaling blends
// colours.
const kit::Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kExtensionsBlue{0, 0, 255, 255}, kYellow{255, 255, 0, 255};

kit::ImagePtr picture(int w, int h) { return kit::image::makeImage(quarters(w, h)); }

TEST(ImageUtilities, AspectFillIntoTheTarget) {
  // 400 × 300 into 100 × 100: drawn at 133.3 × 100, 16.7 cut off each side.
  auto filled = ext::imageWithImage(picture(400, 300), {100, 100});
  ASSERT_TRUE(filled);
  EXPECT_EQ(filled->size(), (kit::Size{100, 100}));
  kit::BitmapPtr b = filled->bitmap();
  EXPECT_EQ(b->width(), 100);
  EXPECT_FALSE(b->hasAlpha());  // the source had none
  EXPECT_TRUE(near(b->pixel(1, 25), kRed, 8));
  EXPECT_TRUE(near(b->pixel(98, 25), kGreen, 8));
  EXPECT_TRUE(near(b->pixel(1, 75), kExtensionsBlue, 8));
  // The quarters meet 50 points in, as the overflow is cut evenly.
  EXPECT_TRUE(near(b->pixel(48, 25), kRed, 30));
  // Columns 48 and 52 lie close to the seam at 50, where smoothing may mix the two colours, hence
  // the tolerance of 30.
  EXPECT_TRUE(near(b->pixel(52, 25), kGreen, 30));

  // Enlarging still gives the target size; equal sizes draw one to one.
  EXPECT_EQ(ext::imageWithImage(picture(40, 30), {100, 100})->size(), (kit::Size{100, 100}));
  // Equal sizes skip the scaling branch, leaving factor 1 and no offset. Pixel (15, 8) of 20 × 10
  // is right of 10 and below 5, so it is yellow.
  auto same = ext::imageWithImage(picture(20, 10), {20, 10});
  EXPECT_TRUE(near(same->bitmap()->pixel(15, 8), kYellow, 2));
  EXPECT_FALSE(ext::imageWithImage(nullptr, {10, 10}));
}

TEST(ImageUtilities, AspectFillTurnsOrientedSourcesUpright) {
  // Stored turned a quarter counterclockwise and tagged "right" (a portrait photo).
  kit::BitmapPtr upright = quarters(30, 60);
  std::vector<std::uint8_t> stored(30 * 60 * 4);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 60; ++x) {
      // Stored row y holds upright column 29 - y. The upright top left (0, 0) is therefore stored
      // at (0, 29), the bottom left, and a clockwise quarter turn brings it back.
      kit::Rgba c = upright->pixel(29 - y, x);
      std::size_t i = (static_cast<std::size_t>(y) * 60 + x) * 4;
      stored[i] = c.r, stored[i + 1] = c.g, stored[i + 2] = c.b, stored[i + 3] = c.a;
    }
  auto image = kit::image::makeImage(kit::Bitmap::make(60, 30, stored, false, kit::Orientation::Right));
  ASSERT_EQ(image->size(), (kit::Size{30, 60}));
  // Upright, 30 × 60 is scaled by 1.333 to 40 × 80 and starts at y = -20, so the quarters meet at
  // (20, 20). The two samples lie well inside opposite quarters. A square target stays the same
  // when its sides are exchanged.
  auto filled = ext::imageWithImage(image, {40, 40});
  kit::BitmapPtr b = filled->bitmap();
  EXPECT_TRUE(near(b->pixel(5, 5), kRed, 8));
  EXPECT_TRUE(near(b->pixel(35, 35), kYellow, 8));

  auto fixed = ext::fixOrientation(image);
  ASSERT_TRUE(fixed);
  EXPECT_EQ(fixed->bitmap()->width(), 30);
  EXPECT_EQ(fixed->bitmap()->orientation(), kit::Orientation::Up);
  EXPECT_TRUE(near(fixed->bitmap()->pixel(2, 2), kRed, 2));
  EXPECT_TRUE(near(fixed->bitmap()->pixel(27, 57), kYellow, 2));
  auto alreadyUp = picture(4, 4);
  // Compares pointers: an upright image must come back as the same object, not as an equal copy.
  EXPECT_EQ(ext::fixOrientation(alreadyUp), alreadyUp);
}

TEST(ImageUtilities, SizesWithoutImages) {
  struct Case {
    kit::Size image, target, resized, constrained;
  } cases[] = {
      {{100, 50}, {300, 300}, {300, 150}, {100, 50}},
      {{400, 200}, {100, 100}, {100, 50}, {100, 50}},
      {{50, 200}, {100, 100}, {25, 100}, {25, 100}},
  };
  for (const auto& c : cases) {
    auto image = kit::Image::blank(c.image);
    EXPECT_EQ(ext::resizeToSize(image, c.target), c.resized);
    EXPECT_EQ(ext::imageConstrainedToSize(image, c.target), c.constrained);
  }
  // A zero width would otherwise be a divisor, so the answer must come from the size check.
  EXPECT_EQ(ext::resizeToSize(kit::Image::blank({0, 10}), {10, 10}), (kit::Size{0, 0}));
  EXPECT_EQ(ext::resizeToSize(nullptr, {10, 10}), (kit::Size{0, 0}));
}

TEST(ImageUtilities, ScalingManners) {
  auto source = picture(200, 100);
  auto minimum = ext::imageByScalingProportionallyToMinimumSize(source, {50, 50});
  EXPECT_EQ(minimum->size(), (kit::Size{50, 50}));
  EXPECT_EQ(minimum->bitmap()->pixel(25, 25).a, 255);  // filled to the edges

  auto fit = ext::imageByScalingProportionallyToSize(source, {50, 50});
  EXPECT_EQ(fit->size(), (kit::Size{50, 50}));
  // The picture is 25 points high and starts at 12.5, so row 5 lies in the margin and row 25
  // inside the picture.
  EXPECT_EQ(fit->bitmap()->pixel(25, 5).a, 0);  // transparent margin above
  EXPECT_EQ(fit->bitmap()->pixel(25, 25).a, 255);

  EXPECT_EQ(ext::imageByScalingToSize(source, {300, 300}), source);  // not larger: itself
  EXPECT_EQ(ext::imageByScalingToSize(source, {100, 100})->size(), (kit::Size{100, 50}));

  EXPECT_EQ(ext::resizeImage(source, 500), source);
  // 200 × 100 is scaled by 0.2 to 40 × 20 and starts at y = 10: row 2 is clear and row 20 painted.
  auto square = ext::resizeImage(source, 40);
  EXPECT_EQ(square->size(), (kit::Size{40, 40}));
  EXPECT_EQ(square->bitmap()->pixel(20, 2).a, 0);
  EXPECT_EQ(square->bitmap()->pixel(20, 20).a, 255);
  // Its height of 30 exceeds the limit of 10, yet the image itself is returned, because the zero
  // width is noticed first.
  auto flat = kit::Image::blank({0, 30});
  EXPECT_EQ(ext::resizeImage(flat, 10), flat);

  EXPECT_EQ(ext::imageByScalingToSize23(source, {30, 70})->size(), (kit::Size{30, 70}));
  EXPECT_EQ(ext::reSizeImageToSize(source, {31, 7})->bitmap()->width(), 31);
}

TEST(ImageUtilities, CuttingTheStoredPixels) {
  auto source = picture(40, 20);
  auto right = ext::imageAtRect(source, kit::Rect(20.5, 0, 19, 10));
  ASSERT_TRUE(right);
  EXPECT_EQ(right->size(), (kit::Size{20, 10}));  // rounded out to whole pixels
  // Tolerance 0 is possible because cutting copies pixels without resampling. The cut begins at
  // column 20, exactly where green starts.
  EXPECT_TRUE(near(right->bitmap()->pixel(5, 5), kGreen, 0));
  auto corner = ext::imageResize(source, {10, 5});
  EXPECT_EQ(corner->size(), (kit::Size{10, 5}));
  EXPECT_TRUE(near(corner->bitmap()->pixel(9, 4), kRed, 0));
  // The rectangle lies wholly outside the 40 × 20 pixels, which gives null and not an empty image.
  EXPECT_FALSE(ext::imageAtRect(source, kit::Rect(50, 50, 5, 5)));
}

TEST(ImageUtilities, RotationOnTheBoundingBox) {
  auto turned = ext::imageRotatedByDegrees(picture(40, 20), 90);
  ASSERT_TRUE(turned);
  EXPECT_EQ(turned->bitmap()->width(), 20);
  EXPECT_EQ(turned->bitmap()->height(), 40);
  // A quarter turn clockwise: the top left (red) comes to the top right.
  EXPECT_TRUE(near(turned->bitmap()->pixel(17, 3), kRed, 10));
  // The bottom right (yellow) comes to the bottom left. Together with the red sample this rules
  // out a counterclockwise turn.
  EXPECT_TRUE(near(turned->bitmap()->pixel(3, 36), kYellow, 10));
  auto diagonal = ext::imageRotatedByRadians(picture(10, 10), M_PI / 4);
  EXPECT_EQ(diagonal->bitmap()->width(), 15);  // 10 √2 = 14.1, whole pixels
  // The turned square touches the box only near the middle of each edge, so the corners stay
  // clear.
  EXPECT_EQ(diagonal->bitmap()->pixel(0, 0).a, 0);
}

TEST(ImageUtilities, PlainAndRoundedImages) {
  // The width 3.7 is cut to 3, which makes (2, 1) the last pixel of the image.
  auto plain = ext::imageWithColor(kit::Color::rgba(1, 0, 0, 1), {3.7, 2});
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->bitmap()->width(), 3);
  EXPECT_EQ(plain->bitmap()->pixel(2, 1), kRed);
  EXPECT_FALSE(ext::imageWithColor(kit::Color::black(), {0, 5}));

  auto sized = ext::imageWithCGSize({10, 10}, kit::Color::rgba(0, 0, 1, 1));
  EXPECT_EQ(sized->bitmap()->pixel(0, 0), kExtensionsBlue);
  // The radius counts as 6, enough to clip away the corner pixel while the centre keeps its
  // colour. Radius 0 further down must leave the corner painted.
  auto rounded = ext::imageWithCGSize({20, 20}, kit::Color::rgba(0, 0, 1, 1), 6.9);
  EXPECT_EQ(rounded->bitmap()->pixel(0, 0).a, 0);
  EXPECT_EQ(rounded->bitmap()->pixel(10, 10), kExtensionsBlue);
  auto square = ext::createRoundedRectImage(sized, {10, 10}, 0);
  EXPECT_EQ(square->bitmap()->pixel(0, 0), kExtensionsBlue);
}

TEST(ImageUtilities, StretchableResourceImages) {
  EXPECT_FALSE(ext::streImageNamed(std::nullopt));
  auto image = ext::streImageNamed(std::string("parent_head_boundry"));  // 70 × 70 points
  ASSERT_TRUE(image);
  EXPECT_EQ(image->capInsets().left, 35);
  EXPECT_EQ(image->capInsets().top, 35);
  // Caps are cut to whole points, not rounded: 10.9 must give 10.
  auto caps = ext::streImageNamed(std::string("parent_head_boundry"), 10.9, 4.2);
  EXPECT_EQ(caps->capInsets().left, 10);
  EXPECT_EQ(caps->capInsets().top, 4);
  auto fromFile = ext::newImageFromResource("images/app_stub_image@2x.png");
  ASSERT_TRUE(fromFile);
  EXPECT_EQ(fromFile->size(), (kit::Size{100, 100}));
  EXPECT_TRUE(fromFile->bitmap());
  EXPECT_FALSE(ext::newImageFromResource("images/none.png"));
}

TEST(ImageUtilities, BoxBlur) {
  struct Case {
    double blur;
    int side;
  } cases[] = {{0.5, 21}, {0, 1}, {1.5, 21}, {-1, 21}, {1, 41}, {0.3, 13}, {0.25, 11}};
  for (const auto& c : cases) EXPECT_EQ(ext::boxBlurSide(c.blur), c.side) << c.blur;

  auto blurred = ext::drn_boxblurImageWithBlur(picture(60, 60), 1.5);
  ASSERT_TRUE(blurred);
  EXPECT_FALSE(blurred->bitmap()->hasAlpha());
  EXPECT_EQ(blurred->size(), (kit::Size{60, 60}));
  // Three passes with side 21 reach 30 pixels each way, so the middle mixes all four quarters. Red
  // comes from two of them and blue from one, which is why the bound for blue is lower.
  kit::Rgba middle = blurred->bitmap()->pixel(30, 30);
  EXPECT_GT(middle.r, 60);
  EXPECT_GT(middle.b, 20);
  // A blur of 0 gives a box of side 1, which averages each pixel with itself alone.
  auto unchanged = ext::drn_boxblurImageWithBlur(picture(20, 20), 0);
  EXPECT_EQ(unchanged->bitmap()->pixel(2, 2), kRed);
}

TEST(ImageUtilities, SizeOfARemotePicture) {
  kit::image::testing::TestPictureServer server;
  server.serve("/p.jpg", kit::image::testing::jpegOf(64, 48));
  server.serve("/page.html", "<html></html>", "text/html");
  EXPECT_EQ(ext::pictureSizeWithSelf(server.url("/p.jpg")), (kit::Size{64, 48}));
  EXPECT_EQ(ext::pictureSizeWithSelf(server.url("/page.html")), (kit::Size{0, 0}));
  EXPECT_EQ(ext::pictureSizeWithSelf(server.url("/missing.jpg")), (kit::Size{0, 0}));
  // Refused for its scheme before any request is made, whereas the address below is tried and
  // fails to connect. Both end as zero.
  EXPECT_EQ(ext::pictureSizeWithSelf("file:///etc/hostname"), (kit::Size{0, 0}));
  EXPECT_EQ(ext::pictureSizeWithSelf("http://127.0.0.1:1/none.jpg"), (kit::Size{0, 0}));

  // The promise is shared with the block, so it stays alive even if the wait below times out and
  // the test ends before the block runs.
  auto reported = std::make_shared<std::promise<kit::Size>>();
  auto arrived = reported->get_future();
  ext::pictureSizeWithBlock(server.url("/p.jpg"), [reported](kit::Size size) { reported->set_value(size); });
  // Stops the test on a timeout, since `get` would otherwise wait without limit.
  ASSERT_EQ(arrived.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(arrived.get(), (kit::Size{64, 48}));
}

}  // namespace
}  // namespace hl
