#pragma once
// One day of the grid month calendar: the day number over a 1-point separator at the
// cell's bottom edge, a background that turns to the selected colour when selected.
//
// Every cell listens for "cellunselect" (the notification's object is the cell
// that keeps its selection — its identity; every other cell unselects) and for
// "unselectAllCalendarCells" (every cell unselects), from creation until it goes
// away. Owned by its grid. Main thread only.
#include <memory>
#include <optional>

#include "attendance/SimpleDate.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/Color.h"
#include "kit/ui/GridView.h"
#include "kit/ui/Label.h"

namespace hl {

class CalendarCell : public kit::GridViewCell {
 public:
  static constexpr const char* kUnselectNotification = "cellunselect";
  static constexpr const char* kUnselectAllNotification = "unselectAllCalendarCells";

  explicit CalendarCell(const kit::Rect& frame = kit::Rect());
  ~CalendarCell() override;

  std::shared_ptr<kit::Label> day;                // the day number
  std::optional<SimpleDate> date;                 // none when a number outside the month is hidden
  kit::Color originalColor = kit::Color::clear();  // background when not selected
  std::optional<kit::Color> selectedColor;        // background when selected
  std::shared_ptr<kit::View> horizontalSeparator;
  bool selected = false;
  bool available = false;                         // a day of the shown month
  std::optional<kit::Color> originalTextColor;    // the day colour before the first selection

  void select();
  void unselect();
  // "cellunselect": unselects unless this cell is the notification's object.
  void unselect(const kit::Notification& notification);
  void layoutSubviews() override;
};

}  // namespace hl
