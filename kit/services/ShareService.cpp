/*
 * Runs the share menu as a small state machine and keeps the registration and connection settings
 * it depends on. Showing a menu stores it and puts up an action sheet; a tap leads to
 * chooseEntry(), which either runs a custom entry or marks a share as in progress and reports
 * Begin. completeShare() then reports the outcome and clears the menu. Callbacks may call back
 * into the service, so state is copied or cleared before they run. The service takes no lock.
 */
#include "kit/services/ShareService.h"

#include "kit/foundation/Log.h"
#include "kit/foundation/Text.h"
#include "kit/services/ServiceJournal.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Image.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"

namespace kit {
namespace {

std::string targetName(int type) {
  switch (type) {
    case shareType::WeixiSession:
      return "微信好友";
    case shareType::WeixiTimeline:
      return "微信朋友圈";
    case shareType::SMS:
      return "短信";
    // A type without its own name gets the general label, so its menu button still has text.
    default:
      return "分享";
  }
}

// The query of a callback URL as an object of texts (undecodable pieces as given).
Json queryOf(const std::string& url) {
  Json out = Json::object();
  std::size_t q = url.find('?');
  if (q == std::string::npos) return out;
  std::string query = url.substr(q + 1);
  std::size_t start = 0;
  while (start <= query.size()) {
    std::size_t amp = query.find('&', start);
    std::string part = query.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
    if (!part.empty()) {
      std::size_t eq = part.find('=');
      std::string key = part.substr(0, eq);
      std::string value = eq == std::string::npos ? std::string() : part.substr(eq + 1);
      out[text::percentUnescape(key).value_or(key)] = text::percentUnescape(value).value_or(value);
    }
    if (amp == std::string::npos) break;
    start = amp + 1;
  }
  return out;
}

Json contentJson(const ShareContent& c) {
  return {{"content", c.content}, {"defaultContent", c.defaultContent}, {"image", c.imageUrl},     {"title", c.title},
          {"url", c.url},         {"description", c.description},       {"mediaType", c.mediaType}};
}

}  // namespace

std::vector<std::string> ShareMenu::titles() const {
  std::vector<std::string> out;
  // One title per entry in list order: the sheet's button index is later used directly as the
  // index into the list.
  for (const ShareListEntry& e : list) out.push_back(e.custom ? e.custom->title : targetName(e.shareType));
  return out;
}

ShareService& ShareService::shared() {
  static ShareService* service = new ShareService();  // lives for the process
  return *service;
}

// --- Registration ---------------------------------------------------------------------------

void ShareService::registerApp(const std::string& appKey) {
  ServiceJournal::shared().record("share", "registerApp", {{"appKey", appKey}});
  if (appKey.empty()) {
    log::warning("share: refused a registration without an app key");
    return;
  }
  m_appKey = appKey;
}

void ShareService::connectWeChat(const std::string& appId, const std::string& appSecret, const std::string& apiClass) {
  // An empty secret is recorded as empty, not masked, so the journal still shows that it was left
  // out. The call is recorded even when refused, and a refusal leaves an earlier connection as it
  // was.
  ServiceJournal::shared().record(
      "share", "connectWeChat",
      {{"appId", appId}, {"appSecret", appSecret.empty() ? "" : "***"}, {"apiClass", apiClass}});
  if (appId.empty() || appSecret.empty()) {
    log::warning("share: refused to connect the messaging app without its id and secret");
    return;
  }
  m_weChatAppId = appId;
  m_weChatSecret = appSecret;
  m_weChatApiClass = apiClass;
  m_weChatConnected = true;
}

void ShareService::connectSMS() {
  ServiceJournal::shared().record("share", "connectSMS");
  m_smsConnected = true;
}

bool ShareService::isConnected(int type) const {
  // Both messaging targets share one connection; a type not listed here counts as not connected.
  if (type == shareType::WeixiSession || type == shareType::WeixiTimeline) return m_weChatConnected;
  if (type == shareType::SMS) return m_smsConnected;
  return false;
}

// --- Opened URLs --------------------------------------------------------------------------------

bool ShareService::handleOpenURL(const std::string& url, MessagingAppDelegate* wxDelegate) {
  return handleOpenURL(url, {}, nullptr, wxDelegate);
}

bool ShareService::handleOpenURL(const std::string& url, const std::string& sourceApplication, const Json& annotation,
                                 MessagingAppDelegate* wxDelegate) {
  ServiceJournal::shared().record("share", "handleOpenURL",
                                  {{"url", url}, {"sourceApplication", sourceApplication}, {"annotation", annotation}});
  // Kept before the checks, so URLs the service does not claim are listed too.
  m_handledURLs.push_back(url);
  if (!m_weChatConnected) return false;
  std::size_t colon = url.find(':');
  if (colon == std::string::npos) return false;
  if (text::toLowerAscii(url.substr(0, colon)) != text::toLowerAscii(m_weChatAppId)) return false;
  if (wxDelegate) wxDelegate->onResp(queryOf(url));
  return true;
}

// --- Share menus ----------------------------------------------------------------------------------

void ShareService::showShareActionSheet(std::weak_ptr<ViewController> container, std::vector<ShareListEntry> list,
                                        ShareContent content, bool statusBarTips, ShareAuthOptions authOptions,
                                        ShareOptions shareOptions, ShareResultHandler result,
                                        std::weak_ptr<View> anchor) {
  ShareMenu menu;
  menu.list = std::move(list);
  menu.content = std::move(content);
  menu.statusBarTips = statusBarTips;
  menu.authOptions = std::move(authOptions);
  menu.shareOptions = std::move(shareOptions);
  menu.anchor = std::move(anchor);
  menu.container = std::move(container);
  menu.result = std::move(result);
  Json titles = menu.titles();
  ServiceJournal::shared().record("share", "showShareActionSheet",
                                  {{"list", titles}, {"content", contentJson(menu.content)}});
  // The old sheet goes first, while its own menu is still stored. A share still in progress is
  // dropped below without a final call to its handler.
  closeMenuSheet();
  m_menu = std::move(menu);
  m_sharing.reset();
  ++m_menusShown;
  showMenuSheet();
}

void ShareService::showMenuSheet() {
  const std::vector<std::string> titles = m_menu->titles();
  auto sheet = std::make_shared<ActionSheet>(m_menu->shareOptions.title, std::weak_ptr<ActionSheetDelegate>(),
                                             kCancelTitle, std::string(), titles);
  for (std::size_t i = 0; i < m_menu->list.size(); ++i) {
    const auto& custom = m_menu->list[i].custom;
    if (custom && !custom->iconName.empty()) sheet->setButtonImage(static_cast<int>(i), Image::named(custom->iconName));
  }
  // A raw pointer is enough to tell the sheets apart; capturing the shared pointer would make the
  // sheet own itself through its completion.
  ActionSheet* shown = sheet.get();
  sheet->setCompletion([this, shown](ActionSheet& tapped, int index) {
    // A sheet replaced by a newer menu no longer speaks for the service.
    if (m_sheet.get() != shown) return;
    if (index == tapped.cancelButtonIndex()) {
      dismissMenu();
    } else {
      // A negative index becomes a huge unsigned value here, which the range check in
      // chooseEntry() rejects.
      chooseEntry(static_cast<std::size_t>(index));
    }
  });
  m_sheet = sheet;
  // The sheet is shown from the first of these that still exists: the anchor, the container's
  // view, the key window.
  std::shared_ptr<View> from = m_menu->anchor.lock();
  if (!from) {
    if (auto container = m_menu->container.lock()) from = container->view();
  }
  if (!from) from = Application::shared().keyWindow();
  sheet->showInView(from);
}

void ShareService::closeMenuSheet() {
  // m_sheet is emptied before the dismissal, so if that runs the sheet's completion, the
  // completion sees it has been replaced and returns. Otherwise the cancel index would lead to
  // dismissMenu() and drop the menu chooseEntry() is still using. The local pointer keeps the
  // sheet alive meanwhile.
  auto sheet = std::move(m_sheet);
  m_sheet.reset();
  if (sheet) sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), true);
}

