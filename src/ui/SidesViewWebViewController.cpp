#include "ui/SidesViewWebViewController.h"

#include <utility>

#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "ui/WebViewViewController.h"

namespace hl {

SidesViewWebViewController::SidesViewWebViewController(std::string actionUrl) : m_actionUrl(std::move(actionUrl)) {}

void SidesViewWebViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  const kit::Rect screen = kit::Screen::mainBounds();
  m_titleLabel->setText(m_titleText.value_or(""));
  if (m_titleText == WebViewViewController::kPointsTitle) {
    m_ruleBtn = std::make_shared<kit::Button>(kit::Rect(screen.width() - 70, 32, 70, 20));
    m_ruleBtn->setTitle(WebViewViewController::kRuleTitle);
    if (auto label = m_ruleBtn->titleLabel()) label->setFont(kit::Font::system(14));
    m_ruleBtn->setBackgroundColor(kit::Color::clear());
    std::weak_ptr<kit::ViewController> weak = weak_from_this();
    m_ruleBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
      if (auto self = std::dynamic_pointer_cast<SidesViewWebViewController>(weak.lock())) self->ruleBtnClick();
    });
    view()->addSubview(m_ruleBtn);
  }

  m_webView = std::make_shared<kit::WebView>(
      kit::Rect(0, kBarHeight, navigationBG->frame().width(), screen.height() - kBarHeight));
  m_webView->setDelegate(std::static_pointer_cast<kit::WebViewDelegate>(kit::shared_from(this)));
  view()->addSubview(m_webView);
  kit::net::HttpRequest request;
  request.url = m_actionUrl;
  m_webView->loadRequest(std::move(request));
}

void SidesViewWebViewController::ruleBtnClick() {
  auto rule = std::make_shared<SidesViewWebViewController>(WebViewViewController::ruleAddress());
  rule->setTitleText(std::string(WebViewViewController::kRuleTitle));
  if (auto navigation = navigationController()) navigation->pushViewController(rule, true);
}

}  // namespace hl
