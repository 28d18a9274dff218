#pragma once
// A label with a line through its text (the crossed-out prices of the application
// centre): drawing it draws the text, then fills a 1-point band across the whole
// width at 0.4 of the height in the text's colour. What a drawRect pass put down is
// kept for reading. Main thread only.
#include <vector>

#include "kit/ui/GraphicsContext.h"
#include "kit/ui/Label.h"

namespace hl {

class LineationLabel : public kit::Label {
 public:
  using Fill = kit::DrawingRecorder::Fill;
  struct Stroke {
    kit::Point from, to;
  };

  using kit::Label::Label;

  // The band, over the text the label class draws.
  void draw(kit::GraphicsContext& context, const kit::Rect& rect) const override;
  // Draws the label into `rect` (its bounds when drawn on screen), keeping what was
  // put down besides the text.
  void drawRect(const kit::Rect& rect);
  // Strokes a line from (0, 0) to `point`.
  void drawLine(kit::Point point);

  // What the last drawRect filled and stroked besides the text.
  const std::vector<Fill>& fills() const { return m_fills; }
  const std::vector<Stroke>& strokes() const { return m_strokes; }

 private:
  std::vector<Fill> m_fills;
  std::vector<Stroke> m_strokes;
};

}  // namespace hl
