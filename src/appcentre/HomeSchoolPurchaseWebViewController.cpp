/*
 * Turns the stored address and optional token into a single POST and shows the answer in a web
 * view made on first use. viewDidLoad lays the web view out and then loads purchaseRequest into
 * it, so both fields must be set before the view loads. The back button leaves the web view's own
 * history alone and moves on to another screen.
 */
#include "appcentre/HomeSchoolPurchaseWebViewController.h"

#include "appcentre/InternalApplicationDetailViewController.h"
#include "kit/ui/Screen.h"
#include "messages/PHomeAndeSchoolViewController.h"
#include "platform/HttpConnctionManager.h"

namespace hl {

HomeSchoolPurchaseWebViewController::HomeSchoolPurchaseWebViewController(std::string actionUrl_,
                                                                         std::optional<std::string> appToken_)
    : actionUrl(std::move(actionUrl_)), appToken(std::move(appToken_)) {}

void HomeSchoolPurchaseWebViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kPageTitle);
  view()->setBackgroundColor(kit::Color::whiteColor());
  const kit::Rect screen = kit::Screen::mainBounds();
  currentWebView()->setFrame(kit::Rect(0, kBarHeight, screen.width(), screen.height() - kBarHeight));
  // What the page shows is what the user sees: no waiting view, no failure tip.
  currentWebView()->loadRequest(purchaseRequest());
}

kit::net::HttpRequest HomeSchoolPurchaseWebViewController::purchaseRequest() const {
  // The user's token stays home when the page is not the platform's own.
  const bool trusted = HttpConnctionManager::isPlatformURL(actionUrl);
  const std::string token = trusted ? appToken.value_or("") : std::string();
  kit::net::HttpRequest request;
  request.method = "POST";
  request.url = actionUrl;
  // Escaping keeps a token containing "&" or "+" in one piece, since both have a meaning of their
  // own in a form body.
  request.body = "token=" + InternalApplicationDetailViewController::encodeAppToken(token);
  return request;
}

std::shared_ptr<kit::WebView> HomeSchoolPurchaseWebViewController::currentWebView() {
  // Built once, on the first call. The delegate link needs this controller to be held by a
  // shared_ptr already, so don't call this from a constructor.
  if (!m_webView) {
    m_webView = std::make_shared<kit::WebView>();
    m_webView->setDelegate(std::static_pointer_cast<kit::WebViewDelegate>(kit::shared_from(this)));
    view()->addSubview(m_webView);
  }
  return m_webView;
}

void HomeSchoolPurchaseWebViewController::backBtnToClicked() {
  PHomeAndeSchoolSelector::selectHomeSchoolIndexPath(indexPath, shared_from_this());
}

}  // namespace hl
