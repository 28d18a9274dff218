#pragma once
// The social-sharing stand-in: the SDK through which the app shares links to the
// messaging app (its chats and its timeline) and offers SMS, with a share menu that
// mixes the SDK's targets with the app's own entries. The app registers under a
// sharing app key and connects the messaging app with its application id and
// secret; screens show share menus and get a result per share.
//
// Nothing leaves the process: the menu is a record that tests (or the developer)
// act on — choosing an entry runs a custom item's handler, and completeShare()
// reports the SDK's result to the screen. Every call is recorded here and in the
// ServiceJournal (the application secret as "***"). The SDK's own screens (edit and
// authorisation) are made by showShareScreen() and styled by the caller's view
// delegate. Main thread only; one per process.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/foundation/Json.h"
#include "kit/ui/Application.h"

namespace kit {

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
};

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

  // --- Share menus --------------------------------------------------------------------------
  // Shows the menu (replacing one still shown).
  void showShareActionSheet(std::weak_ptr<ViewController> container, std::vector<ShareListEntry> list,
                            ShareContent content, bool statusBarTips, ShareAuthOptions authOptions,
                            ShareOptions shareOptions, ShareResultHandler result, std::weak_ptr<View> anchor = {});
  const std::optional<ShareMenu>& currentMenu() const { return m_menu; }
  std::size_t menusShown() const { return m_menusShown; }

  // --- The user and the SDK (tests, the developer) ----------------------------------------------
  // Taps entry `index` of the menu: a custom item's handler runs and the menu
  // closes; an SDK target starts its share (reported as Begin) and waits for
  // completeShare(). False when no menu is shown or the index is outside it.
  bool chooseEntry(std::size_t index);
  // The SDK's verdict on the share started: the result handler gets the state and,
  // on failure, the error; the menu closes. False when no share is under way.
  bool completeShare(ShareState state, std::optional<ShareError> error = std::nullopt);
  // Closes the menu without a share (the user cancelled).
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

  std::string m_appKey;
  std::string m_weChatAppId;
  std::string m_weChatSecret;
  std::string m_weChatApiClass;
  bool m_weChatConnected = false;
  bool m_smsConnected = false;
  std::vector<std::string> m_handledURLs;
  std::optional<ShareMenu> m_menu;
  std::size_t m_menusShown = 0;
  std::optional<int> m_sharing;  // the target whose share is under way
  std::shared_ptr<NavigationController> m_screen;
  int m_screenType = 0;
};

}  // namespace kit
