// The class album: the waterfall layout's placement and content size, its
// height rule (with photos of no usable width), and the album view showing only
// the photos on screen while it scrolls and reporting taps.
#include "feed/DrelClassroomAlbumView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "feed/DrelClassroomPlusAlbumCollectionViewCell.h"
#include "kit/testing/KeyWindowTest.h"
#include "kit/testing/UIDriver.h"
#include "ui/LumoImageView.h"

namespace hl {
namespace {

using kit::Rect;

// Builds a record by way of the JSON decoding, so sizes can be given as text or as numbers. A null
// size leaves its key out altogether, and n only makes the thumbnail addresses differ.
DrelClassroomAlbumDTO albumPhoto(const kit::Json& w, const kit::Json& h, int n = 0) {
  DrelClassroomAlbumDTO photo;
  kit::Json answer{{"smallpath", "http://127.0.0.1:9/a" + std::to_string(n) + "_small.jpg"}};
  if (!w.is_null()) answer["smallpath_w"] = w;
  if (!h.is_null()) answer["smallpath_h"] = h;
  photo.encodeFromDictionary(answer);
  return photo;
}

// Records the index path of each reported tap, so a test can check both which photo was hit and
// how often.
struct AlbumOwner : DrelClassroomAlbumViewDelegate {
  void collectionViewClassroomAlbumViewDelegate(kit::CollectionView&, const kit::IndexPath& ip) override {
    taps.push_back(ip);
  }
  std::vector<kit::IndexPath> taps;
};

class DrelClassroomAlbumTest : public kit::KeyWindowTest {
 protected:
  // The album joins the window before its grid is built, and settling lets the pending layout
  // finish, so callers can read frames and visible cells straight away.
  std::shared_ptr<DrelClassroomAlbumView> makeAlbum(std::vector<DrelClassroomAlbumDTO> photos) {
    auto album = std::make_shared<DrelClassroomAlbumView>(Rect(0, 0, 320, 500));
    window->addSubview(album);
    album->creatClassroomAlbumCllectionViewItem(std::move(photos));
    driver.settle();
    return album;
  }
  // The cast is valid because the album always builds its grid with this layout class.
  static DrelCollectionViewFlowLayout& layoutOf(DrelClassroomAlbumView& album) {
    return static_cast<DrelCollectionViewFlowLayout&>(album.classroomAlbumCllectionView->collectionViewLayout());
  }