std::optional<ShareError> ShareService::unavailable(int type) const {
  // Only the two messaging targets are checked, so SMS passes even when it is not connected. A
  // missing app is reported ahead of a missing connection.
  if (type != shareType::WeixiSession && type != shareType::WeixiTimeline) return std::nullopt;
  if (!Application::shared().canOpenURL(std::string(kMessagingAppScheme) + "://"))
    return ShareError{kErrorAppNotInstalled, kErrorAppNotInstalledText};
  if (!m_weChatConnected) return ShareError{kErrorNotConnected, kErrorNotConnectedText};
  return std::nullopt;
}

bool ShareService::chooseEntry(std::size_t index) {
  if (!m_menu || index >= m_menu->list.size()) return false;
  // A copy, because the menu may be cleared or replaced before the entry is last used.
  ShareListEntry entry = m_menu->list[index];
  ServiceJournal::shared().record("share", "chooseEntry", {{"index", index}});
  closeMenuSheet();
  if (entry.custom) {
    // Cleared before onClick runs, so a menu that onClick shows is not wiped afterwards.
    m_menu.reset();
    m_sharing.reset();
    if (entry.custom->onClick) entry.custom->onClick();
    return true;
  }
  m_sharing = entry.shareType;
  // Copied, not moved: completeShare() still needs the menu's handler for the final call.
  ShareResultHandler result = m_menu->result;
  if (result) result(entry.shareType, ShareState::Begin, std::nullopt, false);
  // The handler may have shown another menu meanwhile.
  if (m_sharing != entry.shareType) return true;
  if (std::optional<ShareError> why = unavailable(entry.shareType)) {
    log::info("share: target ", std::to_string(entry.shareType), " failed: ", why->description);
    // An unavailable target therefore gets Begin and then Fail within the same tap. Otherwise the
    // share stays open until completeShare() is called from elsewhere.
    completeShare(ShareState::Fail, std::move(why));
  }
  return true;
}

