#pragma once
// Recognises a swipe in one of the allowed directions. Reported once, as Ended.
#include "kit/ui/GestureRecognizer.h"

namespace kit {

namespace swipe {
inline constexpr unsigned Right = 1 << 0;
inline constexpr unsigned Left = 1 << 1;
inline constexpr unsigned Up = 1 << 2;
inline constexpr unsigned Down = 1 << 3;
}  // namespace swipe

class SwipeGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;

  // A mask of swipe:: directions (Right by default, as on the platform).
  unsigned direction() const { return m_direction; }
  void setDirection(unsigned direction) { m_direction = direction; }
  int numberOfTouchesRequired() const { return m_touches; }
  void setNumberOfTouchesRequired(int touches) { m_touches = touches; }

 private:
  unsigned m_direction = swipe::Right;
  int m_touches = 1;
};

}  // namespace kit
