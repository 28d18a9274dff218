#pragma once
// A company application's page: the address a company grant answered, loaded in a
// web view by a POST of "accesstoken=%@". A token that was given is posted even
// when the grant answered it empty ("accesstoken="); without one the body is empty.
// The token goes only to the platform's hosts; a page elsewhere still opens, with
// an empty form. Its back button walks back through the pages visited inside the
// web view before it leaves.
//
// Pushed by the opening rules; owned by the navigation controller. Main thread.
#include <memory>
#include <optional>
#include <string>

#include "app/BaseViewController.h"
#include "kit/net/Http.h"
#include "kit/ui/Button.h"
#include "kit/web/WebView.h"

namespace hl {

class GroupApplicationAuthorizationViewController : public BaseViewController, public kit::WebViewDelegate {
 public:
  // initWithParameter:monitorParam:fromAdv: — only the address is kept.
  GroupApplicationAuthorizationViewController(std::string actionUrl, std::string monitorParam, bool isFromAdv);

  void setAppToken(std::string appToken) { m_appToken = std::move(appToken); }
  void setAppName(std::string appName) { m_appName = std::move(appName); }
  const std::string& actionUrl() const { return m_actionUrl; }
  // Unset until the opener gives one (only an application that asks for its token).
  const std::optional<std::string>& appToken() const { return m_appToken; }

  void viewDidLoad() override;
  std::shared_ptr<kit::WebView> currentWebView();
  std::shared_ptr<kit::Button> returnBtn() const { return m_returnBtn; }
  // Back one page inside the web view, or pops the screen when there is none.
  void returnBtnToClicked();
  // The POST the page is loaded with.
  kit::net::HttpRequest pageRequest() const;

 private:
  std::string m_actionUrl;
  std::optional<std::string> m_appToken;
  std::string m_appName;
  std::shared_ptr<kit::WebView> m_webView;
  std::shared_ptr<kit::Button> m_returnBtn;
};

}  // namespace hl
