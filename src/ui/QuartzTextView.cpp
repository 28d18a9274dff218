/*
 * Sets up a read-only text view and draws one small picture in its corner. The drawRect() method
 * runs draw() against a recorder instead of a screen and keeps the name and place of each image
 * for later reading.
 */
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

void QuartzTextView::draw(kit::GraphicsContext& context, const kit::Rect& rect) const {
  (void)rect;
  context.drawImage(kit::Image::named("smile"), kit::Rect(0, 0, 10, 10));
}

void QuartzTextView::drawRect(const kit::Rect& rect) {
  kit::DrawingRecorder recorder;
  draw(recorder, rect);
  // The list describes the last call only, so earlier entries go first.
  m_drawn.clear();
  // An image that is null is still listed, under an empty name.
  for (const auto& drawn : recorder.all<kit::DrawingRecorder::DrawnImage>())
    m_drawn.push_back({drawn.image ? drawn.image->name() : std::string(), drawn.rect});
}

}  // namespace hl
