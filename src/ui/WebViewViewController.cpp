/*
 * Chooses how a web address is requested and shows the page below the base screen's bar. The
 * values given by the setters are read in viewDidLoad, which builds the bar from the name and
 * title and then loads what pageRequest returns, so values set later miss that load. pageRequest
 * branches on the advert flag first and the monitor text second; signedPageRequest builds the
 * advert form. The static helpers use no screen state and can be called without one.
 */
#include "ui/WebViewViewController.h"

#include <utility>

#include "kit/foundation/Config.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "platform/HttpConnctionManager.h"
#include "platform/ZUVEncrypt.h"
#include "platform/valueCheck.h"
#include "store/sqliteADO.h"

namespace hl {

namespace {

// The address of a server of the settings ("servers.<name>"), without a path.
std::string webViewServerAddress(const std::string& name) {
  const kit::Config& config = kit::Config::shared();
  std::string address = config.string("servers." + name + ".scheme", "http") + "://" +
                        config.string("servers." + name + ".host", "127.0.0.1");
  const std::int64_t port = config.integer("servers." + name + ".port", 0);
  if (port > 0) address += ":" + std::to_string(port);
  return address;
}

kit::net::HttpRequest postRequest(const std::string& url, std::string body) {
  kit::net::HttpRequest request;
  request.method = "POST";
  request.url = url;
  request.body = std::move(body);
  return request;
}

kit::net::HttpRequest getRequest(const std::string& url) {
  kit::net::HttpRequest request;
  request.url = url;
  return request;
}

// The bar's back button of the web screens: the image "back" inset to its corner.
std::shared_ptr<kit::Button> makeBackButton() {
  auto button = std::make_shared<kit::Button>(kit::Rect(0, 0, 70, BaseViewController::kBarHeight));
  button->setImage(kit::Image::named("back"));
  button->setImageEdgeInsets(kit::EdgeInsets{30, 10, 10, 34});
  button->setBackgroundColor(kit::Color::clear());
  return button;
}

}  // namespace

// --- Creation ---------------------------------------------------------------------------------

WebViewViewController::WebViewViewController(std::string actionUrl, std::string monitorParam, bool isFromAdv)
    : m_actionUrl(std::move(actionUrl)), m_monitorParam(std::move(monitorParam)), m_isFromAdv(isFromAdv) {}

WebViewViewController::WebViewViewController(std::string actionUrl, std::string monitorParam, bool isFromAdv,
                                             ShareInformationDTO shareInfo)
    : WebViewViewController(std::move(actionUrl), std::move(monitorParam), isFromAdv) {
  m_shareDto = std::move(shareInfo);
}

// --- The screen -------------------------------------------------------------------------------

void WebViewViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  const kit::Rect screen = kit::Screen::mainBounds();
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  // The button actions hold the screen weakly. The screen owns the buttons, so a strong reference
  // in an action would form a cycle and keep the screen alive after it is popped.
  auto self = [weak] { return std::dynamic_pointer_cast<WebViewViewController>(weak.lock()); };

  m_titleLabel->setText(m_appName.value_or(""));
  if (m_titleText == kPointsTitle) {
    m_ruleBtn = std::make_shared<kit::Button>(kit::Rect(screen.width() - 70, 32, 70, 20));
    m_ruleBtn->setTitle(kRuleTitle);
    if (auto label = m_ruleBtn->titleLabel()) label->setFont(kit::Font::system(14));
    m_ruleBtn->setBackgroundColor(kit::Color::clear());
    m_ruleBtn->addAction(kit::controlEvent::TouchUpInside, [self](kit::Control&) {
      if (auto screen = self()) screen->ruleBtnClick();
    });
    view()->addSubview(m_ruleBtn);
  }
  // Only an unset name brings in the title text and this screen's own back button. A name that is
  // set but empty still counts as a name, so the base's buttons stay.
  if (!m_appName) {
    m_titleLabel->setText(m_titleText.value_or(""));
    hideBtns();
    m_returnBtn = makeBackButton();
    m_returnBtn->addAction(kit::controlEvent::TouchUpInside, [self](kit::Control&) {
      if (auto screen = self()) screen->returnBtnToClicked();
    });
    view()->addSubview(m_returnBtn);
  }

  view()->setBackgroundColor(kit::Color::whiteColor());
  // The page gets the height the bar leaves: a bar ending at 64 on a screen 568 high gives 504.
  const double top = navigationBG->frame().maxY();
  currentWebView()->setFrame(kit::Rect(0, top, screen.width(), screen.height() - top));
  currentWebView()->loadRequest(pageRequest());
}

