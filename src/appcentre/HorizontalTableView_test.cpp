// The paging strip: which columns exist as views as it scrolls, the pool of dropped
// views, the starting offset, its edge fades and the application-centre look.
#include "appcentre/HorizontalTableView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kit/testing/KeyWindowTest.h"
#include "kit/testing/UIDriver.h"

namespace hl {
namespace {

class StripSource : public HorizontalTableViewDelegate {
 public:
  std::size_t columns = 10;
  double width = 220;
  int viewRequests = 0;
  int widthRequests = 0;
  std::vector<std::string> indexTexts;
  std::vector<std::string> draggingEnds;
  int scrollEnds = 0;

  std::size_t numberOfColumnsForTableView(HorizontalTableView&) override { return columns; }
  std::shared_ptr<kit::View> viewForIndex(HorizontalTableView& strip, std::size_t index) override {
    ++viewRequests;
    auto view = strip.dequeueColumnView();
    if (!view) view = std::make_shared<kit::View>(kit::Rect(0, 0, width, 10));
    view->setTag(static_cast<int>(index));
    return view;
  }
  double columnWidthForTableView(HorizontalTableView&) override {
    ++widthRequests;
    return width;
  }
  void scrollDidEnd(kit::ScrollView&) override { ++scrollEnds; }
  void scrollDidEndDragging(kit::ScrollView&, const std::string& willDecelerate) override {
    draggingEnds.push_back(willDecelerate);
  }
  void currentPageIndexDidChange(kit::ScrollView&, const std::string& currentIndex) override {
    indexTexts.push_back(currentIndex);
  }
};

class HorizontalTableViewTest : public kit::KeyWindowTest {
 protected:
  std::shared_ptr<HorizontalTableView> makeStrip(std::size_t initialPage = 0) {
    auto strip = std::make_shared<HorizontalTableView>(kit::Rect(0, 100, 320, 150), kit::Color::whiteColor());
    strip->setDelegate(source);
    strip->setInitialPageIndex(initialPage);
    window->addSubview(strip);
    strip->refreshData();
    strip->layoutIfNeeded();
    return strip;
  }
  static std::vector<std::size_t> loaded(const HorizontalTableView& strip) {
    std::vector<std::size_t> result;
    for (std::size_t i = 0; i < strip.pageViews().size(); ++i)
      if (strip.pageViews()[i]) result.push_back(i);
    return result;
  }

  // A finger drags the strip until it stands at `x`.
  bool scrollStripTo(HorizontalTableView& strip, double x) {
    kit::UIDriver finger(window);
    return finger.scrollTo(strip.scrollView(), {x, 0});
  }
  // One quick sweep of a finger across the strip that moves it to `x` at once: the
  // strip hears the whole move in one go.
  bool sweepStripTo(HorizontalTableView& strip, double x) {
    kit::UIDriver finger(window);
    const kit::Point centre = strip.convertToWindow({strip.bounds().midX(), strip.bounds().midY()});
    const double by = strip.scrollView()->contentOffset().x - x;
    if (!finger.dragAt({centre, {centre.x + by, centre.y}})) return false;
    return strip.scrollView()->contentOffset().x == x;
  }

  std::shared_ptr<StripSource> source = std::make_shared<StripSource>();
};

TEST_F(HorizontalTableViewTest, LoadsTheWindowAroundTheLeftEdgeAndPoolsAtMostThreeDroppedViews) {
  auto strip = makeStrip();
  EXPECT_EQ(strip->visibleColumnCount(), 3);
  EXPECT_EQ(loaded(*strip), (std::vector<std::size_t>{0, 1, 2}));
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(strip->pageViews()[i]->frame(), kit::Rect(220.0 * static_cast<double>(i), 0, 220, 150));
    EXPECT_EQ(strip->pageViews()[i]->superview(), strip->scrollView());
  }
  EXPECT_EQ(strip->scrollView()->contentSize(), (kit::Size{2200, 150}));
  EXPECT_EQ(source->indexTexts.back(), "1");

