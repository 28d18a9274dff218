#pragma once
// The points page as a plain web page: its address fetched with a GET under the
// title text; with the title "我的Kirot" the bar offers the points-rule page,
// opened as another such screen (also a GET). Nothing in the system opens it.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "app/BaseViewController.h"
#include "kit/ui/Button.h"
#include "kit/web/WebView.h"

namespace hl {

class SidesViewWebViewController : public BaseViewController, public kit::WebViewDelegate {
 public:
  // initWithParameter: the address.
  explicit SidesViewWebViewController(std::string actionUrl);

  void setTitleText(std::optional<std::string> titleText) { m_titleText = std::move(titleText); }
  const std::optional<std::string>& titleText() const { return m_titleText; }
  const std::string& actionUrl() const { return m_actionUrl; }

  void viewDidLoad() override;
  std::shared_ptr<kit::WebView> currentWebView() const { return m_webView; }
  std::shared_ptr<kit::Button> ruleBtn() const { return m_ruleBtn; }
  // Opens the points-rule page.
  void ruleBtnClick();

 private:
  std::string m_actionUrl;
  std::optional<std::string> m_titleText;
  std::shared_ptr<kit::WebView> m_webView;
  std::shared_ptr<kit::Button> m_ruleBtn;
};

}  // namespace hl
