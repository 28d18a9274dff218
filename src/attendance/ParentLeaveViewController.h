#pragma once
// "请假": a parent asks leave for the current child. Two date panels (today until a
// picker changes them; no day before now can be picked), a reason of at most 40
// characters with its counter, and "提交", which sends "createAttendance" and, on
// success, confirms with an alert whose button closes the form. A refusal shows the
// server's text and keeps the form with its input.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <memory>
#include <string>

#include "app/BaseViewController.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/DatePicker.h"
#include "kit/ui/TextView.h"

namespace hl {

class ParentLeaveViewController : public BaseViewController,
                                  public kit::TextViewDelegate,
                                  public kit::AlertViewDelegate {
 public:
  static constexpr const char* kTitle = "请假";
  static constexpr const char* kSubmit = "提交";
  static constexpr const char* kPlaceholder = "请输入请假原因";
  static constexpr const char* kEmptyReason = "原因不能为空";
  static constexpr const char* kNoChild = "请先选择孩子";
  static constexpr const char* kSucceeded = "请假成功";
  static constexpr const char* kRequestFailed = "请求失败";
  static constexpr std::size_t kReasonLimit = 40;

  ParentLeaveViewController() = default;

  void viewDidLoad() override;
  // Lays the views out.
  void setItemFrame();

  // --- Dates --------------------------------------------------------------------------------------
  void leaveBeginTimeBtnAction(kit::Button& sender);
  void leaveEndTimeBtnAction(kit::Button& sender);
  void timingBeginDatePickerAction(kit::DatePicker& picker);
  void timingEndDatePickerAction(kit::DatePicker& picker);
  // A touch on the page outside the controls: pickers down, editing ends.
  void touchesBegan(const kit::Touch& touch) override;

  // --- Reason -------------------------------------------------------------------------------------
  void textViewDidBeginEditing(kit::TextView& view) override;
  void textViewDidEndEditing(kit::TextView& view) override;
  void textViewDidChange(kit::TextView& view) override;
  bool shouldChangeTextInRange(kit::TextView& view, kit::TextRange range, const std::string& replacement) override;

  // --- Submitting ---------------------------------------------------------------------------------
  // "提交".
  void settingBtnClicked() override;
  // The success alert's button closes the form.
  void clickedButtonAtIndex(kit::AlertView& alert, int buttonIndex) override;

  // --- Views (made on first use) ------------------------------------------------------------------
  std::shared_ptr<kit::View> leaveBeginTimeView();
  std::shared_ptr<kit::View> leaveEndTimeView();
  std::shared_ptr<kit::DatePicker> timingBeginDatePicker();
  std::shared_ptr<kit::DatePicker> timingEndDatePicker();
  std::shared_ptr<kit::TextView> leaveReasonTextView();

  std::shared_ptr<kit::Button> leaveBeginTimeBtn, leaveEndTimeBtn;
  std::shared_ptr<kit::Label> leaveBeginTimeLabel, leaveEndTimeLabel;
  std::shared_ptr<kit::Label> leaveBeginTimeShowLabel, leaveEndTimeShowLabel;
  std::shared_ptr<kit::ImageView> leaveArrowImage;
  std::shared_ptr<kit::Label> textViewRemind;
  std::shared_ptr<kit::Label> currentContentNumberlabel;
  std::string timingBeginStr, timingEndStr;

  const std::shared_ptr<kit::AlertView>& successAlert() const { return m_alert; }

 private:
  // The panel (clear view) with its button, title and date label.
  std::shared_ptr<kit::View> makePanel(bool first);
  std::shared_ptr<kit::DatePicker> makePicker(bool first);
  void showCount();

  std::shared_ptr<kit::View> m_beginView, m_endView;
  std::shared_ptr<kit::DatePicker> m_beginPicker, m_endPicker;
  std::shared_ptr<kit::TextView> m_reason;
  std::shared_ptr<kit::AlertView> m_alert;
};

}  // namespace hl
