#pragma once
// The row of a class chooser (the class feed's): the class name and a check button
// at the right. The chooser puts the row index into the button's tag and the class's
// chosen state into its selected state; a tap flips the button first, then tells the
// delegate, which reads the row from the tag. Main thread; the delegate is weak.
#include <memory>

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"

namespace hl {

class SelectClassroomTableViewCellDelegate {
 public:
  virtual ~SelectClassroomTableViewCellDelegate() = default;
  virtual void selectBtnActionSelectClassroomTableViewCellDelegate(kit::Button& button) = 0;
};

class SelectClassroomTableViewCell : public kit::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "selectClassroomCell";
  static constexpr double kRowHeight = 44;

  // The row as its interface file laid it out, then awakeFromNib.
  SelectClassroomTableViewCell();

  // Makes the check button and wires it.
  void awakeFromNib();
  void selectBtnAction(kit::Button& button);

  std::shared_ptr<kit::Label> classroomName;
  std::shared_ptr<kit::Button> selectBtn;
  std::weak_ptr<SelectClassroomTableViewCellDelegate> delegate;
};

}  // namespace hl
