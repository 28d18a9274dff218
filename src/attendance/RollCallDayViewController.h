#pragma once
// The teacher's roll call of today for one managed class: the class's children in
// a grid of three columns, each present, on leave or absent (a tap opens the action
// sheet), a ring and a totals line that follow the counts, an optional class photo,
// and "确认", which sends the whole roll call to the school platform and then shows
// the monthly roll call. The class is switched from the title.
//
// An answer for a class that is no longer chosen is dropped, and the grid is empty
// until the chosen class's children arrive, so one class's roll call never goes out
// under another class's id. The photo belongs to the class it was taken for.
//
// Pushed by the teacher's home-school tab or the monthly roll call; owned by the
// navigation controller. Observes its four notifications from its first view set-up
// until it is destroyed. Main thread only.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "app/BaseViewController.h"
#include "attendance/CSView.h"
#include "attendance/RollCallAnswers.h"
#include "attendance/SimpleDate.h"
#include "classes/MyClassListDTO.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/GridView.h"
#include "kit/ui/ImagePickerController.h"
#include "kit/ui/ScrollView.h"
#include "ui/DropDownMenu.h"
#include "ui/NewestRequest.h"

namespace hl {

class CommunicationActionProcessor;

class RollCallDayViewController : public BaseViewController,
                                  public kit::GridViewDataSource,
                                  public kit::GridViewDelegate,
                                  public DropDownMenuDelegate,
                                  public kit::ImagePickerControllerDelegate,
                                  public kit::AlertViewDelegate,
                                  public kit::ActionSheetDelegate {
 public:
  static constexpr const char* kAddPicTitle = "添加图片";
  static constexpr const char* kConfirmTitle = "确认";
  static constexpr const char* kRecordTitle = "考勤记录";
  static constexpr const char* kSearchTitle = "搜索学生";
  static constexpr const char* kConfirmQuestion = "确认要提交?";
  static constexpr const char* kUploadedText = "上传成功";
  static constexpr const char* kPhotoUploadedText = "上传图片成功";
  static constexpr const char* kNoPupilsText = "班级下无学生";
  static constexpr const char* kTakenText = "今天已考勤";
  static constexpr const char* kEmptyListText = "列表为空";
  // Shared with the monthly roll call and the home-school tab.
  static constexpr const char* kSelectClassNotification = "RollCallDaySelectClass";
  static constexpr const char* kSwitchClassNotification = "SwitchClassAccordingToMonth";
  static constexpr const char* kMonthPushedKey = "RollCallMonthViewControllerPushed";
  // The grid's shape while it loads.
  static constexpr int kGridRows = 6;
  static constexpr int kGridColumns = 3;

  // initWithClassInfos:classIndex:homeSchoolVc:fromRollCallMonth:
  RollCallDayViewController(std::vector<MyClassListDTO> classInfos, std::size_t classIndex,
                            std::weak_ptr<kit::ViewController> homeSchoolVc, bool fromRollCallMonth);
  ~RollCallDayViewController() override;

  void viewDidLoad() override;

  // --- Class menu ---------------------------------------------------------------------------
  void switchClass();
  void selectMenu(DropDownMenu& menu, const kit::IndexPath& AtIndexPath) override;
  void hideMenu(DropDownMenu& menu) override { (void)menu; }
  // The class menu while one was made (folded or not).
  const std::shared_ptr<DropDownMenu>& classMenu() const { return m_classMenu; }
  // A drag of the page folds the menu.
  void scrollViewWillBeginDragging(kit::ScrollView& scrollView) override;
  // Selects the class at `row` as a choice in the menu would; a row outside the
  // list changes nothing.
  void selectClass(std::size_t row);

  // --- Actions of the layout's controls ----------------------------------------------------------
  void confirmRollCallClicked();
  // The record button passes itself (true); the page passes nothing after a
  // confirmation or on finding today taken (false).
  void checkRecord(bool fromRecordButton);
  void jumpToSearch();
  void chartPanelTouched();
  void addPic();
  void backBtnToClicked() override;

  // --- Grid ---------------------------------------------------------------------------------
  int numberOfCellsInGridView(kit::GridView& grid) override;
  std::shared_ptr<kit::GridViewCell> cellAtIndex(kit::GridView& grid, int index) override;
  void didSelectCell(kit::GridView& grid, kit::GridViewCell& cell, int index) override;
  void didFinishLoading(kit::GridView& grid) override;

  // --- Sheet, alert and camera --------------------------------------------------------------------
  void clickedButtonAtIndex(kit::ActionSheet& sheet, int buttonIndex) override;
  void clickedButtonAtIndex(kit::AlertView& alert, int buttonIndex) override;
  void didFinishPickingMediaWithInfo(kit::ImagePickerController& picker, const MediaInfo& info) override;
  void imagePickerControllerDidCancel(kit::ImagePickerController& picker) override;

  // --- Totals ---------------------------------------------------------------------------------
  // Total, absences and leaves as texts: stores the total, redraws the totals label
  // and the ring.
  void addTotalNum(const std::string& total, const std::string& absenceNum, const std::string& leaveNum);

  // The `ret` "0" road of a members answer: the children, their counts and totals,
  // and the grid laid out anew.
  void fillRollCall(const RollCallStudentList& children);

  // --- Page state (read by tests) --------------------------------------------------------------
  const std::vector<MyClassListDTO>& classInfos() const { return m_classInfos; }
  std::size_t classIndex() const { return m_classIndex; }
  std::size_t selectedClassIndex() const { return m_selectedClassIndex; }
  std::shared_ptr<kit::ViewController> homeSchoolVc() const { return m_homeSchoolVc.lock(); }
  bool fromRollCallMonth() const { return m_isFromRollCallMonth; }
  const RollCallStudentList& studentInfos() const { return m_studentInfos; }
  int leaveNum() const { return m_leaveNum; }
  int absenceNum() const { return m_absenceNum; }
  const std::string& totalNum() const { return m_totalNum; }
  const std::string& imageUrl() const { return m_imageUrl; }
  const SimpleDate& date() const { return m_date; }

  std::shared_ptr<kit::Label> classLabel;
  std::shared_ptr<kit::ScrollView> outerScrollView;
  std::shared_ptr<kit::View> chartPanel;
  std::shared_ptr<kit::View> chartBg;
  std::shared_ptr<CSView> ringView;
  std::shared_ptr<kit::Label> totalsLabel;
  std::shared_ptr<kit::GridView> gridView;
  std::shared_ptr<kit::Label> dateLabel;
  std::shared_ptr<kit::Button> searchPanel;
  std::shared_ptr<kit::Button> confirmButton;
  std::shared_ptr<kit::Button> recordButton;

 private:
  std::shared_ptr<RollCallDayViewController> self();
  // The controls of the page's layout, built in code.
  void RollCallDayViewControllerLayout();
  void foldMenu();
  void loadRollCall();
  void didReceiveMembers(const std::string& classId, const GetKaoqinMembersRet& ret);
  void resetGrid();
  void clearRollCall();
  void redrawTotals();
  void confirm();
  void uploadPicture(const kit::ImagePtr& picture);
  std::string selectedClassId() const;

  std::vector<MyClassListDTO> m_classInfos;
  std::vector<std::string> m_classNames;
  std::size_t m_classIndex = 0;
  std::size_t m_selectedClassIndex = 0;
  SimpleDate m_date;
  RollCallStudentList m_studentInfos;
  std::shared_ptr<RollCallStudentInfo> m_currentStudent;
  // Kept while its alert or composer may still be up.
  std::shared_ptr<CommunicationActionProcessor> m_commProcessor;
  std::string m_totalNum = "0";
  int m_leaveNum = 0;
  int m_absenceNum = 0;
  std::string m_imageUrl;
  kit::ImagePtr m_uploadedImage;
  bool m_isGridViewReloading = false;
  double m_originGridViewHeight = 0;
  std::weak_ptr<kit::ViewController> m_homeSchoolVc;
  bool m_isFromRollCallMonth = false;
  std::shared_ptr<DropDownMenu> m_classMenu;
  std::weak_ptr<kit::AlertView> m_confirmAlert;
  // Counts class choices: an answer that belongs to an earlier one is dropped.
  NewestRequest m_selection;
  char m_observer = 0;
};

}  // namespace hl
