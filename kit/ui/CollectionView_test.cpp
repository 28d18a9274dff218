/*
 * Puts collection views in a 320 by 568 window and checks where items go, which cells are asked
 * for and when a layout is prepared again. Each test clears the shared run loop and application,
 * joins a view to a layout and a recording data source, and lets the driver settle before it reads
 * frames or counts. The flow layout is checked by arithmetic on its frames, a hand-written layout
 * by the passes it counts and the rectangles it is queried with. Taps and scrolls go through the
 * driver, so selection and reuse are tested along the path a finger takes.
 */
#include "kit/ui/CollectionView.h"

#include <gtest/gtest.h>

#include "kit/foundation/RunLoop.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/Application.h"
#include "kit/ui/Window.h"

namespace kit {
namespace {

// Answers the same count for whatever section is asked. It logs each request for a cell, so the
// length of `asked` tells how many items the view wanted, repeats included.
class Grid : public CollectionViewDataSource, public CollectionViewDelegate {
 public:
  int numberOfItemsInSection(CollectionView&, int) override { return items; }
  std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView& view, const IndexPath& ip) override {
    asked.push_back(ip);
    return view.dequeueReusableCell("photo", ip);
  }
  void didSelectItemAtIndexPath(CollectionView&, const IndexPath& ip) override { selected.push_back(ip); }
  int items = 40;
  std::vector<IndexPath> asked;
  std::vector<IndexPath> selected;
};

TEST(CollectionViewTest, FlowLayoutFillsLinesAndOnlyVisibleItemsAreAsked) {
  RunLoop::main().reset();
  Application::shared().reset();
  auto window = std::make_shared<Window>(Rect(0, 0, 320, 568));
  window->makeKeyAndVisible();
  CollectionViewFlowLayout layout;
  layout.setItemSize({70, 70});
  layout.setMinimumInteritemSpacing(5);
  layout.setMinimumLineSpacing(5);
  layout.setSectionInset({10, 10, 10, 10});
  auto grid = std::make_shared<Grid>();
  auto view = std::make_shared<CollectionView>(Rect(0, 0, 320, 200), layout);
  int made = 0;
  // The maker runs when a new cell is built, so `made` counts constructions, while `asked` counts
  // requests that a reused cell may also meet.
  view->registerCell("photo", [&] {
    ++made;
    return std::make_shared<CollectionViewCell>();
  });
  view->setDataSource(grid);
  view->setDelegate(grid);
  window->addSubview(view);
  UIDriver driver;
  driver.settle();

  // Four 70-point items per 300-point line (10 + 4*70 + 3*5 = 305 <= 310).
  EXPECT_EQ(view->frameForItemAtIndexPath({0, 3}), Rect(235, 10, 70, 70));
  // Item 4 opens the second line: 10 of inset, 70 of item and 5 of line spacing give y 85. Item 3
  // above sits at 10 + 3 * 75 = 235, so the 5 points left over in the line are not spread between
  // the items.
  EXPECT_EQ(view->frameForItemAtIndexPath({0, 4}), Rect(10, 85, 70, 70));
  // 40 items at four a line make ten lines with nine gaps: 765 in all.
  EXPECT_EQ(view->contentSize().height, 10 + 10 * 70 + 9 * 5 + 10);
  // Lines at 10, 85 and 160 show in 200 points: 12 items.
  EXPECT_EQ(grid->asked.size(), 12u);

  EXPECT_TRUE(driver.tapItem(view, {0, 39}));
  EXPECT_EQ(grid->selected, (std::vector<IndexPath>{{0, 39}}));
  // Item 39 is in the tenth line, at y 10 + 9 * 75 = 685, far below the 200 points first shown.
  // Reaching it may build at most one more screenful of 12 cells, not all 40.
  EXPECT_LE(made, 24);
  Application::shared().reset();
}

// A custom layout: one column of 100-point rows, every element on each query (as
// some layouts answer), a new pass on every bounds change when asked to.
class RowsLayout : public CollectionViewLayout {
 public:
  // The count is read once a pass, so the content size and the element queries agree until the
  // next one. Without a view it is 0 and the layout is empty.
  void prepareLayout() override {
    ++prepared;
    count = collectionView() ? collectionView()->numberOfItemsInSection(0) : 0;
  }
  Size collectionViewContentSize() override { return {0, 100.0 * count}; }
  std::vector<CollectionViewLayoutAttributes> layoutAttributesForElementsInRect(const Rect& rect) override {
    queried.push_back(rect);
    std::vector<CollectionViewLayoutAttributes> all;
    for (int i = 0; i < count; ++i) all.push_back(CollectionViewLayoutAttributes::forCell({0, i}, row(i)));
    return all;
  }
  // Worked out from the row alone: neither the count nor the last pass limits which item gets an
  // answer.
  std::optional<CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(const IndexPath& ip) override {
    ++itemQueries;
    return CollectionViewLayoutAttributes::forCell(ip, row(ip.row));
  }
  bool shouldInvalidateLayoutForBoundsChange(const Rect&) override { return invalidateOnBounds; }

