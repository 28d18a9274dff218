#include "community/ActivityViewController.h"

#include "community/CommunityCounts.h"
#include "kit/foundation/UserDefaults.h"
#include "ui/PubllicMaskViewHelper.h"

namespace hl {

void ActivityViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
}

bool ActivityViewController::openActivity(const std::string& activityId) {
  if (kit::UserDefaults::standard().boolForKey("KEY_IS_TOURIST")) {
    PubllicMaskViewHelper::showTipViewWith(std::string(kTouristText), view(), 1);
    return false;
  }
  community::countActivityVisit(activityId);
  return true;
}

}  // namespace hl
