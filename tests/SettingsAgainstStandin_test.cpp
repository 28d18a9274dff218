// The settings screen and the feedback page against the stand-in platform: the
// school list is fetched on every appearance, feedback reaches the platform with
// its text as typed and the page closes one second after the success tip, and a
// refusal keeps the page with the platform's message.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CommandTableSupport.h"
#include "app/BaseViewController.h"
#include "app/FeedbackViewController.h"
#include "app/SettingViewController.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/Application.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Window.h"
#include "standin/AccountCommands.h"

namespace hl {
namespace {

class SettingsAgainstStandinTest : public catalogue_test::CommandTableTest {
 protected:
  void SetUp() override {
    CommandTableTest::SetUp();
    // The stand-in outlives each test: earlier tests of the process may have sent
    // feedback for the same user.
    platform.store().execute("DELETE FROM standin_feedback WHERE userId = ?", {kUserId});
    kit::Application::shared().reset();
    window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
    root = std::make_shared<BaseViewController>();
    navigation = std::make_shared<kit::NavigationController>(root);
    navigation->setNavigationBarHidden(true);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
  }
  void TearDown() override {
    standin::installAccountCommands(platform);  // the stand-in's own handlers again
    kit::Application::shared().reset();
    CommandTableTest::TearDown();
  }
  // Polls for up to ten seconds and matches the whole tip, not a part of it. A timeout gives
  // false, so callers assert on the result.
  bool waitForHud(const std::string& text) {
    return driver.runUntil([&] {
      for (const auto& shown : driver.hudTexts()) {
        if (shown == text) return true;
      }
      return false;
    }, 10.0);
  }
  std::shared_ptr<FeedbackViewController> openFeedback(const std::string& text) {
    auto page = std::make_shared<FeedbackViewController>();
    navigation->pushViewController(page, false);
    driver.settle();
    // EXPECT rather than ASSERT: a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(driver.typeText(page->input, text));
    return page;
  }

  std::shared_ptr<kit::Window> window;
  std::shared_ptr<BaseViewController> root;
  std::shared_ptr<kit::NavigationController> navigation;
  kit::UIDriver driver;
};

TEST_F(SettingsAgainstStandinTest, FeedbackIsSentAsTypedAndThePageClosesASecondLater) {
  auto page = openFeedback("a b");
  platform.clearReceived();
  ASSERT_TRUE(driver.tapText(FeedbackViewController::kSubmitTitle));
  ASSERT_TRUE(waitForHud(FeedbackViewController::kSuccessText));
  const auto received = platform.received();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].command, "sendMachineRecord");
  EXPECT_EQ(received[0].field("content"), "a b");
  // A count of one relies on SetUp having deleted the user's earlier feedback.
  const auto stored = platform.store().query("SELECT content FROM standin_feedback WHERE userId = ?", {kUserId});
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(navigation->topViewController(), page);
  // Brackets the delay: the page is still there 0.9 s after the tip was seen and gone at 0.9 + 0.5
  // = 1.4 s.
  driver.advance(0.9);
  EXPECT_EQ(navigation->topViewController(), page);
  driver.advance(0.5);
  EXPECT_EQ(navigation->topViewController(), root);
}

TEST_F(SettingsAgainstStandinTest, ARefusedFeedbackKeepsThePageAndShowsTheMessage) {
  platform.registerCommand(standin::Service::Terminal, "sendMachineRecord", [](const standin::CommandRequest&) {
    return standin::Reply(kit::Json{{"ret", 1}, {"msg", "反馈太频繁"}});
  });
  auto page = openFeedback("意见");
  ASSERT_TRUE(driver.tapText(FeedbackViewController::kSubmitTitle));
  ASSERT_TRUE(waitForHud("反馈太频繁"));
  // Two seconds is past the 1.4 s by which a successful submit has closed the page.
  driver.advance(2.0);
  EXPECT_EQ(navigation->topViewController(), page);
  EXPECT_EQ(page->input->text(), "意见");
}

TEST_F(SettingsAgainstStandinTest, TheSchoolListIsFetchedOnEveryAppearance) {
  platform.clearReceived();
  auto settings = std::make_shared<SettingViewController>();
  navigation->pushViewController(settings, false);
  driver.settle();
  auto count = [&] {
    int n = 0;
    // The comparison yields a bool, which adds one for each matching path.
    for (const auto& r : platform.received()) n += r.path.find("getAllSchoolList") != std::string::npos;
    return n;
  };
  ASSERT_TRUE(driver.runUntil([&] { return count() == 1; }, 10.0));
  // Covering the settings page and uncovering it makes it appear a second time without building a
  // new one.
  navigation->pushViewController(std::make_shared<BaseViewController>(), false);
  navigation->popViewController(false);
  driver.settle();
  ASSERT_TRUE(driver.runUntil([&] { return count() == 2; }, 10.0));
}

}  // namespace
}  // namespace hl
