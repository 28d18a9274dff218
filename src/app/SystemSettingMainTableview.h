#pragma once
// An older table of the settings: no separators (clear separator colour); it drops
// its gesture recognisers when freed. Nothing creates it.
//
// Owned by the screen that would show it. Main thread only.
#include "kit/ui/TableView.h"

namespace hl {

class SystemSettingMainTableview : public kit::TableView {
 public:
  SystemSettingMainTableview(const kit::Rect& frame, kit::TableViewStyle style);
  ~SystemSettingMainTableview() override;
};

}  // namespace hl
