/*
 * Drives both strip layouts through photo counts around their limits, then taps them through a
 * real window. Expected frames come from the strip's own static frame functions, which are in turn
 * checked against worked numbers. A recording delegate collects what each tap reports, so the
 * tests can compare tags and pictures afterwards.
 */
#include "ui/ImageContentView.h"

#include <gtest/gtest.h>

#include "kit/image/Images.h"
#include "kit/image/TestPictures.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Window.h"

namespace hl {
namespace {

// Keeps reports in the order they arrive, one list for each callback, so a tap that goes to the
// wrong callback shows up as a wrong count.
struct StripDelegate : ImageContentViewDelegate {
  std::vector<kit::ImagePtr> selected;
  std::vector<int> addTaps, tileTaps;
  void selectedImage(const kit::ImagePtr& image, const std::vector<kit::ImagePtr>& all) override {
    selected.push_back(image);
    EXPECT_FALSE(all.empty());
  }
  void addPhotoBtnActionImageContentViewDelegate(kit::Button& button) override { addTaps.push_back(button.tag()); }
  void imageExViewDidOkImageContentViewDelegate(LumoImageViewEx& view) override { tileTaps.push_back(view.tag()); }
};

std::vector<kit::ImagePtr> photos(int n) {
  std::vector<kit::ImagePtr> out;
  // Widths run 10, 11, 12 and so on, so no two pictures in a list have the same size.
  for (int i = 0; i < n; ++i) out.push_back(kit::image::makeImage(kit::Bitmap::filled(10 + i, 10, {1, 2, 3, 255})));
  return out;
}

class ImageContentViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The strip lays its tiles out from the main screen's width, not its own frame, so the 320
    // used here and in the expected frames has to match that screen.
    window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
    window->makeKeyAndVisible();
  }
  // The application object is shared, so it is reset to keep one test's window out of the next.
  void TearDown() override { kit::Application::shared().reset(); }

  // The tiles of the four-column strip: photo views, and buttons by tag.
  static std::vector<std::shared_ptr<LumoImageView>> photoTiles(const kit::View& strip) {
    std::vector<std::shared_ptr<LumoImageView>> out;
    // Keeps the subview order, so position i in the result is photo i and the add button, when
    // there is one, comes last.
    for (const auto& v : strip.subviews())
      if (auto p = std::dynamic_pointer_cast<LumoImageView>(v)) out.push_back(p);
    return out;
  }
  static std::vector<std::shared_ptr<kit::Button>> buttons(const kit::View& strip) {
    std::vector<std::shared_ptr<kit::Button>> out;
    for (const auto& v : strip.subviews())
      if (auto b = std::dynamic_pointer_cast<kit::Button>(v)) out.push_back(b);
    return out;
  }

  std::shared_ptr<kit::Window> window;
};

TEST_F(ImageContentViewTest, FourColumnLayouts) {
  struct Case {
    int photos;
    int photoTiles;
    bool addTile;
  } cases[] = {{0, 0, false}, {1, 1, true}, {4, 4, true}, {7, 7, true}, {8, 8, false}, {9, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.photos) + " photos");
    auto strip = std::make_shared<ImageContentView>(kit::Rect(0, 0, 320, 200));
    strip->setImageArr(photos(c.photos));
    strip->reloadImageContentViewFrame();
    auto tiles = photoTiles(*strip);
    auto all = buttons(*strip);
    ASSERT_EQ(static_cast<int>(tiles.size()), c.photoTiles);
    // Each photo has a button over it, so the buttons number the photos plus one for the add tile.
    ASSERT_EQ(all.size(), tiles.size() + (c.addTile ? 1 : 0));
    for (std::size_t i = 0; i < all.size(); ++i) {
      EXPECT_EQ(all[i]->tag(), 100 + static_cast<int>(i));
      EXPECT_EQ(all[i]->frame(), ImageContentView::fourColumnTileFrame(static_cast<int>(i), 320));
    }
    for (std::size_t i = 0; i < tiles.size(); ++i) {
      EXPECT_EQ(tiles[i]->image(), strip->imageArr()[i]);
      EXPECT_EQ(tiles[i]->contentMode(), kit::ContentMode::ScaleAspectFit);
    }
    if (c.addTile) {
      EXPECT_EQ(all.back()->backgroundImage()->name(), ImageContentView::kAddPhotoImageName);
    }
  }
  // The grid on a 320-point screen: tiles 72.5 × 55.1, 3 apart across, 5 down.
  EXPECT_EQ(ImageContentView::fourColumnTileFrame(0, 320), kit::Rect(3, 22, 72.5, 0.76 * 72.5));
  kit::Rect fifth = ImageContentView::fourColumnTileFrame(5, 320);
  // Index 5 is column 1 of row 1: 72.5 + 3 + 3 = 78.5.
  EXPECT_DOUBLE_EQ(fifth.x(), 78.5);
  EXPECT_DOUBLE_EQ(fifth.y(), 0.76 * 72.5 + 5 + 22);
  EXPECT_DOUBLE_EQ(ImageContentView::fourColumnTileFrame(3, 320).x(), 3 * 75.5 + 3);
}

