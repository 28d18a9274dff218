#include "kit/ui/CollectionView.h"

#include <gtest/gtest.h>

#include "kit/foundation/RunLoop.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/Application.h"
#include "kit/ui/Window.h"

namespace kit {
namespace {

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
  EXPECT_EQ(view->frameForItemAtIndexPath({0, 4}), Rect(10, 85, 70, 70));
  EXPECT_EQ(view->contentSize().height, 10 + 10 * 70 + 9 * 5 + 10);
  // Lines at 10, 85 and 160 show in 200 points: 12 items.
  EXPECT_EQ(grid->asked.size(), 12u);

  EXPECT_TRUE(driver.tapItem(view, {0, 39}));
  EXPECT_EQ(grid->selected, (std::vector<IndexPath>{{0, 39}}));
  EXPECT_LE(made, 24);
  Application::shared().reset();
}

}  // namespace
}  // namespace kit
