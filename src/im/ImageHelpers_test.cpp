/*
 * Checks the sizes, pixels and object lifetimes the image helpers promise, on generated
 * single-colour bitmaps. The fitting and redrawing tests stand alone. The preloading test relies
 * on the default screen's scale and on the process-wide list of companion images, so the order of
 * its steps matters.
 */
#include "im/ImageHelpers.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "kit/image/Images.h"

namespace hl::im {
namespace {

TEST(ImageHelpersTest, FitSize) {
  struct Case {
    kit::Size size, box, fitted;
  };
  // 3000 × 2000 gives floor(2000 · 1000 / 3000) = 666, not the rounded 667.
  for (const Case& c : {Case{{3000, 2000}, {1000, 1000}, {1000, 666}}, Case{{2000, 3000}, {1000, 1000}, {666, 1000}},
                        Case{{0, 0}, {100, 100}, {1, 1}}, Case{{50.5, 20}, {100, 100}, {50.5, 20}},
                        Case{{4000, 3000}, {800, 800}, {800, 600}}}) {
    SCOPED_TRACE(c.size.width);
    EXPECT_EQ(ImageFitSize(c.size, c.box), c.fitted);
  }
}

TEST(ImageHelpersTest, RedrawingATransparentImageGivesAnOpaqueOneOfThatSize) {
  auto clear = kit::image::makeImage(kit::Bitmap::filled(10, 10, {0, 0, 0, 0}));
  auto drawn = ImageRedrawToSize(clear, {30, 20});
  ASSERT_TRUE(drawn && drawn->bitmap());
  EXPECT_EQ(drawn->bitmap()->width(), 30);
  EXPECT_EQ(drawn->bitmap()->height(), 20);
  EXPECT_FALSE(drawn->bitmap()->hasAlpha());
  EXPECT_EQ(drawn->bitmap()->pixel(5, 5).a, 255);
  // A zero side leaves no canvas to draw on, so the result is null.
  EXPECT_FALSE(ImageRedrawToSize(clear, {0, 10}));

  // An opaque picture keeps colour times alpha: soft edges fade to black.
  const struct {
    std::uint8_t alpha, red;
  } cases[] = {{0, 0}, {128, 128}, {255, 255}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.alpha));
    auto red = kit::image::makeImage(kit::Bitmap::filled(10, 10, {255, 0, 0, c.alpha}));
    auto opaque = ImageRedrawToSize(red, {10, 10});
    ASSERT_TRUE(opaque && opaque->bitmap());
    const auto pixel = opaque->bitmap()->pixel(5, 5);
    // Alpha 128 over black gives 255 · 128 / 255 = 128; the tolerance of 1 allows for rounding
    // while drawing.
    EXPECT_NEAR(pixel.r, c.red, 1);
    EXPECT_EQ(pixel.g, 0);
    EXPECT_EQ(pixel.b, 0);
    EXPECT_EQ(pixel.a, 255);
  }
}

TEST(ImageHelpersTest, PreloadingOperations) {
  // The default screen has scale 2.
  EXPECT_TRUE(IsRetinaScreen());
  auto plain = kit::image::makeImage(kit::Bitmap::filled(640, 960, {1, 2, 3, 255}));
  EXPECT_EQ(Preloading::screenSize(plain), (kit::Size{320, 480}));
  auto sharp = kit::image::makeImage(kit::Bitmap::filled(640, 960, {1, 2, 3, 255}), 2.0);
  EXPECT_EQ(Preloading::screenSize(sharp), sharp->size());

  auto preloaded = Preloading::preloadedImage(plain);
  ASSERT_TRUE(preloaded && preloaded->bitmap());
  EXPECT_EQ(preloaded->size(), plain->size());
  Preloading::tgPreload(plain);

  // Weak, so that watching the medium does not itself keep it alive.
  std::weak_ptr<const kit::Image> watchMedium;
  {
    auto owner = kit::image::makeImage(kit::Bitmap::filled(4, 4, {1, 2, 3, 255}));
    auto medium = kit::image::makeImage(kit::Bitmap::filled(2, 2, {1, 2, 3, 255}));
    watchMedium = medium;
    Preloading::setMediumImage(owner, medium);
    // With the local pointer gone only the list holds the medium, so the next check would fail if
    // it were stored weakly.
    medium.reset();
    EXPECT_EQ(Preloading::mediumImage(owner), watchMedium.lock());  // held strongly
    EXPECT_FALSE(Preloading::mediumImage(plain));
  }
  // Until this call the dead owner's entry still holds the medium. Passing null adds no entry for
  // plain, which has none.
  Preloading::setMediumImage(plain, nullptr);  // prunes entries of images that are gone
  EXPECT_TRUE(watchMedium.expired());
}

}  // namespace
}  // namespace hl::im
