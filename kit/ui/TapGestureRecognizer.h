#pragma once
// Recognises a tap with a number of taps and fingers. Reported once, as Ended.
#include "kit/ui/GestureRecognizer.h"

namespace kit {

class TapGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;

  int numberOfTapsRequired() const { return m_taps; }
  void setNumberOfTapsRequired(int taps) { m_taps = taps; }
  int numberOfTouchesRequired() const { return m_touches; }
  void setNumberOfTouchesRequired(int touches) { m_touches = touches; }

 private:
  int m_taps = 1;
  int m_touches = 1;
};

}  // namespace kit
