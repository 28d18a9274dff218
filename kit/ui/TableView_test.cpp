#include "kit/ui/TableView.h"

#include <gtest/gtest.h>

#include <set>

#include "kit/foundation/RunLoop.h"
#include "kit/testing/KeyWindowTest.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/SwipeGestureRecognizer.h"
#include "kit/ui/Window.h"

namespace kit {
namespace {

// A list of numbered rows that records which rows it was asked to show.
class Rows : public TableViewDataSource, public TableViewDelegate {
 public:
  explicit Rows(std::vector<int> counts) : counts(std::move(counts)) {}

  int numberOfSectionsInTableView(TableView&) override { return static_cast<int>(counts.size()); }
  int numberOfRowsInSection(TableView&, int section) override { return counts[static_cast<std::size_t>(section)]; }
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& ip) override {
    asked.push_back(ip);
    auto cell = table.dequeueReusableCell("row");
    if (!cell) {
      ++made;
      cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "row");
    }
    cell->textLabel()->setText("row " + std::to_string(ip.section) + "." + std::to_string(ip.row));
    return cell;
  }
  double heightForRowAtIndexPath(TableView&, const IndexPath& ip) override { return ip.row == 0 ? 100 : 50; }
  void didSelectRowAtIndexPath(TableView&, const IndexPath& ip) override { selected.push_back(ip); }
  void didDeselectRowAtIndexPath(TableView&, const IndexPath& ip) override { deselected.push_back(ip); }
  bool canEditRowAtIndexPath(TableView&, const IndexPath& ip) override { return !locked.count(ip.row); }
  std::string titleForDeleteConfirmationButton(TableView& table, const IndexPath& ip) override {
    return deleteTitle.empty() ? TableViewDelegate::titleForDeleteConfirmationButton(table, ip) : deleteTitle;
  }
  void commitEditingStyle(TableView& table, CellEditingStyle style, const IndexPath& ip) override {
    committed.push_back(ip);
    if (style != CellEditingStyle::Delete) return;
    --counts[static_cast<std::size_t>(ip.section)];
    table.deleteRowsAtIndexPaths({ip});
  }
  void scrollViewDidEndDragging(ScrollView& view, bool) override { endDragOffsets.push_back(view.contentOffset().y); }

  std::vector<int> counts;
  std::vector<IndexPath> asked;
  std::vector<IndexPath> selected;
  std::vector<IndexPath> deselected;
  std::vector<double> endDragOffsets;
  std::set<int> locked;  // rows that cannot be edited
  std::string deleteTitle;
  std::vector<IndexPath> committed;
  int made = 0;
};

class TableViewTest : public KeyWindowTest {
 protected:
  void SetUp() override {
    KeyWindowTest::SetUp();
    table = std::make_shared<TableView>(Rect(0, 64, 320, 400));
    rows = std::make_shared<Rows>(std::vector<int>{100});
    table->setDataSource(rows);
    table->setDelegate(rows);
    window->addSubview(table);
  }

  std::shared_ptr<TableView> table;
  std::shared_ptr<Rows> rows;
  UIDriver driver;
};

TEST_F(TableViewTest, AsksOnlyForTheVisibleRows) {
  EXPECT_TRUE(rows->asked.empty());  // nothing before the first layout
  driver.settle();
  // 400 points: row 0 (100) and rows 1..6 (50 each) fit in the first 400 points.
  std::vector<IndexPath> expected;
  for (int r = 0; r <= 6; ++r) expected.push_back({0, r});
  EXPECT_EQ(rows->asked, expected);
  EXPECT_EQ(table->contentSize().height, 100 + 99 * 50);
  EXPECT_EQ(table->visibleCells().size(), 7u);

  rows->asked.clear();
  driver.scrollTo(table, {0, 1000});  // rows 19..26 now
  std::set<int> asked;
  for (auto& ip : rows->asked) asked.insert(ip.row);
  EXPECT_EQ(*asked.begin(), 19);
  EXPECT_EQ(*asked.rbegin(), 26);
  EXPECT_LE(rows->made, 9);  // cells of rows that left the screen were reused
  EXPECT_EQ(table->cellForRowAtIndexPath({0, 0}), nullptr);

  // Scrolling to where the list already is moves no finger: no row is touched.
  EXPECT_TRUE(driver.scrollTo(table, {0, 1000}));
  EXPECT_TRUE(rows->selected.empty());
}