  kit::UIDriver driver;
};

TEST_F(DrelClassroomAlbumTest, AnEmptyAlbumIsTenHighAndNeverWide) {
  auto album = makeAlbum({});
  // With no photos, the column bottoms stay at their starting value of 10, which becomes the
  // content height.
  EXPECT_EQ(album->classroomAlbumCllectionView->contentSize(), (kit::Size{0, 10}));
  EXPECT_TRUE(album->classroomAlbumCllectionView->visibleCells().empty());
  EXPECT_EQ(album->classroomAlbumCllectionView->frame(), Rect(0, 0, 320, 500));
  EXPECT_EQ(album->classroomAlbumCllectionView->backgroundColor(), kit::Color::whiteColor());
}

TEST_F(DrelClassroomAlbumTest, PhotosDropUnderTheShortestColumn) {
  // Three columns share 320 points less four gaps of 10, two at the edges and two between columns:
  // about 93.33 each.
  const double W = 280.0 / 3;
  auto album = makeAlbum({albumPhoto("300", "600", 0), albumPhoto(100, 100, 1), albumPhoto("100", "50", 2),
                          albumPhoto("100", "100", 3), albumPhoto("100", "100", 4)});
  auto& view = *album->classroomAlbumCllectionView;
  EXPECT_NEAR(layoutOf(*album).columnWidth(), W, 1e-9);
  // The first three side by side at y 20; 300 × 600 is 186.7 high in a 93.3 column.
  EXPECT_EQ(view.frameForItemAtIndexPath({0, 0}), Rect(10, 20, W, 2 * W));
  EXPECT_NEAR(view.frameForItemAtIndexPath({0, 0}).height(), 186.7, 0.05);
  EXPECT_EQ(view.frameForItemAtIndexPath({0, 1}), Rect(10 + W + 10, 20, W, W));
  EXPECT_EQ(view.frameForItemAtIndexPath({0, 2}), Rect(10 + 2 * (W + 10), 20, W, W / 2));
  // The fourth under column 2 (the shortest), the fifth under column 1.
  EXPECT_EQ(view.frameForItemAtIndexPath({0, 3}), Rect(10 + 2 * (W + 10), 20 + W / 2 + 10, W, W));
  // After three photos the columns end at 206.7, 113.3 and 66.7, so the fourth goes to column 2
  // and brings it to 170. That leaves column 1 the shortest for the fifth, which ends at 216.7.
  EXPECT_EQ(view.frameForItemAtIndexPath({0, 4}), Rect(10 + W + 10, 20 + W + 10, W, W));
  // Column 1 ends lowest: W, a gap and W again.
  EXPECT_NEAR(view.contentSize().height, 20 + W + 10 + W, 1e-9);
  EXPECT_EQ(view.contentSize().width, 0);
}

// Stands in for the album as the source of heights, 50 for the first item and 30 for the others,
// and keeps the widths it was asked with.
struct FixedHeights : WaterFlowDelegate {
  double waterFlow(DrelCollectionViewFlowLayout&, double width, const kit::IndexPath& ip) override {
    widths.push_back(width);
    return ip.row == 0 ? 50 : 30;
  }
  std::vector<double> widths;
};

TEST_F(DrelClassroomAlbumTest, ATieGoesToColumnZeroAndAnItemQueryRaisesItsColumn) {
  const double W = 280.0 / 3;
  auto heights = std::make_shared<FixedHeights>();
  auto layout = std::make_shared<DrelCollectionViewFlowLayout>();
  layout->degelate = heights;
  // Before anything is placed, the bottoms are held as text; once an item is placed, its column's
  // entry compares equal to a number, as the check on column 1 below shows.
  EXPECT_EQ(layout->maxYdic(), (kit::Json{{"0", "10"}, {"1", "10"}, {"2", "10"}}));
  // Not read again below; it is made to attach the layout to a collection view 320 points wide.
  kit::CollectionView view(Rect(0, 0, 320, 500), layout);
  std::vector<Rect> frames;
  // The queries must run once each and in this order, since every one moves a column's bottom. All
  // columns tie at 10, so item 0 takes column 0 and ends at 70; items 1 and 2 end at 50, and item
  // 3 starts a gap lower at 60 and ends at 90.
  for (int i = 0; i < 4; ++i) frames.push_back(layout->layoutAttributesForItemAtIndexPath({0, i})->frame);
  EXPECT_EQ(frames[0], Rect(10, 20, W, 50));
  EXPECT_EQ(frames[1], Rect(10 + W + 10, 20, W, 30));
  EXPECT_EQ(frames[2], Rect(10 + 2 * (W + 10), 20, W, 30));
  EXPECT_EQ(frames[3], Rect(10 + W + 10, 60, W, 30));  // columns 1 and 2 tie at 50: the first wins
  EXPECT_EQ(layout->maxYdic()["1"], 90.0);
  // Four entries, all W, show that each item's height was asked for exactly once and at the column
  // width.
  EXPECT_EQ(heights->widths, std::vector<double>(4, W));
  // The bottoms are now 70, 90 and 50, and the largest becomes the height.
  EXPECT_EQ(layout->collectionViewContentSize(), (kit::Size{0, 90}));
  EXPECT_TRUE(layout->shouldInvalidateLayoutForBoundsChange(Rect(0, 5, 320, 500)));
  // A bottom that is missing or empty reads as a content height of 10.
  layout->maxYdic() = kit::Json{{"0", ""}, {"1", ""}, {"2", nullptr}};
  EXPECT_EQ(layout->collectionViewContentSize(), (kit::Size{0, 10}));
}

TEST_F(DrelClassroomAlbumTest, PhotosWithoutAUsableWidthAreSquareTiles) {
  const double W = 280.0 / 3;
  struct Case {
    kit::Json w, h;
    double height;
  };
  // Widths that are missing, zero, negative, not a number or too large for a double all give a
  // square of side W. A good width with the height "x" gives 0 instead, because only the width
  // decides on the square.
  const Case cases[] = {
      {"300", "600", 2 * W}, {kit::Json(), "600", W}, {"0", "600", W},     {"x", "600", W},
      {0, 50, W},            {"-4", "8", W},          {"200", "x", 0},     {"1e309", "1", W},
  };
  for (const auto& c : cases) {
    double h = DrelClassroomAlbumView::photoHeight(albumPhoto(c.w, c.h), W);
    EXPECT_TRUE(std::isfinite(h)) << c.w.dump();
    EXPECT_NEAR(h, c.height, 1e-9) << c.w.dump() << " " << c.h.dump();
  }
  // Runs the fallback through the real layout too, where one height that is not finite would spoil
  // the column's bottom and the content size.
  auto album = makeAlbum({albumPhoto("0", "600"), albumPhoto(kit::Json(), kit::Json())});
  EXPECT_EQ(album->classroomAlbumCllectionView->frameForItemAtIndexPath({0, 0}), Rect(10, 20, W, W));
  EXPECT_TRUE(std::isfinite(album->classroomAlbumCllectionView->contentSize().height));
}

TEST_F(DrelClassroomAlbumTest, OnlyThePhotosOnScreenAreShownWhileScrollingAndTapsAreReported) {
  std::vector<DrelClassroomAlbumDTO> photos;
  for (int i = 0; i < 60; ++i) photos.push_back(albumPhoto(100, 100, i));
  auto owner = std::make_shared<AlbumOwner>();
  auto album = makeAlbum(photos);
  // Can be set after the grid is built, because the album looks its delegate up at the moment of
  // each tap.
  album->delegate = owner;
  auto view = album->classroomAlbumCllectionView;
  const double W = 280.0 / 3, pitch = W + 10;  // twenty rows of three squares
  EXPECT_NEAR(view->contentSize().height, 10 + 20 * pitch, 1e-9);

  // Checks both directions: each shown item overlaps the 500-point window at this offset, and each
  // of the 60 items is listed exactly once if it overlaps and not at all otherwise. The strict
  // comparisons leave out an item that merely touches an edge.
  auto expectRowsShown = [&](double offset) {
    auto shown = view->indexPathsForVisibleItems();
    ASSERT_FALSE(shown.empty());
    for (const auto& ip : shown) {
      Rect frame = view->frameForItemAtIndexPath(ip);
      EXPECT_LT(frame.minY(), offset + 500) << ip.row;
      EXPECT_GT(frame.maxY(), offset) << ip.row;
    }
    for (int i = 0; i < 60; ++i) {
      Rect frame = view->frameForItemAtIndexPath({0, i});
      bool onScreen = frame.minY() < offset + 500 && frame.maxY() > offset;
      EXPECT_EQ(std::count(shown.begin(), shown.end(), kit::IndexPath{0, i}) == 1, onScreen) << i;
    }
  };
  expectRowsShown(0);
  // Row 4 starts at 433.3 and row 5 at 536.7, past the bottom at 500, so five rows of three are
  // shown.
  EXPECT_EQ(view->visibleCells().size(), 15u);  // rows 0-4
  ASSERT_TRUE(driver.scrollTo(view, {0, 800}));
  driver.settle();
  EXPECT_EQ(view->contentOffset().y, 800);
  expectRowsShown(800);
  // Item 30 opens row 10, which starts at 1053.3 and so lies inside the window from 800 to 1300. A
  // cell exists to be fetched only while its item is shown.
  auto cell = std::dynamic_pointer_cast<DrelClassroomPlusAlbumCollectionViewCell>(view->cellForItemAtIndexPath({0, 30}));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->albumImage->frame(), Rect(0, 0, W, W));

  // Item 31 is beside it in column 1; the list compared next must hold this one tap and no other.
  ASSERT_TRUE(driver.tapItem(view, {0, 31}));
  EXPECT_EQ(owner->taps, std::vector<kit::IndexPath>{(kit::IndexPath{0, 31})});
  ASSERT_TRUE(album->header);
  ASSERT_TRUE(album->footer);
}

}  // namespace
}  // namespace hl
