/*
 * Shows a web application below the title bar, opened by a POST request that can carry the access
 * token. The title, the address and the token are read once in viewDidLoad, so later changes do
 * not reach the loaded page. The back button walks through the web view's history before it leaves
 * the screen.
 */
#include "appcentre/GroupApplicationAuthorizationViewController.h"

#include "appcentre/InternalApplicationDetailViewController.h"
#include "kit/ui/Image.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "platform/HttpConnctionManager.h"

namespace hl {

GroupApplicationAuthorizationViewController::GroupApplicationAuthorizationViewController(std::string actionUrl,
                                                                                         std::string monitorParam,
                                                                                         bool isFromAdv)
    : m_actionUrl(std::move(actionUrl)) {
  (void)monitorParam;
  (void)isFromAdv;
}

void GroupApplicationAuthorizationViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(m_appName);
  hideBtns();
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  m_returnBtn = std::make_shared<kit::Button>(kit::Rect(0, 0, 70, kBarHeight));
  m_returnBtn->setImage(kit::Image::named("back"));
  m_returnBtn->setImageEdgeInsets(kit::EdgeInsets{30, 10, 10, 34});
  m_returnBtn->setBackgroundColor(kit::Color::clear());
  m_returnBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto screen = std::dynamic_pointer_cast<GroupApplicationAuthorizationViewController>(weak.lock())) {
      screen->returnBtnToClicked();
    }
  });
  view()->addSubview(m_returnBtn);
  view()->setBackgroundColor(kit::Color::whiteColor());
  const kit::Rect screen = kit::Screen::mainBounds();
  // Without a navigation background the bar's fixed height is used, so the web view still starts
  // below the bar and takes the rest of the screen.
  const double top = navigationBG ? navigationBG->frame().maxY() : kBarHeight;
  currentWebView()->setFrame(kit::Rect(0, top, screen.width(), screen.height() - top));
  currentWebView()->loadRequest(pageRequest());
}

// The view is made on the first call and kept. The delegate needs a shared pointer to this page,
// so the call must not come from the constructor.
std::shared_ptr<kit::WebView> GroupApplicationAuthorizationViewController::currentWebView() {
  if (!m_webView) {
    m_webView = std::make_shared<kit::WebView>();
    m_webView->setDelegate(std::static_pointer_cast<kit::WebViewDelegate>(kit::shared_from(this)));
    view()->addSubview(m_webView);
  }
  return m_webView;
}

kit::net::HttpRequest GroupApplicationAuthorizationViewController::pageRequest() const {
  kit::net::HttpRequest request;
  request.method = "POST";
  request.url = m_actionUrl;
  // The access token stays home when the page is not the platform's. A token given
  // empty is still posted, with its empty value.
  if (m_appToken && HttpConnctionManager::isPlatformURL(m_actionUrl)) {
    // Escaping keeps the token within its form field: "a&b" is sent as accesstoken=a%26b and does
    // not start a second field.
    request.body = "accesstoken=" + InternalApplicationDetailViewController::encodeAppToken(*m_appToken);
  }
  return request;
}

void GroupApplicationAuthorizationViewController::returnBtnToClicked() {
  // The member is read directly, because currentWebView() would create a web view just to ask for
  // its history.
  if (m_webView && m_webView->canGoBack()) return m_webView->goBack();
  if (auto navigation = navigationController()) navigation->popViewController(true);
}

}  // namespace hl
