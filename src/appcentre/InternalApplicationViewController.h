#pragma once
// The application-centre tab of teachers and parents. For now it is the tab page
// the main tab bar needs: a titled page whose top-left button asks the tab bar to
// open the side menu, and its link to the tab bar. The applications come with the
// application centre's own work.
//
// Owned by the main tab bar. Main thread only.
#include <memory>
#include <string>

#include "app/TabbarBaseViewController.h"

namespace hl {

class MainTabBarViewController;

class InternalApplicationViewController : public TabbarBaseViewController {
 public:
  // A page with the 49-point gap of the tab bar.
  InternalApplicationViewController();
  ~InternalApplicationViewController() override;

  void viewDidLoad() override;
  // Asks mDelegate to open the side menu.
  void backBtnToClicked() override;

  std::weak_ptr<BaseViewControllerDelegate> mDelegate;
  std::weak_ptr<MainTabBarViewController> parentVc;
};

}  // namespace hl
