#include "appcentre/InternalApplicationViewController.h"

namespace hl {

InternalApplicationViewController::InternalApplicationViewController() : TabbarBaseViewController(true) {}

InternalApplicationViewController::~InternalApplicationViewController() = default;

void InternalApplicationViewController::viewDidLoad() {
  TabbarBaseViewController::viewDidLoad();
  // The tab bar titled the page before its bar was made.
  setTitle(title());
}

void InternalApplicationViewController::backBtnToClicked() {
  if (auto delegate = mDelegate.lock()) delegate->onShowLeftView();
}

}  // namespace hl