TEST_F(ImageContentViewTest, TapsOnTheFourColumnStrip) {
  auto strip = std::make_shared<ImageContentView>(kit::Rect(0, 0, 320, 200));
  window->addSubview(strip);
  auto delegate = std::make_shared<StripDelegate>();
  strip->setImageArr(photos(5));
  strip->reloadImageContentViewFrame();
  // Taps with no delegate do nothing.
  kit::Rect fourth = ImageContentView::fourColumnTileFrame(3, 320);
  // The button still takes the tap, hence true, but its handler finds no delegate to tell.
  EXPECT_TRUE(window->sendTap({fourth.midX(), fourth.midY()}));
  strip->setDelegate(delegate);
  EXPECT_TRUE(window->sendTap({fourth.midX(), fourth.midY()}));
  ASSERT_EQ(delegate->selected.size(), 1u);
  EXPECT_EQ(delegate->selected[0], strip->imageArr()[3]);  // tag 103
  kit::Rect add = ImageContentView::fourColumnTileFrame(5, 320);
  // Five photos fill indexes 0 to 4, so the add tile sits at index 5 with tag 105.
  EXPECT_TRUE(window->sendTap({add.midX(), add.midY()}));
  EXPECT_EQ(delegate->addTaps, std::vector<int>{105});
  // Reloading replaces the tiles.
  strip->setImageArr(photos(2));
  strip->reloadImageContentViewFrame();
  // Two photo buttons and one add button; the six from the first load are gone.
  EXPECT_EQ(buttons(*strip).size(), 3u);
}

TEST_F(ImageContentViewTest, NineTileLayouts) {
  struct Case {
    int photos;
    std::vector<int> visible;  // tags shown
    int addTile;               // -1: none
  } cases[] = {
      {0, {0}, 0},
      {1, {0, 1}, 1},
      {4, {0, 1, 2, 3, 4}, 4},
      {8, {0, 1, 2, 3, 4, 5, 6, 7, 8}, 8},
      {9, {0, 1, 2, 3, 4, 5, 6, 7, 8}, -1},
  };
  auto delegate = std::make_shared<StripDelegate>();
  // One strip serves all the cases in turn, so each also checks that the last one's state is
  // cleared: from 8 to 9 photos, tile 8 must change from the add picture to a photo.
  auto strip = ImageContentView::initWithFrameForSendClassroomTalk(kit::Rect(0, 0, 320, 300), {});
  strip->setDelegate(delegate);
  ASSERT_EQ(strip->tiles().size(), 9u);
  for (const auto& tile : strip->tiles()) EXPECT_TRUE(tile->isHidden());  // all hidden at first
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.photos) + " photos");
    strip->setImageArrFromClassroomPlus(photos(c.photos));
    std::vector<int> visible;
    for (const auto& tile : strip->tiles()) {
      EXPECT_EQ(tile->frame(), ImageContentView::nineTileFrame(tile->tag(), 320));
      if (!tile->isHidden()) {
        visible.push_back(tile->tag());
      } else {
        // Hiding alone isn't enough; the tile must have let its picture go.
        EXPECT_FALSE(tile->image());
      }
    }
    EXPECT_EQ(visible, c.visible);
    for (int i = 0; i < c.photos && i < 9; ++i) EXPECT_EQ(strip->tiles()[static_cast<std::size_t>(i)]->image(), strip->imageArr()[static_cast<std::size_t>(i)]);
    if (c.addTile >= 0) {
      EXPECT_EQ(strip->tiles()[static_cast<std::size_t>(c.addTile)]->image()->name(), ImageContentView::kAddPhotoImageName);
    }
  }
  // 93.3 × 70.9 tiles, 10 apart.
  kit::Rect middle = ImageContentView::nineTileFrame(4, 320);
  // Index 4 is the centre, row 1 and column 1: one tile width, one gap and the margin, about
  // 113.3.
  EXPECT_DOUBLE_EQ(middle.x(), 280.0 / 3 + 20);
  EXPECT_DOUBLE_EQ(middle.y(), 0.76 * 280.0 / 3 + 20);
  EXPECT_DOUBLE_EQ(middle.width(), 280.0 / 3);

  // A tap on a tile is passed on with the tile, the add tile included.
  window->addSubview(strip);
  strip->setImageArrFromClassroomPlus(photos(2));
  // With two photos, tag 1 is the second photo and tag 2 the add tile; both arrive through the
  // same callback.
  for (int tag : {1, 2}) {
    kit::Rect frame = ImageContentView::nineTileFrame(tag, 320);
    EXPECT_TRUE(window->sendTap({frame.midX(), frame.midY()}));
  }
  EXPECT_EQ(delegate->tileTaps, (std::vector<int>{1, 2}));
  kit::Rect hidden = ImageContentView::nineTileFrame(5, 320);
  // The return value is left unchecked, since what matters is that hidden tile 5 reports nothing
  // and the count stays at two.
  window->sendTap({hidden.midX(), hidden.midY()});
  EXPECT_EQ(delegate->tileTaps.size(), 2u);
}

}  // namespace
}  // namespace hl
