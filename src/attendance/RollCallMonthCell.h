#pragma once
// One row of the monthly roll call: a child who was away that day, with "请假" and
// the reason (the row grows with the reason's lines) or "缺勤", and a button that
// calls the child's family. A plain object that owns its table cell.
//
// Owned by the monthly roll call's list of rows. Main thread only.
#include <memory>

#include "attendance/RollCallRecords.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"

namespace hl {

class CommunicationActionProcessor;

class RollCallMonthCell {
 public:
  static constexpr const char* kLeaveText = "请假";
  static constexpr const char* kAbsenceText = "缺勤";
  // The reason's measure: 26 characters a line, 21 points a line.
  static constexpr unsigned long kReasonCharsPerLine = 26;
  static constexpr double kReasonLineHeight = 21;

  // initWithStudentInfo:
  explicit RollCallMonthCell(const RollCallStudentInfo& student);

  std::shared_ptr<kit::TableViewCell> cell;
  std::shared_ptr<kit::Label> nameLabel;
  std::shared_ptr<kit::Label> stateLabel;
  std::shared_ptr<kit::Label> reasonLabel;
  std::shared_ptr<kit::View> btnView;
  std::shared_ptr<kit::Button> callButton;
  std::shared_ptr<CommunicationActionProcessor> commProcessor;

  // The row's height: the reason label's bottom + 10.
  double height() const;
  void phoneCall();

 private:
  // The controls of the row's layout, built in code.
  void RollCallMonthCellLayout();
};

}  // namespace hl
