#pragma once
// The "无数据展示" panel that the refreshable list screens show for an empty list: a
// pale green-grey view with the text centred across the screen. Main thread only.
#include <memory>

#include "kit/ui/Label.h"
#include "kit/ui/View.h"

namespace hl {

class EmptyTipView : public kit::View {
 public:
  EmptyTipView();
  explicit EmptyTipView(const kit::Rect& frame);

  // A new tip made by plain creation (an empty frame), as copying did.
  std::shared_ptr<EmptyTipView> copy() const;

  const std::shared_ptr<kit::Label>& tipLabel() const { return m_label; }

 private:
  std::shared_ptr<kit::Label> m_label;
};

}  // namespace hl
