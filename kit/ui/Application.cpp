/*
 * Keeps the state of the single running application and turns life-cycle events into a delegate
 * call followed by a notification. The state decides which events run: becoming active from the
 * background passes through the foreground step, and entering the background first resigns when
 * active. Outgoing URLs are checked against the known schemes, recorded, and for telephone
 * addresses answered with an alert whose completion records the call. reset() puts all of this
 * back to its starting values, together with the alerts, sheets, keyboard and animations that
 * other classes hold.
 */
#include "kit/ui/Application.h"

#include <algorithm>
#include <cctype>

#include "kit/foundation/Config.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Text.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/TextInputMode.h"
#include "kit/ui/View.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"

namespace kit {

Application& Application::shared() {
  static Application* app = new Application();  // lives for the process
  return *app;
}

// A window that becomes key joins the window list once. Null clears the key window and leaves the
// list as it is.
void Application::setKeyWindow(std::shared_ptr<Window> window) {
  if (window && std::find(m_windows.begin(), m_windows.end(), window) == m_windows.end()) m_windows.push_back(window);
  m_keyWindow = std::move(window);
}

std::shared_ptr<Window> Application::inputWindow() const {
  // Both lists are walked from the back, where the newest entry stands. An entry without a window
  // is passed over, so the search can fall through to the key window, which may be null.
  auto alerts = AlertView::visibleAlerts();
  for (auto it = alerts.rbegin(); it != alerts.rend(); ++it)
    if (auto window = (*it)->alertWindow()) return window;
  auto sheets = ActionSheet::visibleSheets();
  for (auto it = sheets.rbegin(); it != sheets.rend(); ++it)
    if (auto window = (*it)->sheetWindow()) return window;
  return m_keyWindow;
}

// --- Life cycle -----------------------------------------------------------------------------

bool Application::launch(const Json& launchOptions) {
  // Without this, a launch while already Active would make becomeActive() return early, and the
  // delegate would miss didBecomeActive.
  m_state = ApplicationState::Inactive;
  bool ok = true;
  // The local shared_ptr keeps the delegate alive through the call, even if the callback replaces
  // or clears it. The other events do the same.
  if (auto d = m_delegate) ok = d->didFinishLaunching(*this, launchOptions);
  NotificationCenter::defaultCenter().post(DidFinishLaunchingNotification, this, launchOptions);
  becomeActive();
  return ok;
}

void Application::resignActive() {
  // From Inactive or Background this does nothing, so enterBackground() can call it without
  // checking.
  if (m_state != ApplicationState::Active) return;
  if (auto d = m_delegate) d->willResignActive(*this);
  NotificationCenter::defaultCenter().post(WillResignActiveNotification, this);
  // Set last: the delegate and the observers still read Active while they handle the event.
  // enterForeground() likewise changes the state at its end, whereas enterBackground() and
  // becomeActive() change it before they call out.
  m_state = ApplicationState::Inactive;
}

void Application::enterBackground() {
  if (m_state == ApplicationState::Background) return;
  resignActive();
  m_state = ApplicationState::Background;
  if (auto d = m_delegate) d->didEnterBackground(*this);
  NotificationCenter::defaultCenter().post(DidEnterBackgroundNotification, this);
}

void Application::enterForeground() {
  if (m_state != ApplicationState::Background) return;
  if (auto d = m_delegate) d->willEnterForeground(*this);
  NotificationCenter::defaultCenter().post(WillEnterForegroundNotification, this);
  m_state = ApplicationState::Inactive;
}

void Application::becomeActive() {
  if (m_state == ApplicationState::Active) return;
  // The delegate thus hears willEnterForeground before didBecomeActive. enterForeground() leaves
  // Inactive, which the next line turns into Active.
  if (m_state == ApplicationState::Background) enterForeground();
  m_state = ApplicationState::Active;
  if (auto d = m_delegate) d->didBecomeActive(*this);
  NotificationCenter::defaultCenter().post(DidBecomeActiveNotification, this);
}

void Application::terminate() {
  if (auto d = m_delegate) d->willTerminate(*this);
  NotificationCenter::defaultCenter().post(WillTerminateNotification, this);
}

bool Application::openURLFromOtherApp(const std::string& url, const std::string& sourceApplication) {
  if (auto d = m_delegate) return d->openURL(*this, url, sourceApplication);
  return false;
}

void Application::receiveRemoteNotification(const Json& payload) {
  if (auto d = m_delegate) d->didReceiveRemoteNotification(*this, payload);
}

// --- Outgoing URLs --------------------------------------------------------------------------

bool Application::canOpenURL(const std::string& url) const {
  auto colon = url.find(':');
  // Refuses "no scheme", which has no colon, and ":x", whose scheme is empty. From here on the
  // scheme has at least one character, so scheme[0] can be read.
  if (colon == std::string::npos || colon == 0) return false;
  const std::string scheme = text::toLowerAscii(url.substr(0, colon));
  const bool wellFormed = std::all_of(scheme.begin(), scheme.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
  });
  // Digits and signs may follow but not lead: "1app" passes the character check and fails here.
  if (!wellFormed || !(scheme[0] >= 'a' && scheme[0] <= 'z')) return false;
  // What the system opens itself, whatever is installed.
  for (const char* own : {"http", "https", "tel", "sms", "mailto"}) {
    if (scheme == own) return true;
  }
  for (const std::string& installed : installedURLSchemes()) {
    if (text::toLowerAscii(installed) == scheme) return true;
  }
  return false;
}

