// The waterfall view in a window: where cells go, which cells exist while the
// content scrolls and how they are reused, selection, the pull to refresh and the
// request for more data with its footer.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "kit/foundation/RunLoop.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Window.h"
#include "ui/UIScrollViewLoadingMore.h"
#include "ui/ZBWaterView.h"

namespace hl {
namespace {

// Heights from a table; cells come from the spare pool when it has one.
struct Source : ZBWaterViewDatasource, ZBWaterViewDelegate {
  CustomWaterInfo info{0, 0, 10, 10, 10, 5, 2};
  std::vector<double> heights;
  int made = 0;  // cells newly allocated
  std::vector<int> selected;
  int refreshes = 0;
  int loadMores = 0;

  CustomWaterInfo infoOfWaterView(ZBWaterView&) override { return info; }
  int numberOfFlowViewInWaterView(ZBWaterView&) override { return static_cast<int>(heights.size()); }
  double waterViewHeightOfFlowViewAtIndex(ZBWaterView&, int index) override { return heights[index]; }
  std::shared_ptr<ZBFlowView> waterViewFlowViewAtIndex(ZBWaterView& view, int) override {
    auto cell = view.dequeueReusableCellWithIdentifier("photo");
    if (!cell) {
      cell = std::make_shared<ZBFlowView>();
      cell->setReuseIdentifier("photo");
      ++made;
    }
    return cell;
  }
  void waterView(ZBWaterView&, int index) override { selected.push_back(index); }
  void refreshByWaterView(ZBWaterView&) override { ++refreshes; }
  void needLoadMoreByWaterView(ZBWaterView&) override { ++loadMores; }
};

class ZBWaterViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::RunLoop::main().reset();
    kit::Application::shared().reset();
    window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
    window->makeKeyAndVisible();
    source = std::make_shared<Source>();
  }
  void TearDown() override { kit::Application::shared().reset(); }

  std::shared_ptr<ZBWaterView> show(std::vector<double> heights) {
    source->heights = std::move(heights);
    auto view = std::make_shared<ZBWaterView>(kit::Rect(0, 0, 320, 568));
    view->waterDataSource = source;
    view->waterDelegate = source;
    window->addSubview(view);
    driver.settle();  // the first layout pass lays the cells out
    return view;
  }

  // The indexes of the cells on screen, checked against their places.
  static std::vector<int> visibleIndexes(const ZBWaterView& view) {
    std::vector<int> out;
    for (const auto& cell : view.visibleCells()) {
      EXPECT_EQ(cell->superviewPtr(), view.bodyView().get());
      out.push_back(cell->index());
    }
    return out;
  }

  std::shared_ptr<kit::Window> window;
  std::shared_ptr<Source> source;
  kit::UIDriver driver;
};

TEST_F(ZBWaterViewTest, EachCellGoesUnderTheShortestColumnTheLeftOneOnATie) {
  auto view = show({100, 50, 60, 200, 30, 80, 80});
  // (320 − 10 − 10 − 10) / 2
  EXPECT_DOUBLE_EQ(view->columnWidth(), 145);
  const std::vector<kit::Point> expected = {
      {10, 0},     // both columns at 0: the left one
      {165, 0},    // right column is shorter
      {165, 55},   // right again (55 < 105)
      {10, 105},   // left (105 < 120)
      {165, 120},  // right (120 < 310)
      {165, 155},  // right (155 < 310)
      {165, 240},  // right (240 < 310)
  };
  EXPECT_EQ(view->cellOrigins(), expected);
  // Tallest column: the right one, 240 + 80 + 5 = 325; content gets 50 more.
  EXPECT_DOUBLE_EQ(view->contentSize().height, 375);
  EXPECT_EQ(view->bodyView()->frame().y(), 0);
  // Cells carry the column width and their own height.
  ASSERT_EQ(view->visibleCells().size(), 7u);
  EXPECT_EQ(view->visibleCells()[3]->frame(), kit::Rect(10, 105, 145, 200));
  // Bottoms sorted, the gap below each included.
  const auto& tops = view->topEntities();
  ASSERT_EQ(tops.size(), 7u);
  EXPECT_EQ(tops.front().index, 1);
  EXPECT_DOUBLE_EQ(tops.front().point.y, 55);
  EXPECT_EQ(tops[5].index, 3);
  EXPECT_DOUBLE_EQ(tops[5].point.y, 310);
  EXPECT_EQ(tops.back().index, 6);
  EXPECT_DOUBLE_EQ(tops.back().point.y, 325);

  // Equal columns after a reload: the left one takes the next cell.
  source->heights = {80, 80, 10};
  view->reloadData();
  EXPECT_EQ(view->cellOrigins()[2], (kit::Point{10, 85}));
  EXPECT_EQ(visibleIndexes(*view), (std::vector<int>{0, 1, 2}));
}

