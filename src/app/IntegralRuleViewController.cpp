/*
 * Builds the address of the rules page from the configuration and loads it when the view has
 * loaded, in a web view made once on first use.
 */
#include "app/IntegralRuleViewController.h"

#include "kit/foundation/Config.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"

namespace hl {

std::string IntegralRuleViewController::ruleURL() {
  const kit::Config& config = kit::Config::shared();
  std::string site = config.string("servers.content.scheme", "http") + "://" +
                     config.string("servers.content.host", "127.0.0.1");
  const auto port = config.integer("servers.content.port", 0);
  // A port of 0, also the default, or below is left out, so the scheme's own port applies; 8080
  // would add ":8080" after the host.
  if (port > 0) site += ":" + std::to_string(port);
  return site + kRulePath;
}

void IntegralRuleViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
  view()->setBackgroundColor(kit::Color::whiteColor());
  kit::net::HttpRequest request;
  request.url = ruleURL();
  ruleWenView()->loadRequest(std::move(request));
}

std::shared_ptr<kit::WebView> IntegralRuleViewController::ruleWenView() {
  if (!m_ruleWenView) {
    const kit::Rect screen = kit::Screen::mainBounds();
    m_ruleWenView = std::make_shared<kit::WebView>(kit::Rect(0, kBarHeight, screen.width(), screen.height() - kBarHeight));
    // shared_from_this needs the page to be held by a shared_ptr already, so this must not be
    // called from the constructor.
    if (auto self = std::dynamic_pointer_cast<IntegralRuleViewController>(shared_from_this())) {
      m_ruleWenView->setDelegate(std::static_pointer_cast<kit::WebViewDelegate>(self));
    }
    view()->addSubview(m_ruleWenView);
  }
  return m_ruleWenView;
}

}  // namespace hl
