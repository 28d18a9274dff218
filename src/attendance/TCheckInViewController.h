#pragma once
// The teacher's card check-in page: for one class and one day, who swiped and how
// often, and who did not. A month bar and a calendar choose the day (the bar only
// moves the calendar's month; a tap on a day loads that day); under them the
// footer lists the children without a swipe as tags and those with swipes as
// "name(count)" in a grid of three; a tap on one opens that child's swipes of the
// day. "切换班级" switches the class among the teacher's classes. "请假管理" at the
// foot of the list opens the leave approvals.
//
// The class switch stores the class under KEY_CURRENT_CLASSROOM_PLUS_SELECTED_CLASSROOMID,
// which is also the class feed's current class: a switch here moves the feed too.
// A teacher without classes gets empty lists and no request. Only the answer for
// the class and day asked last fills the lists.
//
// Pushed by the teacher's home-school menu "查考勤", made with init. Owned by the
// navigation controller. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "app/BaseViewController.h"
#include "attendance/CheckInCalendarView.h"
#include "attendance/CheckInDataModel.h"
#include "attendance/KJCalendarSelectorHeader.h"
#include "attendance/TCheckInDetailView.h"
#include "classes/MyClassListDTO.h"
#include "kit/foundation/Date.h"
#include "kit/foundation/Json.h"
#include "kit/ui/CalendarView.h"
#include "kit/ui/TableView.h"
#include "ui/NewestRequest.h"
#include "ui/SelectClassroomView.h"

namespace hl {

class TCheckInViewController : public BaseViewController,
                               public kit::CalendarDataSource,
                               public kit::CalendarDelegate,
                               public KJCalendarSelectorHeaderDelegate,
                               public SelectClassroomViewDelegate,
                               public TCheckInDetailViewDelegate {
 public:
  static constexpr const char* kClassKey = "KEY_CURRENT_CLASSROOM_PLUS_SELECTED_CLASSROOMID";
  static constexpr double kBarHeight = 40;

  // init: an empty month record, today as the day.
  TCheckInViewController();

  void viewDidLoad() override;
  // One screen back (goBackNow).
  void backBtnToClicked() override;

  // --- The day's records
  void getKaiqinList();
  void parseCheckInData(const kit::Json& answer);
  void setFootHightWithInfo();

  // --- Class switch
  void settingBtnClicked() override;
  static std::vector<std::string> classroomNameArr(const std::vector<MyClassListDTO>& classes);
  void sureBtnActionDelegate(kit::Button& sender, const kit::IndexPath& didSelectRowAtIndexPath) override;

  // --- Month bar and calendar
  void perviousMothBtnActionKJCalendarSelectorHeaderDelegate(kit::Button& sender) override;
  void nextMothBtnActionKJCalendarSelectorHeaderDelegate(kit::Button& sender) override;
  std::optional<std::string> subtitleForDate(kit::CalendarView& calendar, kit::Date date) override;
  bool shouldSelectDate(kit::CalendarView& calendar, kit::Date date) override;
  void didSelectDate(kit::CalendarView& calendar, kit::Date date) override;
  void currentMonthDidChange(kit::CalendarView& calendar) override;
  // Answers yes for the 3rd of a month; the calendar never asks.
  bool hasEventForDate(kit::CalendarView& calendar, kit::Date date) override;

  // --- Footer
  void detailView(TCheckInDetailView& view, const kit::IndexPath& clickItemAtPath) override;
  // Pushes the leave approvals.
  void leaveManageBtnActionDelegate(TCheckInDetailView& view) override;

  // --- Table: one section, no rows
  int numberOfSectionsInTableView(kit::TableView& table) override;
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::View> viewForHeaderInSection(kit::TableView& table, int section) override;
  double heightForHeaderInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::View> viewForFooterInSection(kit::TableView& table, int section) override;
  double heightForFooterInSection(kit::TableView& table, int section) override;

  // --- State the tests read
  const std::vector<MyClassListDTO>& classroomListArr() const { return m_classroomListArr; }
  const std::string& classID() const { return m_classID; }
  kit::Date currentDate() const { return m_currentDate; }
  kit::Date currrentMonth() const { return m_currrentMonth; }
  const CheckInDataModel& checkInDto() const { return m_checkInDto; }
  const std::vector<std::string>& unsignList() const { return m_unsignList; }
  const std::vector<std::string>& signList() const { return m_signList; }
  const kit::Json& studentDetailArr() const { return m_studentDetailArr; }
  double footerHight() const { return m_footerHight; }
  const std::shared_ptr<CheckInCalendarView>& calendar() const { return m_calendar; }
  const std::shared_ptr<KJCalendarSelectorHeader>& headView() const { return m_headView; }
  const std::shared_ptr<kit::TableView>& checkInTableView() const { return m_checkInTableView; }
  const std::shared_ptr<SelectClassroomView>& classroomListView() const { return m_classroomListView; }
  const std::shared_ptr<TCheckInDetailView>& footerView() const { return m_footerView; }

 private:
  void showMonthInBar();

  std::vector<MyClassListDTO> m_classroomListArr;
  MyClassListDTO m_classroomDto;
  std::string m_classID;
  kit::Date m_currentDate;
  kit::Date m_currrentMonth;
  CheckInDataModel m_checkInDto;
  std::vector<std::string> m_unsignList;
  std::vector<std::string> m_signList;
  std::size_t m_unsignListed = 0;  // what the answer listed, when more than the lists keep
  std::size_t m_signListed = 0;
  kit::Json m_studentDetailArr = kit::Json::array();
  kit::Json m_recordCountList = kit::Json::array();  // emptied with every load; nothing fills it
  double m_footerHight = 0;
  std::shared_ptr<CheckInCalendarView> m_calendar;
  std::shared_ptr<KJCalendarSelectorHeader> m_headView;
  std::shared_ptr<kit::TableView> m_checkInTableView;
  std::shared_ptr<SelectClassroomView> m_classroomListView;
  std::shared_ptr<TCheckInDetailView> m_footerView;
  // The class and day asked last: an answer to an earlier request is dropped.
  NewestRequest m_dayRequest;
};

}  // namespace hl
