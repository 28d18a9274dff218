/*
 * Loads real months into a grid inside a window and compares the cells with the calendar of 2015.
 * show() builds a fresh controller for a date, and cellAt() lays the grid out and hands back one
 * of its cells. Other tests put a recording delegate in place, tap a cell through the UI driver,
 * or post the two notifications that cells listen to. The last test lays out a single cell without
 * any grid.
 */
#include "attendance/CalendarViewController.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "kit/foundation/NotificationCenter.h"
#include "kit/testing/KeyWindowTest.h"
#include "kit/testing/UIDriver.h"

namespace hl {
namespace {

// The tag set here is read back from the grid's cell later, which proves that the delegate
// received the very cell being shown and not a copy.
class GridCalendarRecorder : public CalendarViewControllerDelegate {
 public:
  int customized = 0;
  std::vector<int> selected;
  void customizeGridCell(CalendarCell& cell) override {
    ++customized;
    cell.setTag(7);
  }
  void gridView(kit::GridView&, kit::GridViewCell&, int atIndex) override { selected.push_back(atIndex); }
};

class GridMonthCalendarTest : public kit::KeyWindowTest {
 protected:
  // The layout has to run first so that the grid has its cells. The result is null when there is
  // no cell at the index or it is not a CalendarCell.
  std::shared_ptr<CalendarCell> cellAt(int index) {
    controller->calendarView->layoutIfNeeded();
    return std::dynamic_pointer_cast<CalendarCell>(controller->calendarView->cellAtIndex(index));
  }
  // The colours and the date come before the load because cells take them over while being built;
  // set afterwards, they would change nothing on screen.
  void show(SimpleDate date) {
    controller = CalendarViewController::initWithFrame(kit::Rect(0, 0, 280, 200), window);
    controller->lastAndNextMonthDayColor = kit::Color::white(0.4);
    controller->weekendColor = kit::Color::rgb255(255, 0, 0);
    controller->date = date;
    controller->loadCalendarView();
  }

