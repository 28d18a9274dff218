#pragma once
// An older settings row: a clear, unselectable cell with one background picture
// chosen by its place in a group. Nothing creates it.
//
// Owned by its table. Main thread only.
#include <memory>

#include "kit/ui/ImageView.h"
#include "kit/ui/TableViewCell.h"

namespace hl {

class SystemsetTableviewCell : public kit::TableViewCell {
 public:
  SystemsetTableviewCell();

  // 0 "bar_bg_top", 1 "bar_bg_mid", 2 "bar_bg_bottom", 3 "button_log_out"; other
  // values leave the picture.
  void setBackrgoundType(int type);

  std::shared_ptr<kit::ImageView> backgroundImageView;
};

}  // namespace hl
