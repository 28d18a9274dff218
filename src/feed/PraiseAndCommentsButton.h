#pragma once
// The praise and comment buttons under a post: a button whose icon and count sit
// at fixed places, so that they line up the same way in every post. No state of
// its own. Owned by its superview; main thread only.
#include "kit/ui/Button.h"

namespace hl {

class PraiseAndCommentsButton : public kit::Button {
 public:
  using kit::Button::Button;

  // For a content rectangle of width w: the title at (w/3 + 25, 17), as wide as
  // what is left, 13 high; the image at (w/3 − 10, 12), 25 × 25.
  kit::Rect titleRectForContentRect(const kit::Rect& contentRect) const;
  kit::Rect imageRectForContentRect(const kit::Rect& contentRect) const;

  void layoutSubviews() override;
};

}  // namespace hl
