#pragma once
// The teacher's score statistics, "成绩统计": one row per test of the chosen class in
// the chosen subject (name, date, kind; the class's highest, average and lowest score),
// 20 a page by page number from 1. The subject strip switches the subject, "选班级"
// (shown with two classes or more) opens the class chooser, and a row opens the class
// score list of its test. The chosen class is remembered under
// KEY_CURRENT_SCORE_SELECT_CLASSROOMID; without it, or when that class is gone, the
// first stored class is shown.
//
// It asks for the subjects first; until they arrive a refresh only ends.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/SpeRefreshAndLoadViewController.h"
#include "classes/MyClassListDTO.h"
#include "kit/foundation/Json.h"
#include "kit/ui/Label.h"
#include "messages/SubjectListDTO.h"
#include "scores/NoScoreDataView.h"
#include "scores/ScoreRecords.h"
#include "scores/ScoreStatisticsTableViewCell.h"
#include "scores/SelectClassroomViewController.h"
#include "scores/SubjectSelectionScrollView.h"

namespace hl {

class ScoreShowViewController : public SpeRefreshAndLoadViewController,
                                public SubjectSelectionScrollViewDelegate,
                                public ScoreStatisticsTableViewCellDelegate,
                                public SelectClassroomViewControllerDelegate {
 public:
  static constexpr const char* kTitle = "成绩统计";
  static constexpr const char* kChooseClass = "选班级";
  static constexpr const char* kRequestFailed = "请求失败";
  static constexpr const char* kClassKey = "KEY_CURRENT_SCORE_SELECT_CLASSROOMID";
  static constexpr const char* kCellIdentifier = "scoreStatistics";

  ScoreShowViewController();
  void viewDidLoad() override;

  // --- Requests and answers ------------------------------------------------------------------
  void requestData(bool firstPage) override;
  void parseSubjectListData(const kit::Json* answer);
  void parseClassResultResult(const kit::Json* answer);
  void parseLoadClassResultResult(const kit::Json* answer);
  void setNoScoreDataViewInSelf(bool noData);

  // --- User actions ----------------------------------------------------------------------------
  void subjectBtnActionSubjectSelectionScrollViewDelegate(kit::Button& button) override;
  void selectClassroomBtnAction();
  void selectedSomeOneClassroom(const kit::IndexPath& indexPath, const std::string& classroomId) override;
  // The rows' "分数表 >" is disabled; nothing is done for it.
  void checkAllPersonScoreBtnActionScoreStatisticsTableViewCellDelegate(kit::Button& button) override {
    (void)button;
  }

  // --- Subject strip arrows --------------------------------------------------------------------
  void scorllViewSontentOffset(kit::ScrollView& scrollView);
  void setHiddenNextBtn(bool hidden);
  void setHiddenPreviousBtn(bool hidden);
  void setNPBtnShowState();
  bool isHiddenNextBtn() const { return hiddenNextBtn; }
  bool isHiddenPreviousBtn() const { return hiddenPreviousBtn; }
  // The arrows only point the way; a tap on them does nothing.
  void nextBtnAction(kit::Button& button) { (void)button; }
  void previousBtnAction(kit::Button& button) { (void)button; }
  void scrollViewDidEndDecelerating(kit::ScrollView& scrollView) override;
  void scrollViewDidEndDragging(kit::ScrollView& scrollView, bool willDecelerate) override;
  void scrollViewDidEndScrollingAnimation(kit::ScrollView& scrollView) override;

  // --- Table -------------------------------------------------------------------------------------
  int numberOfSectionsInTableView(kit::TableView& table) override;
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  double heightForHeaderInSection(kit::TableView& table, int section) override;
  double heightForFooterInSection(kit::TableView& table, int section) override;
  void didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;

  // --- State -------------------------------------------------------------------------------------
  std::vector<MyClassListDTO> classroomListArr;
  std::optional<MyClassListDTO> myClassdto;
  std::optional<std::string> classroomId;
  std::vector<SubjectListDTO> subjectArr;
  std::optional<std::string> subjectId;
  std::vector<ScoreStatisticsDTO> subjectScoreListArr;
  long currentPage = 0;
  bool isRequestData = false;
  bool hiddenNextBtn = false, hiddenPreviousBtn = false;
  std::shared_ptr<kit::Label> titleClassroomName;
  std::shared_ptr<kit::View> subjectScrollBackgroundView;
  std::shared_ptr<SubjectSelectionScrollView> subjectSelectionView;
  std::shared_ptr<kit::View> nextBtn, previousBtn;
  std::shared_ptr<NoScoreDataView> noScoreDataView;

  std::shared_ptr<kit::Button> chooseClassButton() const { return m_rightBtn; }

 private:
  void requestSubjects();
  void reloadDealsOnNextTurn();
  // The tests of one page to the rows, at most kScoreRowsPerPage.
  void appendClassResults(const kit::Json& answer);
};

}  // namespace hl
