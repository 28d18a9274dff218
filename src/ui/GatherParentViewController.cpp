/*
 * Loads one page into a web view and keeps a waiting tip over the screen meanwhile. viewDidLoad
 * builds the web view, shows the tip and starts the request; the two delegate callbacks, for
 * success and failure, both take the tip down.
 */
#include "ui/GatherParentViewController.h"

#include "kit/foundation/Config.h"
#include "kit/ui/Device.h"
#include "kit/ui/Screen.h"
#include "ui/PubllicMaskViewHelper.h"

namespace hl {

void GatherParentViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
  m_titleLabel->setTextColor(kit::Color::black());
  view()->setBackgroundColor(kit::Color::rgb255(248, 248, 240));

  const kit::Rect screen = kit::Screen::mainBounds();
  // From system version 7 on, 20 more points are kept free, 69 in all instead of 49.
  const double bottom = 49 + (kit::Device::systemVersionNumber() >= 7.0 ? 20 : 0);
  m_webView =
      std::make_shared<kit::WebView>(kit::Rect(0, kBarHeight, screen.width(), screen.height() - kBarHeight - bottom));
  m_webView->setDelegate(std::static_pointer_cast<kit::WebViewDelegate>(kit::shared_from(this)));
  view()->addSubview(m_webView);

  // Shown before the request starts, so a callback that comes quickly finds a tip to hide.
  PubllicMaskViewHelper::showTipViewWith(std::string(kLoadingText), view(), kLoadingSeconds);
  kit::net::HttpRequest request;
  request.url = parentsSiteAddress();
  m_webView->loadRequest(std::move(request));
}

void GatherParentViewController::webViewDidFinishLoad(kit::WebView& webView) {
  (void)webView;
  PubllicMaskViewHelper::hideView(view(), true);
}

void GatherParentViewController::didFailLoadWithError(kit::WebView& webView, const kit::net::Error& error) {
  (void)webView;
  (void)error;
  PubllicMaskViewHelper::hideView(view(), true);
}

std::string GatherParentViewController::parentsSiteAddress() {
  const kit::Config& config = kit::Config::shared();
  std::string site = config.string("webScreens.parentsSite");
  // A configured address is returned as it stands, without the path added below.
  if (!site.empty()) return site;
  site = config.string("servers.content.scheme", "http") + "://" + config.string("servers.content.host", "127.0.0.1");
  const std::int64_t port = config.integer("servers.content.port", 0);
  // Zero or a negative port leaves the port out; 8080 would add ":8080" before the path.
  if (port > 0) site += ":" + std::to_string(port);
  return site + "/parents/";
}

}  // namespace hl
