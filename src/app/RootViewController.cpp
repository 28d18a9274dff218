/*
 * Loads the navigation controller as its base does, then paints its view red.
 */
#include "app/RootViewController.h"

#include "kit/ui/Color.h"
#include "kit/ui/View.h"

namespace hl {

void RootViewController::viewDidLoad() {
  ZQNavigationController::viewDidLoad();
  view()->setBackgroundColor(kit::Color::rgba(1, 0, 0));
}

}  // namespace hl
