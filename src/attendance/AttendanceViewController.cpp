/*
 * Keeps one chosen day and shows a table with one section per entry of `arr`. Loading notes the
 * present moment and then builds the selector bar, the calendar and the table around it. The two
 * selector buttons meet in stepDay, which moves the day, refreshes the bar and passes the day on
 * as text; each appearance passes on the day already chosen. Both paths end in
 * getNewAttendanceByChangedDate, where an outside callback takes over. The table methods read
 * `arr` afresh at each call and keep nothing between calls.
 */
#include "attendance/AttendanceViewController.h"

#include "attendance/AttendanceListModel.h"
#include "kit/ui/Screen.h"

namespace hl {

void AttendanceViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
  // Has to be set before initView, which compares currentDay with it to decide whether the next
  // button shows.
  todayDate = kit::Date::now();
  initView();
}

void AttendanceViewController::initView() {
  const kit::Rect screen = kit::Screen::mainBounds();
  const double W = screen.width(), H = screen.height();
  auto self = shared_from(this);
  calendar = std::make_shared<kit::CalendarView>();
  calendar->setDataSource(std::static_pointer_cast<kit::CalendarDataSource>(self));
  calendar->setDelegate(std::static_pointer_cast<kit::CalendarDelegate>(self));
  currentDay = kit::Date::now();
  calendar->setCurrentPage(currentDay);

  headView = std::make_shared<KJCalendarSelectorHeader>(kit::Rect(0, 0, W, 40));
  headView->setBackgroundColor(kit::Color::whiteColor());
  headView->delegate = std::static_pointer_cast<KJCalendarSelectorHeaderDelegate>(self);
  headView->nextMonthBtn->setHidden(setCurrentDateIsFutureDateOrNot(currentDay));
  headView->currentShowDate->setText(kit::DateFormatter("MM月dd日").format(currentDay));

  // On a screen 667 points high the table runs from 64 to 627 (667 - 104 = 563 high), which leaves
  // 40 points free below it.
  tableView = std::make_shared<kit::TableView>(kit::Rect(0, 64, W, H - 104), kit::TableViewStyle::Grouped);
  tableView->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  tableView->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  // The day selector heads the list itself, so that it shows while there is no card
  // (a section's header exists only with its section).
  auto header = std::make_shared<kit::View>(kit::Rect(0, 0, W, 40));
  header->setBackgroundColor(kit::Color::clear());
  // The calendar goes in first, so the white selector bar added after it lies on top.
  header->addSubview(calendar);
  header->addSubview(headView);
  tableView->setTableHeaderView(header);
  view()->addSubview(tableView);
  arr = kit::Json::array();
}

void AttendanceViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // Uses the day last stepped to, so coming back to the page asks for that day again and does not
  // jump to today.
  getNewAttendanceByChangedDate(kit::DateFormatter("yyyy-MM-dd").format(currentDay));
}

// --- The day --------------------------------------------------------------------------------------

bool AttendanceViewController::setCurrentDateIsFutureDateOrNot(kit::Date date) const {
  // Compares moments, not calendar days: a date a tenth of a second after loading already counts
  // as future, while the same time yesterday does not.
  return date.sinceEpoch - todayDate.sinceEpoch > 0;
}

void AttendanceViewController::perviousMothBtnActionKJCalendarSelectorHeaderDelegate(kit::Button&) { stepDay(-1); }

// Makes no test of its own. What keeps the user from passing today is that stepDay hides this
// button there.
void AttendanceViewController::nextMothBtnActionKJCalendarSelectorHeaderDelegate(kit::Button&) { stepDay(1); }

void AttendanceViewController::stepDay(int days) {
  // Whole days by the calendar, the time of day kept to the fraction of a second that
  // the components leave out: back to today, the day is again the one the page opened
  // with, which lies after `todayDate`, so the next button hides there once more.
  kit::calendar::Components c = kit::calendar::components(currentDay);
  // For 10:15:30.4 this is 10:15:30, and the 0.4 left over is added to the stepped day below. If
  // the conversion fails, the fallback makes the remainder 0.
  const kit::Date whole = kit::calendar::dateFrom(c).value_or(currentDay);
  // Can leave the month's range: one day back from the 1st gives day 0, which dateFrom has to
  // carry into the month before.
  c.day += days;
  kit::Date day = kit::calendar::dateFrom(c).value_or(currentDay);
  day.sinceEpoch += currentDay.sinceEpoch - whole.sinceEpoch;
  headView->nextMonthBtn->setHidden(setCurrentDateIsFutureDateOrNot(day));
  currentDay = day;
  calendar->setCurrentPage(day);
  headView->currentShowDate->setText(kit::DateFormatter("MM月dd日").format(day));
  getNewAttendanceByChangedDate(kit::DateFormatter("yyyy-MM-dd").format(day));
}

void AttendanceViewController::getNewAttendanceByChangedDate(const std::string& day) {
  // The waiting view goes up before the callback runs, so a callback that answers at once can
  // still take it down.
  showWaitingView();
  if (onChangedDate) onChangedDate(day);
}

// --- Table ----------------------------------------------------------------------------------------

int AttendanceViewController::numberOfSectionsInTableView(kit::TableView&) {
  return arr.is_array() ? static_cast<int>(arr.size()) : 0;
}

int AttendanceViewController::numberOfRowsInSection(kit::TableView&, int) { return 1; }

std::shared_ptr<kit::TableViewCell> AttendanceViewController::cellForRowAtIndexPath(kit::TableView& table,
                                                                                    const kit::IndexPath& indexPath) {
  // The cast gives null both when there is no cell to reuse and when the reused one is of another
  // type; either way a new cell is made under the same identifier.
  auto cell = std::dynamic_pointer_cast<AttendanceTableViewCell>(table.dequeueReusableCell("AttendanceTeacher"));
  if (!cell) cell = std::make_shared<AttendanceTableViewCell>("AttendanceTeacher");
  // A section outside `arr` yields a null summary instead of an index past the end.
  const kit::Json summary =
      arr.is_array() && indexPath.section >= 0 && static_cast<std::size_t>(indexPath.section) < arr.size()
          ? arr[static_cast<std::size_t>(indexPath.section)]
          : kit::Json();
  cell->setModel(AttendanceListModel::initWithData(summary));
  return cell;
}

double AttendanceViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) {
  return AttendanceTableViewCell::kHeight;
}

double AttendanceViewController::heightForHeaderInSection(kit::TableView&, int section) {
  // Only the first card gets the larger gap: the headers of three cards take 68 + 28 + 28 = 124
  // points.
  return section == 0 ? 68 : 28;
}

double AttendanceViewController::heightForFooterInSection(kit::TableView&, int) { return 0.000001; }

void AttendanceViewController::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath&) { showWaitingView(); }

}  // namespace hl
