#pragma once
// The parent's card check-in page, "刷卡考勤": one month of the current child's
// school-card swipes (the child of the user default KEY_CURRENT_CHILERENID). A month
// bar steps the months (each step asks the platform for that month), the calendar
// marks the days with swipes, and under it the chosen day's swipes stand two a row,
// each with its entry or exit icon and time. The first answer chooses today.
//
// "请假" at the bar's right opens the leave form (the monthly roll call hides it).
//
// Opened with init from the parent's home-school row (with `parentVc`, the tab-bar
// screen the back button returns to), from the home-school page's attendance button
// and from the "PopPAttendanceDetail" pop-up (without: back pops one screen).
// Without a current child the page sends nothing and shows an empty month.
//
// The monthly roll call is a subclass: it replaces requestThisMonthKaoQinData (and
// may replace the other virtual steps) and keeps the view set-up, the month bar, the
// calendar answers, the one section with its header and footer and the record grid.
//
// Owned by the navigation controller that shows it; `parentVc` is weak. Main
// thread only.
#include <memory>
#include <optional>
#include <string>

#include "app/BaseViewController.h"
#include "attendance/CheckInCalendarView.h"
#include "attendance/CheckInDataModel.h"
#include "attendance/KJCalendarSelectorHeader.h"
#include "attendance/PCheckInTableViewCell.h"
#include "kit/foundation/Date.h"
#include "kit/foundation/Json.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/CalendarView.h"
#include "kit/ui/CollectionView.h"
#include "kit/ui/TableView.h"

namespace hl {

class PCheckInViewController : public BaseViewController,
                               public kit::CalendarDataSource,
                               public kit::CalendarDelegate,
                               public KJCalendarSelectorHeaderDelegate,
                               public kit::CollectionViewDataSource,
                               public kit::CollectionViewDelegate,
                               public PCheckInTableViewCellDelegate,
                               public kit::AlertViewDelegate {
 public:
  static constexpr const char* kTitle = "刷卡考勤";
  static constexpr const char* kNote = "  温馨提示：考勤记录只支持近两个月的信息";
  static constexpr const char* kNoChild = "-100";
  static constexpr const char* kLeaveTitle = "请假";
  static constexpr double kBarHeight = 40;
  static constexpr double kFooterTop = 80;
  static constexpr double kRecordRowHeight = 60;
  static constexpr int kCancelLeaveAlertTag = 1;

  // init: an empty month record and today as the chosen day.
  PCheckInViewController();

  // The screen the back button returns to (weak: it is below this one).
  std::shared_ptr<kit::ViewController> parentVc() const { return m_parentVc.lock(); }
  void setParentVc(const std::shared_ptr<kit::ViewController>& controller) { m_parentVc = controller; }

  // --- Life cycle
  void viewDidLoad() override;
  // Back to `parentVc` when there is one, else one screen back.
  void backBtnToClicked() override;
  // "请假": pushes the leave form.
  void settingBtnClicked() override;

  // --- The month's records
  // Shows the waiting view, asks for the month of `currentDate` when `send` is set
  // (and there is a current child), then reloads the table and removes the waiting
  // views without waiting for the answer.
  virtual void requestThisMonthKaoQinData(bool send);
  virtual void parseCheckInData(const kit::Json& answer);
  // The chosen day's swipes into the grid.
  void showCheckInDayInfo();
  // Stores a date that differs from the stored one and reloads the table.
  void setCurrentDate(kit::Date date);
  // The child to ask for: KEY_CURRENT_CHILERENID unless it is empty or "-100".
  static std::optional<std::string> currentChild();
  // `date` moved by `months` in the user's calendar (the day lowered to the new
  // month's length).
  static kit::Date addingMonths(kit::Date date, int months);

  // --- The calendar's data source and delegate
  std::optional<std::string> subtitleForDate(kit::CalendarView& calendar, kit::Date date) override;
  bool shouldSelectDate(kit::CalendarView& calendar, kit::Date date) override;
  void didSelectDate(kit::CalendarView& calendar, kit::Date date) override;
  void currentMonthDidChange(kit::CalendarView& calendar) override;

  // --- The month bar
  void perviousMothBtnActionKJCalendarSelectorHeaderDelegate(kit::Button& sender) override;
  void nextMothBtnActionKJCalendarSelectorHeaderDelegate(kit::Button& sender) override;

  // --- The table: one section whose header and footer are the content
  int numberOfSectionsInTableView(kit::TableView& table) override;
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  std::shared_ptr<kit::View> viewForHeaderInSection(kit::TableView& table, int section) override;
  double heightForHeaderInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::View> viewForFooterInSection(kit::TableView& table, int section) override;
  double heightForFooterInSection(kit::TableView& table, int section) override;
  void didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  // The day record of `currentDate` in the month record, if any.
  const KqListDataModelDTO* dayRecord() const;

  // --- The record grid
  int numberOfItemsInSection(kit::CollectionView& view, int section) override;
  std::shared_ptr<kit::CollectionViewCell> cellForItemAtIndexPath(kit::CollectionView& view,
                                                                  const kit::IndexPath& indexPath) override;

  // --- Leave rows
  void lookPhotoPCheckInTableViewCellDelegate(kit::Button& sender) override;
  void cancelLeavePCheckInTableViewCellDelegate(kit::Button& sender) override;
  void clickedButtonAtIndex(kit::AlertView& alert, int buttonIndex) override;
  // Withdraws the leave of the chosen day ("yyyyMMdd") and reloads the month.
  virtual void cancelLeaveRequest(const std::string& day);

  // --- State the subclass and the tests read
  const std::shared_ptr<CheckInCalendarView>& calendar() const { return m_calendar; }
  const std::shared_ptr<KJCalendarSelectorHeader>& headView() const { return m_headView; }
  const std::shared_ptr<kit::TableView>& checkInTableView() const { return m_checkInTableView; }
  kit::Date currrentMonth() const { return m_currrentMonth; }
  kit::Date currentDate() const { return m_currentDate; }
  CheckInDataModel& checkInDto() { return m_checkInDto; }
  const kit::Json& kaoqinArr() const { return m_kaoqinArr; }
  const kit::Json& collectionArr() const { return m_collectionArr; }
  const std::string& choosedDay() const { return m_choosedDay; }
  const std::string& infoDay() const { return m_infoDay; }
  const std::shared_ptr<kit::CollectionView>& collection() const { return m_collection; }
  bool firstCome() const { return m_firstCome; }
  // The day label of the footer for a `choosedDay` text.
  static kit::AttributedString dayLabelText(const std::string& choosedDay);

 protected:
  // Writes the month bar's label for `currrentMonth`.
  void showMonthInBar();
  // The failure path of a request: the waiting views go and "请求失败" shows.
  void showRequestFailed();

  std::shared_ptr<CheckInCalendarView> m_calendar;
  std::shared_ptr<KJCalendarSelectorHeader> m_headView;
  std::shared_ptr<kit::TableView> m_checkInTableView;
  kit::Date m_currrentMonth;
  kit::Date m_currentDate;
  CheckInDataModel m_checkInDto;
  kit::Json m_kaoqinArr = kit::Json::array();
  kit::Json m_collectionArr = kit::Json::array();
  std::string m_choosedDay;
  std::string m_infoDay;
  std::shared_ptr<kit::CollectionView> m_collection;
  bool m_firstCome = false;

 private:
  std::weak_ptr<kit::ViewController> m_parentVc;
};

}  // namespace hl
