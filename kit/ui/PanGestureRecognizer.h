#pragma once
// Recognises a drag: reported as Began, Changed for each move, then Ended. The
// translation is how far the finger has moved since the start (or since the last
// setTranslation), in the recogniser's view's coordinates.
#include "kit/ui/GestureRecognizer.h"

namespace kit {

class PanGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;

  Point translation() const { return m_translation; }
  void setTranslation(Point translation) { m_translation = translation; }
  // Points per second of the last move.
  Point velocity() const { return m_velocity; }
  void setVelocity(Point velocity) { m_velocity = velocity; }
  int minimumNumberOfTouches() const { return m_minimumTouches; }
  void setMinimumNumberOfTouches(int touches) { m_minimumTouches = touches; }
  int maximumNumberOfTouches() const { return m_maximumTouches; }
  void setMaximumNumberOfTouches(int touches) { m_maximumTouches = touches; }

 private:
  Point m_translation;
  Point m_velocity;
  int m_minimumTouches = 1;
  int m_maximumTouches = 1 << 20;
};

}  // namespace kit
