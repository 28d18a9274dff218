/*
 * Switches user interaction on at construction, so new instances receive touches.
 */
#include "ui/ZQWebUIImageView.h"

namespace hl {

ZQWebUIImageView::ZQWebUIImageView(const kit::Rect& frame) : kit::ImageView(frame) { setUserInteractionEnabled(true); }

}  // namespace hl
