#include "contacts/PersonalDetailViewController.h"

#include "store/LoginUserUtil.h"

namespace hl {

PersonalDetailViewController::PersonalDetailViewController() = default;

PersonalDetailViewController::~PersonalDetailViewController() = default;

std::string PersonalDetailViewController::profileName() const {
  return LoginUserUtil::nameOfCurrentLoginer().value_or("");
}

void PersonalDetailViewController::viewDidDisappear(bool animated) {
  BaseViewController::viewDidDisappear(animated);
  if (auto target = delegate.lock()) target->updateSidesAcountName(profileName());
}

}  // namespace hl
