/*
 * Lays out a month bar as a square previous button, a centred label and a square next button, and
 * forwards taps on the two buttons to the delegate. Heights come from the frame but horizontal
 * positions from the screen's width, so the bar is meant to span the screen.
 */
#include "attendance/KJCalendarSelectorHeader.h"

#include "kit/ui/Image.h"
#include "kit/ui/Screen.h"

namespace hl {

KJCalendarSelectorHeader::KJCalendarSelectorHeader(const kit::Rect& frame) : kit::View(frame) {
  const double h = frame.height(), W = kit::Screen::mainBounds().width();
  // Leaves 5 points above and below each button: a bar 40 high gets buttons of 30 × 30.
  const double side = h - 10;
  perviousMothBtn = std::make_shared<kit::Button>(kit::Rect(60, 5, side, side));
  perviousMothBtn->setImage(kit::Image::named("arrow_previous"));
  perviousMothBtn->setBackgroundColor(kit::Color::clear());
  perviousMothBtn->setTitleColor(kit::Color::black());
  // The bare this avoids an ownership cycle between bar and button; the button must not fire once
  // the bar is gone.
  perviousMothBtn->addAction(kit::controlEvent::TouchUpInside, [this](kit::Control& sender) {
    perviousMothBtnAction(static_cast<kit::Button&>(sender));
  });
  addSubview(perviousMothBtn);

  // Fills the gap between the buttons; 120 is the two 60-point margins. With W = 320 and h = 40 it
  // is 320 - 60 - 120 = 140 wide, from x 90 to 230, where the next button starts.
  currentShowDate = std::make_shared<kit::Label>(kit::Rect(perviousMothBtn->frame().maxX(), 0, W - 2 * side - 120, h));
  currentShowDate->setTextAlignment(kit::TextAlignment::Center);
  currentShowDate->setBackgroundColor(kit::Color::clear());
  addSubview(currentShowDate);

  nextMonthBtn = std::make_shared<kit::Button>(kit::Rect(W - side - 60, 5, side, side));
  nextMonthBtn->setImage(kit::Image::named("arrow_next"));
  nextMonthBtn->setBackgroundColor(kit::Color::clear());
  nextMonthBtn->setTitleColor(kit::Color::black());
  nextMonthBtn->addAction(kit::controlEvent::TouchUpInside, [this](kit::Control& sender) {
    nextMonthBtnAction(static_cast<kit::Button&>(sender));
  });
  addSubview(nextMonthBtn);
}

void KJCalendarSelectorHeader::perviousMothBtnAction(kit::Button& sender) {
  // Without a living delegate the tap is dropped.
  if (auto d = delegate.lock()) d->perviousMothBtnActionKJCalendarSelectorHeaderDelegate(sender);
}

void KJCalendarSelectorHeader::nextMonthBtnAction(kit::Button& sender) {
  if (auto d = delegate.lock()) d->nextMothBtnActionKJCalendarSelectorHeaderDelegate(sender);
}

}  // namespace hl
