#pragma once
// The month calendar of the attendance pages: the platform's calendar view with the
// swipe marks. The pages hand in the month's swipe records (`calendarArr`, one
// record with "recordDay" "yyyyMMdd" per day with swipes) and the day records of the
// month (`calendarListDic`, kept for the pages, not drawn). A day with a swipe shows
// its number larger and, up to today, in #66CCFF; today reads "今天"; the chosen day
// carries the "circle" mark; days after today are light grey; the neighbouring
// months' days are invisible.
//
// create() sets the calendar up as the attendance pages show it (fonts, weekday row,
// colours, square cells, no swiping). Owned by its page's view; the page is its
// data source and delegate (weak). Main thread only.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "attendance/KqListDataModelDTO.h"
#include "kit/foundation/Json.h"
#include "kit/ui/CalendarView.h"
#include "kit/ui/Font.h"
#include "kit/ui/ImageView.h"

namespace hl {

// State keys the attendance cells add to the calendar's own.
namespace checkInState {
inline constexpr int Future = 32;
inline constexpr int CheckedIn = 64;
inline constexpr int TodayCheckedIn = 128;
}  // namespace checkInState

// One day with the swipe flags and the mark layer.
class CheckInCalendarCell : public kit::CalendarDayCell {
 public:
  static constexpr double kMarkSide = 38;

  CheckInCalendarCell();

  bool isCheckIn = false;       // the day has a swipe record
  bool isTodayChecked = false;  // the day is today and has a swipe record
  // The mark chosen for the day ("circle" for a day with a record).
  std::optional<std::string> leaveSignImage;
  const std::shared_ptr<kit::ImageView>& leaveSignImageView() const { return m_leaveSignImageView; }
  // The day lies after now.
  bool isGreaterThanToday() const;
  // `leaveSignImage` for a day of the shown month, none for a placeholder.
  std::optional<std::string> setImageForleaveSignImageView() const;

  int state() const override;
  void configureCell() override;
  void prepareForReuse() override;
  void layoutSubviews() override;

 protected:
  std::string titleText() const override;

 private:
  std::shared_ptr<kit::ImageView> m_leaveSignImageView;
};

class CheckInCalendarView : public kit::CalendarView {
 public:
  static constexpr const char* kMarkImage = "circle";

  // The calendar set up for the attendance pages.
  static std::shared_ptr<CheckInCalendarView> create(const kit::Rect& frame);
  explicit CheckInCalendarView(const kit::Rect& frame = kit::Rect());

  // --- The pages' data
  const kit::Json& calendarArr() const { return m_calendarArr; }
  // Stores the records; the page reloads the calendar itself.
  void setCalendarArr(kit::Json records) { m_calendarArr = std::move(records); }
  const std::map<std::string, KqListDataModelDTO>& calendarListDic() const { return m_calendarListDic; }
  // Stores the day records and reloads the calendar.
  void setCalendarListDic(std::map<std::string, KqListDataModelDTO> records);
  long attendanceState = 0;
  long parentAttendanceState = 0;

  // --- Marks
  // "circle" when a record of `records` has the date's "yyyyMMdd" as "recordDay".
  static std::optional<std::string> getKaoqinStateImage(const kit::Json& records, kit::Date date);
  // The system blue under the same test.
  static std::optional<kit::Color> getStateColor(const kit::Json& records, kit::Date date);
  // 18 under the same test, 15 when the list has records but none matches, 0 for
  // an empty list.
  static double setTitleFontByInfo(const kit::Json& records, kit::Date date);
  // Looks the date up as "yyyy-MM-dd": "circle" unless the record found has the
  // empty day (a date not found gives "circle" too).
  static std::optional<std::string> getAttendanceStateImage(const std::map<std::string, KqListDataModelDTO>& records,
                                                            kit::Date date);
  // English three-letter weekdays, Sunday to Saturday, become "日" … "六"; every
  // other text "".
  static std::vector<std::string> convertStringWithArray(const std::vector<std::string>& texts);

  // --- The calendar's cells and selection
  std::shared_ptr<kit::CollectionViewCell> cellForItemAtIndexPath(kit::CollectionView& view,
                                                                  const kit::IndexPath& indexPath) override;
  void didSelectItemAtIndexPath(kit::CollectionView& view, const kit::IndexPath& indexPath) override;
  std::shared_ptr<kit::CalendarDayCell> makeDayCell() override;

 private:
  // The first record of `records` for the date, if any.
  static const kit::Json* recordForDate(const kit::Json& records, kit::Date date);

  kit::Json m_calendarArr = kit::Json::array();
  std::map<std::string, KqListDataModelDTO> m_calendarListDic;
};

}  // namespace hl
