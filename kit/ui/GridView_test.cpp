/*
 * Checks where a GridView puts its cells, when it asks its data source again and what it reports
 * to its delegate. GridFixture joins a grid to one GridRecorder that serves as both data source
 * and delegate, then runs a first layout pass. A test therefore starts with cells in place and
 * with the recorder's counters already moved by that pass. The later tests add the grid to a key
 * window, where taps and scroll offsets lead to delegate calls.
 */
#include "kit/ui/GridView.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "kit/testing/KeyWindowTest.h"
#include "kit/testing/UIDriver.h"

namespace kit {
namespace {

// Gives `count` plain cells and records what the grid told it.
class GridRecorder : public GridViewDataSource, public GridViewDelegate {
 public:
  int count = 0;
  bool more = false;
  int asked = 0;
  int finished = 0;
  int loadMoreCalls = 0;
  std::vector<int> tapped;

  int numberOfCellsInGridView(GridView&) override { return count; }
  std::shared_ptr<GridViewCell> cellAtIndex(GridView&, int) override {
    ++asked;
    return std::make_shared<GridViewCell>();
  }
  void didSelectCell(GridView& grid, GridViewCell& cell, int index) override {
    // The grid's own lookup must return the very cell it reports, so a mismatch between index and
    // cell fails here.
    EXPECT_EQ(grid.cellAtIndex(index).get(), &cell);
    tapped.push_back(index);
  }
  void didFinishLoading(GridView&) override { ++finished; }
  bool canLoadMoreForGrid(GridView&) override { return more; }
  void loadMoreForGrid(GridView&) override { ++loadMoreCalls; }
};

struct GridFixture {
  std::shared_ptr<GridRecorder> recorder = std::make_shared<GridRecorder>();
  std::shared_ptr<GridView> grid;

