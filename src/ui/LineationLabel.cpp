/*
 * Fills the band and records a drawing pass: drawRect replaces the kept fills and drops the
 * strokes, so drawLine's strokes last until the next pass.
 */
#include "ui/LineationLabel.h"

namespace hl {

void LineationLabel::draw(kit::GraphicsContext& context, const kit::Rect& rect) const {
  context.fillRect(kit::Rect(0, rect.height() * 0.4, rect.width(), 1), textColor());
}

void LineationLabel::drawRect(const kit::Rect& rect) {
  kit::DrawingRecorder recorder;
  draw(recorder, rect);
  m_fills = recorder.all<Fill>();
  m_strokes.clear();
}

void LineationLabel::drawLine(kit::Point point) { m_strokes.push_back({kit::Point{0, 0}, point}); }

}  // namespace hl
