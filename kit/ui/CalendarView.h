#pragma once
// A month calendar: a row of weekday titles over the days of a month, seven a week,
// six weeks a page, the month pages side by side in a horizontal scroll view (which
// can be told not to scroll). Days of the months before and after fill the first and
// last weeks as placeholders. One date can be selected; the current page (month)
// can be set.
//
// Each day is a CalendarDayCell, an item of the calendar's collection view. A cell
// picks a state key — today 8, placeholder 2, weekend 16 (only when the title
// colours hold that key), else normal 0 — and takes its title, subtitle and
// background colours from three dictionaries under that key (a key missing from a
// dictionary means no colour). Subclasses of the calendar and of the cell may build
// their cells and handle selection their own way (cellForItemAtIndexPath,
// didSelectItemAtIndexPath, state(), configureCell()).
//
// The data source gives subtitles (and events); the delegate decides which dates may
// be selected, hears a selection, and hears a change of the current month — always
// later, on the main queue, after the pages have moved.
//
// Owned by its superview; data source and delegate are weak. Main thread only.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/foundation/Date.h"
#include "kit/ui/CollectionView.h"
#include "kit/ui/Color.h"
#include "kit/ui/Font.h"
#include "kit/ui/Label.h"
#include "kit/ui/View.h"

namespace kit {

class CalendarView;

// State keys of a day cell in the colour dictionaries.
namespace calendarState {
inline constexpr int Normal = 0;
inline constexpr int Selected = 1;
inline constexpr int Placeholder = 2;
inline constexpr int Disabled = 4;
inline constexpr int Today = 8;
inline constexpr int Weekend = 16;
}  // namespace calendarState

using CalendarColors = std::map<int, Color>;

// How the calendar's cells look; the calendar hands it to every cell it builds.
struct CalendarAppearance {
  Font titleFont = Font::system(15);
  Font subtitleFont = Font::system(10);
  CalendarColors titleColors{{calendarState::Normal, Color::black()},
                             {calendarState::Placeholder, Color::white(0.67)},
                             {calendarState::Today, Color::whiteColor()}};
  CalendarColors subtitleColors{{calendarState::Normal, Color::white(0.33)},
                                {calendarState::Placeholder, Color::white(0.67)}};
  CalendarColors backgroundColors{{calendarState::Normal, Color::clear()},
                                  {calendarState::Today, Color::rgb255(0xFF, 0x3B, 0x30)}};
  Color eventColor = Color::rgb255(0x1F, 0x7F, 0xD0);
  int cellStyle = 0;  // 0 a circle behind the day, 1 a square
};

class CalendarDataSource {
 public:
  virtual ~CalendarDataSource() = default;
  virtual std::optional<std::string> subtitleForDate(CalendarView& calendar, Date date) {
    (void)calendar;
    (void)date;
    return std::nullopt;
  }
  virtual bool hasEventForDate(CalendarView& calendar, Date date) {
    (void)calendar;
    (void)date;
    return false;
  }
};

class CalendarDelegate {
 public:
  virtual ~CalendarDelegate() = default;
  virtual bool shouldSelectDate(CalendarView& calendar, Date date) {
    (void)calendar;
    (void)date;
    return true;
  }
  virtual void didSelectDate(CalendarView& calendar, Date date) {
    (void)calendar;
    (void)date;
  }
  virtual void currentMonthDidChange(CalendarView& calendar) { (void)calendar; }
};

// One day of a month page.
class CalendarDayCell : public CollectionViewCell {
 public:
  CalendarDayCell();

  const std::shared_ptr<Label>& titleLabel() const { return m_titleLabel; }
  const std::shared_ptr<Label>& subtitleLabel() const { return m_subtitleLabel; }
  // The background shape (circle or square) and the event dot.
  const std::shared_ptr<View>& shapeView() const { return m_shapeView; }
  const std::shared_ptr<View>& eventView() const { return m_eventView; }

  // --- What the calendar hands over before setDate -------------------------------------
  void setAppearance(std::shared_ptr<const CalendarAppearance> appearance) { m_appearance = std::move(appearance); }
  const CalendarAppearance& appearance() const;
  // The month shown on the cell's page (its first day) and today.
  Date month() const { return m_month; }
  void setMonth(Date month) { m_month = month; }
  Date currentDate() const { return m_currentDate; }
  void setCurrentDate(Date today) { m_currentDate = today; }
  const std::optional<std::string>& subtitle() const { return m_subtitle; }
  void setSubtitle(std::optional<std::string> subtitle) { m_subtitle = std::move(subtitle); }
  const Font& titleFont() const { return m_titleFont; }
  void setTitleFont(const Font& font) { m_titleFont = font; }
  bool hasEvent() const { return m_hasEvent; }
  void setHasEvent(bool hasEvent) { m_hasEvent = hasEvent; }
  bool isSelectedDay() const { return m_selectedDay; }
  void setSelectedDay(bool selected) { m_selectedDay = selected; }

  // The day; setting it lays the cell out (configureCell).
  Date date() const { return m_date; }
  void setDate(Date date);

  // --- The day's kind -----------------------------------------------------------------
  bool isPlaceholder() const;  // a day of the month before or after
  bool isToday() const;
  bool isWeekend() const;
  // The key of the colour dictionaries for this day.
  virtual int state() const;

  // Sets the texts, colours and shape from the day and the appearance.
  virtual void configureCell();
  void prepareForReuse() override;
  void layoutSubviews() override;

 protected:
  // The title: the day of the month.
  virtual std::string titleText() const;
  // The colour under the cell's state in one dictionary, if any.
  std::optional<Color> colorFor(const CalendarColors& colors) const;