  std::shared_ptr<CalendarViewController> controller;
};

// February has 28 days from a Sunday and fills 4 rows exactly. April needs 30 + 3 = 33 places, so
// 5 rows, and August 31 + 6 = 37, so 6 rows or 42 cells.
TEST_F(GridMonthCalendarTest, RowsFollowTheMonthsLengthAndItsFirstWeekday) {
  EXPECT_EQ(CalendarViewController::getRowNum(SimpleDate(2015, 2, 1)), 4);
  EXPECT_EQ(CalendarViewController::getRowNum(SimpleDate(2015, 4, 1)), 5);
  EXPECT_EQ(CalendarViewController::getRowNum(SimpleDate(2015, 8, 1)), 6);
  show(SimpleDate(2015, 8, 12));
  controller->calendarView->layoutIfNeeded();
  EXPECT_EQ(controller->calendarView->cells().size(), 42u);
  EXPECT_EQ(controller->calendarView->numberOfColumnsPerPage(), 7);
  EXPECT_FALSE(controller->calendarView->isScrollEnabled());
}

// The month's days stand from the weekday of day 1 on, whatever day `date` holds
// (the 7th put day 5 at index 0 before).
TEST_F(GridMonthCalendarTest, AprilFrom2015LaysTheSameCellsFromDayOneAndFromDaySeven) {
  for (long shownDay : {1L, 7L}) {
    show(SimpleDate(2015, 4, shownDay));
    struct Case {
      int index;
      const char* text;
      const char* date;
      bool available;
    } cases[] = {{0, "29", "20150329", false}, {2, "31", "20150331", false}, {3, "1", "20150401", true},
                 {9, "7", "20150407", true},   {32, "30", "20150430", true}, {33, "1", "20150501", false},
                 {34, "2", "20150502", false}};
    // 1 April 2015 is a Wednesday, so it stands at index 3 with three March days before it. Day 30
    // stands at 32, and the last two of the 35 cells belong to May.
    for (const Case& c : cases) {
      auto cell = cellAt(c.index);
      ASSERT_TRUE(cell);
      EXPECT_EQ(cell->day->text(), c.text) << "from day " << shownDay << ", index " << c.index;
      ASSERT_TRUE(cell->date);
      EXPECT_EQ(cell->date->dayString(), c.date);
      EXPECT_EQ(cell->available, c.available);
      // Only the neighbouring months share one colour; the colour of an own day depends on its
      // weekday and is checked after the loop.
      if (!c.available) {
        EXPECT_EQ(cell->day->textColor(), kit::Color::white(0.4));
      }
    }
    EXPECT_EQ(cellAt(6)->day->textColor(), kit::Color::rgb255(255, 0, 0)) << "4 April 2015, a Saturday";
    EXPECT_EQ(cellAt(5)->day->textColor(), kit::Color::black()) << "3 April 2015, a Friday";
  }
}

TEST_F(GridMonthCalendarTest, HiddenOutsideDaysStayEmptyAndTheDelegateCustomisesEveryCell) {
  auto recorder = std::make_shared<GridCalendarRecorder>();
  // Built by hand instead of with show(), because the delegate and the hiding must be set before
  // the cells are made.
  controller = CalendarViewController::initWithFrame(kit::Rect(0, 0, 280, 200), window);
  controller->delegate = recorder;
  controller->lastAndNextMonthDayHidden = true;
  controller->date = SimpleDate(2015, 4, 1);
  controller->loadCalendarView();
  EXPECT_EQ(cellAt(0)->day->text(), "");
  EXPECT_FALSE(cellAt(0)->date);
  // 5 rows of 7 cells, each customised once, including the empty ones outside the month.
  EXPECT_EQ(recorder->customized, 35);
  EXPECT_EQ(cellAt(0)->tag(), 7);
  kit::UIDriver driver(window);
  ASSERT_TRUE(driver.tap(cellAt(10)));
  EXPECT_EQ(recorder->selected, std::vector<int>{10});
  // A tap is only reported. Calling select() on the cell is left to whoever receives the index.
  EXPECT_FALSE(cellAt(10)->selected) << "the controller changes no cell";
}

TEST_F(GridMonthCalendarTest, CellsSelectAndUnselectByTheTwoNotifications) {
  show(SimpleDate(2015, 4, 1));
  controller->calendarView->setNeedsLayout();
  auto a = cellAt(3), b = cellAt(4);
  // The controller was given no selected colour, and without one select() would set the flag but
  // leave the colours alone.
  a->selectedColor = kit::Color::rgb255(0, 0, 255);
  b->selectedColor = kit::Color::rgb255(0, 0, 255);
  // Indexes 3 and 4 are a Wednesday and a Thursday, so both start in the workday colour and one
  // saved value serves for both cells.
  const kit::Color before = a->day->textColor();
  a->select();
  b->select();
  EXPECT_EQ(a->backgroundColor(), kit::Color::rgb255(0, 0, 255));
  EXPECT_EQ(a->day->textColor(), kit::Color::whiteColor());
  kit::NotificationCenter::defaultCenter().post(CalendarCell::kUnselectNotification, a.get());
  EXPECT_TRUE(a->selected) << "the cell named keeps its selection";
  EXPECT_FALSE(b->selected);
  EXPECT_EQ(b->day->textColor(), before);
  EXPECT_EQ(b->backgroundColor(), kit::Color::clear());
  kit::NotificationCenter::defaultCenter().post(CalendarCell::kUnselectAllNotification);
  EXPECT_FALSE(a->selected);
  EXPECT_EQ(a->day->textColor(), before);
  // A second round shows that the saved colour is still the first one and has not been replaced by
  // the white of a selection.
  a->select();
  a->unselect();
  EXPECT_EQ(a->day->textColor(), before) << "the first colour is kept";
}

// With a height of 36 the label starts at 36 / 4 = 9 and is 18 high, and the separator begins at
// 36, right below the label's quarter margin.
TEST(GridMonthCalendarCellTest, TheDayLabelTakesTheMiddleHalfAndTheSeparatorTheBottomEdge) {
  auto cell = std::make_shared<CalendarCell>(kit::Rect(0, 0, 40, 36));
  cell->layoutIfNeeded();
  cell->layoutSubviews();
  EXPECT_EQ(cell->day->frame(), kit::Rect(0, 9, 40, 18));
  EXPECT_EQ(cell->horizontalSeparator->frame(), kit::Rect(0, 36, 40, 1));
  EXPECT_EQ(cell->day->font(), kit::Font::system(15));
}

}  // namespace
}  // namespace hl
