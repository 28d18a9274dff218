#pragma once
// A plain button made with a frame and nothing more: the evaluation pages keep it for
// a detail link that no screen places.
//
// Owned by its superview. Main thread only.
#include "kit/ui/Button.h"

namespace hl {

class CheckEvaluateInfoView : public kit::Button {
 public:
  // initWithFrame:
  explicit CheckEvaluateInfoView(const kit::Rect& frame) : kit::Button(frame) {}
};

}  // namespace hl
