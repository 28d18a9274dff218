#pragma once
// The skin chooser: three colour skins. Choosing one stores its bar and page
// pictures under the account's two skin keys and posts "KEY_CHANAGE_SKIN", which
// every base screen alive follows. Nothing in the app opens it yet.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <memory>
#include <vector>

#include "app/TabbarBaseViewController.h"

namespace kit {
class Button;
}  // namespace kit

namespace hl {

class ChangeSkinViewController : public TabbarBaseViewController {
 public:
  static constexpr const char* kTitle = "主题设置";
  static constexpr const char* KEY_CHANAGE_SKIN = "KEY_CHANAGE_SKIN";
  static constexpr const char* KEY_IMAGE_FOR_NAVIGATION_BACKGROUND = "KEY_IMAGE_FOR_NAVIGATION_BACKGROUND";
  static constexpr const char* KEY_IMAGE_FOR_VC_BACKGROUND = "KEY_IMAGE_FOR_VC_BACKGROUND";

  // One skin of the table, by tag.
  struct Skin {
    const char* normalPicture;
    const char* selectedPicture;
    const char* label;
    const char* navigationPicture;
    const char* backgroundPicture;
  };
  static const std::vector<Skin>& skins();

  ChangeSkinViewController() = default;

  void viewDidLoad() override;
  // Stores the skin of the button's tag (0 to 2), takes it on this page and posts
  // the skin notification.
  void selectBtnClicked(kit::Button& button);

  const std::vector<std::shared_ptr<kit::Button>>& skinButtons() const { return m_buttons; }

 private:
  std::vector<std::shared_ptr<kit::Button>> m_buttons;
};

}  // namespace hl
