#pragma once
// The side-menu container that a successful login pushes onto the window's
// stack. For now it is the container only: a base screen whose own bar is
// hidden (the pages inside it draw their own), holding the main view wrapped in
// the app's navigation controller, with the account it was made for and the
// logout back to the login screen. Its menu comes with the side menu's own work.
// As a container it never reacts to forced logouts or pop-ups itself: the screen
// shown inside it does.
//
// Owned by the window's navigation controller. Main thread only.
#include <memory>
#include <string>

#include "app/BaseViewController.h"
#include "kit/ui/Image.h"

namespace hl {

class ZQNavigationController;

class SideslipViewController : public BaseViewController {
 public:
  SideslipViewController() = default;
  // initWithLeftView:andMainView:andRightView:andBackgroundImage:account: the main
  // view is wrapped in the app's navigation controller; the side views and the
  // background image may be null.
  SideslipViewController(std::shared_ptr<kit::ViewController> leftView, std::shared_ptr<kit::ViewController> mainView,
                         std::shared_ptr<kit::ViewController> rightView, kit::ImagePtr backgroundImage,
                         std::string account);

  void viewDidLoad() override;

  const std::string& account() const { return m_account; }
  std::shared_ptr<ZQNavigationController> mainNavigationController() const { return m_mainNavigation; }

  // Logs out of the instant-messaging service, clears the handed-over sign-on keys,
  // removes KEY_IS_LOGINED and pops to the login screen.
  void logout();

 private:
  std::shared_ptr<kit::ViewController> m_leftView;
  std::shared_ptr<kit::ViewController> m_rightView;
  kit::ImagePtr m_backgroundImage;
  std::shared_ptr<ZQNavigationController> m_mainNavigation;
  std::string m_account;
};

}  // namespace hl
