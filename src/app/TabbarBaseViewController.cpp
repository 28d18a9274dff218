#include "app/TabbarBaseViewController.h"

#include "kit/ui/Application.h"
#include "kit/ui/Device.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/View.h"

namespace hl {

TabbarBaseViewController::TabbarBaseViewController() : TabbarBaseViewController(false) {}

TabbarBaseViewController::TabbarBaseViewController(bool isNeedBottm) : m_needBottom(isNeedBottm) {}

TabbarBaseViewController::~TabbarBaseViewController() = default;

void TabbarBaseViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  // The skin observation is the base's: it was made in the initialiser, lasts
  // as long as the screen and reaches this class's changeSkin.
  view()->setBackgroundColor(kit::Color::whiteColor());

  const kit::Rect screen = kit::Screen::mainBounds();
  const double y = kit::Device::systemVersionNumber() >= 7.0 ? 64 : 84;
  const double bottom = m_needBottom ? kBottomBarHeight : 0;
  m_bgView = std::make_shared<kit::ImageView>(kit::Rect(0, y, screen.width(), screen.height() - y - bottom));
  m_bgView->setBackgroundColor(kit::Color::whiteColor());
  m_bgView->setUserInteractionEnabled(true);

  if (auto title = titleLabel()) {
    const kit::Rect frame = title->frame();
    title->setFrame(kit::Rect((screen.width() - 200) / 2, frame.y(), 200, frame.height()));
  }
  view()->addSubview(m_bgView);
}

void TabbarBaseViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  kit::Application::shared().setStatusBarHidden(false);
}

void TabbarBaseViewController::changeSkin() {
  kit::ImagePtr bar = skinImage("KEY_IMAGE_FOR_NAVIGATION_BACKGROUND");
  view()->setBackgroundColor(bar ? kit::Color::pattern(bar->name()) : kit::Color::clear());
  if (m_bgView) m_bgView->setImage(skinImage("KEY_IMAGE_FOR_VC_BACKGROUND"));
}

}  // namespace hl
