/*
 * Places a button's icon and count at fixed offsets from a third of the content width, overwriting
 * the frames the base layout has just set.
 */
#include "feed/PraiseAndCommentsButton.h"

#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

namespace hl {

// At width 120 the title starts at 65 and is 55 wide, 10 points right of the image, which covers
// 30 to 55.
kit::Rect PraiseAndCommentsButton::titleRectForContentRect(const kit::Rect& contentRect) const {
  double w = contentRect.width();
  return kit::Rect(w / 3 + 25, 17, w - (w / 3 + 25), 13);
}

kit::Rect PraiseAndCommentsButton::imageRectForContentRect(const kit::Rect& contentRect) const {
  double w = contentRect.width();
  return kit::Rect(w / 3 - 10, 12, 25, 25);
}

void PraiseAndCommentsButton::layoutSubviews() {
  kit::Button::layoutSubviews();
  kit::Rect content = bounds().inset(contentEdgeInsets());
  imageView()->setFrame(imageRectForContentRect(content));
  titleLabel()->setFrame(titleRectForContentRect(content));
}

}  // namespace hl
