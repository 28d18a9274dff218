// The refreshable tables and their headers, the empty tips, the keyboard-avoiding
// cell, the keyboard-dismissing table and scrolling to the bottom.
#include <gtest/gtest.h>

#include <string>

#include "kit/foundation/RunLoop.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/Application.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/TextField.h"
#include "kit/ui/Window.h"
#include "ui/BaseTableView.h"
#include "ui/BaseTableViewCell.h"
#include "ui/EmptyTipView.h"
#include "ui/RemindUnDataView.h"
#include "ui/SpeCommonTableView.h"
#include "ui/SpeCustomHeaderTableView.h"
#include "ui/UITableViewExpanded.h"

namespace hl {
namespace {

// The run loop, application and animation record are shared by the whole process, so each test
// starts by resetting them and then shows a fresh 320 × 568 key window.
class ListViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::RunLoop::main().reset();
    kit::Application::shared().reset();
    kit::View::resetAnimations();
    window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
    window->makeKeyAndVisible();
  }
  void TearDown() override { kit::Application::shared().reset(); }

  std::shared_ptr<kit::Window> window;
  kit::UIDriver driver;
};

// Counts the refresh requests that reach it, whichever control sends them.
struct Screen : kit::RefreshViewDelegate {
  int started = 0;
  void startRequestData(kit::RefreshBaseView&) override { ++started; }
};

TEST_F(ListViewTest, TheFlagsDecideTheRefreshControls) {
  auto screen = std::make_shared<Screen>();
  SpeCommonTableView plain(kit::Rect(0, 64, 320, 504), kit::TableViewStyle::Plain, false, false, false, screen);
  EXPECT_EQ(plain._header(), nullptr);
  EXPECT_EQ(plain._footer(), nullptr);

  auto both = std::make_shared<SpeCommonTableView>(kit::Rect(0, 64, 320, 504), kit::TableViewStyle::Grouped, true, true,
                                                   true, screen);
  ASSERT_TRUE(both->_header());
  ASSERT_TRUE(both->_footer());
  EXPECT_EQ(both->style(), kit::TableViewStyle::Grouped);
  EXPECT_EQ(both->_header()->superviewPtr(), both.get());
  // The control hands out a weak pointer to its delegate, so the test's own `screen` pointer has
  // to stay alive until the drag below has been counted.
  EXPECT_EQ(both->_header()->delegate().lock(), screen);
  EXPECT_EQ(both->_footer()->delegate().lock(), screen);

  // A pull on the table reaches the screen.
  window->addSubview(both);
  ASSERT_TRUE(driver.drag(both, {0, 100}));
  EXPECT_EQ(screen->started, 1);
}

TEST_F(ListViewTest, TheCustomHeaderShowsNothingButStillRefreshes) {
  auto screen = std::make_shared<Screen>();
  auto table = std::make_shared<SpeCustomHeaderTableView>(kit::Rect(0, 64, 320, 504), kit::TableViewStyle::Plain, true,
                                                          false, false);
  // The constructor used here takes no screen, so it has to be set before the drag or the request
  // would have nobody to count it.
  table->setViewController(screen);
  EXPECT_EQ(table->_header(), nullptr);
  ASSERT_TRUE(table->customHeader());
  EXPECT_TRUE(table->customHeader()->subviews().empty());
  window->addSubview(table);
  ASSERT_TRUE(driver.drag(table, {0, 100}));
  EXPECT_EQ(screen->started, 1);
  // Nothing in the test ends the refresh, so the header still reports it after the drag.
  EXPECT_TRUE(table->customHeader()->isRefreshing());

  SpeCustomHeaderTableView without(kit::Rect(0, 64, 320, 504), kit::TableViewStyle::Plain, false, false, false);
  EXPECT_EQ(without.customHeader(), nullptr);
}

