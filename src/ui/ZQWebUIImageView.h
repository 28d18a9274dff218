#pragma once
// A plain image view that takes touches. No screen creates it. Main thread only.
#include "kit/ui/ImageView.h"

namespace hl {

class ZQWebUIImageView : public kit::ImageView {
 public:
  explicit ZQWebUIImageView(const kit::Rect& frame);
};

}  // namespace hl
