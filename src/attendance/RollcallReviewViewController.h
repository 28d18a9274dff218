#pragma once
// The review of a class-platform roll call: the chosen members five a row (they
// cannot be tapped) under "确  定" and the day, and the names of the others below.
// The roll call shows it for the selection of the moment; the history shows it for a
// stored roll call.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <memory>
#include <string>

#include "app/SpeRefreshAndLoadViewController.h"
#include "attendance/AbsenceInfoView.h"
#include "attendance/RollCallRows.h"
#include "attendance/RollcallTableViewCell.h"

namespace hl {

class RollcallReviewViewController : public SpeRefreshAndLoadViewController {
 public:
  static constexpr const char* kTitle = "点名学生";
  static constexpr const char* kConfirm = "确  定";

  // initWithStudents:WithMonth: the members in rows and the day text to show.
  RollcallReviewViewController(const RollCallRows& students, std::string month);

  void viewDidLoad() override;
  // Builds the selected rows and the absence view, and reloads the table.
  void initData() override;
  // "确  定": pops the review.
  void confirmBtnClicked();

  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  double heightForHeaderInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::View> viewForHeaderInSection(kit::TableView& table, int section) override;

  const RollCallRows& selectedRows() const { return m_arrDataSource; }
  const std::string& absenceText() const { return m_absence; }
  const std::shared_ptr<AbsenceInfoView>& absenceView() const { return m_absenceView; }

  RollCallRows m_arrDataSource;
  std::string m_title;

 private:
  RollCallRows m_students;
  std::string m_absence;
  std::shared_ptr<AbsenceInfoView> m_absenceView;
};

}  // namespace hl
