/*
 * Keeps the look of one calendar day in step with its selection, whether the change comes from a
 * direct call or from a notification sent to all cells. Selecting paints the background and turns
 * the number white; unselecting puts both colours back. The number's own colour is saved at the
 * first selection and reused from then on, so it has to be set before that.
 */
#include "attendance/CalendarCell.h"

#include "kit/foundation/NotificationCenter.h"

namespace hl {

CalendarCell::CalendarCell(const kit::Rect& frame) : kit::GridViewCell(frame) {
  day = std::make_shared<kit::Label>();
  day->setTextAlignment(kit::TextAlignment::Center);
  day->setBackgroundColor(kit::Color::clear());
  day->setTextColor(kit::Color::white(0.5));
  day->setFont(kit::Font::system(15));
  addSubview(day);
  horizontalSeparator = std::make_shared<kit::View>();
  addSubview(horizontalSeparator);
  setBackgroundColor(kit::Color::clear());
  auto& center = kit::NotificationCenter::defaultCenter();
  // The handlers capture a bare `this`, so the observer must be removed before the cell is gone;
  // the destructor does that.
  center.addObserver(this, kUnselectNotification, [this](const kit::Notification& n) { unselect(n); });
  center.addObserver(this, kUnselectAllNotification, [this](const kit::Notification&) { unselect(); });
}

CalendarCell::~CalendarCell() { kit::NotificationCenter::defaultCenter().removeObserver(this); }

// The flag is set even without a selected colour; only the look then stays unchanged.
void CalendarCell::select() {
  selected = true;
  if (!selectedColor) return;
  setBackgroundColor(*selectedColor);
  // Saved once only. A second select() would otherwise store the white set below as the original.
  if (!originalTextColor) originalTextColor = day->textColor();
  day->setTextColor(kit::Color::whiteColor());
}

void CalendarCell::unselect() {
  // A cell that never changed its number colour has nothing saved and keeps the colour it has.
  if (originalTextColor) day->setTextColor(*originalTextColor);
  setBackgroundColor(originalColor);
  selected = false;
}

void CalendarCell::unselect(const kit::Notification& notification) {
  // Compared by address. A notification without an object matches no cell, so every listening cell
  // unselects.
  if (notification.object == static_cast<const void*>(this)) return;
  unselect();
}

void CalendarCell::layoutSubviews() {
  kit::GridViewCell::layoutSubviews();
  const double w = bounds().width(), h = bounds().height();
  // A cell 36 high gets a label from y = 9 with height 18.
  day->setFrame(kit::Rect(0, h / 4, w, h / 2));
  horizontalSeparator->setFrame(kit::Rect(0, h, w, 1));
}

}  // namespace hl
