#pragma once
// The settings screen. For now it holds what the login's logout path needs of it:
// the logout back to the login screen. Its rows and the other settings come with
// the settings' own work.
//
// Owned by the navigation controller that shows it. Main thread only.
#include "app/TabbarBaseViewController.h"

namespace hl {

class SettingViewController : public TabbarBaseViewController {
 public:
  static constexpr const char* kTitle = "设置";

  SettingViewController();

  // Copies KEY_REMOTEID to KEY_PREVIOUS_REMOTEID, clears the handed-over sign-on
  // keys, removes KEY_IS_LOGINED and pops the window's stack to the login screen.
  // The records, the account and the stored password stay.
  void logout();
};

}  // namespace hl
