#include "app/SideslipViewController.h"

namespace hl {

void SideslipViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  navigationBG->setHidden(true);
  hideBtns();
}

}  // namespace hl
