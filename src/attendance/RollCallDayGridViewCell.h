#pragma once
// A cell of the roll-call grids (the daily page and its search page): the child's
// name filling the cell and a 30 × 30 state mark in its bottom right corner. A
// highlighted cell turns green and tells the other cells to drop their highlight
// ("RolllCallDayGridViewCellRestoreBg"); a blank cell (past the last child) has
// neither name nor mark.
//
// Owned by its grid. Observes its notification from creation until destruction.
// Main thread only.
#include <memory>
#include <string>

#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/GridView.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

namespace hl {

class RollCallDayGridViewCell : public kit::GridViewCell {
 public:
  static constexpr const char* kRestoreBgNotification = "RolllCallDayGridViewCellRestoreBg";

  explicit RollCallDayGridViewCell(const kit::Rect& frame = {});
  ~RollCallDayGridViewCell() override;

  // "1", "2" and "3" show their marks; any other text leaves the mark as it is.
  void setState(const std::string& state);
  void cellSelected();
  void cellUnselect();
  // The notification's handler: drops the highlight unless this cell sent it.
  void restoreBgColor(const kit::Notification& notification);

  std::shared_ptr<kit::Label> nameLabel;
  std::shared_ptr<kit::ImageView> icon;
  bool selected = false;

  void layoutSubviews() override;
};

}  // namespace hl
