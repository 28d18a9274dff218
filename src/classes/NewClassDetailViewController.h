#pragma once
// The class profile ("班级资料"): one class as the platform knows it, loaded afresh
// each time the screen is about to appear, and the user's relation to it: a
// non-member applies to join with a short message, a member can leave, anybody
// opens the member list. Keeps nothing locally.
//
// Owned by the navigation controller. Main thread only.
#include <memory>
#include <string>

#include "app/SpeRefreshAndLoadViewController.h"
#include "classes/ClassDetailListDTO.h"
#include "classes/NewClassDetailTableViewCell.h"
#include "classes/SearchSchoolViewController.h"
#include "kit/ui/ActionSheet.h"
#include "ui/ApplyReasonView.h"

namespace hl {

class NewClassDetailViewController : public SpeRefreshAndLoadViewController,
                                     public kit::ActionSheetDelegate,
                                     public NewClassDetailCellDelegate,
                                     public ApplyReasonViewDelegate,
                                     public SearchSchoolViewDelegate {
 public:
  // The relation to the class, from the loaded record's isJoin.
  static constexpr int kMember = 0;     // "1"
  static constexpr int kNotMember = 1;  // "2"
  static constexpr int kNeither = 2;    // anything else
  static constexpr int kApplyMaxLength = 12;  // UTF-16 units, spaces removed
  static constexpr const char* kApplyRefused = "申请内容不得超过12个字并且不为空";

  NewClassDetailViewController();

  void setClassID(std::string classId) { m_classID = std::move(classId); }
  void setTaskID(std::string taskId) { m_taskID = std::move(taskId); }
  const std::string& classID() const { return m_classID; }
  const std::string& taskID() const { return m_taskID; }  // kept, not read
  // The class as last loaded (null before the first successful load).
  const std::shared_ptr<ClassDetailListDTO>& dto() const { return m_dto; }
  int isJoinedClassNow() const { return m_isJoinedClassNow; }
  static int relationFor(const std::optional<std::string>& isJoin);

  // --- Life cycle ---------------------------------------------------------------------------------
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void requestData(bool isRefresh) override;
  void parseClassDetailReturnData(const kit::Json& answer);

  // --- Parts ----------------------------------------------------------------------------------------
  const std::shared_ptr<kit::Button>& rightBtn();
  const std::shared_ptr<ApplyReasonView>& reasonView();
  // The "申请加入" button of the footer (null until the footer shows it).
  const std::shared_ptr<kit::Button>& applyButton() const { return m_applyButton; }

  // --- Actions -----------------------------------------------------------------------------------------
  void confirmBtnAction();
  void rightBtnAction();
  void sureBtnActionApplyReasonViewDelegate(const std::shared_ptr<kit::Button>& sender,
                                            kit::TextView& textViewContent) override;
  void cancelBtnActionApplyReasonViewDelegate(const std::shared_ptr<kit::Button>& sender) override;
  void clickedButtonAtIndex(kit::ActionSheet& sheet, int buttonIndex) override;
  void addBtnActionNewClassDetailCellDelegate(kit::Button& sender) override;
  // A school chosen for the class: its name becomes the record's school (the profile
  // opens no chooser itself).
  void confirmSelectSchoolDelegate(const SchoolListDTO& school) override;

  // --- The table ------------------------------------------------------------------------------------------
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  double heightForHeaderInSection(kit::TableView& table, int section) override;
  double heightForFooterInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::View> viewForFooterInSection(kit::TableView& table, int section) override;
  void didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;

 private:
  void applyJoin(const std::string& reason);
  void quitClass();

  std::string m_classID;
  std::string m_taskID;
  std::shared_ptr<ClassDetailListDTO> m_dto;
  int m_isJoinedClassNow = kMember;
  std::shared_ptr<kit::Button> m_rightBtn;
  std::shared_ptr<ApplyReasonView> m_reasonView;
  std::shared_ptr<kit::Button> m_applyButton;
};

}  // namespace hl
