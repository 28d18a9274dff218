/*
 * Draws one grid cell and keeps at most one cell highlighted without the cells knowing each other.
 * Selecting a cell paints it and posts a notification through the default centre; every other
 * living cell hears it and clears itself. The centre is shared, so cells of another grid on screen
 * react as well.
 */
#include "attendance/RollCallDayGridViewCell.h"

#include "kit/ui/Image.h"
#include "ui/UIColorExpanded.h"

namespace hl {
namespace {

// The parsed colour is dereferenced unchecked, so pass only literals that are valid colours.
kit::Color rollCallCellColour(const char* hex) { return *Expanded::colorWithHexString(hex); }

}  // namespace

RollCallDayGridViewCell::RollCallDayGridViewCell(const kit::Rect& frame) : kit::GridViewCell(frame) {
  nameLabel = std::make_shared<kit::Label>(bounds());
  nameLabel->setTextAlignment(kit::TextAlignment::Center);
  nameLabel->setTextColor(rollCallCellColour("#696969"));
  nameLabel->setFont(kit::Font::system(18));
  nameLabel->setBackgroundColor(kit::Color::clear());
  addSubview(nameLabel);
  // 35 is the 30-point mark plus a 5-point margin: in a 100 × 80 cell it starts at (65, 45) and
  // ends at (95, 75).
  icon = std::make_shared<kit::ImageView>(kit::Rect(frame.width() - 35, frame.height() - 35, 30, 30));
  addSubview(icon);
  setBorderWidth(1);
  setBorderColor(kit::Color::white(0.9));
  // The handler holds a bare `this`, so the destructor must deregister it.
  kit::NotificationCenter::defaultCenter().addObserver(
      this, kRestoreBgNotification, [this](const kit::Notification& notification) { restoreBgColor(notification); });
}

RollCallDayGridViewCell::~RollCallDayGridViewCell() { kit::NotificationCenter::defaultCenter().removeObserver(this); }

void RollCallDayGridViewCell::layoutSubviews() {
  kit::GridViewCell::layoutSubviews();
  const kit::Rect b = bounds();
  // Recomputed from the current bounds, because a cell made with the default empty frame gets its
  // real size only later.
  nameLabel->setFrame(b);
  icon->setFrame(kit::Rect(b.width() - 35, b.height() - 35, 30, 30));
}

void RollCallDayGridViewCell::setState(const std::string& state) {
  if (state == "1") {
    icon->setImage(kit::Image::named("attendance_normal_parent_image"));
  } else if (state == "2") {
    icon->setImage(kit::Image::named("attendance_leave_future_parent_image"));
  } else if (state == "3") {
    icon->setImage(kit::Image::named("attendance_leave_absenteeism_parent_image"));
  }
}

void RollCallDayGridViewCell::cellSelected() {
  setBackgroundColor(kit::Color::rgba(0, 1, 0));
  nameLabel->setTextColor(kit::Color::whiteColor());
  selected = true;
  kit::NotificationCenter::defaultCenter().post(kRestoreBgNotification, this);
}

void RollCallDayGridViewCell::restoreBgColor(const kit::Notification& notification) {
  // The sender receives its own notification too; without this test it would lose the highlight it
  // has just set.
  if (notification.object == this) return;
  setBackgroundColor(kit::Color::clear());
  nameLabel->setTextColor(kit::Color::white(1.0 / 3.0));
  selected = false;
}

void RollCallDayGridViewCell::cellUnselect() {
  setBackgroundColor(kit::Color::clear());
  nameLabel->setTextColor(kit::Color::white(2.0 / 3.0));
  selected = false;
}

}  // namespace hl
