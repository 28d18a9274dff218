/*
 * Builds a class row in code and turns a tap on its check button into a flip of the selected state
 * followed by a delegate call. The button's two images are tied to that state, so the flip alone
 * changes the picture.
 */
#include "messages/SelectClassroomTableViewCell.h"

#include "kit/ui/Control.h"
#include "kit/ui/Font.h"
#include "kit/ui/Image.h"
#include "kit/ui/Screen.h"

namespace hl {

SelectClassroomTableViewCell::SelectClassroomTableViewCell()
    : kit::TableViewCell(kit::TableViewCellStyle::Default, kReuseIdentifier) {
  const double w = kit::Screen::mainBounds().width();
  classroomName = std::make_shared<kit::Label>(kit::Rect(15, 0, w - 100, kRowHeight));
  classroomName->setFont(kit::Font::system(15));
  contentView()->addSubview(classroomName);
  // Called once, from here; a further call would add a second button over the first.
  awakeFromNib();
}

void SelectClassroomTableViewCell::awakeFromNib() {
  const double w = kit::Screen::mainBounds().width();
  // On a screen 320 wide the button starts at 235, exactly where the name label (15 + 220) ends.
  selectBtn = std::make_shared<kit::Button>(kit::Rect(w - 85, 2, 40, 40));
  selectBtn->setImage(kit::Image::named("Add_Recipient_Image_Nomarl"));
  selectBtn->setImage(kit::Image::named("Add_Recipient_Image_Press.png"), kit::controlState::Selected);
  // The button lives in the cell: the cell outlives every tap on it.
  selectBtn->addAction(kit::controlEvent::TouchUpInside,
                       [this](kit::Control& sender) { selectBtnAction(static_cast<kit::Button&>(sender)); });
  addSubview(selectBtn);
}

void SelectClassroomTableViewCell::selectBtnAction(kit::Button& button) {
  button.setSelected(!button.isSelected());
  if (auto d = delegate.lock()) d->selectBtnActionSelectClassroomTableViewCellDelegate(button);
}

}  // namespace hl
