#pragma once
// The social-sharing stand-in: the SDK through which the app shares links to the
// messaging app (its chats and its timeline) and offers SMS, with a share menu that
// mixes the SDK's targets with the app's own entries. The app registers under a
// sharing app key and connects the messaging app with its application id and
// secret; screens show share menus and get a result per share.
//
// The menu is drawn as the SDK draws it: a sheet from the bottom (an ActionSheet)
// listing the targets by name, the app's own entries with their titles and
// pictures, and "取消". A tap on an entry of the app's runs its handler; a tap on a
// target of the messaging app starts the share (reported as Begin) and, as on a
// phone without that app (the usual case here: its URL scheme "weixin" is not
// among the installed ones), ends at once with the SDK's failure (kErrorAppNotInstalled
// and its text). When the app is installed the share waits for completeShare(),
// the other app's verdict. "取消" closes the menu without a result. Nothing leaves
// the process.
//
// Every call is also recorded here (currentMenu(), for tests beside the drawn
// sheet) and in the ServiceJournal (the application secret as "***"). The SDK's own
// screens (edit and authorisation) are made by showShareScreen() and styled by the
// caller's view delegate. Main thread only; one per process.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/foundation/Json.h"
#include "kit/ui/Application.h"

namespace kit {

class ActionSheet;
class NavigationController;
class ViewController;
class View;

// The SDK's numbering of the targets the app uses.
namespace shareType {
inline constexpr int SMS = 19;
inline constexpr int WeixiSession = 22;   // the messaging app's chats
inline constexpr int WeixiTimeline = 23;  // the messaging app's timeline
inline constexpr int Any = 99;
}  // namespace shareType

// What a share item is: the SDK's media types.
namespace publishContentMediaType {
inline constexpr int Text = 0;
inline constexpr int Image = 1;
inline constexpr int News = 2;
}  // namespace publishContentMediaType

enum class ShareState { Begin = 0, Success = 1, Fail = 2, Cancel = 3 };

struct ShareError {
  long code = 0;
  std::string description;
  friend bool operator==(const ShareError&, const ShareError&) = default;
};

// The URL scheme by which the SDK finds the messaging app on the device.
inline constexpr const char* kMessagingAppScheme = "weixin";
// The SDK's failure when the target's app is not on the device, and when the app
// never connected the messaging app.
inline constexpr long kErrorAppNotInstalled = 20001;
inline constexpr const char* kErrorAppNotInstalledText = "尚未安装微信客户端";
inline constexpr long kErrorNotConnected = 20002;
inline constexpr const char* kErrorNotConnectedText = "尚未配置微信分享";

// The item shared.
struct ShareContent {
  std::string content;
  std::string defaultContent;
  std::string imageUrl;  // the SDK loads the picture from this address
  std::string title;
  std::string url;
  std::string description;
  int mediaType = publishContentMediaType::Text;
};

// Styles the SDK's own screens; given by the app with each menu. Optional
// operations.
class ShareViewDelegate {
 public:
  virtual ~ShareViewDelegate() = default;
  // An SDK screen is about to show, inside its own navigation controller.
  virtual void viewOnWillDisplay(ViewController& viewController, int shareType) {
    (void)viewController;
    (void)shareType;
  }
  // That screen turns to `orientation`.
  virtual void viewAutorotateToInterfaceOrientation(ViewController& viewController, InterfaceOrientation orientation,
                                                    int shareType) {
    (void)viewController;
    (void)orientation;
    (void)shareType;
  }
};

// The messaging app's callbacks for URLs it opens in the app. Optional operations.
class MessagingAppDelegate {
 public:
  virtual ~MessagingAppDelegate() = default;
  virtual void onReq(const Json& request) { (void)request; }
  virtual void onResp(const Json& response) { (void)response; }
};

// An entry of the app's own in a share menu.
struct CustomShareItem {
  std::string title;
  std::string iconName;
  std::function<void()> onClick;
};

// One entry of a share list: an SDK target, or a custom item.
struct ShareListEntry {
  int shareType = 0;
  std::shared_ptr<CustomShareItem> custom;  // set for the app's own entries

