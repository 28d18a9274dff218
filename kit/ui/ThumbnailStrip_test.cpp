// The thumbnail strip: square thumbnails in a row from its data source, the chosen
// one reported and marked, selections outside the strip cleared.
#include "kit/ui/ThumbnailStrip.h"

#include <gtest/gtest.h>

#include "kit/testing/KeyWindowTest.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/Button.h"

namespace kit {
namespace {

// Plays both roles, so one object supplies the pictures and records the taps. The strip keeps weak
// pointers, so the test must hold the shared_ptr itself while the strip is in use.
class ThumbnailStripSource : public ThumbnailStripDataSource, public ThumbnailStripDelegate {
 public:
  std::vector<ImagePtr> images;
  std::vector<int> chosen;
  int numberOfThumbnails(ThumbnailStrip&) override { return static_cast<int>(images.size()); }
  ImagePtr thumbnailImageAtIndex(ThumbnailStrip&, int index) override {
    return images[static_cast<std::size_t>(index)];
  }
  void didSelectThumbnailAtIndex(ThumbnailStrip&, int index) override { chosen.push_back(index); }
};

class ThumbnailStripTest : public KeyWindowTest {};

TEST_F(ThumbnailStripTest, ShowsTheSourcesPicturesAndReportsTheChosenOne) {
  auto source = std::make_shared<ThumbnailStripSource>();
  // Each picture has a different width, though the squares come out equal: their side is the
  // strip's height.
  for (int i = 0; i < 12; ++i) source->images.push_back(Image::blank({10.0 + i, 10}));
  auto strip = std::make_shared<ThumbnailStrip>(Rect(0, 528, 320, 40));
  strip->setDataSource(source);
  strip->setDelegate(source);
  window->addSubview(strip);
  strip->reloadData();
  ASSERT_EQ(strip->numberOfThumbnails(), 12);
  // One gap, one 40-point square and another gap: 4 + 40 + 4 = 48.
  EXPECT_EQ(strip->thumbnailAtIndex(1)->frame(), Rect(48, 0, 40, 40));
  EXPECT_EQ(strip->thumbnailAtIndex(3)->currentImage(), source->images[3]);
  EXPECT_EQ(strip->contentSize(), (Size{12 * 44.0 + 4, 40}));
  EXPECT_EQ(strip->selectedIndex(), -1);

  strip->setSelectedIndex(11, false);  // scrolled into view
  EXPECT_EQ(strip->selectedIndex(), 11);
  EXPECT_EQ(strip->thumbnailAtIndex(11)->borderWidth(), 2);
  // Square 11 spans 488 to 528, beyond the 320 points that show at first.
  EXPECT_GT(strip->contentOffset().x, 0);
  UIDriver driver;
  ASSERT_TRUE(driver.tap(strip->thumbnailAtIndex(10)));
  // Just the tap is in the list: selecting 11 from code did not reach the delegate.
  EXPECT_EQ(source->chosen, std::vector<int>{10});
  EXPECT_EQ(strip->thumbnailAtIndex(11)->borderWidth(), 0);
  EXPECT_EQ(strip->thumbnailAtIndex(10)->borderWidth(), 2);

  // Fewer pictures: the selection stays inside the strip; outside selects nothing.
  source->images.resize(3);
  strip->reloadData();
  // The tapped index 10 is past the new end, so the reload lowers it to 2.
  EXPECT_EQ(strip->selectedIndex(), 2);
  strip->setSelectedIndex(7, false);
  EXPECT_EQ(strip->selectedIndex(), -1);
  EXPECT_FALSE(strip->thumbnailAtIndex(7));
}

}  // namespace
}  // namespace kit