bool ShareService::completeShare(ShareState state, std::optional<ShareError> error) {
  if (!m_menu || !m_sharing) return false;
  int type = *m_sharing;
  // The handler is taken out and the state cleared before it is called, so it can show a new menu,
  // and a second completeShare() for the same share returns false.
  ShareResultHandler result = std::move(m_menu->result);
  m_menu.reset();
  m_sharing.reset();
  ServiceJournal::shared().record("share", "completeShare", {{"shareType", type}, {"state", static_cast<int>(state)}});
  // Only a failure carries an error; one passed with another state is dropped.
  if (state != ShareState::Fail) error.reset();
  if (result) result(type, state, error, true);
  return true;
}

// The result handler is not called, so the app hears nothing of a cancelled menu.
void ShareService::dismissMenu() {
  closeMenuSheet();
  m_menu.reset();
  m_sharing.reset();
}

std::shared_ptr<ShareViewDelegate> ShareService::menuViewDelegate() const {
  if (!m_menu) return nullptr;
  // The delegate from the authorisation options wins over the one from the share options. Once the
  // menu is gone there is none, even if a share screen is still held.
  if (auto d = m_menu->authOptions.viewDelegate.lock()) return d;
  return m_menu->shareOptions.viewDelegate.lock();
}

std::shared_ptr<NavigationController> ShareService::showShareScreen(int type) {
  if (!m_menu) return nullptr;
  auto screen = std::make_shared<ViewController>();
  screen->setTitle(targetName(type));
  auto cancel = std::make_shared<Button>();
  cancel->setTitle("取消");
  auto send = std::make_shared<Button>();
  send->setTitle("分享");
  screen->navigationItem().setLeftBarButtonItem(std::make_shared<BarButtonItem>(cancel));
  screen->navigationItem().setRightBarButtonItem(std::make_shared<BarButtonItem>(send));
  auto nav = std::make_shared<NavigationController>(screen);
  m_screen = nav;
  m_screenType = type;
  // Called last, so the delegate finds the title and both bar buttons in place and can restyle
  // them.
  if (auto d = menuViewDelegate()) d->viewOnWillDisplay(*screen, type);
  return nav;
}

void ShareService::rotateShareScreen(InterfaceOrientation orientation) {
  if (!m_screen) return;
  auto top = m_screen->topViewController();
  if (!top) return;
  // The delegate gets whichever controller is on top now, with the type the screen was opened for.
  if (auto d = menuViewDelegate()) d->viewAutorotateToInterfaceOrientation(*top, orientation, m_screenType);
}

void ShareService::reset() {
  m_appKey.clear();
  m_weChatAppId.clear();
  m_weChatSecret.clear();
  m_weChatApiClass.clear();
  m_weChatConnected = false;
  m_smsConnected = false;
  m_handledURLs.clear();
  // Closes the sheet without calling the result handler; the journal keeps its entries.
  closeMenuSheet();
  m_menu.reset();
  m_menusShown = 0;
  m_sharing.reset();
  m_screen.reset();
  m_screenType = 0;
}

}  // namespace kit
