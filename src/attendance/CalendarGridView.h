#pragma once
// The grid of the grid month calendar: the paged grid view with the date it last
// loaded. Owned by its superview; filled by its CalendarViewController. Main
// thread only.
#include "attendance/SimpleDate.h"
#include "kit/ui/GridView.h"

namespace hl {

class CalendarGridView : public kit::GridView {
 public:
  explicit CalendarGridView(const kit::Rect& frame = kit::Rect()) : kit::GridView(frame) {}

  SimpleDate date;  // the date last loaded
};

}  // namespace hl
