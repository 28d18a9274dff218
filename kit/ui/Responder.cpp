/*
 * Passes each touch event along the responder chain until an override keeps it or the chain ends,
 * where it is dropped. An override that still wants the event passed on must call the base method.
 */
#include "kit/ui/Responder.h"

#include "kit/ui/View.h"

namespace kit {

Point Touch::locationIn(const View* target) const {
  // No target means window coordinates.
  if (!target) return windowLocation;
  return target->convertFromWindow(windowLocation);
}

void Responder::touchesBegan(const Touch& touch) {
  if (Responder* next = nextResponder()) next->touchesBegan(touch);
}

void Responder::touchesMoved(const Touch& touch) {
  if (Responder* next = nextResponder()) next->touchesMoved(touch);
}

void Responder::touchesEnded(const Touch& touch) {
  if (Responder* next = nextResponder()) next->touchesEnded(touch);
}

void Responder::touchesCancelled(const Touch& touch) {
  if (Responder* next = nextResponder()) next->touchesCancelled(touch);
}

}  // namespace kit
