/*
 * Loads the download page into a web view and offers to share it. viewDidLoad builds the share
 * record, starts the request, rewires the right button and then opens the menu without waiting for
 * the request to finish. Every way of sharing goes through the one lazily made menu and passes it
 * the same stored record. The page and logo addresses hang on the web base, while the links in the
 * invitation text hang on a separately configured product site.
 */
#include "contacts/RecommendFriendViewController.h"

#include "classes/MyClassListDTO.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/Screen.h"
#include "store/LoginUserUtil.h"
#include "store/sqliteADO.h"
#include "ui/PubllicMaskViewHelper.h"
#include "ui/WebViewViewController.h"

namespace hl {
namespace {

// The product's web site, a setting; the content server when none is set.
std::string recommendProductSite() {
  const kit::Config& config = kit::Config::shared();
  std::string site = config.string("webScreens.productSite");
  if (site.empty()) {
    site = config.string("servers.content.scheme", "http") + "://" + config.string("servers.content.host", "127.0.0.1");
    const std::int64_t port = config.integer("servers.content.port", 0);
    if (port > 0) site += ":" + std::to_string(port);
  }
  while (!site.empty() && site.back() == '/') site.pop_back();
  return site;
}

}  // namespace

RecommendFriendViewController::RecommendFriendViewController() = default;

RecommendFriendViewController::~RecommendFriendViewController() = default;

std::string RecommendFriendViewController::downloadPageAddress() {
  return WebViewViewController::webBaseAddress() + kDownloadPath;
}

std::string RecommendFriendViewController::logoAddress() { return WebViewViewController::webBaseAddress() + kLogoPath; }

std::string RecommendFriendViewController::smsBody() {
  const std::string site = recommendProductSite();
  return "我正在使用LunmarkPelmora手机客户端，感觉很不错，快来和我一起使用吧！安卓版：" + site + "/az.html" +
         " ，苹果版 ：" + site + "/ios.html";
}

ShareInformationDTO RecommendFriendViewController::recommendShareInformation() {
  ShareInformationDTO share;
  share.shareId = "";
  share.studentId = "0";
  share.picurl = logoAddress();
  share.title = kTitle;
  share.sub_title = "";
  share.url = downloadPageAddress();
  share.content = kShareContent;
  share.type = "2";
  // A select type that was never stored counts as "", which matches neither branch, so the
  // defaults set above stand.
  const std::string selectType = LoginUserUtil::userLoginSelectType().value_or("");
  kit::UserDefaults& defaults = kit::UserDefaults::standard();
  if (selectType == "2") {
    const auto classes = sqliteADO::queryUserAllClassListWithUserId(defaults.stringForKey("KEY_REMOTEID"));
    // Only the first stored class goes into the record; with no classes, or a first one without an
    // id, the text is "".
    share.classIds = classes.empty() ? std::string() : classes.front().classroomIdStr.value_or("");
  } else if (selectType == "1") {
    // A teacher's "-100" is no child: "0", as in every other share record.
    share.studentId = defaults.stringForKey("KEY_CURRENT_CHILERENID").value_or("");
    if (share.studentId == "-100") share.studentId = "0";
    share.classIds = "";
  }
  return share;
}

void RecommendFriendViewController::viewDidLoad() {
  TabbarBaseViewController::viewDidLoad();
  const kit::Rect screen = kit::Screen::mainBounds();
  setTitle(kTitle);
  // Insets the title by 50 points on each side, so it is 220 wide on a 320-point screen; its
  // vertical place stays.
  titleLabel()->setFrame(kit::Rect(50, titleLabel()->frame().y(), screen.width() - 100, titleLabel()->frame().height()));
  // Must come before showShareView at the end of this method, which hands this record to the menu.
  m_shareSendInfo = recommendShareInformation();

  m_webView = std::make_shared<kit::WebView>(kit::Rect(0, kBarHeight, screen.width(), screen.height() - kBarHeight));
  view()->addSubview(m_webView);
  kit::net::HttpRequest request;
  request.url = downloadPageAddress();
  m_webView->loadRequest(std::move(request));

  m_rightBtn->setFrame(kit::Rect(screen.width() - 60, 27, 60, 30));
  m_rightBtn->setBackgroundImage(nullptr);
  m_rightBtn->setTitle(kShareTitle);
  m_rightBtn->setTitleColor(kit::Color::whiteColor());
  m_rightBtn->setBackgroundColor(kit::Color::clear());
  // The button already exists at this point; dropping its earlier touch actions makes a tap run
  // only the share action added below.
  m_rightBtn->removeActions(kit::controlEvent::TouchUpInside);
  // The page holds the button and the button holds the action, so a strong pointer would keep the
  // page alive for good. lock() gives only the base type, hence the cast.
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  m_rightBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto self = std::dynamic_pointer_cast<RecommendFriendViewController>(weak.lock())) self->shareToThirdPart();
  });
  showShareView();
}

// Makes the menu on first use and keeps it, so the menu that opened a composer is also the one
// that hears its result. Both the menu and its tip callback get the page weakly, since the page
// owns the menu.
ShareMenu& RecommendFriendViewController::shareMenu() {
  if (!m_shareMenu) {
    std::weak_ptr<kit::ViewController> weak = weak_from_this();
    m_shareMenu = std::make_shared<ShareMenu>(weak, [weak](const std::string& text) {
      if (auto self = weak.lock()) PubllicMaskViewHelper::showTipViewWith(text, self->view(), 1);
    });
    m_shareMenu->setSmsBody(smsBody());
  }
  return *m_shareMenu;
}

void RecommendFriendViewController::showShareView() { shareToThirdPart(); }

void RecommendFriendViewController::shareToThirdPart() { shareMenu().show(m_shareSendInfo, "", m_rightBtn); }

void RecommendFriendViewController::displaySMSComposerSheet() { shareMenu().shareBySms(m_shareSendInfo); }

void RecommendFriendViewController::didFinishWithResult(kit::MessageComposeViewController& controller,
                                                        kit::MessageComposeResult result) {
  shareMenu().didFinishWithResult(controller, result);
}

}  // namespace hl
