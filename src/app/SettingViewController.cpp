#include "app/SettingViewController.h"

#include "kit/foundation/UserDefaults.h"
#include "kit/ui/Application.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Window.h"

namespace hl {

SettingViewController::SettingViewController() { setTitle(kTitle); }

void SettingViewController::logout() {
  kit::UserDefaults& defaults = kit::UserDefaults::standard();
  if (auto remote = defaults.stringForKey("KEY_REMOTEID")) {
    defaults.setString("KEY_PREVIOUS_REMOTEID", *remote);
  } else {
    defaults.removeObjectForKey("KEY_PREVIOUS_REMOTEID");
  }
  defaults.removeObjectForKey("KEY_ZUV_TEL");
  defaults.removeObjectForKey("KEY_ZUV_NAME");
  defaults.removeObjectForKey("KEY_IS_LOGINED");

  // The login screen is the root of the window's stack, below the frame that holds
  // this screen.
  kit::Application& app = kit::Application::shared();
  std::shared_ptr<kit::Window> window;
  if (auto delegate = app.delegate()) window = delegate->window();
  if (!window) window = app.keyWindow();
  if (!window) return;
  if (auto navigation = std::dynamic_pointer_cast<kit::NavigationController>(window->rootViewController())) {
    navigation->popToRootViewController(true);
  }
}

}  // namespace hl
