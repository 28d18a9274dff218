/*
 * Turns a date into a grid of day cells for its month. loadCalendarView works out the rows, stores
 * the page size in the grid and reloads it; the grid then asks back for the number of cells and
 * for each cell by index. A cell's day follows from its index and the weekday of day 1 alone.
 * Colours, hiding and the delegate are read while a cell is built, so they must be set before
 * loading.
 */
#include "attendance/CalendarViewController.h"

#include <string>

namespace hl {

// The grid refers to the controller weakly, so the caller has to keep the returned pointer or the
// grid loses its data source. Without a superview the grid is made but not added anywhere.
std::shared_ptr<CalendarViewController> CalendarViewController::initWithFrame(
    const kit::Rect& frame, const std::shared_ptr<kit::View>& Superview) {
  std::shared_ptr<CalendarViewController> self(new CalendarViewController());
  self->calendarView = std::make_shared<CalendarGridView>(frame);
  self->calendarView->setScrollEnabled(false);
  self->calendarView->setCellMargin(0);
  self->calendarView->setDelegate(self);
  self->calendarView->setDataSource(self);
  if (Superview) Superview->addSubview(self->calendarView);
  return self;
}

// Adding 6 before dividing rounds up. April 2015 has 30 days and starts on a Wednesday (3): (30 +
// 3 + 6) / 7 = 5 rows.
long CalendarViewController::getRowNum(const SimpleDate& date) {
  const long firstWeekDay = zellerFormula(date.year, date.month, 1);
  return (date.monthDayNum + firstWeekDay + 6) / 7;
}

void CalendarViewController::loadCalendarView() { loadCalendarView(getRowNum(date)); }

void CalendarViewController::loadCalendarView(long rows) {
  calendarView->date = SimpleDate(date.year, date.month, date.day);
  // The page size must be in place before the reload, since the number of cells is rows times
  // columns.
  calendarView->setNumberOfRowsPerPage(static_cast<int>(rows));
  calendarView->setNumberOfColumnsPerPage(7);
  calendarView->reloadData();
}

int CalendarViewController::numberOfCellsInGridView(kit::GridView& grid) {
  return grid.numberOfRowsPerPage() * grid.numberOfColumnsPerPage();
}

std::shared_ptr<kit::GridViewCell> CalendarViewController::cellAtIndex(kit::GridView& grid, int index) {
  (void)grid;
  auto cell = std::make_shared<CalendarCell>();
  if (cellSeperatorColor) cell->horizontalSeparator->setBackgroundColor(*cellSeperatorColor);
  cell->selectedColor = cellSelectedColor;
  // Cell i is day i − w1 + 1 of the month, w1 being the weekday of day 1, so Sunday
  // stands in the first column whatever day `date` holds.
  const long firstWeekDay = zellerFormula(date.year, date.month, 1);
  // In April 2015 index 3 gives day 1, while index 0 gives −2 and so falls into the month before.
  const long n = index - firstWeekDay + 1;
  if (n >= 1 && n <= date.monthDayNum) {
    const SimpleDate day(date.year, date.month, n);
    cell->day->setText(std::to_string(n));
    cell->day->setTextColor(day.weekDay == 0 || day.weekDay == 6 ? weekendColor : workdayColor);
    cell->date = day;
    cell->available = true;
  } else {
    if (!lastAndNextMonthDayHidden) {
      SimpleDate shown;
      if (firstWeekDay == 0 || index >= firstWeekDay) {
        shown = SimpleDate(date.year, date.month, 1).nextMonth();
        // Counts on from the 1st of the next month: in April 2015 index 33 takes 33 − 3 − 30 = 0
        // steps and shows 1 May, index 34 takes one.
        for (long step = index - firstWeekDay - date.monthDayNum; step > 0; --step) shown = shown.nextDay();
      } else {
        shown = SimpleDate(date.year, date.month, 1);
        // Counts back from day 1: in April 2015 index 0 takes 3 steps and shows 29 March.
        for (long step = firstWeekDay - index; step > 0; --step) shown = shown.lastDay();
      }
      cell->day->setText(std::to_string(shown.day));
      cell->date = shown;
    }
    cell->available = false;
    cell->day->setTextColor(lastAndNextMonthDayColor);
  }
  // Asked last, so the delegate can override the text, colours and date set above.
  if (auto d = delegate.lock()) d->customizeGridCell(*cell);
  return cell;
}

void CalendarViewController::didSelectCell(kit::GridView& grid, kit::GridViewCell& cell, int index) {
  if (auto d = delegate.lock()) d->gridView(grid, cell, index);
}

}  // namespace hl
