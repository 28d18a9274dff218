/*
 * The look is set once at construction; a touch then detaches the view from its parent.
 */
#include "ui/MaskView.h"

namespace hl {

MaskView::MaskView(const kit::Rect& frame) : kit::View(frame) {
  setBackgroundColor(kit::Color::black());
  setAlpha(0.6);
}

void MaskView::touchesBegan(const kit::Touch&) { removeFromSuperview(); }

}  // namespace hl