TEST_F(TableViewTest, TappedRowIsReportedAndSelected) {
  driver.settle();
  EXPECT_TRUE(driver.tapRow(table, {0, 2}));
  EXPECT_EQ(rows->selected, (std::vector<IndexPath>{{0, 2}}));
  EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 2}));
  EXPECT_TRUE(table->cellForRowAtIndexPath({0, 2})->isSelected());

  // A far row is scrolled into view first; the previous row is deselected.
  EXPECT_TRUE(driver.tapRow(table, {0, 60}));
  EXPECT_EQ(rows->deselected, (std::vector<IndexPath>{{0, 2}}));
  EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 60}));

  EXPECT_FALSE(driver.tapRow(table, {0, 100}));  // no such row
  table->setAllowsSelection(false);
  driver.tapRow(table, {0, 61});
  EXPECT_EQ(rows->selected.size(), 2u);
}

TEST_F(TableViewTest, ButtonInACellTakesItsTapInsteadOfTheRow) {
  driver.settle();
  auto cell = table->cellForRowAtIndexPath({0, 1});
  auto button = std::make_shared<Button>(Rect(0, 0, 320, 50));
  button->setTitle("Open");
  int taps = 0;
  button->addAction(controlEvent::TouchUpInside, [&](Control&) { ++taps; });
  cell->contentView()->addSubview(button);
  EXPECT_TRUE(driver.tap(button));
  EXPECT_EQ(taps, 1);
  EXPECT_TRUE(rows->selected.empty());
}

TEST_F(TableViewTest, DeletingARowAsksTheDataSourceAndKeepsTheSelectionOnItsRow) {
  driver.settle();
  table->selectRowAtIndexPath(IndexPath{0, 5}, false);
  rows->asked.clear();
  EXPECT_TRUE(driver.deleteRow(table, {0, 3}));
  EXPECT_EQ(table->numberOfRowsInSection(0), 99);
  EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 4}));
  // The rows on screen are asked again: row 3 now shows what was row 4.
  EXPECT_NE(std::find(rows->asked.begin(), rows->asked.end(), IndexPath{0, 3}), rows->asked.end());

  // A delete the data source did not make is caught, not trusted.
  table->deleteRowsAtIndexPaths({{0, 0}});
  EXPECT_EQ(table->numberOfRowsInSection(0), 99);
}

