#pragma once
// The running application: its windows and key window, the status bar, the icon
// badge, remote-notification registration and the life-cycle events that the
// platform sent to the application delegate (launch, resign active, background,
// foreground, become active, opened URLs, pushes). The app's start-up code and the
// tests drive the events (launch(), enterBackground(), openURL() …); each calls the
// delegate and posts the matching notification. One per process. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/foundation/Json.h"

namespace kit {

class Window;
class Application;

enum class StatusBarStyle { Default, LightContent };
enum class ApplicationState { Active, Inactive, Background };
enum class InterfaceOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };

// User-notification types (a mask): what a push may do.
namespace notificationType {
inline constexpr unsigned None = 0;
inline constexpr unsigned Badge = 1 << 0;
inline constexpr unsigned Sound = 1 << 1;
inline constexpr unsigned Alert = 1 << 2;
}  // namespace notificationType

// The application delegate. Every operation is optional.
class ApplicationDelegate {
 public:
  virtual ~ApplicationDelegate() = default;
  virtual bool didFinishLaunching(Application& app, const Json& launchOptions) {
    (void)app;
    (void)launchOptions;
    return true;
  }
  virtual void willResignActive(Application& app) { (void)app; }
  virtual void didEnterBackground(Application& app) { (void)app; }
  virtual void willEnterForeground(Application& app) { (void)app; }
  virtual void didBecomeActive(Application& app) { (void)app; }
  virtual void willTerminate(Application& app) { (void)app; }
  // An URL handed to the app by another; true when it was handled.
  virtual bool openURL(Application& app, const std::string& url, const std::string& sourceApplication) {
    (void)app;
    (void)url;
    (void)sourceApplication;
    return false;
  }
  virtual void didRegisterUserNotificationSettings(Application& app, unsigned types) {
    (void)app;
    (void)types;
  }
  // The device token as raw bytes.
  virtual void didRegisterForRemoteNotifications(Application& app, const std::string& deviceToken) {
    (void)app;
    (void)deviceToken;
  }
  virtual void didFailToRegisterForRemoteNotifications(Application& app, const std::string& error) {
    (void)app;
    (void)error;
  }
  virtual void didReceiveRemoteNotification(Application& app, const Json& payload) {
    (void)app;
    (void)payload;
  }
  // The window the delegate shows (null when it keeps none).
  virtual std::shared_ptr<Window> window() const { return nullptr; }
};

class Application {
 public:
  // Notification names posted with the delegate calls.
  static constexpr const char* DidFinishLaunchingNotification = "ApplicationDidFinishLaunchingNotification";
  static constexpr const char* WillResignActiveNotification = "ApplicationWillResignActiveNotification";
  static constexpr const char* DidEnterBackgroundNotification = "ApplicationDidEnterBackgroundNotification";
  static constexpr const char* WillEnterForegroundNotification = "ApplicationWillEnterForegroundNotification";
  static constexpr const char* DidBecomeActiveNotification = "ApplicationDidBecomeActiveNotification";
  static constexpr const char* WillTerminateNotification = "ApplicationWillTerminateNotification";
  // Launch option key for a push that started the app.
  static constexpr const char* LaunchOptionsRemoteNotificationKey = "remoteNotification";
  static constexpr const char* LaunchOptionsURLKey = "url";

  static Application& shared();

  // --- Delegate and windows ------------------------------------------------------------
  std::shared_ptr<ApplicationDelegate> delegate() const { return m_delegate; }
  // The application keeps its delegate (as the platform did).
  void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { m_delegate = std::move(delegate); }
  std::shared_ptr<Window> keyWindow() const { return m_keyWindow; }
  void setKeyWindow(std::shared_ptr<Window> window);
  const std::vector<std::shared_ptr<Window>>& windows() const { return m_windows; }
  // The window a finger's touch reaches: the newest shown alert's, else the newest
  // shown action sheet's (both lie over the app's), else the key window.
  std::shared_ptr<Window> inputWindow() const;

  // --- Life cycle (the app's main and the tests drive these) ------------------------------
  ApplicationState state() const { return m_state; }
  // didFinishLaunching, then becomes active.
  bool launch(const Json& launchOptions = Json::object());
  void resignActive();     // willResignActive; Inactive
  void enterBackground();  // (resigns first when active) didEnterBackground; Background
  void enterForeground();  // willEnterForeground; Inactive
  void becomeActive();     // didBecomeActive; Active
  void terminate();
  // Another app opens `url` in this one; the delegate's answer.
  bool openURLFromOtherApp(const std::string& url, const std::string& sourceApplication = {});
  // A push arrives while the app runs.
  void receiveRemoteNotification(const Json& payload);

