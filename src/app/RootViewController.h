#pragma once
// A navigation controller whose view turns red when it loads. Nothing in the app
// makes one. Owned by whoever shows it. Main thread only.
#include "app/ZQNavigationController.h"

namespace hl {

class RootViewController : public ZQNavigationController {
 public:
  using ZQNavigationController::ZQNavigationController;
  void viewDidLoad() override;
};

}  // namespace hl