// A left swipe on a row that can be edited slides it left and shows the delete
// button at the table's right edge; the button's tap deletes the row, any other touch
// in the table or a scroll puts the row back without deleting or selecting anything.
TEST_F(TableViewTest, SwipeToDeleteShowsCommitsAndHides) {
  enum class Then { TapButton, TapOtherRow, TapSameRow, Scroll, SwipeAgainElsewhere };
  struct Case {
    const char* name;
    Then then;
    bool deletes;
  };
  const Case cases[] = {
      {"the button's tap deletes", Then::TapButton, true},
      {"a tap on another row hides", Then::TapOtherRow, false},
      {"a tap on the slid row hides", Then::TapSameRow, false},
      {"a scroll hides", Then::Scroll, false},
      {"a swipe on another row moves the button there", Then::SwipeAgainElsewhere, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    driver.settle();
    const IndexPath row{0, 2};
    auto cell = table->cellForRowAtIndexPath(row);
    ASSERT_TRUE(cell);
    const double textBefore = cell->textLabel()->convertToWindow({0, 0}).x;

    ASSERT_TRUE(driver.swipe(cell, swipe::Left));
    auto button = table->deleteConfirmationButton();
    ASSERT_TRUE(button);
    EXPECT_EQ(table->indexPathForDeleteConfirmation(), row);
    EXPECT_TRUE(button->isVisibleOnScreen());
    EXPECT_EQ(button->currentTitle(), "删除");
    auto shownTitle = driver.findByText("删除");  // drawn on screen
    ASSERT_TRUE(shownTitle);
    EXPECT_TRUE(shownTitle == button || shownTitle->isDescendantOf(button.get()));
    const Rect shown(button->convertToWindow({0, 0}), button->bounds().size);
    EXPECT_DOUBLE_EQ(shown.maxX(), 320);  // at the right edge, over the whole row
    EXPECT_DOUBLE_EQ(shown.y(), table->convertToWindow(table->rectForRowAtIndexPath(row).origin).y);
    EXPECT_DOUBLE_EQ(cell->textLabel()->convertToWindow({0, 0}).x, textBefore - shown.width());

    switch (c.then) {
      case Then::TapButton:
        EXPECT_TRUE(driver.tap(button));
        break;
      case Then::TapOtherRow:
        EXPECT_TRUE(driver.tapAt(table->cellForRowAtIndexPath({0, 4})));
        break;
      case Then::TapSameRow:
        EXPECT_TRUE(driver.tapAt(table, Point{20, table->rectForRowAtIndexPath(row).midY()}));
        break;
      case Then::Scroll:
        EXPECT_TRUE(driver.drag(table, {0, -60}));
        break;
      case Then::SwipeAgainElsewhere:
        EXPECT_TRUE(driver.swipe(table->cellForRowAtIndexPath({0, 4}), swipe::Left));
        break;
    }
    EXPECT_EQ(rows->committed, c.deletes ? std::vector<IndexPath>{row} : std::vector<IndexPath>{});
    EXPECT_EQ(table->numberOfRowsInSection(0), c.deletes ? 99 : 100);
    EXPECT_TRUE(rows->selected.empty());
    EXPECT_FALSE(button->isVisibleOnScreen());
    EXPECT_DOUBLE_EQ(cell->bounds().x(), 0);  // the row is back in place (or gone)
    if (c.then == Then::SwipeAgainElsewhere) {
      EXPECT_EQ(table->indexPathForDeleteConfirmation(), (IndexPath{0, 4}));
    } else {
      EXPECT_EQ(table->deleteConfirmationButton(), nullptr);
      // Touches reach the rows again.
      EXPECT_TRUE(driver.tapRow(table, {0, 5}));
      EXPECT_EQ(rows->selected, (std::vector<IndexPath>{{0, 5}}));
    }
    TearDown();
  }
}

TEST_F(TableViewTest, ARowThatCannotBeEditedOffersNoSwipe) {
  rows->locked = {1};
  rows->deleteTitle = "移除";
  driver.settle();
  EXPECT_FALSE(driver.deleteRow(table, {0, 1}));
  EXPECT_EQ(table->deleteConfirmationButton(), nullptr);
  driver.swipe(table->cellForRowAtIndexPath({0, 1}), swipe::Left);
  EXPECT_EQ(table->deleteConfirmationButton(), nullptr);
  driver.swipe(table->cellForRowAtIndexPath({0, 3}), swipe::Right);  // nor a swipe the other way
  EXPECT_EQ(table->deleteConfirmationButton(), nullptr);
  // Its neighbour can, under the delegate's title.
  ASSERT_TRUE(driver.swipe(table->cellForRowAtIndexPath({0, 2}), swipe::Left));
  ASSERT_TRUE(table->deleteConfirmationButton());
  EXPECT_EQ(table->deleteConfirmationButton()->currentTitle(), "移除");
  EXPECT_TRUE(rows->committed.empty());
}

// A finger drawn sideways across a row reveals its delete button; drawn upwards from
// the same spot it scrolls the list and reveals nothing.
TEST_F(TableViewTest, ASidewaysDragOnARowSwipesItAndAnUpwardOneScrolls) {
  driver.settle();
  const Point p = table->convertToWindow({200, table->rectForRowAtIndexPath({0, 3}).midY()});
  ASSERT_TRUE(driver.dragAt({p, {p.x, p.y - 30}, {p.x, p.y - 60}, {p.x, p.y - 90}}));
  EXPECT_DOUBLE_EQ(table->contentOffset().y, 90);
  EXPECT_EQ(table->deleteConfirmationButton(), nullptr);

  const Point q = table->convertToWindow({200, table->rectForRowAtIndexPath({0, 4}).midY()});
  ASSERT_TRUE(driver.dragAt({q, {q.x - 30, q.y}, {q.x - 60, q.y}, {q.x - 90, q.y}}));
  EXPECT_DOUBLE_EQ(table->contentOffset().y, 90);
  EXPECT_EQ(table->indexPathForDeleteConfirmation(), (IndexPath{0, 4}));
  ASSERT_TRUE(driver.tap(table->deleteConfirmationButton()));
  EXPECT_EQ(rows->committed, (std::vector<IndexPath>{{0, 4}}));
}

// A row the window does not show (scrolled away, or on a part of the table below the
// window's edge) is dragged into sight before the swipe.
TEST_F(TableViewTest, DeletingARowOutOfSightDragsItIntoViewFirst) {
  struct Case {
    const char* name;
    Rect frame;
    IndexPath row;
  };
  const Case cases[] = {
      {"far down the list", Rect(0, 64, 320, 400), {0, 60}},
      {"below the window's edge", Rect(0, 300, 320, 400), {0, 6}},
      {"back up the list", Rect(0, 64, 320, 400), {0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    table->setFrame(c.frame);
    driver.settle();
    if (c.row.row == 1) {
      ASSERT_TRUE(driver.scrollTo(table, {0, 2000}));
    }
    rows->committed.clear();
    const double before = table->contentOffset().y;
    EXPECT_TRUE(driver.deleteRow(table, c.row));
    EXPECT_EQ(rows->committed, std::vector<IndexPath>{c.row});
    EXPECT_NE(table->contentOffset().y, before);
  }
}

// A data source that does not commit deletes offers none.
TEST_F(TableViewTest, APlainDataSourceOffersNoDelete) {
  struct Plain : TableViewDataSource {
    int numberOfRowsInSection(TableView&, int) override { return 3; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, const IndexPath&) override {
      return std::make_shared<TableViewCell>();
    }
  };
  auto plain = std::make_shared<Plain>();
  table->setDataSource(plain);
  driver.settle();
  EXPECT_FALSE(driver.deleteRow(table, {0, 0}));
  EXPECT_EQ(table->deleteConfirmationButton(), nullptr);
}

TEST_F(TableViewTest, ScrollToRowPutsItWhereAsked) {
  driver.settle();
  table->scrollToRowAtIndexPath({0, 10}, TableViewScrollPosition::Top, false);
  EXPECT_EQ(table->contentOffset().y, 100 + 9 * 50);
  table->scrollToRowAtIndexPath({0, 99}, TableViewScrollPosition::Top, false);
  EXPECT_EQ(table->contentOffset().y, table->contentSize().height - 400);  // clamped at the end
  EXPECT_NE(table->cellForRowAtIndexPath({0, 99}), nullptr);
}

TEST_F(TableViewTest, PullingPastTheTopReportsTheOffsetAtTheEndOfTheDrag) {
  driver.settle();
  EXPECT_TRUE(driver.drag(table, {0, 52}));
  EXPECT_EQ(rows->endDragOffsets, (std::vector<double>{-52}));
  EXPECT_EQ(table->contentOffset().y, 0);  // sprang back
}

TEST_F(TableViewTest, SectionsWithTitlesGetHeaders) {
  struct Titled : Rows {
    Titled() : Rows({2, 3}) {}
    std::string titleForHeaderInSection(TableView&, int section) override { return "S" + std::to_string(section); }
    double heightForRowAtIndexPath(TableView&, const IndexPath&) override { return TableView::kDefaultHeight; }
  };
  auto titled = std::make_shared<Titled>();
  table->setDataSource(titled);
  table->setDelegate(titled);
  driver.settle();
  EXPECT_NE(driver.findByText("S0"), nullptr);
  EXPECT_NE(driver.findByText("S1"), nullptr);
  EXPECT_EQ(table->rectForRowAtIndexPath({1, 0}).y(), 22 + 2 * 44 + 22);
}

// Headers dequeued by a registered identifier come back from the pool after a
// reload; an identifier never registered gives nothing and pools nothing.
TEST_F(TableViewTest, RegisteredHeadersArePooledAndHandedOutAgain) {
  struct Headed : Rows {
    Headed() : Rows({2, 2, 2}) {}
    double heightForHeaderInSection(TableView&, int) override { return 30; }
    std::shared_ptr<View> viewForHeaderInSection(TableView& table, int section) override {
      auto header = table.dequeueReusableHeaderFooterView(identifier);
      if (!header) header = std::make_shared<TableViewHeaderFooterView>(identifier);
      shown.push_back(header.get());
      auto label = std::make_shared<Label>(Rect(0, 0, 100, 30));
      label->setText("H" + std::to_string(section));
      for (const auto& old : header->subviews()) old->removeFromSuperview();
      header->addSubview(label);
      return header;
    }
    std::string identifier = "header";
    std::vector<View*> shown;
  };
  auto headed = std::make_shared<Headed>();
  int made = 0;
  table->registerHeaderFooterView("header", [&made] {
    ++made;
    return std::make_shared<TableViewHeaderFooterView>("header");
  });
  table->setDataSource(headed);
  table->setDelegate(headed);
  driver.settle();
  EXPECT_EQ(made, 3);
  EXPECT_NE(driver.findByText("H2"), nullptr);
  const std::set<View*> first(headed->shown.begin(), headed->shown.end());
  ASSERT_EQ(first.size(), 3u);

  headed->shown.clear();
  table->reloadData();
  driver.settle();
  EXPECT_EQ(made, 3) << "the reload takes its headers from the pool";
  EXPECT_EQ(std::set<View*>(headed->shown.begin(), headed->shown.end()), first);
  EXPECT_EQ(dynamic_cast<TableViewHeaderFooterView*>(headed->shown.front())->reuseIdentifier(), "header");

  EXPECT_EQ(table->dequeueReusableHeaderFooterView("other"), nullptr);
  headed->identifier = "other";
  table->reloadData();
  driver.settle();
  headed->shown.clear();
  table->reloadData();
  driver.settle();
  EXPECT_EQ(table->dequeueReusableHeaderFooterView("other"), nullptr) << "unregistered views are not pooled";
  EXPECT_NE(driver.findByText("H1"), nullptr);
}

}  // namespace
}  // namespace kit

namespace kit {
namespace {

// A value-1 row's title beside an accessory view takes the room up to it: five
// characters in 18 points fit beside a 180-point field on a 320-point row.
TEST(TableViewCellLayoutTest, TitleBesideAnAccessoryViewIsNotCutWhileThereIsRoom) {
  auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Value1, "row");
  cell->setFrame(Rect(0, 0, 320, 50));
  cell->textLabel()->setFont(Font::system(18));
  cell->textLabel()->setText("确认新密码");
  cell->setAccessoryView(std::make_shared<View>(Rect(0, 0, 180, 30)));
  cell->layoutSubviews();
  const Rect title = cell->textLabel()->frame();
  EXPECT_GE(title.width(), cell->textLabel()->sizeThatFits({0, 0}).width);
  EXPECT_LE(cell->contentView()->frame().minX() + title.maxX(), cell->accessoryView()->frame().minX());
}

}  // namespace
}  // namespace kit
