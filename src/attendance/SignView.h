#pragma once
// A plain view that holds a picture and a sign time; it draws nothing of its own and
// no page uses it. Main thread only.
#include <string>

#include "kit/ui/Image.h"
#include "kit/ui/View.h"

namespace hl {

class SignView : public kit::View {
 public:
  explicit SignView(const kit::Rect& frame = kit::Rect()) : kit::View(frame) {}

  kit::ImagePtr image;
  std::string signTime;
};

}  // namespace hl
