#pragma once
// A table cell that moves itself out of the keyboard's way while one of its text
// fields is edited: it is the delegate of its fields, moves up (and grows) by what
// the 216-point keyboard would cover below the field, and moves back when that
// field's editing ends. Main thread only.
#include <string>

#include "kit/ui/TableViewCell.h"
#include "kit/ui/TextField.h"

namespace hl {

class BaseTableViewCell : public kit::TableViewCell, public kit::TextFieldDelegate {
 public:
  static constexpr double kKeyboardHeight = 216;

  explicit BaseTableViewCell(kit::TableViewCellStyle style = kit::TableViewCellStyle::Default,
                             std::string reuseIdentifier = {});

  void textFieldDidBeginEditing(kit::TextField& field) override;
  void textFieldDidEndEditing(kit::TextField& field) override;

  // Tag of the field that moved the cell (−1 after a field that needed no move).
  long prewTag = 0;
  // How far the cell moved up.
  double prewMoveY = 0;
};

}  // namespace hl
