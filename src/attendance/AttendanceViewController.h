#pragma once
// "考勤": a teacher's day-by-day page of class cards (one a class with its counts)
// under a day selector that steps one day back or forward and never past today. The
// request that would fill the cards of a day is not part of the platform: each step
// and each appearance hands the day ("yyyy-MM-dd") to getNewAttendanceByChangedDate,
// which shows the waiting view and loads nothing.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "app/BaseViewController.h"
#include "attendance/AttendanceTableViewCell.h"
#include "attendance/KJCalendarSelectorHeader.h"
#include "kit/foundation/Date.h"
#include "kit/foundation/Json.h"
#include "kit/ui/CalendarView.h"

namespace hl {

class AttendanceViewController : public BaseViewController,
                                 public kit::CalendarDataSource,
                                 public kit::CalendarDelegate,
                                 public KJCalendarSelectorHeaderDelegate {
 public:
  static constexpr const char* kTitle = "考勤";

  AttendanceViewController() = default;

  void viewDidLoad() override;
  void initView() override;
  void viewWillAppear(bool animated) override;

  // --- The day ----------------------------------------------------------------------------------
  // Whether the date lies after the moment the page loaded.
  bool setCurrentDateIsFutureDateOrNot(kit::Date date) const;
  void perviousMothBtnActionKJCalendarSelectorHeaderDelegate(kit::Button& sender) override;
  void nextMothBtnActionKJCalendarSelectorHeaderDelegate(kit::Button& sender) override;
  // The hook for the cards of a day: the waiting view, and onChangedDate.
  void getNewAttendanceByChangedDate(const std::string& day);
  std::function<void(const std::string& day)> onChangedDate;

  // --- Table --------------------------------------------------------------------------------------
  int numberOfSectionsInTableView(kit::TableView& table) override;
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  double heightForHeaderInSection(kit::TableView& table, int section) override;
  double heightForFooterInSection(kit::TableView& table, int section) override;
  void didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;

  kit::Date todayDate;
  std::shared_ptr<kit::CalendarView> calendar;
  kit::Date currentDay;
  std::shared_ptr<KJCalendarSelectorHeader> headView;
  std::shared_ptr<kit::TableView> tableView;
  kit::Json arr = kit::Json::array();  // the class summaries of the day

 private:
  void stepDay(int days);
};

}  // namespace hl
