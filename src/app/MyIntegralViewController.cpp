/*
 * Builds the points page once, when its view loads, from the login answer stored for the current
 * user. The user id comes from the defaults, and the balance and end date are read from the store,
 * so the page makes no request and does not follow later changes by itself. The controls are
 * placed by hand from the bar's height and the screen's size, and the buttons call back into the
 * controller through a weak pointer.
 */
#include "app/MyIntegralViewController.h"

#include "account/LoginReturnInfoDTO.h"
#include "app/IntegralRuleViewController.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/Button.h"
#include "kit/ui/Image.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "store/sqliteADO.h"
#include "ui/UIColorExpanded.h"

namespace hl {

void MyIntegralViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  view()->setBackgroundColor(kit::Color::whiteColor());
  if (m_titleLabel) m_titleLabel->setHidden(true);
  const kit::Rect screen = kit::Screen::mainBounds();
  const double top = kBarHeight;

  // Without a stored id the query runs with an empty one.
  const std::string userId = kit::UserDefaults::standard().stringForKey("KEY_REMOTEID").value_or("");
  const LoginReturnInfoDTO info = sqliteADO::queryLoginUserReturnInfo(userId);

  // 20 points from the top of the page's own area, below the navigation bar: at 20
  // from the screen's top the label would lie under the bar, where nobody sees it.
  m_scoreLabel = std::make_shared<kit::Label>(kit::Rect((screen.width() - 120) / 2, top + 20, 120, 24));
  // Without a stored login answer the labels end after their colon (no "(null)").
  m_scoreLabel->setText("我的积分:" + info.creditScore.value_or(""));
  m_scoreLabel->setFont(kit::Font::system(18));
  m_scoreLabel->setTextAlignment(kit::TextAlignment::Center);
  view()->addSubview(m_scoreLabel);

  // The score label ends at top + 44, which leaves 4 points between the two.
  m_endTimeLabel = std::make_shared<kit::Label>(kit::Rect((screen.width() - 200) / 2, top + 48, 200, 16));
  m_endTimeLabel->setText("有效期至:" + info.creditScoreEndtime.value_or(""));
  m_endTimeLabel->setFont(kit::Font::system(12));
  m_endTimeLabel->setTextAlignment(kit::TextAlignment::Center);
  view()->addSubview(m_endTimeLabel);

  // The view owns the buttons and the buttons own their actions. A strong pointer in an action
  // would close a circle and keep the page alive after it is popped.
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  auto rule = std::make_shared<kit::Button>(kit::Rect(screen.width() - 90, top + 20, 80, 24));
  rule->setTitle(kRuleTitle);
  rule->setTitleColor(kit::Color::black());
  rule->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto self = std::static_pointer_cast<MyIntegralViewController>(weak.lock())) self->ruleBtnAction();
  });
  view()->addSubview(rule);

  // A third of the way down the area below the bar.
  const double exchangeY = top + (screen.height() - top) / 3;
  auto exchange = std::make_shared<kit::Button>(kit::Rect((screen.width() - 215) / 2, exchangeY, 215, 60));
  exchange->setBackgroundImage(kit::Image::named("my_integral_image"));
  exchange->setTitle(kExchangeTitle);
  exchange->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto self = std::static_pointer_cast<MyIntegralViewController>(weak.lock())) self->intergralExchangeBtnAction();
  });
  view()->addSubview(exchange);

  // The picture is 60 points high, so the text follows 10 points below it.
  auto soon = std::make_shared<kit::Label>(kit::Rect(0, exchangeY + 70, screen.width(), 30));
  soon->setText(kComingSoon);
  soon->setTextColor(Expanded::colorWithHexString("#EB6100").value_or(kit::Color::black()));
  soon->setFont(kit::Font::system(20));
  soon->setTextAlignment(kit::TextAlignment::Center);
  view()->addSubview(soon);
}

void MyIntegralViewController::ruleBtnAction() {
  // A page shown outside a navigation controller has nowhere to push to, and the tap does nothing.
  if (auto navigation = navigationController()) {
    navigation->pushViewController(std::make_shared<IntegralRuleViewController>(), true);
  }
}

}  // namespace hl
