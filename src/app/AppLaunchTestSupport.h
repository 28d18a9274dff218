#pragma once
// Test and benchmark support for a launched app: its screens as the window shows
// them, and the process-wide services it touches put back as they were at start
// between end-to-end runs.
#include <memory>

#include "account/LoginViewController.h"
#include "app/AppDelegate.h"
#include "app/MainTabBarViewController.h"
#include "app/SideslipViewController.h"
#include "app/ZQNavigationController.h"
#include "chat/IMServerManager.h"
#include "im/net/QuvImKit.h"
#include "im/net/TGSession.h"
#include "im/store/MTDatabase.h"
#include "im/store/QuvChatManager.h"
#include "kit/services/AnalyticsService.h"
#include "kit/foundation/RunLoop.h"
#include "kit/services/NetworkActivityIndicatorManager.h"
#include "kit/services/PushService.h"
#include "kit/services/ServiceJournal.h"
#include "kit/services/ShareService.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"
#include "kit/testing/RequestsInFlight.h"
#include "kit/testing/UIDriver.h"

namespace hl::testing {

// The chat library back to a new kit's state: no session, no login, no store open.
inline void resetChatLibrary() {
  im::TGSession::DestroyAll();
  im::quvimkit_testing::reset();
  im::MTDatabase::databaseQueue()->waitIdle();
  im::MTDatabase::destroy();
  im::QuvChatManagerInstance().forgetConversations();
}

// Transitions finished, alerts gone, and the application, push, sharing, analytics,
// chat bridge and chat library reset.
inline void resetAppServices() {
  kit::ViewController::finishPendingTransitions();
  kit::AlertView::removeAll();
  kit::Application::shared().reset();
  kit::PushService::shared().reset();
  kit::ShareService::shared().reset();
  kit::AnalyticsService::shared().reset();
  kit::ServiceJournal::shared().clear();
  IMServerManager::sharedInstance().reset();
  resetChatLibrary();
}

// The window's navigation stack, with the login screen at its bottom.
inline std::shared_ptr<ZQNavigationController> launchedNavigation(const AppDelegate& app) {
  return std::dynamic_pointer_cast<ZQNavigationController>(app.window()->rootViewController());
}
inline std::shared_ptr<LoginViewController> launchedLoginScreen(const AppDelegate& app) {
  return std::dynamic_pointer_cast<LoginViewController>(launchedNavigation(app)->viewControllers().front());
}
// The signed-in frame (the side menu's container), when it is on top.
inline std::shared_ptr<SideslipViewController> launchedFrame(const AppDelegate& app) {
  return std::dynamic_pointer_cast<SideslipViewController>(launchedNavigation(app)->topViewController());
}
// The frame's tab bar screen, or null before sign-in.
inline std::shared_ptr<MainTabBarViewController> launchedTabs(const AppDelegate& app) {
  auto container = launchedFrame(app);
  if (!container || !container->mainNavigationController()) return nullptr;
  return std::dynamic_pointer_cast<MainTabBarViewController>(
      container->mainNavigationController()->viewControllers().front());
}

// Waits until the app has no request in flight and nothing posted left to run
// (a request's answer may start another one), moving the manual clock as it waits.
inline bool waitForAppIdle(kit::UIDriver& driver) {
  auto& activity = kit::NetworkActivityIndicatorManager::sharedManager();
  for (int round = 0; round < 50; ++round) {
    if (!driver.waitFor([&] { return activity.activityCount() == 0; })) return false;
    // A request stops counting just before its callbacks are posted: they are on the
    // main run loop once the network thread's hand-offs have reached it.
    if (!kit::testing::runNetworkHandOffs(10)) return false;
    kit::RunLoop::main().drain();
    driver.settle();
    if (activity.activityCount() == 0) return true;
  }
  return false;
}

}  // namespace hl::testing