TEST_F(ListViewTest, EmptyTips) {
  EmptyTipView tip(kit::Rect(0, 0, 320, 400));
  EXPECT_EQ(tip.backgroundColor(), kit::Color::rgb255(228, 235, 232));
  EXPECT_EQ(tip.tipLabel()->text(), "无数据展示");
  // The 100 × 30 label is centred in the 320 × 400 view: x = (320 - 100) / 2 = 110 and y = (400 -
  // 30) / 2 = 185.
  EXPECT_EQ(tip.tipLabel()->frame(), kit::Rect(110, 185, 100, 30));
  EXPECT_EQ(tip.tipLabel()->font(), kit::Font::system(16));
  EXPECT_EQ(tip.tipLabel()->textAlignment(), kit::TextAlignment::Center);
  // A copy is made plainly: an empty frame, its label above the top.
  auto copy = tip.copy();
  EXPECT_EQ(copy->frame(), kit::Rect());
  // The same centring in a view of height 0 gives (0 - 30) / 2 = -15.
  EXPECT_EQ(copy->tipLabel()->frame().y(), -15);

  RemindUnDataView remind(kit::Rect(0, 64, 320, 504), "无数据");
  // Full width and centred in height: (504 - 40) / 2 = 232. The view's own y of 64 plays no part,
  // because the label's frame is relative to the view.
  EXPECT_EQ(remind.remindLabel()->frame(), kit::Rect(0, 232, 320, 40));
  EXPECT_EQ(remind.remindLabel()->text(), "无数据");
  EXPECT_EQ(remind.remindLabel()->font(), kit::Font::system(18));
}

class KeyboardCellTest : public ListViewTest {
 protected:
  // The base set-up has to run first, since it makes the window the cell is added to. The cell
  // then covers y 200 to 500 of that window.
  void SetUp() override {
    ListViewTest::SetUp();
    cell = std::make_shared<BaseTableViewCell>();
    cell->setFrame(kit::Rect(0, 200, 320, 300));
    window->addSubview(cell);
  }
  // Adds a field whose bottom edge lies `bottomRoom` points above the bottom of the cell. The 300
  // is the cell height given in SetUp and has to change with it: a room of 100 puts the field at y
  // = 300 - 100 - 30 = 170, ending at 200.
  std::shared_ptr<kit::TextField> field(double bottomRoom, int tag) {
    auto f = std::make_shared<kit::TextField>(kit::Rect(10, 300 - bottomRoom - 30, 200, 30));
    f->setTag(tag);
    f->setDelegate(std::static_pointer_cast<kit::TextFieldDelegate>(cell));
    cell->addSubview(f);
    return f;
  }
  std::shared_ptr<BaseTableViewCell> cell;
};

TEST_F(KeyboardCellTest, AFieldLowInTheCellMovesItUpAndBack) {
  auto f = field(100, 7);
  auto high = field(216, 8);
  ASSERT_TRUE(driver.tap(f));
  ASSERT_TRUE(f->isFirstResponder());
  EXPECT_EQ(cell->prewTag, 7);
  // A room of 216 needs no move, so a room of 100 is 116 short. The cell goes up from 200 to 84
  // and grows from 300 to 416, which leaves its bottom edge at 84 + 416 = 500, where it was.
  EXPECT_EQ(cell->prewMoveY, 116);
  EXPECT_EQ(cell->frame(), kit::Rect(0, 84, 320, 416));
  ASSERT_FALSE(kit::View::committedAnimationNames().empty());
  EXPECT_EQ(kit::View::committedAnimationNames().back(), "ResizeView");

  // A tap on a field with room below ends the low one's editing: the cell goes back.
  ASSERT_TRUE(driver.tap(high));
  EXPECT_FALSE(f->isFirstResponder());
  // A tag of -1 means that no field has the cell moved at present; the tapped field has its 216
  // points and does not set it again.
  EXPECT_EQ(cell->prewTag, -1);
  EXPECT_EQ(cell->frame(), kit::Rect(0, 200, 320, 300));
}

