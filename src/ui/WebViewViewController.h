#pragma once
// One web address shown inside the app's frame: the pages of internal applications
// (posted with the application's token), the pages behind advertisements and the
// platform's help and rule pages (posted with the signed advert form), and plain
// pages (a GET). Tokens and signed identities go only to the platform's hosts; a
// page elsewhere still opens, without them. With the title "我的Kirot" the bar also
// offers the points-rule page.
//
// A base screen and the delegate of its web view. Owned by the navigation
// controller that shows it. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/BaseViewController.h"
#include "feed/ShareInformationDTO.h"
#include "kit/net/Http.h"
#include "kit/ui/Button.h"
#include "kit/web/WebView.h"

namespace hl {

class WebViewViewController : public BaseViewController, public kit::WebViewDelegate {
 public:
  static constexpr const char* kPointsTitle = "我的Kirot";
  static constexpr const char* kRuleTitle = "Kirot规则";
  static constexpr const char* kRulePath = "ucenter/help/html5/toJifenHelp";
  static constexpr const char* kAdvertOrigin = "activitys";

  // --- Creation ------------------------------------------------------------------------------
  // initWithParameter:monitorParam:fromAdv: — the address, the monitor text ("1"
  // asks for the signed form when the page comes from an advertisement) and the
  // advert flag.
  WebViewViewController(std::string actionUrl, std::string monitorParam, bool isFromAdv);
  // …shareInfo: the same with the shareable item.
  WebViewViewController(std::string actionUrl, std::string monitorParam, bool isFromAdv, ShareInformationDTO shareInfo);

  // Set before the screen is shown. A token of nullopt or "" counts as empty.
  void setAppToken(std::optional<std::string> appToken) { m_appToken = std::move(appToken); }
  void setAppName(std::optional<std::string> appName) { m_appName = std::move(appName); }
  void setTitleText(std::optional<std::string> titleText) { m_titleText = std::move(titleText); }
  void setShareDto(ShareInformationDTO shareDto) { m_shareDto = std::move(shareDto); }

  const std::string& actionUrl() const { return m_actionUrl; }
  const std::string& monitorParam() const { return m_monitorParam; }
  bool isFromAdv() const { return m_isFromAdv; }
  const std::optional<std::string>& appToken() const { return m_appToken; }
  const std::optional<std::string>& appName() const { return m_appName; }
  const std::optional<std::string>& titleText() const { return m_titleText; }
  const ShareInformationDTO& shareDto() const { return m_shareDto; }

  // --- The screen ----------------------------------------------------------------------------
  // Title and back rules, the points-rule button, the web view, then the load.
  void viewDidLoad() override;
  // Made on first use, with this screen as delegate, in the screen's view.
  std::shared_ptr<kit::WebView> currentWebView();
  std::shared_ptr<kit::Button> ruleBtn() const { return m_ruleBtn; }

  // Both leave the screen (pop, animated).
  void returnBtnToClicked();
  void offBtnClick();
  // Opens the points-rule page (signed form).
  void ruleBtnClick();

  // The request the page is loaded with: the token form, the signed advert form or
  // a GET (see the class comment for the hosts). Stores "" as the token when it
  // is empty.
  kit::net::HttpRequest pageRequest();
  // The signed page request of `url` ("extend=…&origin=activitys&sig=…", each value
  // escaped, no header of its own) when `url` is on a platform host; a plain GET
  // otherwise.
  static kit::net::HttpRequest signedPageRequest(const std::string& url);

  // --- Shared helpers -------------------------------------------------------------------------
  // The platform's URL escaping of a form value: everything but ASCII letters,
  // digits and "-_.*" as %XX (UTF-8); nullopt for text that is not UTF-8.
  static std::optional<std::string> escapeFormValue(std::string_view value);
  // The platform's web base address (no trailing "/"): the setting
  // "webScreens.webBase", else the content server's address + "/marlipo".
  static std::string webBaseAddress();
  // The points-rule page's address.
  static std::string ruleAddress();

 protected:
  // The bar's own back button, when the base's is hidden.
  std::shared_ptr<kit::Button> m_returnBtn;

 private:
  std::string m_actionUrl;
  std::string m_monitorParam;
  bool m_isFromAdv = false;
  std::optional<std::string> m_appToken;
  std::optional<std::string> m_appName;
  std::optional<std::string> m_titleText;
  ShareInformationDTO m_shareDto;
  std::shared_ptr<kit::WebView> m_webView;
  std::shared_ptr<kit::Button> m_ruleBtn;
};

}  // namespace hl
