#pragma once
// The main view of a signed-in user: a four-tab container whose pages follow the
// login select type ("1" teacher side, "2" parent side). For now it holds what the
// login needs of it: the four tabs with their titles and images, each a plain tab
// page, home-school selected; loading it sets the automatic-login flag and logs in
// to the instant-messaging service. The real pages, the custom bar and the group
// sync come with the tab bar's own work.
//
// Owned by the side-menu container's navigation controller. Main thread only.
#include <string>

#include "kit/ui/TabBarController.h"

namespace hl {

class MainTabBarViewController : public kit::TabBarController {
 public:
  // The tabs of the current login select type; none for any other select type.
  MainTabBarViewController();
  // Stores "1" under KEY_IS_LOGINED and logs in to the instant-messaging service.
  void viewDidLoad() override;

  // The title of tab `index` for a select type.
  static std::string tabTitle(int index, const std::string& selectType);
};

}  // namespace hl
