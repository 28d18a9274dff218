#pragma once
// The month bar over the attendance calendars: a previous button, the month label
// `currentShowDate` (whose text the pages set) and a next button. A tap on a
// button tells the delegate; the bar itself keeps no month.
//
// Owned by its superview; the delegate is weak. Main thread only.
#include <memory>

#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/Font.h"
#include "kit/ui/Label.h"
#include "kit/ui/View.h"

namespace hl {

class KJCalendarSelectorHeaderDelegate {
 public:
  virtual ~KJCalendarSelectorHeaderDelegate() = default;
  virtual void perviousMothBtnActionKJCalendarSelectorHeaderDelegate(kit::Button& sender) = 0;
  virtual void nextMothBtnActionKJCalendarSelectorHeaderDelegate(kit::Button& sender) = 0;
};

class KJCalendarSelectorHeader : public kit::View {
 public:
  // initWithFrame: (and initWithCoder:) — builds the bar for the frame's height.
  explicit KJCalendarSelectorHeader(const kit::Rect& frame = kit::Rect());

  std::shared_ptr<kit::Button> perviousMothBtn;
  std::shared_ptr<kit::Button> nextMonthBtn;
  std::shared_ptr<kit::Label> currentShowDate;
  // Kept, not applied.
  kit::Color titleColor = kit::Color::black();
  kit::Font titleFont = kit::Font::system(17);
  std::weak_ptr<KJCalendarSelectorHeaderDelegate> delegate;

  void perviousMothBtnAction(kit::Button& sender);
  void nextMonthBtnAction(kit::Button& sender);
};

}  // namespace hl