std::vector<std::string> Application::installedURLSchemes() const {
  // The optional tells "not set" from "set to an empty list": an empty list set in code still
  // replaces the setting.
  if (m_installedSchemes) return *m_installedSchemes;
  std::vector<std::string> schemes;
  const Json listed = Config::shared().value("device.installedURLSchemes");
  if (listed.is_array()) {
    for (const Json& scheme : listed) {
      // Entries that are not texts are skipped, since get<std::string>() would throw on them.
      if (scheme.is_string()) schemes.push_back(scheme.get<std::string>());
    }
  }
  return schemes;
}

bool Application::openURL(const std::string& url) {
  // A refused URL leaves before anything is recorded, so openedURLs() holds just the accepted
  // ones.
  if (m_openURLFails || !canOpenURL(url)) return false;
  m_openedURLs.push_back(url);
  // A telephone address is handed to the phone, which asks before it dials: the call
  // prompt names the number and offers "取消" and "呼叫". There is no line to dial
  // here: "呼叫" logs the call as placed (without the number) and keeps the number for
  // placedCalls().
  std::string scheme = url.substr(0, url.find(':'));
  // The unsigned char parameter matters: std::tolower is undefined for negative values other than
  // EOF. Lowering lets "TEL:" bring up the prompt as well.
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  if (scheme == "tel") {
    std::string number = url.substr(scheme.size() + 1);
    while (!number.empty() && number.front() == '/') number.erase(0, 1);
    auto prompt = std::make_shared<AlertView>(number, std::string(), std::weak_ptr<AlertViewDelegate>(), kCallCancelTitle,
                                              std::vector<std::string>{kCallTitle});
    // Runs when the prompt is answered, after openURL() has returned, so the number is captured by
    // value. `this` stays valid because the application lives for the process.
    prompt->setCompletion([this, number](AlertView& alert, int index) {
      if (index != alert.firstOtherButtonIndex()) return;
      m_placedCalls.push_back(number);
      log::info("phone: a call placed");
    });
    prompt->show();
  }
  return true;
}

// --- Remote notifications ---------------------------------------------------------------------

void Application::registerUserNotificationSettings(unsigned types) {
  // Stored before the delegate is told, as its callback may read the types or go straight on to
  // registerForRemoteNotifications().
  m_notificationTypes = types;
  if (auto d = m_delegate) d->didRegisterUserNotificationSettings(*this, types);
}

void Application::registerForRemoteNotificationTypes(unsigned types) {
  m_notificationTypes = types;
  registerForRemoteNotifications();
}

void Application::registerForRemoteNotifications() {
  auto d = m_delegate;
  if (m_deviceToken.empty()) {
    // A failed attempt also undoes an earlier success. The flag is set before the delegate call in
    // both branches, so the callback reads the new value.
    m_registeredForRemote = false;
    if (d) d->didFailToRegisterForRemoteNotifications(*this, "remote notifications are not available");
    return;
  }
  m_registeredForRemote = true;
  if (d) d->didRegisterForRemoteNotifications(*this, m_deviceToken);
}

// --- Status bar -------------------------------------------------------------------------------

void Application::setStatusBarHidden(bool hidden, bool animated) {
  (void)animated;
  m_statusBarHidden = hidden;
}

void Application::setStatusBarStyle(StatusBarStyle style, bool animated) {
  (void)animated;
  m_statusBarStyle = style;
}

void Application::reset() {
  ViewController::finishPendingTransitions();
  m_delegate.reset();
  // The windows move to a local list, so the loop below stays valid even if clearing a root
  // controller changes m_windows. The clear() after it is needed because a moved-from vector has
  // no guaranteed content.
  auto windows = std::move(m_windows);
  m_windows.clear();
  m_keyWindow.reset();
  for (auto& w : windows) {
    w->setRootViewController(nullptr);
  }
  windows.clear();
  m_state = ApplicationState::Inactive;
  m_openedURLs.clear();
  m_placedCalls.clear();
  m_openURLFails = false;
  // Drops the list set in code, so installedURLSchemes() reads the setting again; the setting
  // itself is not touched.
  m_installedSchemes.reset();
  m_notificationTypes = 0;
  m_registeredForRemote = false;
  m_deviceToken.clear();
  m_statusBarHidden = false;
  m_statusBarStyle = StatusBarStyle::Default;
  m_orientation = InterfaceOrientation::Portrait;
  m_badge = 0;
  m_networkActivity = false;
  m_idleTimerDisabled = false;
  AlertView::removeAll();
  ActionSheet::removeAll();
  Keyboard::reset();
  TextInputMode::reset();
  View::resetAnimations();
}

void lendDarkStatusBar(std::optional<StatusBarStyle>& kept) {
  // A second call before the style is given back changes nothing; otherwise it would store the
  // lent Default over the app's own style.
  if (kept) return;
  Application& app = Application::shared();
  kept = app.statusBarStyle();
  app.setStatusBarStyle(StatusBarStyle::Default);
}

void giveBackStatusBar(std::optional<StatusBarStyle>& kept) {
  if (!kept) return;
  Application& app = Application::shared();
  // With LightContent kept and Default still showing, LightContent returns. If the bar is already
  // LightContent, someone set it in the meantime and it stays.
  if (app.statusBarStyle() == StatusBarStyle::Default) app.setStatusBarStyle(*kept);
  kept.reset();
}

}  // namespace kit
