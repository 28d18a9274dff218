#pragma once
// Recognises a finger held still: reported as Began once the press has lasted
// minimumPressDuration, then Ended when the finger lifts.
#include "kit/ui/GestureRecognizer.h"

namespace kit {

class LongPressGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;

  double minimumPressDuration() const { return m_minimumPressDuration; }
  void setMinimumPressDuration(double seconds) { m_minimumPressDuration = seconds; }
  double allowableMovement() const { return m_allowableMovement; }
  void setAllowableMovement(double points) { m_allowableMovement = points; }

 private:
  double m_minimumPressDuration = 0.5;
  double m_allowableMovement = 10;
};

}  // namespace kit
