#include "messages/PHomeAndeSchoolViewController.h"

namespace hl {

PHomeAndeSchoolViewController::PHomeAndeSchoolViewController() : TabbarBaseViewController(true) {}

PHomeAndeSchoolViewController::~PHomeAndeSchoolViewController() = default;

void PHomeAndeSchoolViewController::viewDidLoad() {
  TabbarBaseViewController::viewDidLoad();
  // The tab bar titled the page before its bar was made.
  setTitle(title());
}

void PHomeAndeSchoolViewController::backBtnToClicked() {
  if (auto delegate = mDelegate.lock()) delegate->onShowLeftView();
}

}  // namespace hl