  static ShareListEntry target(int type) { return {type, nullptr}; }
  static ShareListEntry item(std::shared_ptr<CustomShareItem> item) { return {0, std::move(item)}; }
};

struct ShareAuthOptions {
  bool autoAuth = true;
  bool allowCallback = true;
  int authViewStyle = 0;
  std::weak_ptr<ShareViewDelegate> viewDelegate;
};

struct ShareOptions {
  std::string title;
  bool oneKeyShareList = true;  // the SDK's default one-key list
  bool hideTargetButtons = false;
  bool showKeyboardOnAppear = false;
  std::weak_ptr<ShareViewDelegate> viewDelegate;
};

// The result of one share: target, state, error (on failure) and whether the share
// has ended.
using ShareResultHandler =
    std::function<void(int shareType, ShareState state, const std::optional<ShareError>& error, bool end)>;

// A share menu as the SDK shows it.
struct ShareMenu {
  std::vector<ShareListEntry> list;
  ShareContent content;
  bool statusBarTips = false;
  ShareAuthOptions authOptions;
  ShareOptions shareOptions;
  std::weak_ptr<View> anchor;               // the tablet arrow's view
  std::weak_ptr<ViewController> container;  // the screen that shows it
  ShareResultHandler result;
  // The entry titles as shown: the target names, then the custom items' titles.
  std::vector<std::string> titles() const;
};

class ShareService {
 public:
  static ShareService& shared();

  // --- Registration -------------------------------------------------------------------
  void registerApp(const std::string& appKey);
  // Connects the messaging app (targets 22 and 23). The secret is kept, never logged.
  void connectWeChat(const std::string& appId, const std::string& appSecret, const std::string& apiClass);
  void connectSMS();
  const std::string& appKey() const { return m_appKey; }
  const std::string& weChatAppId() const { return m_weChatAppId; }
  bool hasWeChatSecret() const { return !m_weChatSecret.empty(); }
  bool isConnected(int type) const;

  // --- Opened URLs ------------------------------------------------------------------------
  // True when the URL is a callback of a connected messaging app (its scheme is the
  // messaging app's id); the delegate then gets the callback as onResp.
  bool handleOpenURL(const std::string& url, MessagingAppDelegate* wxDelegate);
  bool handleOpenURL(const std::string& url, const std::string& sourceApplication, const Json& annotation,
                     MessagingAppDelegate* wxDelegate);
  std::vector<std::string> handledURLs() const { return m_handledURLs; }

  static constexpr const char* kCancelTitle = "取消";

  // --- Share menus --------------------------------------------------------------------------
  // Shows the menu's sheet (replacing one still shown).
  void showShareActionSheet(std::weak_ptr<ViewController> container, std::vector<ShareListEntry> list,
                            ShareContent content, bool statusBarTips, ShareAuthOptions authOptions,
                            ShareOptions shareOptions, ShareResultHandler result, std::weak_ptr<View> anchor = {});
  const std::optional<ShareMenu>& currentMenu() const { return m_menu; }
  std::size_t menusShown() const { return m_menusShown; }
  // The drawn sheet of the menu shown; null once it closed.
  std::shared_ptr<ActionSheet> menuSheet() const { return m_sheet; }

  // --- The user and the SDK -------------------------------------------------------------------
  // What a tap on entry `index` of the sheet does: a custom item's handler runs and
  // the menu closes; an SDK target's share starts (Begin), the sheet closes, and
  // the share fails at once when its app is not here (see above) or waits for
  // completeShare(). False when no menu is shown or the index is outside it.
  bool chooseEntry(std::size_t index);
  // The SDK's verdict on the share started (the other app's answer): the result
  // handler gets the state and, on failure, the error; the menu ends. False when no
  // share is under way.
  bool completeShare(ShareState state, std::optional<ShareError> error = std::nullopt);
  // Closes the menu without a share (what "取消" does).
  void dismissMenu();
  // Makes one of the SDK's own screens for `type` (title, a "取消" and a "分享"
  // button) inside a navigation controller, and hands it to the menu's view
  // delegate before it shows. Null when no menu is shown.
  std::shared_ptr<NavigationController> showShareScreen(int type);
  // Turns the last SDK screen; its view delegate is told.
  void rotateShareScreen(InterfaceOrientation orientation);

  void reset();

 private:
  ShareService() = default;
  std::shared_ptr<ShareViewDelegate> menuViewDelegate() const;
  void showMenuSheet();
  void closeMenuSheet();
  // Why a share to `type` cannot start here, if it cannot.
  std::optional<ShareError> unavailable(int type) const;

  std::string m_appKey;
  std::string m_weChatAppId;
  std::string m_weChatSecret;
  std::string m_weChatApiClass;
  bool m_weChatConnected = false;
  bool m_smsConnected = false;
  std::vector<std::string> m_handledURLs;
  std::optional<ShareMenu> m_menu;
  std::size_t m_menusShown = 0;
  std::shared_ptr<ActionSheet> m_sheet;
  std::optional<int> m_sharing;  // the target whose share is under way
  std::shared_ptr<NavigationController> m_screen;
  int m_screenType = 0;
};

}  // namespace kit
