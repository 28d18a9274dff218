#pragma once
// A class's card on the teacher's day page: the class and school names, the class
// size and the arrived, not arrived and late counts, 140 points high.
//
// Owned by its table. Main thread only.
#include <memory>
#include <string>

#include "attendance/AttendanceListModel.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"

namespace hl {

class AttendanceTableViewCell : public kit::TableViewCell {
 public:
  static constexpr double kHeight = 140;

  explicit AttendanceTableViewCell(std::string reuseIdentifier);
  // Fills the six labels from the summary (empty texts for missing fields).
  void setModel(const AttendanceListModel& model);

  std::shared_ptr<kit::Label> className, allNumber, schoolName, arriveNumber, unarriveNumber, arriveLateNumber;
};

}  // namespace hl
