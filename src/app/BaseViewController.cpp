#include "app/BaseViewController.h"

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "ui/UIColorExpanded.h"

namespace hl {

void BaseViewController::viewDidLoad() {
  kit::ViewController::viewDidLoad();
  const double width = kit::Screen::mainBounds().width();
  m_navigationBG = std::make_shared<kit::View>(kit::Rect(0, 0, width, kBarHeight));
  m_navigationBG->setBackgroundColor(Expanded::colorWithHexString("#66CCFF").value_or(kit::Color::clear()));
  view()->addSubview(m_navigationBG);

  m_title = std::make_shared<kit::Label>(kit::Rect(0, 20, width, kBarHeight - 20));
  m_title->setTextColor(kit::Color::whiteColor());
  m_title->setFont(kit::Font::system(17));
  m_title->setTextAlignment(kit::TextAlignment::Center);
  m_navigationBG->addSubview(m_title);

  m_backBtn = std::make_shared<kit::Button>(kit::Rect(0, 0, 70, kBarHeight), kit::ButtonType::Custom);
  m_backBtn->setImage(kit::Image::named("back"));
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  m_backBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto self = std::static_pointer_cast<BaseViewController>(weak.lock())) self->backBtnToClicked();
  });
  m_navigationBG->addSubview(m_backBtn);
}

void BaseViewController::backBtnToClicked() {
  if (auto navigation = navigationController()) navigation->popViewController(true);
}

}  // namespace hl
