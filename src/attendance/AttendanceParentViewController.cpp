/*
 * Builds the page once its view loads: a calendar and, above it in the view order, a day header,
 * both set from one reading of the clock.
 */
#include "attendance/AttendanceParentViewController.h"

#include "kit/ui/Screen.h"

namespace hl {

AttendanceParentViewController::AttendanceParentViewController()
    : SpeRefreshAndLoadViewController(kit::TableViewStyle::Plain, false, false, false) {}

void AttendanceParentViewController::viewDidLoad() {
  SpeRefreshAndLoadViewController::viewDidLoad();
  setTitle(kTitle);
  // The page is its calendar's data source and delegate through shared_from, so a shared_ptr must
  // own it before viewDidLoad runs.
  auto self = shared_from(this);
  calendar = std::make_shared<kit::CalendarView>();
  calendar->setDataSource(std::static_pointer_cast<kit::CalendarDataSource>(self));
  calendar->setDelegate(std::static_pointer_cast<kit::CalendarDelegate>(self));
  view()->addSubview(calendar);
  // Set first, because the calendar page and the header text are both taken from it.
  currentDay = kit::Date::now();
  calendar->setCurrentPage(currentDay);
  headView = std::make_shared<KJCalendarSelectorHeader>(kit::Rect(0, 64, kit::Screen::mainBounds().width(), 40));
  headView->setBackgroundColor(kit::Color::rgba(1, 0, 0));
  headView->currentShowDate->setText(kit::DateFormatter("MM月dd日").format(currentDay));
  // No delegate: the page answers none of the header's steps, so its buttons do
  // nothing either way.
  view()->addSubview(headView);
}

}  // namespace hl
