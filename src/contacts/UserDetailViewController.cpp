#include "contacts/UserDetailViewController.h"

#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"

namespace hl {

void UserDetailViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle("详细资料");
  view()->setBackgroundColor(kit::Color::whiteColor());
  auto name = std::make_shared<kit::Label>(kit::Rect(15, kBarHeight + 20, kit::Screen::mainBounds().width() - 30, 30));
  name->setFont(kit::Font::system(17));
  name->setText(m_record.friendName.value_or(""));
  view()->addSubview(name);
}

void UserDetailViewController::pushProfile(const std::shared_ptr<kit::NavigationController>& navigation,
                                           const std::string& userId, const std::string& name) {
  if (!navigation) return;
  AddFriendListDTO record;
  record.friendUserId = userId;
  record.friendName = name;
  auto profile = std::make_shared<UserDetailViewController>();
  profile->setMyNewFriendListDTO(record);
  navigation->pushViewController(profile, true);
}

}  // namespace hl
