#include "appcentre/InternalApplicationDetailViewController.h"

#include "appcentre/AuthorizationInfoViewController.h"
#include "appcentre/GroupApplicationAuthorizationDTO.h"
#include "appcentre/GroupApplicationAuthorizationViewController.h"
#include "appcentre/InternalApplicationPurchaseViewController.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Text.h"
#include "kit/services/AnalyticsService.h"
#include "kit/ui/Application.h"
#include "kit/ui/NavigationController.h"
#include "platform/Envelope.h"
#include "platform/HttpConnctionManager.h"
#include "ui/WebViewViewController.h"

namespace hl {
namespace {

// The URL's scheme in lower case; "" when it has none.
std::string openingSchemeOf(const std::string& url) {
  const auto colon = url.find(':');
  if (colon == std::string::npos) return {};
  return kit::text::toLowerAscii(url.substr(0, colon));
}

void openingEventAndPoints(const InternalApplicationDTO& dto) {
  kit::AnalyticsService::shared().event(InternalApplicationDetailViewController::kOpenEvent);
  InternalApplicationDetailViewController::requestIntegralInApplication(dto.lastDataId.value_or(""));
}

}  // namespace

InternalApplicationDetailViewController::InternalApplicationDetailViewController(
    std::shared_ptr<InternalApplicationDTO> dto)
    : m_dto(std::move(dto)) {}

// --- Title --------------------------------------------------------------------------------------

std::string InternalApplicationDetailViewController::actionTitle(const InternalApplicationDTO& dto) {
  if (dto.openid.value_or("").empty() && dto.sourceId.value_or("") != "4") {
    if (dto.inapp.value_or("") == "1") return dto.inapp_notice.value_or("");
    std::string price = "¥" + dto.appPrice_me.value_or("");
    if (dto.Price_type.value_or("") == "2") price += "/月";
    return price;
  }
  if (dto.appType.value_or("") == "2" || canLaunch(dto.appLauncherUrl.value_or(""))) return kOpenTitle;
  return kDownloadTitle;
}

// --- Dispatcher ---------------------------------------------------------------------------------

void InternalApplicationDetailViewController::downloadBtnAction(const std::shared_ptr<InternalApplicationDTO>& dto,
                                                                const std::shared_ptr<kit::ViewController>& vc,
                                                                const std::string& launchTitle) {
  if (!dto) return;
  if (launchTitle != kOpenTitle && launchTitle != kDownloadTitle) return purchaseApp(dto, vc);
  if (dto->appType.value_or("") == "2") {
    // The event and the points follow the page: a company page opens only after its
    // grant, so they wait for it there.
    openH5App(dto, vc);
    if (dto->sourceId.value_or("") != "4") openingEventAndPoints(*dto);
    return;
  }
  if (launchTitle == kDownloadTitle) {
    openDownloadPage(dto->appUrl.value_or(""));
    return;
  }
  const std::string launcher = dto->appLauncherUrl.value_or("");
  if (!canLaunch(launcher)) {
    openDownloadPage(dto->appUrl.value_or(""));
    return;
  }
  // The launcher brings its own "?" or "&".
  const std::string url =
      dto->appAuth.value_or("") == "1" ? launcher + "appToken=" + encodeAppToken(dto->appToken.value_or("")) : launcher;
  kit::Application::shared().openURL(url);
  openingEventAndPoints(*dto);
}

// --- Roads --------------------------------------------------------------------------------------

void InternalApplicationDetailViewController::openH5App(const std::shared_ptr<InternalApplicationDTO>& dto,
                                                        const std::shared_ptr<kit::ViewController>& vc) {
  if (dto->sourceId.value_or("") == "4") {
    companyGrant(dto, vc, [dto, vc] {
      auto page = std::make_shared<GroupApplicationAuthorizationViewController>(dto->appLauncherUrl.value_or(""), "",
                                                                                false);
      if (dto->appAuth.value_or("") == "1") page->setAppToken(dto->appToken.value_or(""));
      page->setAppName(dto->appName.value_or(""));
      push(vc, page);
      openingEventAndPoints(*dto);
    });
    return;
  }
  auto page = std::make_shared<WebViewViewController>(dto->appLauncherUrl.value_or(""), "", false);
  if (dto->appAuth.value_or("") == "1") page->setAppToken(dto->appToken);
  page->setAppName(dto->appName);
  push(vc, page);
}

void InternalApplicationDetailViewController::purchaseApp(const std::shared_ptr<InternalApplicationDTO>& dto,
                                                          const std::shared_ptr<kit::ViewController>& vc) {
  if (dto->appPrice_me.value_or("") == "0") return zeroPriceAction(dto, vc);
  auto purchase = std::make_shared<InternalApplicationPurchaseViewController>(dto);
  purchase->setParentVc(vc);
  push(vc, purchase);
}

void InternalApplicationDetailViewController::zeroPriceAction(const std::shared_ptr<InternalApplicationDTO>& dto,
                                                              const std::shared_ptr<kit::ViewController>& vc) {
  auto openAuthorisation = [dto, vc] {
    auto page = std::make_shared<AuthorizationInfoViewController>();
    page->setDto(dto);
    push(vc, page);
  };
  if (dto->sourceId.value_or("") == "4") return companyGrant(dto, vc, openAuthorisation);
  openAuthorisation();
}

void InternalApplicationDetailViewController::companyGrant(const std::shared_ptr<InternalApplicationDTO>& dto,
                                                           const std::shared_ptr<kit::ViewController>& vc,
                                                           std::function<void()> granted) {
  (void)vc;
  HttpConnctionManager::sharedInstance().companyAppGrant(
      dto->lastDataId.value_or(""),
      [dto, granted = std::move(granted)](const kit::Json& answer) {
        // A failed or refused grant leaves the screen as it was.
        if (!answer.is_object() || envelope::code(answer, "ret") != 0 || !answer.contains("ret")) return;
        auto grant = GroupApplicationAuthorizationDTO::getDataFromDic(answer);
        if (!grant) return;
        dto->appToken = grant->accesstoken;
        dto->appLauncherUrl = grant->callbackurl;
        dto->extend = grant->extend;
        granted();
      },
      nullptr);
}

void InternalApplicationDetailViewController::push(const std::shared_ptr<kit::ViewController>& vc,
                                                   const std::shared_ptr<kit::ViewController>& page) {
  if (!vc) return;
  if (auto navigation = vc->navigationController()) navigation->pushViewController(page, true);
}

// --- Token and points ---------------------------------------------------------------------------

std::string InternalApplicationDetailViewController::encodeAppToken(const std::string& token) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(token.size() * 3);
  for (unsigned char c : token) {
    // What a URL holds unescaped, less the reserved set: letters, digits and "-._".
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_';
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

void InternalApplicationDetailViewController::requestIntegralInApplication(const std::string& recordId) {
  HttpConnctionManager::sharedInstance().refreshScore(kOpenScoreType, recordId, nullptr, nullptr);
}

// --- The allow-list -----------------------------------------------------------------------------

bool InternalApplicationDetailViewController::canLaunch(const std::string& launcherUrl) {
  const std::string scheme = openingSchemeOf(launcherUrl);
  if (scheme.empty()) return false;
  const kit::Json listed = kit::Config::shared().value("appcentre.launchSchemes");
  bool allowed = false;
  if (listed.is_array()) {
    for (const kit::Json& s : listed) allowed = allowed || (s.is_string() && kit::text::toLowerAscii(s.get<std::string>()) == scheme);
  }
  return allowed && kit::Application::shared().canOpenURL(launcherUrl);
}

bool InternalApplicationDetailViewController::isAllowedDownload(const std::string& url) {
  const std::string scheme = openingSchemeOf(url);
  return (scheme == "http" || scheme == "https") && HttpConnctionManager::isPlatformURL(url);
}

bool InternalApplicationDetailViewController::openDownloadPage(const std::string& url) {
  if (!isAllowedDownload(url)) {
    kit::log::warning("appcentre: not opened, the download page is not on the platform's hosts: ",
                      kit::net::HttpClient::hostOf(url).value_or("(no host)"));
    return false;
  }
  return kit::Application::shared().openURL(url);
}

}  // namespace hl
