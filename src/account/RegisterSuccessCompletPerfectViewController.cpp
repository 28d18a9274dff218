/*
 * Builds the page in one pass from top to bottom when its view loads, placing each element from
 * the bottom edge of the one before it. Both buttons end in a newly built frame pushed on the
 * navigation stack; the profile button then puts a second page on top of it. The account name is
 * read when a button is pressed, so it may be set after the view has loaded.
 */
#include "account/RegisterSuccessCompletPerfectViewController.h"

#include "app/MainTabBarViewController.h"
#include "app/SideslipViewController.h"
#include "contacts/PersonalDetailViewController.h"
#include "kit/ui/Image.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "ui/UIColorExpanded.h"

namespace hl {

RegisterSuccessCompletPerfectViewController::RegisterSuccessCompletPerfectViewController() = default;

RegisterSuccessCompletPerfectViewController::~RegisterSuccessCompletPerfectViewController() = default;

void RegisterSuccessCompletPerfectViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle("注册账户");
  view()->setBackgroundColor(Expanded::colorWithHexString("EFFAFE").value_or(kit::Color::whiteColor()));
  const double width = kit::Screen::mainBounds().width();

  m_successImage = std::make_shared<kit::ImageView>();
  // At a width of 320 the picture starts at x = (320 - 150) * 0.5 = 85. navigationBG must exist by
  // now, because the whole column hangs from its bottom edge.
  m_successImage->setFrame(kit::Rect((width - 150) * 0.5, navigationBG->frame().maxY(), 150, 200));
  m_successImage->setImage(kit::Image::named("agree-30@2x"));
  m_successImage->setBackgroundColor(kit::Color::clear());
  view()->addSubview(m_successImage);

  m_remindInfoLabel = std::make_shared<kit::Label>();
  m_remindInfoLabel->setFrame(kit::Rect(0, m_successImage->frame().maxY() + 10, width, 50));
  m_remindInfoLabel->setText("您已成功注册!\n您可以完善资料,或者到处转转");
  m_remindInfoLabel->setTextColor(kit::Color::rgba(1, 0, 0));
  // Zero lifts the line limit, so the line break inside the text takes effect.
  m_remindInfoLabel->setNumberOfLines(0);
  m_remindInfoLabel->setLineBreakMode(kit::LineBreak::WordWrap);
  m_remindInfoLabel->setTextAlignment(kit::TextAlignment::Center);
  view()->addSubview(m_remindInfoLabel);

  m_perfectInfoBtn = std::make_shared<kit::Button>();
  m_perfectInfoBtn->setFrame(kit::Rect(22, m_remindInfoLabel->frame().maxY() + 50, width - 45, 35));
  m_perfectInfoBtn->setTitle("完善资料");
  m_perfectInfoBtn->setBackgroundImage(kit::Image::named("roundRect-10"));
  // The action holds a bare this: a shared pointer would close a cycle from the controller through
  // its button back to itself.
  m_perfectInfoBtn->addAction(kit::controlEvent::TouchUpInside, [this](kit::Control&) { perfectInfoBtnAction(); });
  view()->addSubview(m_perfectInfoBtn);

  m_gotoMainView = std::make_shared<kit::Button>();
  m_gotoMainView->setFrame(kit::Rect(22, m_perfectInfoBtn->frame().maxY() + 15, width - 45, 35));
  m_gotoMainView->setTitle("返回首页");
  m_gotoMainView->setTitleColor(kit::Color::black());
  m_gotoMainView->setBackgroundImage(kit::Image::named("roundRec-10-copy"));
  m_gotoMainView->addAction(kit::controlEvent::TouchUpInside, [this](kit::Control&) { gotoMainViewAction(); });
  view()->addSubview(m_gotoMainView);
}

std::shared_ptr<kit::ViewController> RegisterSuccessCompletPerfectViewController::makeFrame() const {
  return std::make_shared<SideslipViewController>(nullptr, std::make_shared<MainTabBarViewController>(), nullptr,
                                                  nullptr, accountName);
}

void RegisterSuccessCompletPerfectViewController::perfectInfoBtnAction() {
  auto navigation = navigationController();
  if (!navigation) return;
  // The frame goes under the profile page, so going back from the profile lands on the main
  // screens and not on this page.
  navigation->pushViewController(makeFrame(), false);
  navigation->pushViewController(std::make_shared<PersonalDetailViewController>(), true);
}

void RegisterSuccessCompletPerfectViewController::gotoMainViewAction() {
  if (auto navigation = navigationController()) navigation->pushViewController(makeFrame(), true);
}

}  // namespace hl