  GridFixture(Rect frame, int rows, int columns, int count, GridLayoutStyle style = GridLayoutStyle::Vertical) {
    recorder->count = count;
    grid = std::make_shared<GridView>(frame);
    grid->setNumberOfRowsPerPage(rows);
    grid->setNumberOfColumnsPerPage(columns);
    grid->setLayoutStyle(style);
    grid->setDataSource(recorder);
    grid->setDelegate(recorder);
    // This pass counts as the first load: with 3 cells, asked is 3 and finished is 1 before the
    // test's own steps.
    grid->layoutIfNeeded();
  }
};

// Rows are 240 / 6 = 40 high and columns 300 / 3 = 100 wide. Cell 4 is row 1, column 1, hence
// (100, 40). Seven cells fill three rows, so the content is 120 high.
TEST(GridViewTest, VerticalRowsArePageHeightOverRowsAndTheContentHoldsThemAll) {
  GridFixture f(Rect(0, 0, 300, 240), 6, 3, 7);
  ASSERT_EQ(f.grid->cells().size(), 7u);
  EXPECT_EQ(f.grid->cells()[0]->frame(), Rect(0, 0, 100, 40));
  EXPECT_EQ(f.grid->cells()[4]->frame(), Rect(100, 40, 100, 40));
  EXPECT_EQ(f.grid->cells()[6]->frame(), Rect(0, 80, 100, 40));
  EXPECT_EQ(f.grid->scrollView()->contentSize(), (Size{300, 120}));
  EXPECT_EQ(f.recorder->finished, 1);
}

// A page holds 2 x 3 = 6 cells: cell 5 ends the first page and cell 6 opens the second at x = 300.
// Eight cells need two pages, 600 wide.
TEST(GridViewTest, PagedLayoutPutsPagesOfRowsTimesColumnsSideBySide) {
  GridFixture f(Rect(0, 0, 300, 200), 2, 3, 8, GridLayoutStyle::Paged);
  EXPECT_EQ(f.grid->cells()[5]->frame(), Rect(200, 100, 100, 100));
  EXPECT_EQ(f.grid->cells()[6]->frame(), Rect(300, 0, 100, 100));
  EXPECT_EQ(f.grid->scrollView()->contentSize(), (Size{600, 200}));
  EXPECT_TRUE(f.grid->scrollView()->isPagingEnabled());
}

// Three columns have four margins: (310 - 40) / 3 = 90. Two rows have three: (210 - 30) / 2 = 90.
// The second row starts at 10 + 90 + 10 = 110.
TEST(GridViewTest, AMarginStandsBetweenCellsAndAtTheEdges) {
  GridFixture f(Rect(0, 0, 310, 210), 2, 3, 4);
  f.grid->setCellMargin(10);
  f.grid->layoutIfNeeded();
  EXPECT_EQ(f.grid->cells()[0]->frame(), Rect(10, 10, 90, 90));
  EXPECT_EQ(f.grid->cells()[3]->frame(), Rect(10, 110, 90, 90));
}

TEST(GridViewTest, ChangesLayOutAgainOnlyAtTheNextLayoutPass) {
  GridFixture f(Rect(0, 0, 300, 240), 6, 3, 3);
  EXPECT_EQ(f.recorder->asked, 3);
  f.grid->layoutIfNeeded();
  EXPECT_EQ(f.recorder->asked, 3) << "a pass without a change asks for nothing";
  f.recorder->count = 5;
  f.grid->reloadData();
  // reloadData() alone leaves the old three cells in place; the pass below brings the five.
  EXPECT_EQ(f.grid->cells().size(), 3u);
  f.grid->layoutIfNeeded();
  EXPECT_EQ(f.grid->cells().size(), 5u);
  f.grid->setNumberOfRowsPerPage(3);
  f.grid->layoutIfNeeded();
  EXPECT_EQ(f.grid->cells()[3]->frame(), Rect(0, 80, 100, 80));
  // The three loads are the fixture's, the reload's and the one after the row change.
  EXPECT_EQ(f.recorder->finished, 3);
}

TEST(GridViewTest, TheInnerScrollViewKeepsTheHeightItIsGiven) {
  GridFixture f(Rect(0, 0, 300, 240), 6, 3, 18);
  f.grid->scrollView()->setFrame(Rect(0, 0, 300, 120));
  f.grid->reloadData();
  f.grid->layoutIfNeeded();
  // Six rows share the scroll view's 120, not the grid's 240, so cell 3 starts the second row at
  // 20.
  EXPECT_EQ(f.grid->cells()[3]->frame(), Rect(0, 20, 100, 20)) << "rows follow the scroll view's height";
  f.grid->setFrame(Rect(0, 0, 300, 400));
  EXPECT_EQ(f.grid->scrollView()->frame().height(), 120);
}

class GridViewWindowTest : public KeyWindowTest {};

TEST_F(GridViewWindowTest, ATapTellsTheDelegateTheIndexAndScrollingCanBeTurnedOff) {
  GridFixture f(Rect(0, 0, 300, 240), 2, 3, 12, GridLayoutStyle::Vertical);
  window->addSubview(f.grid);
  UIDriver driver(window);
  // Rows are 120 high here, so cell 4 lies in the second visible row, where a tap can reach it.
  ASSERT_TRUE(driver.tap(f.grid->cells()[4]));
  EXPECT_EQ(f.recorder->tapped, std::vector<int>{4});
  f.grid->setScrollEnabled(false);
  EXPECT_FALSE(driver.drag(f.grid->scrollView(), {0, -100}));
  EXPECT_EQ(f.grid->scrollView()->contentOffset().y, 0);
}

TEST_F(GridViewWindowTest, ReachingTheEndAsksForMoreOncePerLoadWhenTheDelegateCan) {
  GridFixture f(Rect(0, 0, 300, 240), 2, 3, 12);
  window->addSubview(f.grid);
  // Twelve cells make four rows of 120, 480 in all, so offset 240 shows the end in a 240 high
  // view.
  f.grid->scrollView()->setContentOffset({0, 240});
  EXPECT_EQ(f.recorder->loadMoreCalls, 0) << "the delegate cannot load more";
  f.recorder->more = true;
  f.grid->scrollView()->setContentOffset({0, 0});
  f.grid->scrollView()->setContentOffset({0, 240});
  // Moving on while still at the end must not ask a second time.
  f.grid->scrollView()->setContentOffset({0, 241});
  EXPECT_EQ(f.recorder->loadMoreCalls, 1);
  // A new load allows one more request, even though the count is unchanged.
  f.grid->reloadData();
  f.grid->layoutIfNeeded();
  f.grid->scrollView()->setContentOffset({0, 240});
  EXPECT_EQ(f.recorder->loadMoreCalls, 2);
}

}  // namespace
}  // namespace kit