TEST_F(KeyboardCellTest, AFieldWithRoomBelowMovesNothingAndKeepsTheKeyboard) {
  auto f = field(216, 3);
  // Both fields have at least 216 points below them, so neither editing start nor editing end has
  // a move to make or undo.
  auto next = field(250, 4);
  ASSERT_TRUE(driver.tap(f));
  ASSERT_TRUE(f->isFirstResponder());
  EXPECT_EQ(cell->prewTag, -1);
  EXPECT_EQ(cell->frame(), kit::Rect(0, 200, 320, 300));
  // Its editing ends as the next field's begins: nothing moves, the keyboard stays.
  ASSERT_TRUE(driver.tap(next));
  EXPECT_TRUE(next->isFirstResponder());
  EXPECT_TRUE(kit::Keyboard::isVisible());
  EXPECT_EQ(cell->prewTag, -1);
  EXPECT_EQ(cell->frame(), kit::Rect(0, 200, 320, 300));
}

TEST_F(KeyboardCellTest, EndingAnotherFieldLeavesTheCellMovedButResignsIt) {
  auto low = field(100, 1);
  auto other = field(150, 2);
  ASSERT_TRUE(driver.tap(low));
  ASSERT_TRUE(driver.tap(other));  // ends `low`: the cell moves back, then `other` moves it by 66
  EXPECT_TRUE(other->isFirstResponder());
  EXPECT_FALSE(low->isFirstResponder());
  EXPECT_EQ(cell->prewTag, 2);
  // The second move is 216 - 150 = 66, counted from the resting place at 200. Without the move
  // back in between, the cell would stand at 84 - 66 = 18.
  EXPECT_EQ(cell->frame().y(), 200 - 66);
}

TEST_F(ListViewTest, ATouchOnTheBaseTableAsksToHideTheKeyboard) {
  // This local type hides the Screen above within the test; it counts requests to hide the
  // keyboard instead of refreshes.
  struct Screen : BaseTableViewDelegate {
    int hides = 0;
    void onHideBoardKey() override { ++hides; }
  };
  auto screen = std::make_shared<Screen>();
  auto table = std::make_shared<BaseTableView>(kit::Rect(0, 64, 320, 504));
  table->m_delegate = screen;
  window->addSubview(table);
  // The point is in window coordinates and has to fall inside the table, which covers y 64 to 568.
  ASSERT_TRUE(window->sendTap({160, 300}));
  EXPECT_EQ(screen->hides, 1);
}

// Holds one row count per section and reads it afresh on each call, so a test changes the table by
// assigning `rows` and then reloading. Section numbers are used as indexes unchecked and must stay
// below the size of `rows`.
struct Sections : kit::TableViewDataSource {
  std::vector<int> rows;
  int numberOfSectionsInTableView(kit::TableView&) override { return static_cast<int>(rows.size()); }
  int numberOfRowsInSection(kit::TableView&, int s) override { return rows[static_cast<std::size_t>(s)]; }
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override {
    return std::make_shared<kit::TableViewCell>();
  }
};

TEST_F(ListViewTest, ScrollingToTheBottom) {
  auto data = std::make_shared<Sections>();
  data->rows = {20, 5};
  auto table = std::make_shared<kit::TableView>(kit::Rect(0, 0, 320, 400));
  table->setDataSource(data);
  window->addSubview(table);
  table->layoutIfNeeded();
  EXPECT_FALSE(Expanded::scrolledToBottom(*table));
  Expanded::setScrolledToBottom(*table, false);
  EXPECT_TRUE(Expanded::scrolledToBottom(*table));
  // The 20 + 5 rows of 44 points make 1100, and the table shows 400 of them, so the lowest offset
  // is 700.
  EXPECT_EQ(table->contentOffset().y, 25 * 44 - 400);

  // An empty last section: nothing moves.
  data->rows = {20, 0};
  table->reloadData();
  // Back to the top first, so that an offset of 0 afterwards shows that nothing moved. The 20 rows
  // of the first section are 880 points high, so there would be room to scroll.
  ASSERT_TRUE(driver.scrollTo(table, {0, 0}));
  Expanded::setScrolledToBottom(*table, false);
  EXPECT_EQ(table->contentOffset().y, 0);
}

}  // namespace
}  // namespace hl
