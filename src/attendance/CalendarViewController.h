#pragma once
// The grid month calendar: a controller object (not a screen) that fills a
// CalendarGridView with CalendarCells, seven columns a week, Sunday first, for the
// month of `date`, and hands selections and cell customisation to its delegate.
// Days outside the month show the neighbouring months' days in their own colour
// (or nothing when hidden). Loading another month means setting `date` and calling
// loadCalendarView again, which builds every cell anew.
//
// Owned by whoever shows the grid; the grid's data source and delegate are this
// object (weak), its own delegate is weak. Main thread only.
#include <memory>
#include <optional>

#include "attendance/CalendarCell.h"
#include "attendance/CalendarGridView.h"
#include "attendance/SimpleDate.h"
#include "kit/ui/Color.h"
#include "kit/ui/GridView.h"

namespace hl {

class CalendarViewControllerDelegate {
 public:
  virtual ~CalendarViewControllerDelegate() = default;
  virtual void customizeGridCell(CalendarCell& cell) { (void)cell; }
  virtual void gridView(kit::GridView& grid, kit::GridViewCell& didSelectCell, int atIndex) {
    (void)grid;
    (void)didSelectCell;
    (void)atIndex;
  }
};

class CalendarViewController : public kit::GridViewDataSource,
                               public kit::GridViewDelegate,
                               public std::enable_shared_from_this<CalendarViewController> {
 public:
  // initWithFrame:Superview: — the grid with scrolling off and no cell margin,
  // added to `superview`.
  static std::shared_ptr<CalendarViewController> initWithFrame(const kit::Rect& frame,
                                                               const std::shared_ptr<kit::View>& Superview);

  std::shared_ptr<CalendarGridView> calendarView;
  SimpleDate date;  // the date whose month is shown
  kit::Color weekendColor = kit::Color::black();
  kit::Color workdayColor = kit::Color::black();
  kit::Color lastAndNextMonthDayColor = kit::Color::white(1.0 / 3.0);
  bool lastAndNextMonthDayHidden = false;
  std::optional<kit::Color> cellSeperatorColor;
  std::optional<kit::Color> cellSelectedColor;
  std::weak_ptr<CalendarViewControllerDelegate> delegate;

  // Shows the month of `date`.
  void loadCalendarView();
  void loadCalendarView(long rows);
  // Rows of the month of `date`: ⌈(days + weekday of day 1) ÷ 7⌉.
  static long getRowNum(const SimpleDate& date);
  static long zellerFormula(long year, long month, long day) { return SimpleDate::zellerFormula(year, month, day); }

  // --- Grid data source and delegate
  int numberOfCellsInGridView(kit::GridView& grid) override;
  std::shared_ptr<kit::GridViewCell> cellAtIndex(kit::GridView& grid, int index) override;
  void didSelectCell(kit::GridView& grid, kit::GridViewCell& cell, int index) override;
  void loadMoreForGrid(kit::GridView& grid) override { (void)grid; }
  bool canLoadMoreForGrid(kit::GridView& grid) override {
    (void)grid;
    return false;
  }

 private:
  CalendarViewController() = default;
};

}  // namespace hl
