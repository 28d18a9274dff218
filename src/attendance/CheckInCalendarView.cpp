/*
 * Shows a month in which days with a check-in record stand out by colour and font, and the chosen
 * day carries a mark image. For each cell the calendar looks its date up in the records by a
 * "yyyyMMdd" text and stores the outcome as flags; the cell's state() turns those flags into the
 * key under which create() has put a title colour. The mark is separate from the records: it
 * appears on whichever day of the shown month is selected. The static lookups accept anything as
 * records and treat a value that is not an array as having none.
 */
#include "attendance/CheckInCalendarView.h"

#include <algorithm>

#include "kit/ui/Image.h"
#include "ui/UIColorExpanded.h"

namespace hl {

namespace {

// A text that is not a valid colour gives black and no error.
kit::Color checkInCalendarHex(const char* hex) { return Expanded::colorWithHexString(hex).value_or(kit::Color::black()); }

// The formatters are made once: a month page asks for 42 days' texts, and making an
// ICU formatter costs far more than formatting with one.
std::string checkInCalendarDayText(kit::Date date) {
  static const kit::DateFormatter formatter("yyyyMMdd");
  return formatter.format(date);
}

}  // namespace

// --- Day cell --------------------------------------------------------------------------------

CheckInCalendarCell::CheckInCalendarCell() {
  m_leaveSignImageView = std::make_shared<kit::ImageView>();
  m_leaveSignImageView->setBackgroundColor(kit::Color::clear());
  // Under the title, over the background shape.
  contentView()->insertSubviewAbove(m_leaveSignImageView, shapeView().get());
}

// The cast drops fractions, so a date less than one second ahead does not count as later yet.
bool CheckInCalendarCell::isGreaterThanToday() const {
  return static_cast<long long>(date().sinceEpoch - kit::Date::now().sinceEpoch) > 0;
}

std::optional<std::string> CheckInCalendarCell::setImageForleaveSignImageView() const {
  if (isPlaceholder()) return std::nullopt;
  return leaveSignImage;
}

// The order decides which state wins. Today comes first, so it never reads as a future or a
// weekend day. Weekend comes before the check-in test, so giving the appearance a weekend colour
// would hide check-ins on those days; create() sets none, and weekends fall through to the later
// tests. A future day stays Future even when a record exists for it.
int CheckInCalendarCell::state() const {
  if (isToday()) return isCheckIn ? checkInState::TodayCheckedIn : kit::calendarState::Today;
  if (isPlaceholder()) return kit::calendarState::Placeholder;
  if (isWeekend() && appearance().titleColors.count(kit::calendarState::Weekend)) return kit::calendarState::Weekend;
  if (isGreaterThanToday()) return checkInState::Future;
  if (isCheckIn) return checkInState::CheckedIn;
  return kit::calendarState::Normal;
}

std::string CheckInCalendarCell::titleText() const {
  if (isToday()) return "今天";
  return kit::CalendarDayCell::titleText();
}

void CheckInCalendarCell::configureCell() {
  kit::CalendarDayCell::configureCell();
  // Only the chosen day of the shown month carries the mark.
  const bool marked = isSelectedDay() && !isPlaceholder();
  // The image is cleared as well as hidden, so a cell that loses the selection holds no old mark.
  m_leaveSignImageView->setImage(marked ? kit::Image::named(CheckInCalendarView::kMarkImage) : nullptr);
  m_leaveSignImageView->setHidden(!marked);
}

void CheckInCalendarCell::prepareForReuse() {
  kit::CalendarDayCell::prepareForReuse();
  // A reused cell starts without the flags of the day it showed before.
  isCheckIn = false;
  isTodayChecked = false;
  leaveSignImage.reset();
}

void CheckInCalendarCell::layoutSubviews() {
  kit::CalendarDayCell::layoutSubviews();
  // Read after the base class has laid out, so the mark is centred in the current size of the
  // content view.
  const kit::Rect box = contentView()->bounds();
  m_leaveSignImageView->setFrame(
      kit::Rect(box.midX() - kMarkSide / 2, box.midY() - kMarkSide / 2, kMarkSide, kMarkSide));
}

// --- Calendar --------------------------------------------------------------------------------

CheckInCalendarView::CheckInCalendarView(const kit::Rect& frame) : kit::CalendarView(frame) {}

// Use this instead of the bare constructor, which applies none of the colours, fonts and weekday
// titles below. `look` refers to the calendar's own appearance, so the assignments take effect
// without being set back.
std::shared_ptr<CheckInCalendarView> CheckInCalendarView::create(const kit::Rect& frame) {
  auto calendar = std::make_shared<CheckInCalendarView>(frame);
  kit::CalendarAppearance& look = calendar->editAppearance();
  look.titleFont = kit::Font::system(15);
  look.subtitleFont = kit::Font::system(10);
  const kit::Color darkText = kit::Color::black(), darkGray = kit::Color::white(1.0 / 3.0),
                   lightGray = kit::Color::white(2.0 / 3.0), checked = checkInCalendarHex("#66CCFF");
  // The keys are the values state() returns. Placeholder titles are clear, which makes the day
  // numbers of the neighbouring months invisible. A Weekend entry added here would also change
  // what state() returns.
  look.titleColors = {{kit::calendarState::Normal, darkText},
                      {kit::calendarState::Placeholder, kit::Color::clear()},
                      {kit::calendarState::Today, darkText},
                      {checkInState::Future, lightGray},
                      {checkInState::CheckedIn, checked},
                      {checkInState::TodayCheckedIn, checked}};
  look.subtitleColors = {{kit::calendarState::Normal, darkGray},
                         {kit::calendarState::Placeholder, lightGray},
                         {kit::calendarState::Today, kit::Color::whiteColor()}};
  look.backgroundColors = {{kit::calendarState::Normal, kit::Color::clear()},
                           {kit::calendarState::Placeholder, kit::Color::clear()}};
  look.eventColor = kit::Color::pattern("calendar_choose_date_image.png").withAlpha(0.75);
  look.cellStyle = 1;
  calendar->setWeekdayFont(kit::Font::system(15));
  // Listed Sunday first, in the same order as the table in convertStringWithArray.
  calendar->setWeekdayTitles({"日", "一", "二", "三", "四", "五", "六"});
  calendar->setWeekdayTextColor(checkInCalendarHex("#0CADFE"));
  calendar->setScrollEnabled(false);
  calendar->setFirstWeekday(kit::CalendarView::userFirstWeekday());
  return calendar;
}

// The reload asks for the cells again, but they take their check-in flags from m_calendarArr and
// not from this map.
void CheckInCalendarView::setCalendarListDic(std::map<std::string, KqListDataModelDTO> records) {
  m_calendarListDic = std::move(records);
  reloadData();
}

// Must return a CheckInCalendarCell: state() and the flags exist only there.
std::shared_ptr<kit::CalendarDayCell> CheckInCalendarView::makeDayCell() {
  return std::make_shared<CheckInCalendarCell>();
}

// Returns the first match as a pointer into `records`, which is valid only while the caller keeps
// that value alive and unchanged. For 7 April 2015 it looks for "20150407"; entries that are no
// object, or whose "recordDay" is not a text, are passed over.
const kit::Json* CheckInCalendarView::recordForDate(const kit::Json& records, kit::Date date) {
  if (!records.is_array()) return nullptr;
  const std::string day = checkInCalendarDayText(date);
  for (const kit::Json& record : records) {
    if (!record.is_object()) continue;
    auto found = record.find("recordDay");
    if (found != record.end() && found->is_string() && found->get<std::string>() == day) return &record;
  }
  return nullptr;
}

std::optional<std::string> CheckInCalendarView::getKaoqinStateImage(const kit::Json& records, kit::Date date) {
  if (recordForDate(records, date)) return std::string(kMarkImage);
  return std::nullopt;
}

std::optional<kit::Color> CheckInCalendarView::getStateColor(const kit::Json& records, kit::Date date) {
  if (recordForDate(records, date)) return kit::Color::rgb255(0, 122, 255);
  return std::nullopt;
}

// 0 means that there are no records at all, and is not a usable font size.
double CheckInCalendarView::setTitleFontByInfo(const kit::Json& records, kit::Date date) {
  if (!records.is_array() || records.empty()) return 0;
  return recordForDate(records, date) ? 18 : 15;
}

// The keys here have dashes, "2015-04-07", unlike the "20150407" of the record arrays. Only an
// entry whose day is empty gives no image; a date without an entry still gets one.
std::optional<std::string> CheckInCalendarView::getAttendanceStateImage(
    const std::map<std::string, KqListDataModelDTO>& records, kit::Date date) {
  static const kit::DateFormatter dashed("yyyy-MM-dd");
  auto found = records.find(dashed.format(date));
  if (found != records.end() && found->second.day.empty()) return std::nullopt;
  return std::string(kMarkImage);
}

// The result has as many entries as the input. A text that is not one of the seven short English
// names becomes empty but keeps its place: {"Sun", "x"} gives {"日", ""}.
std::vector<std::string> CheckInCalendarView::convertStringWithArray(const std::vector<std::string>& texts) {
  static const char* const english[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const chinese[] = {"日", "一", "二", "三", "四", "五", "六"};
  std::vector<std::string> out;
  out.reserve(texts.size());
  for (const std::string& text : texts) {
    std::string converted;
    for (int i = 0; i < 7; ++i)
      if (text == english[i]) converted = chinese[i];
    out.push_back(converted);
  }
  return out;
}

std::shared_ptr<kit::CollectionViewCell> CheckInCalendarView::cellForItemAtIndexPath(kit::CollectionView& view,
                                                                                    const kit::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<CheckInCalendarCell>(view.dequeueReusableCell(kCellIdentifier, indexPath));
  // A cell of another type cannot carry the flags, so a plain empty one is returned rather than
  // null.
  if (!cell) return std::make_shared<kit::CollectionViewCell>();
  // The event mark stays off: hasEventForDate is not asked.
  prepareDayCell(*cell, indexPath, false);
  const kit::Date day = dateForIndexPath(indexPath);
  // Flags are set anew for every cell, so a cell never shows another day's; with no
  // records no day is marked.
  cell->isCheckIn = false;
  cell->isTodayChecked = false;
  // Without records the title font stays as prepareDayCell left it. With records both branches set
  // it, because a reused cell may still have the larger font of a checked-in day.
  if (m_calendarArr.is_array() && !m_calendarArr.empty()) {
    if (recordForDate(m_calendarArr, day)) {
      cell->setTitleFont(kit::Font::system(20));
      cell->isCheckIn = true;
      cell->isTodayChecked = kit::calendar::isSameDay(day, today());
    } else {
      cell->setTitleFont(kit::Font::system(15));
    }
  }
  // Also set for days outside the shown month; setImageForleaveSignImageView holds it back for
  // those.
  cell->leaveSignImage = getKaoqinStateImage(m_calendarArr, day);
  cell->setDate(day);
  return cell;
}

void CheckInCalendarView::didSelectItemAtIndexPath(kit::CollectionView& view, const kit::IndexPath& indexPath) {
  // The base class decides whether the selection changes. Comparing the dates before and after
  // tells the outcome, so a tap that changes nothing leaves the cell alone.
  const std::optional<kit::Date> before = selectedDate();
  kit::CalendarView::didSelectItemAtIndexPath(view, indexPath);
  if (selectedDate() == before) return;
  // The cast gives null when the collection view has no such cell at this path, and then there is
  // nothing to mark. The value lasts until the cell is reused or filled again from the records.
  if (auto cell = std::dynamic_pointer_cast<CheckInCalendarCell>(view.cellForItemAtIndexPath(indexPath)))
    cell->leaveSignImage = std::string(kMarkImage);
}

}  // namespace hl
