#include "feed/DrelClassPlusHomePageViewController.h"

namespace hl {

DrelClassPlusHomePageViewController::DrelClassPlusHomePageViewController() : TabbarBaseViewController(true) {}

DrelClassPlusHomePageViewController::~DrelClassPlusHomePageViewController() = default;

void DrelClassPlusHomePageViewController::viewDidLoad() {
  TabbarBaseViewController::viewDidLoad();
  // The tab bar titled the page before its bar was made.
  setTitle(title());
}

void DrelClassPlusHomePageViewController::backBtnToClicked() {
  if (auto delegate = mDelegate.lock()) delegate->onShowLeftView();
}

}  // namespace hl
