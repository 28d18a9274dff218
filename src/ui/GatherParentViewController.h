#pragma once
// The parents' site in a web view below the bar, with the tip "正在加载..." until
// the page has loaded or failed (at most 20 s). Nothing in the system opens it.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <memory>
#include <string>

#include "app/BaseViewController.h"
#include "kit/web/WebView.h"

namespace hl {

class GatherParentViewController : public BaseViewController, public kit::WebViewDelegate {
 public:
  static constexpr const char* kTitle = "Farlow";
  static constexpr const char* kLoadingText = "正在加载...";
  static constexpr long kLoadingSeconds = 20;

  void viewDidLoad() override;
  std::shared_ptr<kit::WebView> currentWebView() const { return m_webView; }

  void webViewDidFinishLoad(kit::WebView& webView) override;
  void didFailLoadWithError(kit::WebView& webView, const kit::net::Error& error) override;

  // The parents' site: the setting "webScreens.parentsSite", else the content
  // server's "/parents/".
  static std::string parentsSiteAddress();

 private:
  std::shared_ptr<kit::WebView> m_webView;
};

}  // namespace hl
