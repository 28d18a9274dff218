#include "ui/QuartzTextView.h"

namespace hl {

QuartzTextView::QuartzTextView() : QuartzTextView(kit::Rect()) {}

QuartzTextView::QuartzTextView(const kit::Rect& frame) : kit::TextView(frame) {
  setBackgroundColor(kit::Color::rgba(0, 0, 1));
  setTextAlignment(kit::TextAlignment::Left);
  setShowsVerticalScrollIndicator(false);
  setShowsHorizontalScrollIndicator(false);
  setEditable(false);
  setFont(kit::Font::system(15));
}

void QuartzTextView::drawRect(const kit::Rect& rect) {
  (void)rect;
  m_drawn = {{"smile", kit::Rect(0, 0, 10, 10)}};
}

}  // namespace hl