  // Column 5 at the left edge: 3 to 7 exist, the rest are dropped and three pooled.
  ASSERT_TRUE(sweepStripTo(*strip, 1100));
  EXPECT_EQ(strip->currentPageIndex(), 5u);
  EXPECT_EQ(loaded(*strip), (std::vector<std::size_t>{3, 4, 5, 6, 7}));
  EXPECT_EQ(source->indexTexts.back(), "6");
  EXPECT_EQ(strip->columnPool().size(), 3u);
  EXPECT_EQ(strip->pageViews()[7]->frame().x(), 1540);

  // Back to the start: 0 to 2 are made from the three pooled views, then the five
  // dropped columns 3 to 7 refill the pool only up to three.
  const int before = source->viewRequests;
  ASSERT_TRUE(sweepStripTo(*strip, 0));
  EXPECT_EQ(loaded(*strip), (std::vector<std::size_t>{0, 1, 2}));
  EXPECT_EQ(source->viewRequests - before, 3);
  EXPECT_EQ(strip->columnPool().size(), 3u);
  EXPECT_EQ(source->widthRequests, 1);  // asked once
}

TEST_F(HorizontalTableViewTest, FirstLayoutStartsAtTheInitialColumnByTheColumnWidth) {
  auto strip = makeStrip(3);
  // 3 × 220, not 3 × 320 (which would put column 4 at the left edge).
  EXPECT_EQ(strip->scrollView()->contentOffset().x, 660);
  EXPECT_EQ(strip->currentPageIndex(), 3u);
  EXPECT_EQ(source->indexTexts.back(), "4");
  EXPECT_EQ(loaded(*strip), (std::vector<std::size_t>{1, 2, 3, 4, 5}));
  // Later layouts leave the position alone.
  ASSERT_TRUE(scrollStripTo(*strip, 220));
  strip->setNeedsLayout();
  strip->layoutIfNeeded();
  EXPECT_EQ(strip->scrollView()->contentOffset().x, 220);
}

TEST_F(HorizontalTableViewTest, WithoutADelegateOrAWidthNothingIsLaidOut) {
  auto bare = std::make_shared<HorizontalTableView>(kit::Rect(0, 0, 320, 100));
  window->addSubview(bare);
  bare->refreshData();
  bare->layoutIfNeeded();
  EXPECT_TRUE(bare->pageViews().empty());
  EXPECT_EQ(bare->physicalPageIndex(), 0u);

  source->width = 0;
  auto strip = makeStrip();
  EXPECT_EQ(strip->pageViews().size(), 10u);
  EXPECT_TRUE(loaded(*strip).empty());
  EXPECT_EQ(source->viewRequests, 0);
  kit::UIDriver finger(window);
  ASSERT_TRUE(finger.drag(strip->scrollView(), {-500, 0}));
  EXPECT_EQ(strip->physicalPageIndex(), 0u);
  EXPECT_EQ(source->viewRequests, 0);
}

TEST_F(HorizontalTableViewTest, EdgesFadeIntoTheBackgroundColourUntilTheApplicationCentreLook) {
  auto tinted = std::make_shared<HorizontalTableView>(kit::Rect(0, 0, 320, 100),
                                                      kit::Color::rgba(0.2, 0.4, 0.6, 0.5));
  ASSERT_TRUE(tinted->leftFadeView() && tinted->rightFadeView());
  EXPECT_EQ(tinted->leftFadeView()->frame(), kit::Rect(0, 0, 30, 100));
  EXPECT_EQ(tinted->rightFadeView()->frame(), kit::Rect(290, 0, 30, 100));
  const auto& left = tinted->leftFadeView()->gradientLayers();
  const auto& right = tinted->rightFadeView()->gradientLayers();
  ASSERT_EQ(left.size(), 1u);
  ASSERT_EQ(right.size(), 1u);
  // The colour's own alpha is ignored: opaque on the outer edge, clear inside.
  const kit::Color opaque = kit::Color::rgba(0.2, 0.4, 0.6, 1);
  EXPECT_EQ(left[0].colors, (std::vector<kit::Color>{opaque, opaque.withAlpha(0)}));
  EXPECT_EQ(right[0].colors, (std::vector<kit::Color>{opaque.withAlpha(0), opaque}));
  EXPECT_EQ(left[0].frame, kit::Rect(0, 0, 30, 100));
  EXPECT_EQ(left[0].startPoint.y, left[0].endPoint.y);  // horizontal
  // Without a colour the fades are black.
  HorizontalTableView plain(kit::Rect(0, 0, 320, 100));
  EXPECT_EQ(plain.leftFadeView()->gradientLayers()[0].colors[0], kit::Color::black());
  EXPECT_FALSE(plain.scrollView()->bounces());
  EXPECT_FALSE(plain.scrollView()->showsHorizontalScrollIndicator());

  auto strip = makeStrip();
  strip->adjustForInternalApp();
  EXPECT_FALSE(strip->leftFadeView());
  EXPECT_FALSE(strip->rightFadeView());
  EXPECT_EQ(strip->subviews().size(), 1u);  // only the scroll view
  EXPECT_TRUE(strip->scrollView()->showsHorizontalScrollIndicator());
  EXPECT_TRUE(strip->scrollView()->bounces());
}

TEST_F(HorizontalTableViewTest, DragsReportTheirEndAndABounceLeftOfZeroIsColumnZero) {
  auto strip = makeStrip();
  kit::UIDriver driver(window);
  auto scroll = strip->scrollView();
  ASSERT_TRUE(driver.drag(scroll, {-300, 0}));  // finger to the left: content moves on
  EXPECT_EQ(source->draggingEnds, std::vector<std::string>{"0"});
  EXPECT_EQ(strip->currentPageIndex(), 1u);

  ASSERT_TRUE(driver.scrollTo(scroll, {0, 0}));
  driver.advance(1);
  strip->adjustForInternalApp();
  source->indexTexts.clear();
  source->draggingEnds.clear();
  const int scrollEnds = source->scrollEnds;
  ASSERT_TRUE(driver.drag(scroll, {60, 0}));  // past the left end
  driver.advance(1);
  EXPECT_EQ(source->draggingEnds, std::vector<std::string>{"1"});
  EXPECT_EQ(strip->physicalPageIndex(), 0u);
  EXPECT_EQ(strip->currentPageIndex(), 0u);
  EXPECT_EQ(source->scrollEnds, scrollEnds + 1);
  EXPECT_EQ(scroll->contentOffset().x, 0);
  // A finger holding the strip past its left end: still column 0.
  const kit::Point at = scroll->convertToWindow({scroll->contentOffset().x + 160, 75});
  ASSERT_TRUE(window->touchDown(at));
  window->touchMove({at.x + 30, at.y});
  window->touchMove({at.x + 60, at.y});
  EXPECT_LT(scroll->contentOffset().x, 0);
  EXPECT_EQ(strip->physicalPageIndex(), 0u);
  window->touchUp({at.x + 60, at.y});
}

TEST_F(HorizontalTableViewTest, RotationHooksRestoreThePositionAndShowTheColumns) {
  EXPECT_TRUE(HorizontalTableView::shouldAutorotateToInterfaceOrientation(kit::InterfaceOrientation::Portrait));
  EXPECT_TRUE(HorizontalTableView::shouldAutorotateToInterfaceOrientation(kit::InterfaceOrientation::LandscapeLeft));
  EXPECT_TRUE(HorizontalTableView::shouldAutorotateToInterfaceOrientation(kit::InterfaceOrientation::LandscapeRight));
  EXPECT_FALSE(
      HorizontalTableView::shouldAutorotateToInterfaceOrientation(kit::InterfaceOrientation::PortraitUpsideDown));

  source->width = 320;  // one screen a column, so the page index and the offset agree
  auto strip = makeStrip();
  ASSERT_TRUE(scrollStripTo(*strip, 640));
  ASSERT_EQ(strip->currentPageIndex(), 2u);
  for (const auto& view : strip->pageViews())
    if (view) view->setHidden(true);
  ASSERT_TRUE(scrollStripTo(*strip, 700));  // moved without changing the column
  strip->didRotateFromInterfaceOrientation(kit::InterfaceOrientation::Portrait);
  EXPECT_EQ(strip->scrollView()->contentOffset().x, 640);
  EXPECT_EQ(strip->scrollView()->contentSize(), (kit::Size{3200, 150}));
  for (const auto& view : strip->pageViews()) {
    if (view) {
      EXPECT_FALSE(view->isHidden());
    }
  }
  EXPECT_EQ(loaded(*strip), (std::vector<std::size_t>{0, 1, 2, 3, 4}));
}

}  // namespace
}  // namespace hl
