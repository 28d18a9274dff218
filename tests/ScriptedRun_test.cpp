// The scripted mode against the app signed in to the stand-in platform on loopback:
// a script picks a tab of the frame inside the side menu's container, opens the
// settings' logout alert and closes it by tapping its button by position.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/AppLaunchTestSupport.h"
#include "app/AppDelegate.h"
#include "app/MainTabBarViewController.h"
#include "app/SettingViewController.h"
#include "app/SideslipViewController.h"
#include "app/ZQNavigationController.h"
#include "chat/IMServerManager.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/services/AnalyticsService.h"
#include "kit/services/PushService.h"
#include "kit/services/ServiceJournal.h"
#include "kit/services/ShareService.h"
#include "kit/sim/ScriptRunner.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Window.h"
#include "platform/HttpConnctionManager.h"
#include "standin/LoginAccounts.h"
#include "standin/Platform.h"
#include "store/SqliteDataManager.h"
#include "kit/testing/RequestsInFlight.h"

namespace hl {
namespace {

class ScriptedRunTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    standin::testPlatform();  // on ports the system picks, before the requests read them
    HttpConnctionManager::sharedInstance();
  }

  void SetUp() override {
    m_previousHome = kit::paths::home();
    m_home = (std::filesystem::temp_directory_path() / "hl-scripted-XXXXXX").string();
    // mkdtemp creates the directory and writes the real name over the X's in place, so `m_home`
    // must be a writable string and is valid as a path only after this call.
    ASSERT_NE(mkdtemp(m_home.data()), nullptr);
    kit::paths::setHome(m_home);
    kit::testing::finishRequestsInFlight();
    kit::RunLoop::main().reset();
    standin::testPlatform().reset();
    SqliteDataManager::resetSharedInstance();
    resetServices();
    // Not the first launch: the first-run guide is another script's business.
    kit::UserDefaults::standard().setString("firstLaunch", "1");
    kit::UserDefaults::standard().setString("showGuidance", "1");
    // The two settings above must be in place by now, as the launch decides what to show first.
    m_delegate = startApplication(kit::Json::object());
    kit::UIDriver().settle();
  }

  void TearDown() override {
    resetServices();
    standin::testPlatform().releaseAllHeld();
    kit::RunLoop::main().reset();
    SqliteDataManager::resetSharedInstance();
    // The old home is restored before the temporary one is deleted, so the process isn't left
    // pointing at a missing directory. The error code overload keeps a failed removal from
    // throwing.
    kit::paths::setHome(m_previousHome);
    std::error_code ec;
    std::filesystem::remove_all(m_home, ec);
  }

  static void resetServices() { hl::testing::resetAppServices(); }

  std::shared_ptr<ZQNavigationController> navigation() const { return hl::testing::launchedNavigation(*m_delegate); }
  // Finds the frame even when another screen, such as the settings, lies on top of it: the last
  // controller is tried first, then the stack from the bottom up. Returns null while there is no
  // frame, as before sign-in, so callers check the result first.
  std::shared_ptr<MainTabBarViewController> tabs() const {
    auto frame = std::dynamic_pointer_cast<SideslipViewController>(navigation()->viewControllers().back());
    if (!frame) {
      for (auto& c : navigation()->viewControllers())
        if ((frame = std::dynamic_pointer_cast<SideslipViewController>(c))) break;
    }
    if (!frame || !frame->mainNavigationController()) return nullptr;
    return std::dynamic_pointer_cast<MainTabBarViewController>(
        frame->mainNavigationController()->viewControllers().front());
  }

  // Each call makes a new runner, but the app belongs to the fixture and keeps its state. The
  // "shots" directory lies inside the temporary home and is removed with it.
  kit::sim::ScriptResult run(const std::string& script) {
    kit::sim::ScriptRunner runner(kit::paths::join(m_home, "shots"));
    return runner.run(script);
  }

  std::string m_previousHome;
  std::string m_home;
  std::shared_ptr<AppDelegate> m_delegate;
};

TEST_F(ScriptedRunTest, AScriptPicksATabInTheSideMenusFrameAndClosesAnAlertByPosition) {
  // The script has one command per line, so each piece must end in a line break. The role is
  // picked before the account is typed, because the account is a parent's. Taps by position depend
  // on the layout and need new numbers when a control moves.
  const std::string signIn = std::string() +
                             "expect 请输入账号\n"
                             "# the parent's role button sits left of its label\n"
                             "tap-at 200 194\n"
                             "tap 请输入账号\n"
                             "type " + standin::accounts::kParentAccount + "\n"
                             "tap 请输入密码\n"
                             "type " + standin::accounts::kPassword + "\n"
                             "# a touch beside the fields puts the keyboard away\n"
                             "tap-empty\n"
                             "tap 登 录\n"
                             "expect 家校互动 60\n"
                             "tab 2\n";
  kit::sim::ScriptResult result = run(signIn);
  ASSERT_TRUE(result.ok) << result.failure;
  ASSERT_TRUE(tabs());
  EXPECT_EQ(tabs()->selectedIndex(), 2);
  // The bar's buttons hold a selected state of their own, so the index alone wouldn't show that
  // the highlight has moved from one button to the other.
  EXPECT_TRUE(tabs()->m_tabbar->m_arrBGButton().at(2)->isSelected());
  EXPECT_FALSE(tabs()->m_tabbar->m_arrBGButton().at(1)->isSelected());

  // The settings from the side menu, their logout alert, a tap on its dimming (which
  // takes it from the settings below) and its "取消" button by position.
  result = run(
      "tab 1\n"
      "# the home-school page's waiting view (its requests on appearing) goes first\n"
      "advance 1\n"
      "# the bar's left button opens the side menu\n"
      "tap-at 35 32\n"
      "advance 1\n"
      "tap 系统设置\n"
      "advance 1\n"
      "tap 退出登录\n"
      "expect 确认要退出登录吗?\n"
      "tap-at 160 520\n"
      "expect 确认要退出登录吗? 0\n"
      "# 取消, the left button of the alert\n"
      "tap-at 92 321\n"
      "expect-not 确认要退出登录吗?\n");
  ASSERT_TRUE(result.ok) << result.failure;
  // Cancelling must only take the alert away: the settings remain on top and the stored login mark
  // is still "1", which tells the left button's effect from a confirmed logout.
  EXPECT_TRUE(kit::AlertView::visibleAlerts().empty());
  EXPECT_TRUE(std::dynamic_pointer_cast<SettingViewController>(navigation()->topViewController()));
  EXPECT_EQ(kit::UserDefaults::standard().stringForKey("KEY_IS_LOGINED"), "1");
}

}  // namespace
}  // namespace hl
