#pragma once
// The app's navigation controller: the window's root, holding the login screen and
// everything pushed after a login. Its own bar stays hidden (every screen draws its
// own); it carries the account's navigation background image for screens that show
// the bar. No state of its own.
//
// Owned by the window. Main thread only.
#include <memory>

#include "kit/ui/NavigationController.h"

namespace hl {

class ZQNavigationController : public kit::NavigationController {
 public:
  ZQNavigationController() = default;
  explicit ZQNavigationController(const std::shared_ptr<kit::ViewController>& root) : NavigationController(root) {}

  void viewDidLoad() override;

  // The user-defaults key of the account's navigation background image.
  static std::string navigationBackgroundKey();
};

}  // namespace hl
