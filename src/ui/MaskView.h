#pragma once
// The blocking mask's backdrop: a black view drawn at 60 % opacity (with everything
// placed on it) over the window. Any touch on it, or on a view inside it that passes
// the touch on, takes the mask away. Owned by the view tree; main thread only.
#include "kit/ui/View.h"

namespace hl {

class MaskView : public kit::View {
 public:
  explicit MaskView(const kit::Rect& frame);

  void touchesBegan(const kit::Touch& touch) override;
};

}  // namespace hl
