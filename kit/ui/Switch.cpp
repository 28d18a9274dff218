#include "kit/ui/Switch.h"

namespace kit {

Switch::Switch() : Switch(Rect({0, 0}, kSize)) {}

// The switch keeps its own size whatever frame it is given, as on the platform.
Switch::Switch(const Rect& frame) : Control(Rect(frame.origin, kSize)) {}

void Switch::setOn(bool on, bool animated) {
  (void)animated;
  m_on = on;
  setNeedsDisplay();
}

Size Switch::sizeThatFits(Size size) const {
  (void)size;
  return kSize;
}

void Switch::touchUpInside(const Touch& touch) {
  (void)touch;
  m_on = !m_on;
  sendActions(controlEvent::ValueChanged);
}

}  // namespace kit
