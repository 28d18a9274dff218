/*
 * Shifts the cell by the part of the keyboard's height that the space below the edited field does
 * not make up for, and undoes the shift when editing ends. The field's tag links the two steps, so
 * fields in one cell need different tags, none of them -1.
 */
#include "ui/BaseTableViewCell.h"

#include <cmath>

namespace hl {
namespace {

void animateFrame(kit::View& view, const kit::Rect& frame) {
  kit::View::beginAnimations("ResizeView");
  kit::View::setAnimationDuration(0.3);
  view.setFrame(frame);
  kit::View::commitAnimations();
}

}  // namespace

BaseTableViewCell::BaseTableViewCell(kit::TableViewCellStyle style, std::string reuseIdentifier)
    : kit::TableViewCell(style, std::move(reuseIdentifier)) {}

void BaseTableViewCell::textFieldDidBeginEditing(kit::TextField& field) {
  // In a cell 100 points high, a field at y = 10 with height 30 leaves 60 points, so the cell
  // moves up by 156.
  const double room = frame().height() - (field.frame().y() + field.frame().height());
  if (room >= kKeyboardHeight) {
    prewTag = -1;
    return;
  }
  const double move = kKeyboardHeight - room;
  prewTag = field.tag();
  prewMoveY = std::trunc(move);
  kit::Rect moved = frame();
  moved.origin.y -= move;
  moved.size.height += move;
  setFrame(moved);
  animateFrame(*this, moved);
}

void BaseTableViewCell::textFieldDidEndEditing(kit::TextField& field) {
  if (prewTag == -1) return;
  kit::Rect target = frame();
  if (field.tag() == prewTag) {
    target.origin.y += prewMoveY;
    target.size.height -= prewMoveY;
    setFrame(target);
  }
  animateFrame(*this, target);
  field.resignFirstResponder();
}

}  // namespace hl
