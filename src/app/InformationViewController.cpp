/*
 * Hands fixed settings to the shared list page, sets the title after the base has loaded, and
 * forwards the back button while the delegate still exists.
 */
#include "app/InformationViewController.h"

namespace hl {

InformationViewController::InformationViewController()
    : SpeRefreshAndLoadViewController(initNoNeedAutoRefresh, kit::TableViewStyle::Plain, false, false, false) {}

void InformationViewController::viewDidLoad() {
  SpeRefreshAndLoadViewController::viewDidLoad();
  setTitle(kTitle);
}

void InformationViewController::backBtnToClicked() {
  if (auto delegate = mDelegate.lock()) delegate->onShowLeftView();
}

}  // namespace hl
