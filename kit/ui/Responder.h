#pragma once
// The base of everything that takes part in event handling: views and view
// controllers. A touch that a responder does not handle goes on to its next
// responder (a view's controller, else its superview), as on the phone.
// Main thread only.
#include "kit/ui/Geometry.h"

namespace kit {

class View;

// One finger on the screen. Locations are kept in window coordinates; views ask for
// their own with locationIn().
struct Touch {
  Point windowLocation;
  int tapCount = 1;
  View* view = nullptr;  // the view the touch began in (the hit-test result)

  Point locationIn(const View* view) const;
};

class Responder {
 public:
  virtual ~Responder() = default;

  // Where an unhandled touch goes next; null at the end of the chain.
  virtual Responder* nextResponder() const { return nullptr; }

  // --- Touches: by default passed on to the next responder ------------------------------
  virtual void touchesBegan(const Touch& touch);
  virtual void touchesMoved(const Touch& touch);
  virtual void touchesEnded(const Touch& touch);
  virtual void touchesCancelled(const Touch& touch);

  // --- First responder (only views in a window can hold it) -----------------------------
  virtual bool canBecomeFirstResponder() const { return false; }
  virtual bool canResignFirstResponder() const { return true; }
};

}  // namespace kit
