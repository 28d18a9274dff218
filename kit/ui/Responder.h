#pragma once
// The base of everything that takes part in event handling: views and view
// controllers. A touch that a responder does not handle goes on to its next
// responder (a view's controller, else its superview), as on the phone.
// Main thread only.
#include <memory>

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

  // --- Input views ---------------------------------------------------------------------
  // What comes up in the keyboard's place while this is first responder (a picker,
  // say), and the bar shown right above it (or above the keyboard). The window of
  // the first responder hosts both along the bottom of the screen, so they are drawn
  // and take touches like any of its views, and gives them back when the responder
  // resigns. None by default; a responder whose views change while it is first
  // responder calls View::reloadInputViews().
  virtual std::shared_ptr<View> inputView() const { return nullptr; }
  virtual std::shared_ptr<View> inputAccessoryView() const { return nullptr; }
};

}  // namespace kit