TEST_F(ZBWaterViewTest, OnlyCellsOnScreenExistAndLeavingCellsAreReused) {
  // Rows of two 100-point cells every 105 points.
  auto view = show(std::vector<double>(40, 100));
  // Rows starting at 0 … 525 meet the 568-point window.
  EXPECT_EQ(visibleIndexes(*view), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  EXPECT_EQ(source->made, 12);

  // A finger scrolls down row by row: cells leave at the top and come in at the
  // bottom, built from the spare pool.
  // A finger's drag moves the window a little at a time, so a row can come in at the
  // bottom before the top one has left: the first row's drag may make a few more.
  ASSERT_TRUE(driver.scrollTo(view, {0, 105}));
  const int madeByTheFirstRow = source->made;
  EXPECT_LE(madeByTheFirstRow, 14);
  for (int step = 1; step < 10; ++step) ASSERT_TRUE(driver.scrollTo(view, {0, 105.0 * (step + 1)}));
  // Window 1050 … 1618: rows 10 … 15 (row 9 ends at 1045, row 16 starts at 1680).
  EXPECT_EQ(visibleIndexes(*view).front(), 20);
  EXPECT_EQ(visibleIndexes(*view).back(), 31);
  EXPECT_EQ(source->made, madeByTheFirstRow);  // every later row from the cells that left
  std::set<const ZBFlowView*> distinct;
  for (const auto& cell : view->visibleCells()) distinct.insert(cell.get());
  EXPECT_EQ(distinct.size(), view->visibleCells().size());

  // A quick drag back to the top, a whole window or more in one move, still fills
  // the window, and no cell is lost: each one made is on screen or spare.
  ASSERT_TRUE(driver.scrollTo(view, {0, 0}));
  EXPECT_EQ(visibleIndexes(*view), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  EXPECT_EQ(static_cast<std::size_t>(source->made), view->visibleCells().size() + view->spareCount("photo"));
}

TEST_F(ZBWaterViewTest, SparePoolGivesTheMostRecentCellAndNothingForAnUnknownIdentifier) {
  auto view = show(std::vector<double>(40, 100));
  EXPECT_EQ(view->dequeueReusableCellWithIdentifier("video"), nullptr);
  ASSERT_TRUE(driver.scrollTo(view, {0, 210}));  // rows 0 and 1 leave, one event each pass
  ASSERT_EQ(view->spareCount("photo"), 0u) << "cells that left were taken again for the new rows";
  ASSERT_TRUE(driver.scrollTo(view, {0, 0}));
  ASSERT_TRUE(driver.scrollTo(view, {0, 2000}));
  const std::size_t spares = view->spareCount("photo");
  ASSERT_GT(spares, 0u);
  auto taken = view->dequeueReusableCellWithIdentifier("photo");
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(taken->superviewPtr(), nullptr);
  EXPECT_EQ(view->spareCount("photo"), spares - 1);
}

TEST_F(ZBWaterViewTest, TappingAPictureSelectsItsIndex) {
  auto view = show({100, 50, 60});
  ASSERT_TRUE(driver.tap(view->visibleCells()[2]->imageButton()));
  EXPECT_EQ(source->selected, (std::vector<int>{2}));
  EXPECT_EQ(view->visibleCells()[2]->imageButton()->tag(), 2);
}

TEST_F(ZBWaterViewTest, PullingFarEnoughAsksForARefresh) {
  auto view = show(std::vector<double>(20, 100));  // taller than the window: it scrolls
  // A finger pulls the top down by `distance`, 10 points a move, and lets go.
  auto pull = [&](double distance) {
    std::vector<kit::Point> path;
    for (double y = 0; y < distance; y += 10) path.push_back({160, 100 + y});
    path.push_back({160, 100 + distance});
    return driver.dragAt(path);
  };
  ASSERT_TRUE(pull(150));
  EXPECT_EQ(source->refreshes, 0);
  EXPECT_EQ(view->contentOffset().y, 0);  // back at the top once let go
  ASSERT_TRUE(pull(151));
  EXPECT_EQ(source->refreshes, 1);
}

TEST_F(ZBWaterViewTest, MoreDataIsAskedOnceAtTheEndOnlyAfterTheOwnerAllowsIt) {
  auto view = show(std::vector<double>(20, 100));  // content 1045 + 50
  const double end = view->contentSize().height - 568;

  // isDataEnd starts set: the end asks for nothing.
  ASSERT_TRUE(driver.scrollTo(view, {0, end - 10}));
  ASSERT_TRUE(driver.scrollTo(view, {0, end}));
  ASSERT_TRUE(driver.scrollTo(view, {0, end + 5}));
  EXPECT_EQ(source->loadMores, 0);
  EXPECT_EQ(view->loadingFooter(), nullptr);

  view->setIsDataEnd(false);
  ASSERT_TRUE(driver.scrollTo(view, {0, end + 6}));
  EXPECT_EQ(source->loadMores, 1);
  auto footer = view->loadingFooter();
  ASSERT_NE(footer, nullptr);
  EXPECT_EQ(footer->frame(), kit::Rect(0, view->contentSize().height - 40, 320, 40));
  EXPECT_NE(kit::UIDriver(footer).findByText(LoadingMore::kLoadingText), nullptr);

  // While the footer shows, no second request.
  ASSERT_TRUE(driver.scrollTo(view, {0, end + 7}));
  EXPECT_EQ(source->loadMores, 1);

  view->endLoadMore();
  driver.advance(0.4);
  EXPECT_NE(view->loadingFooter(), nullptr);
  driver.advance(0.1);
  EXPECT_EQ(view->loadingFooter(), nullptr);
  EXPECT_EQ(footer->superviewPtr(), nullptr);
  ASSERT_TRUE(driver.scrollTo(view, {0, end + 8}));
  EXPECT_EQ(source->loadMores, 2);
}

}  // namespace
}  // namespace hl
