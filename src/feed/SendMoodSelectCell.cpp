/*
 * Keeps one row's tick state, shows it as an icon and spreads it by notice. setSelected on the
 * all-classes row posts, and the observers in the other rows copy the poster's state through
 * setAllSelectState. That method posts nothing, so an announcement ends after one round.
 */
#include "feed/SendMoodSelectCell.h"

#include <utility>

#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/Image.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TableViewCell.h"

namespace hl {

SendMoodSelectCell::SendMoodSelectCell(std::optional<std::string> classId, std::string className)
    : classid(std::move(classId)), classname(std::move(className)) {
  const double width = kit::Screen::mainBounds().width();
  cell = std::make_shared<kit::TableViewCell>(kit::TableViewCellStyle::Default, "SendMoodSelectCell");
  cell->setFrame(kit::Rect(0, 0, width, kRowHeight));
  cell->setSelectionStyle(kit::CellSelectionStyle::None);
  classNameLabel = std::make_shared<kit::Label>(kit::Rect(15, 2, width - 80, 40));
  classNameLabel->setText(classname);
  cell->contentView()->addSubview(classNameLabel);
  selectIcon = std::make_shared<kit::ImageView>(kit::Rect(width - 50, 7, 30, 30));
  cell->contentView()->addSubview(selectIcon);
  // Needs `selectIcon`, so it comes after the icon is made; a new row starts unticked.
  showSelection();
  kit::NotificationCenter::defaultCenter().addObserver(this, kSetAllSendMoodSelectCell,
                                                       [this](const kit::Notification& notice) {
                                                         // The notice carries an untyped pointer, so nothing
                                                         // but a SendMoodSelectCell may post under this name.
                                                         const auto* poster =
                                                             static_cast<const SendMoodSelectCell*>(notice.object);
                                                         if (!poster || poster == this) return;
                                                         setAllSelectState(poster->isSelected());
                                                       });
}

// The observer block captures `this`; left registered, it would run on a destroyed row at the next
// announcement.
SendMoodSelectCell::~SendMoodSelectCell() { kit::NotificationCenter::defaultCenter().removeObserver(this); }

void SendMoodSelectCell::showSelection() {
  selectIcon->setImage(kit::Image::named(m_selected ? "Add_Recipient_Image_Press.png" : "Add_Recipient_Image_Nomarl"));
}

void SendMoodSelectCell::setSelected(bool selected) {
  m_selected = selected;
  // State and icon are set before the post, because the observers read isSelected() from the
  // poster rather than a value in the notice.
  showSelection();
  if (isSelectAllCell) kit::NotificationCenter::defaultCenter().post(kSetAllSendMoodSelectCell, this);
}

void SendMoodSelectCell::setAllSelectState(bool selected) {
  m_selected = selected;
  showSelection();
}

}  // namespace hl