  static Rect row(int i) { return Rect(0, 100.0 * i, 320, 100); }
  bool invalidateOnBounds = true;
  int prepared = 0;
  int count = 0;
  int itemQueries = 0;
  std::vector<Rect> queried;
};

TEST(CollectionViewTest, ACustomLayoutPlacesItemsAndIsPreparedAgainWhenBoundsChangeAsksForIt) {
  RunLoop::main().reset();
  Application::shared().reset();
  auto window = std::make_shared<Window>(Rect(0, 0, 320, 568));
  window->makeKeyAndVisible();
  auto layout = std::make_shared<RowsLayout>();
  auto grid = std::make_shared<Grid>();
  auto view = std::make_shared<CollectionView>(Rect(0, 0, 320, 250), layout);
  EXPECT_EQ(layout->collectionView(), view.get());
  view->setDataSource(grid);
  view->setDelegate(grid);
  window->addSubview(view);
  UIDriver driver;
  driver.settle();

  EXPECT_EQ(layout->prepared, 1);
  EXPECT_EQ(view->contentSize(), (Size{0, 4000}));
  ASSERT_FALSE(layout->queried.empty());
  EXPECT_EQ(layout->queried.back(), Rect(0, 0, 320, 250));
  // Every element was answered; only the three rows on screen are shown.
  EXPECT_EQ(view->indexPathsForVisibleItems(), (std::vector<IndexPath>{{0, 0}, {0, 1}, {0, 2}}));
  EXPECT_EQ(view->frameForItemAtIndexPath({0, 39}), RowsLayout::row(39));
  // Row 10 covers y 1000 to 1100, so the point is found though that row is far off screen.
  EXPECT_EQ(view->indexPathForItemAtPoint({5, 1050}), (IndexPath{0, 10}));

  // The view now shows 1020 to 1270, which cuts rows 10 and 12 and holds row 11 whole.
  ASSERT_TRUE(driver.scrollTo(view, {0, 1020}));
  driver.settle();
  EXPECT_EQ(layout->prepared, 2);
  EXPECT_EQ(view->indexPathsForVisibleItems(), (std::vector<IndexPath>{{0, 10}, {0, 11}, {0, 12}}));
  EXPECT_EQ(view->cellForItemAtIndexPath({0, 11})->frame(), RowsLayout::row(11));

  // Without the layout's asking, scrolling keeps the pass; invalidateLayout makes a new one.
  layout->invalidateOnBounds = false;
  ASSERT_TRUE(driver.scrollTo(view, {0, 2000}));
  driver.settle();
  EXPECT_EQ(layout->prepared, 2);
  // Row 19 ends exactly at 2000, where the shown area begins: touching its edge does not make it
  // visible.
  EXPECT_EQ(view->indexPathsForVisibleItems(), (std::vector<IndexPath>{{0, 20}, {0, 21}, {0, 22}}));
  layout->invalidateLayout();
  driver.settle();
  EXPECT_EQ(layout->prepared, 3);

  EXPECT_TRUE(driver.tapItem(view, {0, 21}));
  EXPECT_EQ(grid->selected, (std::vector<IndexPath>{{0, 21}}));
  view->setCollectionViewLayout(std::make_shared<CollectionViewFlowLayout>());
  // The test still holds the old layout, so it can see that the view cleared the back reference on
  // replacing it.
  EXPECT_EQ(layout->collectionView(), nullptr);
  Application::shared().reset();
}

TEST(CollectionViewTest, TheFlowLayoutLaysOutAgainForANewWidth) {
  RunLoop::main().reset();
  Application::shared().reset();
  auto window = std::make_shared<Window>(Rect(0, 0, 320, 568));
  window->makeKeyAndVisible();
  CollectionViewFlowLayout layout;
  layout.setItemSize({100, 100});
  layout.setMinimumInteritemSpacing(0);
  auto grid = std::make_shared<Grid>();
  grid->items = 6;
  auto view = std::make_shared<CollectionView>(Rect(0, 0, 320, 500), layout);
  view->setDataSource(grid);
  window->addSubview(view);
  UIDriver driver;
  driver.settle();
  EXPECT_EQ(view->frameForItemAtIndexPath({0, 3}), Rect(0, 110, 100, 100));
  view->setFrame(Rect(0, 0, 200, 500));
  driver.settle();
  // At 320 points three items fit a line and item 3 opens the second; at 200 only two fit, so it
  // becomes the second item of that line. Six items then take three lines: 3 * 100 + 2 * 10 = 320
  // high.
  EXPECT_EQ(view->frameForItemAtIndexPath({0, 3}), Rect(100, 110, 100, 100));
  EXPECT_EQ(view->contentSize(), (Size{200, 320}));
  Application::shared().reset();
}

}  // namespace
}  // namespace kit
