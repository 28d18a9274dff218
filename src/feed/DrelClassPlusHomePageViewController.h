#pragma once
// The class-feed tab of teachers and parents. For now it is the tab page the main
// tab bar needs: a titled page whose top-left button asks the tab bar to open the
// side menu, and its link to the tab bar. The feed comes with the class feed's own
// work.
//
// Owned by the main tab bar. Main thread only.
#include <memory>
#include <string>

#include "app/TabbarBaseViewController.h"

namespace hl {

class MainTabBarViewController;

class DrelClassPlusHomePageViewController : public TabbarBaseViewController {
 public:
  // A page with the 49-point gap of the tab bar.
  DrelClassPlusHomePageViewController();
  ~DrelClassPlusHomePageViewController() override;

  void viewDidLoad() override;
  // Asks mDelegate to open the side menu.
  void backBtnToClicked() override;

  std::weak_ptr<BaseViewControllerDelegate> mDelegate;
  std::weak_ptr<MainTabBarViewController> parentVc;
};

}  // namespace hl
