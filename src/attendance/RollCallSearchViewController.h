#pragma once
// The search page of the daily roll call ("搜索"): finds children by a part of their
// name (case-sensitive, in list order) and lets the teacher mark them as on the
// daily grid. It works on the daily page's own child records, and tells the daily
// page each change of its leave and absence counts ("UpDateRollCallLeave",
// "UpDateRollCallAbsence", ±1).
//
// Pushed by the daily roll call; owned by the navigation controller. Main thread only.
#include <memory>
#include <string>

#include "app/BaseViewController.h"
#include "attendance/RollCallRecords.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/GridView.h"

namespace hl {

class CommunicationActionProcessor;

class RollCallSearchViewController : public BaseViewController,
                                     public kit::GridViewDataSource,
                                     public kit::GridViewDelegate,
                                     public kit::ActionSheetDelegate {
 public:
  static constexpr const char* kTitle = "搜索";
  static constexpr const char* kEmptyText = "搜索内容不可为空";
  static constexpr const char* kNothingFound = "未搜索到结果";
  static constexpr int kGridRows = 12;
  static constexpr int kGridColumns = 3;
  // The room between the search field's border and its text.
  static constexpr double kSearchFieldInset = 8;

  // initWithStudentInfo: the daily page's list; the same records, not copies.
  explicit RollCallSearchViewController(RollCallStudentList studentInfos) : studentInfos(std::move(studentInfos)) {}

  void viewDidLoad() override;

  // --- Searching -----------------------------------------------------------------------------
  void search();
  bool textFieldShouldReturn(kit::TextField& field) override;

  // --- Grid and sheet ----------------------------------------------------------------------
  int numberOfCellsInGridView(kit::GridView& grid) override;
  std::shared_ptr<kit::GridViewCell> cellAtIndex(kit::GridView& grid, int index) override;
  void didSelectCell(kit::GridView& grid, kit::GridViewCell& cell, int index) override;
  void clickedButtonAtIndex(kit::ActionSheet& sheet, int buttonIndex) override;

  RollCallStudentList studentInfos;
  RollCallStudentList searchResult;
  std::shared_ptr<kit::GridView> gridView;
  std::shared_ptr<kit::TextField> searchField;
  std::shared_ptr<kit::Button> searchButton;

 private:
  // The controls of the page's layout, built in code.
  void RollCallSearchViewControllerLayout();
  std::shared_ptr<RollCallSearchViewController> self();

  std::shared_ptr<RollCallStudentInfo> m_currentStudent;
  // Kept while its alert or composer may still be up.
  std::shared_ptr<CommunicationActionProcessor> m_commProcessor;
};

}  // namespace hl
