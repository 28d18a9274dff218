#include "messages/HomeAndeSchoolViewController.h"

namespace hl {

HomeAndeSchoolViewController::HomeAndeSchoolViewController() : TabbarBaseViewController(true) {}

HomeAndeSchoolViewController::~HomeAndeSchoolViewController() = default;

void HomeAndeSchoolViewController::viewDidLoad() {
  TabbarBaseViewController::viewDidLoad();
  // The tab bar titled the page before its bar was made.
  setTitle(title());
}

void HomeAndeSchoolViewController::backBtnToClicked() {
  if (auto delegate = mDelegate.lock()) delegate->onShowLeftView();
}

}  // namespace hl
