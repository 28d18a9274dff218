#pragma once
// "今日考勤": a teacher's view of one class on one day, built from the day's pupil
// records, the class summary and the day. The summary counts at the top, the pupils
// grouped into three sections (on leave; absent or late; arrived), one-by-one and
// "全选" selection, four status buttons, the leave detail pop-up and the "上学设置"
// arrival-time panel. The platform has no command for a status change or the arrival
// time: the buttons hand what they have to hooks and send nothing.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/BaseViewController.h"
#include "attendance/AttendanceDetailModel.h"
#include "attendance/AttendanceDetailTableViewCell.h"
#include "attendance/AttendanceListModel.h"
#include "kit/foundation/Date.h"
#include "kit/ui/DatePicker.h"

namespace hl {

class AttendanceDetailViewController : public BaseViewController, public AttendanceDetailCellDelegate {
 public:
  static constexpr const char* kTitle = "今日考勤";
  static constexpr const char* kNoneSelected = "请选择要更改状态的学生";
  static constexpr const char* kCheckOff = "今日考勤1";
  static constexpr const char* kCheckOn = "今日考勤3";

  // initWithAttendanceDetailArraier:andAttendanceDTO:andDate:
  AttendanceDetailViewController(const kit::Json& students, AttendanceListModel classInfo, kit::Date day);

  void viewDidLoad() override;
  void initView() override;
  void rightBtnView();

  // Fills the three sections from the records (in their order).
  void groupingAttendanceDetailArr(const std::vector<std::shared_ptr<AttendanceDetailModel>>& records);

  // --- Selection ----------------------------------------------------------------------------------
  void selectedBtnClickDelegate(const std::shared_ptr<AttendanceDetailModel>& model) override;
  void allSelectedBtnClick();

  // --- Status buttons -----------------------------------------------------------------------------
  void registerBtnClick() { requestNetworkWithState(1); }
  void leaveBtnClick() { requestNetworkWithState(2); }
  void absenceBtnClick() { requestNetworkWithState(3); }
  void arrivelateBtnClick() { requestNetworkWithState(4); }
  // With pupils selected: the day ("yyyy-MM-dd"), their ids joined by "," and the code
  // go to onStatusChange; with none, a tip.
  void requestNetworkWithState(int state);
  std::function<void(const std::string& day, const std::string& ids, int state)> onStatusChange;

  // --- Arrival time -------------------------------------------------------------------------------
  void arriveTimeBtnClick();
  // The bar's right button, "上学设置".
  void settingBtnClicked() override { arriveTimeBtnClick(); }
  void valueChanged(kit::DatePicker& picker);
  // "设置": the day ("yyyyMMdd") and the chosen time ("HH:mm") go to onArrivalTime.
  void sureBtnClick();
  void cancelBtnClick();
  std::function<void(const std::string& day, const std::string& time)> onArrivalTime;

  // --- Leave detail -------------------------------------------------------------------------------
  void AttendanceDetailBtnClickDelegate(const std::shared_ptr<AttendanceDetailModel>& model) override;
  void clickSureBtn();
  void setFrames(double reasonHeight);

  // --- Table --------------------------------------------------------------------------------------
  int numberOfSectionsInTableView(kit::TableView& table) override;
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  double heightForHeaderInSection(kit::TableView& table, int section) override;
  double heightForFooterInSection(kit::TableView& table, int section) override;

  std::vector<std::shared_ptr<AttendanceDetailModel>> studentsArr, QjArr, QqAndCdArr, DxArr, tempArr;
  AttendanceListModel classInfoDTO;
  kit::Date currentDate;
  bool allSelected = false;
  std::shared_ptr<AttendanceDetailModel> leaveDTO;

  std::shared_ptr<kit::View> topView, midView;
  std::shared_ptr<kit::ImageView> allSelectedImageView;
  std::shared_ptr<kit::Button> allSelectedBtn;  // over the mark and "全选"
  std::shared_ptr<kit::TableView> tableView;
  std::shared_ptr<kit::View> backView;
  std::shared_ptr<kit::DatePicker> datePicker;
  std::shared_ptr<kit::View> optionView;  // the bar of "设置" and "取消"
  std::shared_ptr<kit::View> showView;    // the bar of "到校时间:" and the chosen time
  std::shared_ptr<kit::Label> timeLabel;  // the chosen arrival time
  std::shared_ptr<kit::View> detailBackView, detailView;
  std::shared_ptr<LumoImageView> detailAvatar;
  std::shared_ptr<kit::Label> detailName, detailApplyDay, detailReason, detailLeaveTime;
  std::shared_ptr<kit::ImageView> detailLine;
  std::shared_ptr<kit::Button> detailSureBtn;
  std::vector<std::shared_ptr<kit::Button>> statusButtons;  // "签到", "请假", "缺勤", "迟到"

 private:
  // The records the sections show, in input order.
  std::vector<std::shared_ptr<AttendanceDetailModel>> shownRecords() const;
  const std::vector<std::shared_ptr<AttendanceDetailModel>>& sectionRecords(int section) const;
  void showAllMark();
  void makeDetailPopup();
};

}  // namespace hl
