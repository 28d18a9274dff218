// The receive-settings screen against the stand-in platform: the switch shows the
// stored setting each time the screen appears, a change is stored, and a refused
// change turns the switch back.
#include <chrono>
#include <future>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CommandTableSupport.h"
#include "app/AcceptSettingViewController.h"
#include "app/BaseViewController.h"
#include "app/SettingTableViewCell.h"
#include "kit/foundation/RunLoop.h"
#include "kit/services/NetworkActivityIndicatorManager.h"
#include "kit/testing/RequestsInFlight.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/Application.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Switch.h"
#include "kit/ui/TableView.h"
#include "kit/ui/Window.h"
#include "standin/ScoreCommands.h"

namespace hl {
namespace {

class ReceiveSettingsTest : public catalogue_test::CommandTableTest {
 protected:
  void SetUp() override {
    CommandTableTest::SetUp();
    kit::NetworkActivityIndicatorManager::sharedManager();  // counts the requests from here on
    platform.store().execute("DELETE FROM standin_receive_flags");  // nothing stored: the platform says "1"
    kit::Application::shared().reset();
    window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
    root = std::make_shared<BaseViewController>();
    navigation = std::make_shared<kit::NavigationController>(root);
    navigation->setNavigationBarHidden(true);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
  }
  void TearDown() override {
    standin::installScoreCommands(platform);  // the stand-in's own handlers again
    kit::Application::shared().reset();
    CommandTableTest::TearDown();
  }

  std::shared_ptr<kit::Switch> receiveSwitch() {
    auto cell = std::dynamic_pointer_cast<SettingTableViewCell>(
        screen->m_tableView->cellForRowAtIndexPath(kit::IndexPath{0, 0}));
    return cell ? cell->acceptMessageSwitch() : nullptr;
  }

  // Opens the screen and waits until its reading of the stored setting has been
  // taken in: an answer still on its way would turn the switch back after a tap.
  void open() {
    screen = std::make_shared<AcceptSettingViewController>();
    navigation->pushViewController(screen, false);
    driver.settle();
    ASSERT_TRUE(waitForAppIdle());
  }
  bool waitForAppIdle() {
    if (!kit::testing::settleRequestsInFlight()) return false;
    driver.settle();
    return kit::testing::settleRequestsInFlight();
  }
  void reopen() {
    navigation->pushViewController(std::make_shared<BaseViewController>(), false);
    navigation->popViewController(false);
    driver.settle();
    ASSERT_TRUE(waitForAppIdle());
  }
  bool waitForHud(const std::string& text) {
    return driver.runUntil([&] {
      for (const auto& shown : driver.hudTexts()) {
        if (shown == text) return true;
      }
      return false;
    }, 10.0);
  }

  std::shared_ptr<kit::Window> window;
  std::shared_ptr<BaseViewController> root;
  std::shared_ptr<kit::NavigationController> navigation;
  std::shared_ptr<AcceptSettingViewController> screen;
  kit::UIDriver driver;
};

TEST_F(ReceiveSettingsTest, TheSwitchFollowsTheStoredSettingAndStoresChanges) {
  open();
  EXPECT_NE(driver.findByText(AcceptSettingViewController::kTitle), nullptr);
  ASSERT_TRUE(driver.runUntil([&] { return screen->flag == "1"; }, 10.0));  // nothing stored yet: on
  ASSERT_NE(receiveSwitch(), nullptr);
  EXPECT_TRUE(receiveSwitch()->isOn());
  EXPECT_NE(driver.findByText(SettingTableViewCell::kAcceptTitle), nullptr);
  EXPECT_EQ(receiveSwitch()->frame(), kit::Rect(260, 10, 60, 40));

  platform.clearReceived();
  ASSERT_TRUE(driver.tap(receiveSwitch()));
  EXPECT_FALSE(receiveSwitch()->isOn());
  ASSERT_TRUE(driver.runUntil([&] { return !platform.received().empty(); }, 10.0));
  const standin::ReceivedRequest sent = platform.received().front();
  EXPECT_EQ(sent.command, "settingsReceiveFlag");
  EXPECT_EQ(sent.field("flag"), "0");
  EXPECT_EQ(sent.field("smsmessagetype"), "6");
  ASSERT_TRUE(driver.runUntil([&] { return driver.hudTexts().empty() == false; }, 10.0));
  driver.advance(1.5);
  EXPECT_FALSE(receiveSwitch()->isOn());

  // Shown again: read back from the platform.
  reopen();
  ASSERT_TRUE(driver.runUntil([&] { return screen->flag == "0"; }, 10.0));
  EXPECT_FALSE(receiveSwitch()->isOn());
}

TEST_F(ReceiveSettingsTest, ARefusedChangeTurnsTheSwitchBackAndShowsTheMessage) {
  // The refusal is held back until the switch has been looked at: a quick answer
  // would otherwise turn it back before the test sees it turned off.
  std::promise<void> answer;
  std::shared_future<void> answerReleased = answer.get_future().share();
  platform.registerCommand(standin::Service::Terminal, "settingsReceiveFlag",
                           [answerReleased](const standin::CommandRequest&) {
                             // A test that stopped early drops the promise, which also releases.
                             answerReleased.wait_for(std::chrono::seconds(10));
                             return standin::Reply(kit::Json{{"ret", 1}, {"msg", "暂不支持短信接收"}});
                           });
  open();
  ASSERT_TRUE(driver.runUntil([&] { return screen->flag == "1"; }, 10.0));
  ASSERT_TRUE(driver.tap(receiveSwitch()));
  EXPECT_FALSE(receiveSwitch()->isOn());
  answer.set_value();
  ASSERT_TRUE(waitForHud("暂不支持短信接收"));
  EXPECT_TRUE(receiveSwitch()->isOn());  // back on: the sent "0" was refused
}

}  // namespace
}  // namespace hl