  // --- Outgoing URLs (telephone, SMS, store links) ----------------------------------------
  static constexpr const char* kCallTitle = "呼叫";
  static constexpr const char* kCallCancelTitle = "取消";
  // Records the request; true when canOpenURL accepts it and opens are not made to
  // fail (setOpenURLFails). A telephone address shows the phone's call prompt: the
  // number, "取消" and "呼叫".
  bool openURL(const std::string& url);
  // The numbers whose call prompt was answered with "呼叫", oldest first (nothing is
  // dialled).
  const std::vector<std::string>& placedCalls() const { return m_placedCalls; }
  // While set, every openURL fails and records nothing, as when the device has no
  // handler that takes the address (tests; reset() clears it).
  void setOpenURLFails(bool fails) { m_openURLFails = fails; }
  bool openURLFails() const { return m_openURLFails; }
  // A well-formed URL whose scheme the system itself handles (http, https, tel,
  // sms, mailto) or one of the installed apps registered (installedURLSchemes()); schemes
  // compare without case.
  bool canOpenURL(const std::string& url) const;
  const std::vector<std::string>& openedURLs() const { return m_openedURLs; }
  // The URL schemes of the other apps installed on the device: those set here, else
  // the setting "device.installedURLSchemes" (a list of texts).
  std::vector<std::string> installedURLSchemes() const;
  void setInstalledURLSchemes(std::vector<std::string> schemes) { m_installedSchemes = std::move(schemes); }

  // --- Remote notifications ---------------------------------------------------------------
  void registerUserNotificationSettings(unsigned types);
  void registerForRemoteNotificationTypes(unsigned types);  // the older form
  void registerForRemoteNotifications();
  unsigned registeredNotificationTypes() const { return m_notificationTypes; }
  bool isRegisteredForRemoteNotifications() const { return m_registeredForRemote; }
  // What the push service answers to a registration: a token (tests and the push
  // stand-in set it) or, when empty, a failure.
  void setDeviceToken(std::string token) { m_deviceToken = std::move(token); }
  const std::string& deviceToken() const { return m_deviceToken; }

  // --- Status bar and badge -----------------------------------------------------------------
  bool isStatusBarHidden() const { return m_statusBarHidden; }
  void setStatusBarHidden(bool hidden, bool animated = false);
  StatusBarStyle statusBarStyle() const { return m_statusBarStyle; }
  void setStatusBarStyle(StatusBarStyle style, bool animated = false);
  InterfaceOrientation statusBarOrientation() const { return m_orientation; }
  void setStatusBarOrientation(InterfaceOrientation orientation) { m_orientation = orientation; }
  int applicationIconBadgeNumber() const { return m_badge; }
  void setApplicationIconBadgeNumber(int number) { m_badge = number; }
  bool isNetworkActivityIndicatorVisible() const { return m_networkActivity; }
  void setNetworkActivityIndicatorVisible(bool visible) { m_networkActivity = visible; }
  bool isIdleTimerDisabled() const { return m_idleTimerDisabled; }
  void setIdleTimerDisabled(bool disabled) { m_idleTimerDisabled = disabled; }

  // Forgets windows, delegate, state and settings (tests).
  void reset();

 private:
  Application() = default;

  std::shared_ptr<ApplicationDelegate> m_delegate;
  std::shared_ptr<Window> m_keyWindow;
  std::vector<std::shared_ptr<Window>> m_windows;
  ApplicationState m_state = ApplicationState::Inactive;
  std::vector<std::string> m_openedURLs;
  std::vector<std::string> m_placedCalls;
  bool m_openURLFails = false;
  std::optional<std::vector<std::string>> m_installedSchemes;
  unsigned m_notificationTypes = 0;
  bool m_registeredForRemote = false;
  std::string m_deviceToken;
  bool m_statusBarHidden = false;
  StatusBarStyle m_statusBarStyle = StatusBarStyle::Default;
  InterfaceOrientation m_orientation = InterfaceOrientation::Portrait;
  int m_badge = 0;
  bool m_networkActivity = false;
  bool m_idleTimerDisabled = false;
};

// The phone's own light screens (the photo library) show the status bar's dark texts
// while they are up: lendDarkStatusBar keeps the app's style in `kept` and sets the
// dark one; giveBackStatusBar puts the kept style back, unless the app chose another
// meanwhile (a delegate closing the screen to a light bar), which stays.
void lendDarkStatusBar(std::optional<StatusBarStyle>& kept);
void giveBackStatusBar(std::optional<StatusBarStyle>& kept);

}  // namespace kit
