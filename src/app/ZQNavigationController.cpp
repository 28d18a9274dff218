/*
 * Hides the navigation bar once the view has loaded and gives it the image whose name the user
 * defaults hold for the current user.
 */
#include "app/ZQNavigationController.h"

#include "kit/foundation/UserDefaults.h"
#include "kit/ui/Device.h"
#include "kit/ui/Image.h"
#include "kit/ui/NavigationBar.h"
#include "store/LoginUserUtil.h"

namespace hl {

std::string ZQNavigationController::navigationBackgroundKey() {
  // Without a current user the key begins with "(null)".
  return LoginUserUtil::nameOfCurrentLoginer().value_or("(null)") + "KEY_IMAGE_FOR_NAVIGATION_BACKGROUND";
}

void ZQNavigationController::viewDidLoad() {
  NavigationController::viewDidLoad();
  setNavigationBarHidden(true);
  std::optional<std::string> image = kit::UserDefaults::standard().stringForKey(navigationBackgroundKey());
  navigationBar()->setBackgroundImage(image ? kit::Image::named(*image) : nullptr, kit::BarMetrics::Default);
  // From system version 7 on, the bar is made opaque and content no longer extends beneath it.
  if (kit::Device::systemVersionNumber() >= 7.0) {
    navigationBar()->setTranslucent(false);
    setEdgesForExtendedLayout(kit::rectEdge::None);
    setExtendedLayoutIncludesOpaqueBars(false);
    setModalPresentationCapturesStatusBarAppearance(false);
  }
}

}  // namespace hl
