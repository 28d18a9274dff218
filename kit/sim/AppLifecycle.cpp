#include "kit/sim/AppLifecycle.h"

namespace kit::sim {

void applyWindowChange(WindowChange change, Application& app) {
  switch (change) {
    case WindowChange::Hidden:
      app.enterBackground();
      break;
    case WindowChange::Shown:
      // Only a return from the background: a window restored without having been
      // minimised changes nothing.
      if (app.state() != ApplicationState::Background) break;
      app.enterForeground();
      app.becomeActive();
      break;
  }
}

}  // namespace kit::sim
