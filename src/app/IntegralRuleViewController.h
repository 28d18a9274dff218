#pragma once
// The points rules: a web page of the content host. Opened from the points page.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <memory>
#include <string>

#include "app/BaseViewController.h"
#include "kit/web/WebView.h"

namespace hl {

class IntegralRuleViewController : public BaseViewController, public kit::WebViewDelegate {
 public:
  static constexpr const char* kTitle = "积分规则";
  static constexpr const char* kRulePath = "/activity/jfgz/jfgz.html";

  IntegralRuleViewController() = default;

  void viewDidLoad() override;
  // Made on first use below the bar, with this page as its delegate.
  std::shared_ptr<kit::WebView> ruleWenView();
  // The rules page on the content host of the configuration.
  static std::string ruleURL();

 private:
  std::shared_ptr<kit::WebView> m_ruleWenView;
};

}  // namespace hl
