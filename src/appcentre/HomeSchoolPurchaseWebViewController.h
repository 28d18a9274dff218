#pragma once
// "开通服务": the page on which a parent opens a paid home-school service. It loads
// the service's purchase page by a POST carrying the user's token ("token=…",
// escaped), and its back button goes on to the home-school page the service
// belongs to, pushed over this one. The token goes only to the platform's hosts: a
// page elsewhere is posted "token=" and still opens. Nothing in the app opens it.
//
// Owned by its navigation controller. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "app/BaseViewController.h"
#include "kit/net/Http.h"
#include "kit/ui/IndexPath.h"
#include "kit/web/WebView.h"

namespace hl {

class HomeSchoolPurchaseWebViewController : public BaseViewController, public kit::WebViewDelegate {
 public:
  static constexpr const char* kPageTitle = "开通服务";

  HomeSchoolPurchaseWebViewController() = default;
  HomeSchoolPurchaseWebViewController(std::string actionUrl, std::optional<std::string> appToken);

  void viewDidLoad() override;
  // Pushes the parent home-school page of `indexPath`; the purchase page stays below.
  void backBtnToClicked() override;

  // The purchase page's request: a POST of "token=%@" with the token escaped.
  kit::net::HttpRequest purchaseRequest() const;
  std::shared_ptr<kit::WebView> currentWebView();

  std::string actionUrl;
  std::optional<std::string> appToken;
  kit::IndexPath indexPath;

 private:
  std::shared_ptr<kit::WebView> m_webView;
};

}  // namespace hl
