#pragma once
// The application delegate: the launch sequence (SDK registrations, first-run user
// defaults, the local store, the emoji table, the login screen as the root of the
// window, push registration), the device token, and the events of a running app:
// pushes in every application state, opened URLs, and the trips to the background
// (usage upload, IM logout) and back (IM login, dissolved groups).
//
// Made once by startApplication() and kept by the application for the whole
// process. The window is given to it (the platform made it, not the delegate).
// Main thread only; request callbacks arrive on the main run loop.
#include <memory>
#include <string>

#include "kit/foundation/Json.h"
#include "kit/services/PushService.h"
#include "kit/services/ShareService.h"
#include "kit/ui/Application.h"

namespace kit {
class Window;
}

namespace hl {

class ShareViewAppearanceDelegate;

// Posted on every return to the foreground (object nil).
inline constexpr const char* kApplicationWillEnterForeground = "applicationWillEnterForeground";
// Posted for an application-detail URL; the user info holds the URL's parameters.
inline constexpr const char* kOpenAppDetail = "OpenAppDetail";

class AppDelegate : public kit::ApplicationDelegate,
                    public kit::RemoteNotificationFetchReceiver,
                    public kit::MessagingAppDelegate {
 public:
  AppDelegate();
  ~AppDelegate() override;

  // --- Window and sharing views --------------------------------------------------------
  std::shared_ptr<kit::Window> window() const override { return m_window; }
  void setWindow(std::shared_ptr<kit::Window> window) { m_window = std::move(window); }
  // The appearance delegate that sharing screens hand to the sharing SDK.
  std::shared_ptr<ShareViewAppearanceDelegate> viewDelegate() const { return m_viewDelegate; }

  // --- Launch -------------------------------------------------------------------------------
  bool didFinishLaunching(kit::Application& app, const kit::Json& launchOptions) override;
  // Registers the sharing platforms for the stored login select type.
  void initializePlat();
  // Remote-notification registration, with the push SDK too.
  void registBaiDuPush(kit::Application& app, const kit::Json& launchOptions);
  void didRegisterUserNotificationSettings(kit::Application& app, unsigned types) override;
  void didRegisterForRemoteNotifications(kit::Application& app, const std::string& deviceToken) override;
  void didFailToRegisterForRemoteNotifications(kit::Application& app, const std::string& error) override;

  // --- Pushes -----------------------------------------------------------------------------------
  void didReceiveRemoteNotification(kit::Application& app, const kit::Json& payload) override;
  void didReceiveRemoteNotification(kit::Application& app, const kit::Json& payload,
                                    std::function<void(FetchResult)> completionHandler) override;
  void didReceiveLocalNotification(kit::Application& app, const kit::Json& notification);
  // An online-chat push dictionary ("type", "chatid", "message") as a pop-up of the
  // screen on top. Nothing in the app calls it.
  void processOlChatNotific(const kit::Json& dictionary);

  // --- Opened URLs ------------------------------------------------------------------------------
  bool handleOpenURL(kit::Application& app, const std::string& url);
  // An application-detail URL posts kOpenAppDetail; any other goes to the sharing SDK.
  bool openURL(kit::Application& app, const std::string& url, const std::string& sourceApplication) override;
  bool openURL(kit::Application& app, const std::string& url, const std::string& sourceApplication,
               const kit::Json& annotation);

  // --- Activity -----------------------------------------------------------------------------------
  void willResignActive(kit::Application& app) override;
  void didEnterBackground(kit::Application& app) override;
  void willEnterForeground(kit::Application& app) override;
  void didBecomeActive(kit::Application& app) override;
  void willTerminate(kit::Application& app) override;
  // Removes locally the chat groups that the platform reports as dissolved.
  void getDissolutionGroups();

  // --- Helpers -------------------------------------------------------------------------------------
  // The platform's description of token bytes: "<" hex in groups of four bytes ">".
  static std::string deviceTokenDescription(const std::string& deviceToken);
  // The parameters of an application-detail URL; nullopt when the URL is none.
  static std::optional<kit::Json> openAppDetailParameters(const std::string& url);

 private:
  std::shared_ptr<kit::Window> m_window;
  std::shared_ptr<ShareViewAppearanceDelegate> m_viewDelegate;
};

// What the platform did to start the app: makes the delegate and its window (the
// main screen), gives the application the push service's device token, launches
// with `launchOptions` and shows the window. The app's main and the tests call it.
std::shared_ptr<AppDelegate> startApplication(const kit::Json& launchOptions = kit::Json::object());

}  // namespace hl