std::shared_ptr<kit::WebView> WebViewViewController::currentWebView() {
  if (!m_webView) {
    m_webView = std::make_shared<kit::WebView>();
    // The delegate is set before the view is returned, so it is in place before a load can start.
    // Taking a shared pointer to this screen needs a shared owner, so the first call must come
    // after construction.
    m_webView->setDelegate(std::static_pointer_cast<kit::WebViewDelegate>(kit::shared_from(this)));
    view()->addSubview(m_webView);
  }
  return m_webView;
}

// The monitor text matters only for advert pages: "1" gives the signed form, another text a GET.
// Without the advert flag the page is posted to whatever its host.
kit::net::HttpRequest WebViewViewController::pageRequest() {
  const bool trusted = HttpConnctionManager::isPlatformURL(m_actionUrl);
  if (!m_isFromAdv) {
    if (!m_appToken || m_appToken->empty()) m_appToken = std::string();
    // The token stays home when the page is elsewhere; the page still gets its form.
    std::optional<std::string> escaped = escapeFormValue(trusted ? *m_appToken : std::string());
    // A page elsewhere receives "appToken=" with no value, while m_appToken itself keeps the
    // token. A token that is not UTF-8 gives an empty body.
    return postRequest(m_actionUrl, escaped ? "appToken=" + *escaped : std::string());
  }
  if (m_monitorParam == "1") return signedPageRequest(m_actionUrl);
  // Another monitor text.
  return getRequest(m_actionUrl);
}

kit::net::HttpRequest WebViewViewController::signedPageRequest(const std::string& url) {
  // A signed identity goes only to the platform's own hosts; a page elsewhere (an
  // address from an answer or a shared post) still opens, by a plain GET.
  if (url.empty() || !HttpConnctionManager::isPlatformURL(url)) return getRequest(url);
  const std::string remoteId = kit::UserDefaults::standard().stringForKey("KEY_REMOTEID").value_or("");
  LoginReturnInfoDTO login = sqliteADO::queryLoginUserReturnInfo(remoteId);
  const std::string extend = ZUVEncrypt::extendDESWithAds(login.userId.value_or(""), login.userType.value_or(""));
  kit::Json form = valueCheck::addAdsSigdic(kit::Json{{"extend", extend}, {"origin", kAdvertOrigin}});
  // The signature is computed from the unescaped values; escaping follows below and affects only
  // the body. A missing or non-text signature is sent as an empty value.
  const std::string sig = form.contains("sig") && form["sig"].is_string() ? form["sig"].get<std::string>() : "";
  auto e = escapeFormValue(extend);
  auto o = escapeFormValue(kAdvertOrigin);
  auto s = escapeFormValue(sig);
  // The body is all or nothing: if one value cannot be escaped, the POST goes out with an empty
  // body instead of a partial form.
  std::string body = e && o && s ? "extend=" + *e + "&origin=" + *o + "&sig=" + *s : std::string();
  return postRequest(url, std::move(body));
}

// --- Actions ----------------------------------------------------------------------------------

void WebViewViewController::returnBtnToClicked() { leaveScreen(); }

void WebViewViewController::offBtnClick() { returnBtnToClicked(); }

// The new screen has no application name, so its viewDidLoad shows the title set here and its own
// back button. The title must therefore be set before the push. Without a navigation controller
// nothing opens.
void WebViewViewController::ruleBtnClick() {
  auto rule = std::make_shared<WebViewViewController>(ruleAddress(), "1", true);
  rule->setTitleText(std::string(kRuleTitle));
  if (auto navigation = navigationController()) navigation->pushViewController(rule, true);
}

// --- Helpers ----------------------------------------------------------------------------------

std::optional<std::string> WebViewViewController::escapeFormValue(std::string_view value) {
  if (!kit::text::isValidUtf8(value)) return std::nullopt;
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size() * 3);
  // The bytes are read as unsigned so that c >> 4 stays within 0 to 15 as an index into kHex. "é"
  // is the bytes C3 A9 and becomes "%C3%A9"; a space becomes "%20", not "+".
  for (unsigned char c : value) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '_' || c == '.' || c == '*';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
  return out;
}

std::string WebViewViewController::webBaseAddress() {
  std::string base = kit::Config::shared().string("webScreens.webBase");
  if (base.empty()) base = webViewServerAddress("content") + "/marlipo";
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

// The base has lost its trailing slashes, so exactly one separates it from the path: a base set
// with "/web//" at its end gives "/web/ucenter/help/html5/toJifenHelp".
std::string WebViewViewController::ruleAddress() { return webBaseAddress() + "/" + kRulePath; }

}  // namespace hl
