#include "kit/ui/TableView.h"

#include <gtest/gtest.h>

#include <set>

#include "kit/foundation/RunLoop.h"
#include "kit/testing/KeyWindowTest.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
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
  void commitEditingStyle(TableView& table, CellEditingStyle style, const IndexPath& ip) override {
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