 private:
  std::shared_ptr<Label> m_titleLabel;
  std::shared_ptr<Label> m_subtitleLabel;
  std::shared_ptr<View> m_shapeView;
  std::shared_ptr<View> m_eventView;
  std::shared_ptr<const CalendarAppearance> m_appearance;
  Date m_month;
  Date m_currentDate;
  Date m_date;
  std::optional<std::string> m_subtitle;
  Font m_titleFont = Font::system(15);
  bool m_hasEvent = false;
  bool m_selectedDay = false;
};

class CalendarView : public View {
 public:
  static constexpr int kWeeksPerPage = 6;
  static constexpr int kDaysPerPage = 42;
  static constexpr const char* kCellIdentifier = "CalendarDayCell";

  explicit CalendarView(const Rect& frame = Rect());
  ~CalendarView() override;

  // The first weekday of the user's calendar (1 Sunday … 7 Saturday): the setting
  // "locale.firstWeekday", 1 by default.
  static int userFirstWeekday();

  // --- Data source and delegate ------------------------------------------------------------
  std::weak_ptr<CalendarDataSource> dataSource() const { return m_dataSource; }
  void setDataSource(std::weak_ptr<CalendarDataSource> dataSource) { m_dataSource = std::move(dataSource); }
  std::weak_ptr<CalendarDelegate> delegate() const { return m_delegate; }
  void setDelegate(std::weak_ptr<CalendarDelegate> delegate) { m_delegate = std::move(delegate); }

  // --- Appearance ------------------------------------------------------------------------------
  const CalendarAppearance& appearance() const { return *m_appearance; }
  // Changes one copy of the appearance; the cells built after it take the change.
  CalendarAppearance& editAppearance();
  const Font& weekdayFont() const { return m_weekdayFont; }
  void setWeekdayFont(const Font& font);
  const Color& weekdayTextColor() const { return m_weekdayTextColor; }
  void setWeekdayTextColor(const Color& color);
  // Seven titles, Sunday first; shown from the first weekday on.
  const std::vector<std::string>& weekdayTitles() const { return m_weekdayTitles; }
  void setWeekdayTitles(std::vector<std::string> titles);
  int firstWeekday() const { return m_firstWeekday; }
  void setFirstWeekday(int weekday);
  const std::vector<std::shared_ptr<Label>>& weekdayLabels() const { return m_weekdayLabels; }
  double weekdayHeight() const;

  // --- Months and selection ---------------------------------------------------------------------
  bool isScrollEnabled() const;
  void setScrollEnabled(bool enabled);
  // The first day of the month shown.
  Date currentPage() const { return m_currentPage; }
  // Shows the month of `date`; the delegate hears of a change later.
  void setCurrentPage(Date date, bool animated = false);
  const std::optional<Date>& selectedDate() const { return m_selectedDate; }
  // Selects `date` (none: no selection) without asking or telling the delegate.
  void setSelectedDate(std::optional<Date> date);
  // The start of today (wall clock, default time zone).
  Date today() const;
  void reloadData();

  // --- Cells ---------------------------------------------------------------------------------
  const std::shared_ptr<CollectionView>& collectionView() const { return m_collectionView; }
  // Months of the three pages: section 0 the month before, 1 the current, 2 the next.
  Date monthForSection(int section) const;
  Date dateForIndexPath(const IndexPath& indexPath) const;
  // The current page's item of `date` (none outside the page).
  std::optional<IndexPath> indexPathForDate(Date date) const;
  // The shown cell of `date` on the current page, if it is laid out.
  std::shared_ptr<CalendarDayCell> cellForDate(Date date);
  // The cells of the current page, laid out now.
  std::vector<std::shared_ptr<CalendarDayCell>> visibleDayCells();
  // The index path of the last selected item.
  const std::optional<IndexPath>& selectedIndexPath() const { return m_selectedIndexPath; }

  void layoutSubviews() override;

  // --- For subclasses ------------------------------------------------------------------------
  // Builds the cell of one day: a dequeued cell made ready by prepareDayCell.
  virtual std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView& view, const IndexPath& indexPath);
  // A tap on a day: placeholders are refused; a day that the delegate allows and
  // that is not the selected one becomes selected and the delegate hears it.
  virtual void didSelectItemAtIndexPath(CollectionView& view, const IndexPath& indexPath);
  // A new cell for the collection view (subclasses return their own kind).
  virtual std::shared_ptr<CalendarDayCell> makeDayCell();
  // Hands the cell the appearance, its month, today, the subtitle, the title font
  // and (when `askEvent`) the event mark.
  void prepareDayCell(CalendarDayCell& cell, const IndexPath& indexPath, bool askEvent);
  void rememberSelectedIndexPath(const IndexPath& indexPath) { m_selectedIndexPath = indexPath; }
  // Moves the pages by `months` (the scroll view's page change) and reports it.
  void movePages(int months);

 private:
  class PageLayout;
  class Bridge;
  void buildWeekdayRow();
  void recentre();
  void reportMonthChange();

  std::weak_ptr<CalendarDataSource> m_dataSource;
  std::weak_ptr<CalendarDelegate> m_delegate;
  std::shared_ptr<CalendarAppearance> m_appearance;
  Font m_weekdayFont = Font::system(15);
  Color m_weekdayTextColor = Color::rgb255(0x1F, 0x7F, 0xD0);
  std::vector<std::string> m_weekdayTitles{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  int m_firstWeekday = 1;
  std::vector<std::shared_ptr<Label>> m_weekdayLabels;
  std::shared_ptr<PageLayout> m_layout;
  std::shared_ptr<Bridge> m_bridge;
  std::shared_ptr<CollectionView> m_collectionView;
  Date m_currentPage;
  std::optional<Date> m_selectedDate;
  std::optional<IndexPath> m_selectedIndexPath;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace kit
