#pragma once
// The parent's score page, "成绩统计": the current child's results in one school
// subject at a time, daily tests or phase exams. Under the bar: the subject strip
// with its arrows, the test-type bar with the line saying how many classmates the
// child outdid, and the list: for daily tests a trend row over the first page's
// exams, then one row per exam (20 a page, further pages after the last exam's
// id). The right button opens the score mailbox; back returns to parentVc.
//
// It asks for the subjects first; until they arrive a refresh only ends. With no
// current child (none stored, or the "-100" of no child) no score request goes out
// and the empty-state view shows.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "app/SpeRefreshAndLoadViewController.h"
#include "kit/foundation/Json.h"
#include "kit/ui/ImageView.h"
#include "messages/ParentDetailBottomView.h"
#include "messages/SubjectListDTO.h"
#include "scores/NoScoreDataView.h"
#include "scores/PScoreRecords.h"
#include "scores/SubjectSelectionScrollView.h"

namespace hl {

class PScoreShowViewController : public SpeRefreshAndLoadViewController,
                                 public SubjectSelectionScrollViewDelegate,
                                 public ParentDetailBottomViewDelegate {
 public:
  static constexpr const char* kTitle = "成绩统计";
  static constexpr const char* kMailboxTitle = "成绩信箱";
  static constexpr const char* kRequestFailed = "请求失败";
  static constexpr double kTrendRowHeight = 220;
  static constexpr double kExamRowHeight = 62;

  PScoreShowViewController();

  // The screen the back button returns to (weak: it is below this one).
  std::shared_ptr<kit::ViewController> parentVc() const { return m_parentVc.lock(); }
  void setParentVc(const std::shared_ptr<kit::ViewController>& controller) { m_parentVc = controller; }
  void backBtnToClicked() override;

  void viewDidLoad() override;

  // --- Requests and answers ------------------------------------------------------------
  void requestData(bool firstPage) override;
  void parseSubjectListData(const kit::Json* answer);
  void setNoSubjectData();
  void parseChilerenResult(const kit::Json* answer);
  void parseLoadChilerenResult(const kit::Json* answer);
  void setNoScoreDataViewInSelf(bool noData);
  // The proportion line for a subject and the share outdid.
  static std::string proportionText(const std::string& subjectName, const std::string& examString);

  // --- User actions ----------------------------------------------------------------------
  void dailyExamBtnActionDelegate(kit::Button& button) override;
  void phaseExamBtnActionDelegate(kit::Button& button) override;
  void subjectBtnActionSubjectSelectionScrollViewDelegate(kit::Button& button) override;
  void scoreEmailBtnAction();

  // --- Subject strip arrows --------------------------------------------------------------
  void scorllViewSontentOffset(kit::ScrollView& scrollView);
  void setHiddenNextBtn(bool hidden);
  void setHiddenPreviousBtn(bool hidden);
  void setNPBtnShowState();
  void scrollViewDidEndDecelerating(kit::ScrollView& scrollView) override;
  void scrollViewDidEndDragging(kit::ScrollView& scrollView, bool willDecelerate) override;
  void scrollViewDidEndScrollingAnimation(kit::ScrollView& scrollView) override;

  // --- Table -------------------------------------------------------------------------------
  int numberOfSectionsInTableView(kit::TableView& table) override;
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  double heightForHeaderInSection(kit::TableView& table, int section) override;
  double heightForFooterInSection(kit::TableView& table, int section) override;

  // --- State -------------------------------------------------------------------------------
  std::vector<SubjectListDTO> subjectArr;
  std::string subjectId, subjectName;
  std::string testType = "0";  // "0" daily tests, "1" phase exams
  int examTypeNow = 0;
  bool isRequestData = false;
  std::vector<PScoreExamlistDTO> examListArr;
  std::vector<std::string> monthArr;
  std::vector<std::vector<double>> scoreArr;
  PScoreStatisticsDTO childrenResultDTO;
  bool hiddenNextBtn = false, hiddenPreviousBtn = true;
  std::shared_ptr<kit::View> nextBtn, previousBtn;
  std::shared_ptr<ParentDetailBottomView> bottomView;
  std::shared_ptr<SubjectSelectionScrollView> subjectSelectionView;
  std::shared_ptr<kit::View> subjectScrollBackgroundView;
  std::shared_ptr<NoScoreDataView> noScoreDataView;

 private:
  void requestSubjects();
  // The current child's id, or nullopt when there is none to ask for.
  static std::optional<std::string> currentChildForScores();
  void reloadDealsOnNextTurn();

  std::weak_ptr<kit::ViewController> m_parentVc;
};

}  // namespace hl
