#include "ui/LineationLabel.h"

namespace hl {

void LineationLabel::drawRect(const kit::Rect& rect) {
  m_fills.clear();
  m_strokes.clear();
  m_fills.push_back({kit::Rect(0, rect.height() * 0.4, rect.width(), 1), textColor()});
}

void LineationLabel::drawLine(kit::Point point) { m_strokes.push_back({kit::Point{0, 0}, point}); }

}  // namespace hl
