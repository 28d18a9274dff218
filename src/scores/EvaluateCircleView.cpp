/*
 * Draws a share as a ring and passes swipes and touches on to a weakly held delegate. The drawing
 * works in layers: a full yellow disc, a blue sector over the part that is not positive, a white
 * disc that leaves only the rim visible, and the text on top. The share is only stored by its
 * setter and read again at each drawing.
 */
#include "scores/EvaluateCircleView.h"

#include <cmath>
#include <numbers>
#include <utility>

#include "kit/ui/TextMeasure.h"

namespace hl {

EvaluateCircleView::EvaluateCircleView(const kit::Rect& frame, std::string title, int type, float percent,
                                       bool showDetail)
    : kit::View(frame), m_caption(std::move(title)), m_kind(type), m_percent(percent), m_showDetail(showDetail) {
  setBackgroundColor(kit::Color::clear());
  // The recognisers belong to this view, so their actions never outlive it.
  for (unsigned direction : {kit::swipe::Right, kit::swipe::Left}) {
    // One recogniser per direction, so that the direction reported to the delegate is the one
    // swiped.
    auto swipe = std::make_shared<kit::SwipeGestureRecognizer>([this](kit::GestureRecognizer& r) { Swipe(r); });
    swipe->setDirection(direction);
    addGestureRecognizer(swipe);
  }
}

// The exact 100 gets the smaller size because "100%" is one character longer than other shares and
// has only half the ring's width.
double EvaluateCircleView::percentFontSize() const {
  if (m_showDetail) return 24;
  return m_percent == 100 ? 14 : 18;
}

void EvaluateCircleView::Swipe(kit::GestureRecognizer& recognizer) {
  auto delegate = m_delegate.lock();
  if (!delegate) return;
  const auto* swipe = dynamic_cast<kit::SwipeGestureRecognizer*>(&recognizer);
  delegate->OnShowNewComment(swipe ? static_cast<int>(swipe->direction()) : 0);
}

void EvaluateCircleView::touchesEnded(const kit::Touch& touch) {
  (void)touch;
  if (auto delegate = m_delegate.lock()) delegate->OnShowCommentInfo(tag());
}

void EvaluateCircleView::draw(kit::GraphicsContext& context, const kit::Rect& rect) const {
  const double w = bounds().width(), h = bounds().height();
  const double pi = std::numbers::pi;
  context.clearRect(rect);
  context.fillEllipse(kit::Rect(0, 0, w, h), kit::Color::rgba(1, 1, 0));

  // The blue rest: from the top through decreasing angles to the end of the yellow
  // share, so the yellow runs clockwise from the top.
  kit::Path rest;
  // Centre and radius come from the width alone, so the ring expects a square frame.
  const kit::Point centre{w / 2, w / 2};
  rest.moveTo(centre);
  // The end angle is 2π × share / 100 - π/2. A share of 25 ends at 0 and leaves three quarters
  // blue; a share of 100 ends at the start angle, 3π/2, and leaves no blue.
  rest.addArc(centre, w / 2, 3 * pi / 2, 2 * pi * static_cast<double>(m_percent) / 100 - pi / 2, false);
  rest.closePath();
  context.fillPath(rest, kit::Color::rgb255(144, 198, 222));

  // The platform's default shadow: black at a third.
  context.setShadow(kit::Shadow{kit::Size{0, 5}, 5, kit::Color::rgba(0, 0, 0, 1.0 / 3.0)});
  context.fillEllipse(kit::Rect(w / 4, h / 4, w / 2, w / 2), kit::Color::whiteColor());
  // Ends the shadow here, or the texts below would get one too.
  context.clearShadow();

  // Cuts off the fraction, so 62.5 reads "62%". NaN and infinity show as 0, since converting them
  // to int is undefined.
  const int shown = std::isfinite(m_percent) ? static_cast<int>(m_percent) : 0;
  context.drawText(kit::AttributedString(std::to_string(shown) + "%"), kit::Font::system(percentFontSize()),
                   kit::Color::rgba(1, 0, 0), kit::Rect(w / 4, 0.375 * w, w / 2, w / 2),
                   kit::TextLayout{kit::TextAlignment::Center, kit::LineBreak::CharWrap});
  if (m_showDetail) {
    const kit::Font font = kit::Font::system(kDetailFontSize);
    const double height = kit::measureText(kDetailText, font, 80, kit::LineBreak::CharWrap).height;
    context.drawText(kit::AttributedString(kDetailText), font, kit::Color::white(0.5),
                     kit::Rect(w / 4 + 28, h / 4 + 60, 80, height),
                     kit::TextLayout{kit::TextAlignment::Left, kit::LineBreak::CharWrap});
  }
}

}  // namespace hl
