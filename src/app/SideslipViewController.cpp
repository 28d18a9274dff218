#include "app/SideslipViewController.h"

#include "app/ZQNavigationController.h"
#include "chat/IMServerManager.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/NavigationController.h"

namespace hl {

SideslipViewController::SideslipViewController(std::shared_ptr<kit::ViewController> leftView,
                                               std::shared_ptr<kit::ViewController> mainView,
                                               std::shared_ptr<kit::ViewController> rightView,
                                               kit::ImagePtr backgroundImage, std::string account)
    : m_leftView(std::move(leftView)),
      m_rightView(std::move(rightView)),
      m_backgroundImage(std::move(backgroundImage)),
      m_account(std::move(account)) {
  if (mainView) m_mainNavigation = std::make_shared<ZQNavigationController>(mainView);
}

void SideslipViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  navigationBG->setHidden(true);
  hideBtns();
  if (m_mainNavigation) {
    addChildViewController(m_mainNavigation);
    m_mainNavigation->view()->setFrame(view()->bounds());
    view()->addSubview(m_mainNavigation->view());
  }
}

void SideslipViewController::logout() {
  IMServerManager::sharedInstance().logoutFromIMServer();
  kit::UserDefaults& defaults = kit::UserDefaults::standard();
  defaults.removeObjectForKey("KEY_ZUV_TEL");
  defaults.removeObjectForKey("KEY_ZUV_NAME");
  defaults.removeObjectForKey("KEY_IS_LOGINED");
  if (auto navigation = navigationController()) navigation->popToRootViewController(true);
}

}  // namespace hl
