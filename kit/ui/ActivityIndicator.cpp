/*
 * Keeps the spinner's hidden state in step with whether it is animating and whether it hides when
 * stopped.
 */
#include "kit/ui/ActivityIndicator.h"

namespace kit {

Size ActivityIndicator::sizeForStyle(ActivityIndicatorStyle style) {
  return style == ActivityIndicatorStyle::WhiteLarge ? Size{37, 37} : Size{20, 20};
}

ActivityIndicator::ActivityIndicator(ActivityIndicatorStyle style)
    : ActivityIndicator(Rect({0, 0}, sizeForStyle(style)), style) {}

// The colour is picked from the style once, here; a later setStyle changes neither colour nor
// frame.
ActivityIndicator::ActivityIndicator(const Rect& frame, ActivityIndicatorStyle style)
    : View(frame),
      m_style(style),
      m_color(style == ActivityIndicatorStyle::Gray ? Color::white(0.5) : Color::whiteColor()) {
  setUserInteractionEnabled(false);
  setHidden(m_hidesWhenStopped);
}

void ActivityIndicator::setHidesWhenStopped(bool hides) {
  m_hidesWhenStopped = hides;
  // While it animates the choice is only remembered, and stopAnimating applies it.
  if (!m_animating) setHidden(hides);
}

void ActivityIndicator::startAnimating() {
  m_animating = true;
  setHidden(false);
}

void ActivityIndicator::stopAnimating() {
  m_animating = false;
  if (m_hidesWhenStopped) setHidden(true);
}

Size ActivityIndicator::sizeThatFits(Size size) const {
  (void)size;
  return sizeForStyle(m_style);
}

}  // namespace kit
