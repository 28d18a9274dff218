/*
 * Drives the processor on a key window and checks what it leaves behind: the addresses handed to
 * the application, the alerts on screen and the composer presented by the root screen. Device
 * traits come from the shared Config, and opened addresses gather in the shared Application, so
 * tests and loop rounds reset them to stay independent. Delays and transitions are played with
 * driver->advance, and settle is called before the screen is read.
 */
#include "attendance/CommunicationActionProcessor.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/BaseViewController.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/RunLoop.h"
#include "kit/testing/KeyWindowTest.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "kit/ui/MailComposeViewController.h"
#include "kit/ui/MessageComposeViewController.h"

namespace hl {
namespace {

// Each test gets a new BaseViewController as the window's root, which can both present the
// composers and show the mail tips.
class CommunicationActionTest : public kit::KeyWindowTest {
 protected:
  void SetUp() override {
    // The base has to run first, because the window used below is inherited from it.
    KeyWindowTest::SetUp();
    kit::Config::shared().reset();
    screen = std::make_shared<BaseViewController>();
    window->setRootViewController(screen);
    driver = std::make_unique<kit::UIDriver>(window);
    driver->settle();
  }
  void TearDown() override {
    // Drops the device settings a test made, so that they do not reach tests of other fixtures.
    kit::Config::shared().reset();
    KeyWindowTest::TearDown();
  }
  // Titles of the alerts on screen, the telephone's own call sheet left out.
  std::vector<std::string> alertTitles() const {
    // An entry reads "title|message", so an alert without a message ends in the bar, as in
    // "号码未知|".
    std::vector<std::string> titles;
    for (auto& alert : driver->alerts())
      if (alert->buttonTitleAtIndex(1) != "呼叫") titles.push_back(alert->title() + "|" + alert->message());
    return titles;
  }

  std::shared_ptr<BaseViewController> screen;
  std::unique_ptr<kit::UIDriver> driver;
};

// Each row gives the number, calledForShare, the action (0 text message, 1 call), then the
// addresses and alerts expected. The rows cover each way out of actionType: silent return, the
// bare scheme, the full address and the alert for an unknown number. "12a" fails at its last
// character, "139;rm -rf" at the semicolon, and "+" has no digit left after the sign.
TEST_F(CommunicationActionTest, OnlyADialableNumberReachesTheAddress) {
  struct Case {
    std::optional<std::string> number;
    bool forShare;
    int type;
    std::vector<std::string> opened;
    std::vector<std::string> alerts;
  } cases[] = {
      {std::nullopt, false, 1, {}, {}},
      {std::string(), false, 1, {}, {}},
      {std::nullopt, true, 1, {"tel://"}, {}},
      {std::string("null"), false, 1, {}, {"号码未知|"}},
      {std::string("null"), true, 1, {}, {"号码未知|"}},
      {std::string("13900000001"), true, 0, {"sms://"}, {}},
      {std::string("13900000001"), false, 1, {"tel://13900000001"}, {}},
      {std::string("+8613900000001"), false, 1, {"tel://+8613900000001"}, {}},
      {std::string("13900000001"), false, 0, {"sms://13900000001"}, {}},
      {std::string("12a"), false, 1, {}, {"号码未知|"}},
      {std::string("139;rm -rf"), false, 0, {}, {"号码未知|"}},
      {std::string("+"), false, 1, {}, {"号码未知|"}},
  };
  for (const Case& c : cases) {
    // The application, window and driver are renewed for each row; otherwise the addresses and
    // alerts of earlier rows would count in the exact comparisons below.
    kit::Application::shared().reset();
    window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
    window->makeKeyAndVisible();
    driver = std::make_unique<kit::UIDriver>(window);
    auto processor = CommunicationActionProcessor::initWithTelnum(c.number);
    processor->calledForShare = c.forShare;
    processor->actionType(c.type);
    driver->settle();
    EXPECT_EQ(kit::Application::shared().openedURLs(), c.opened) << c.number.value_or("(none)");
    EXPECT_EQ(alertTitles(), c.alerts) << c.number.value_or("(none)");
  }
}

TEST_F(CommunicationActionTest, ADeviceThatCannotCallOrTextSaysSoAfterTheAttempt) {
  auto processor = CommunicationActionProcessor::initWithTelnum("13900000001");
  // First the failing attempt alone: openURL returns false, which is enough for the alert whatever
  // the model is.
  kit::Application::shared().setOpenURLFails(true);
  processor->call();
  driver->settle();
  EXPECT_EQ(alertTitles(), std::vector<std::string>{"拨打电话功能|此设备不支持"});
  // From here on opening succeeds, so the alert can come only from the check of the model.
  kit::Application::shared().setOpenURLFails(false);
  for (const char* model : {"iPod touch", "iPad", "iPhone Simulator", "(a tablet)"}) {
    kit::Application::shared().reset();
    window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
    window->makeKeyAndVisible();
    driver = std::make_unique<kit::UIDriver>(window);
    // A tablet without a model setting is known by its idiom.
    if (std::string(model) == "(a tablet)") {
      // The reset removes the "device.model" left by the round before, so that the idiom alone
      // decides.
      kit::Config::shared().reset();
      kit::Config::shared().set("device.idiom", "pad");
    } else {
      kit::Config::shared().set("device.model", model);
    }
    // The earlier part used call(); the text message goes through the same model check but shows
    // its own title, taken from entry 0. The processor can serve all rounds, as actionType changes
    // none of its fields.
    processor->textMessage();
    driver->settle();
    EXPECT_EQ(kit::Application::shared().openedURLs(), std::vector<std::string>{"sms://13900000001"}) << model;
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"发送短信功能|此设备不支持"}) << model;
  }
}

// Runs the sheet three times: without a text, where nothing may be presented; with a result given
// by finish; and with a tap on the drawn button. Last, the device loses its text support.
TEST_F(CommunicationActionTest, TheInAppComposerGoesTwoSecondsAfterAnyResult) {
  auto processor = CommunicationActionProcessor::create();
  processor->vc = screen;
  processor->telnums = {"13900000001", "13900000002"};
  processor->textMessageInsideApp();
  driver->settle();
  EXPECT_FALSE(screen->presentedViewController()) << "nothing to send without a text";
  processor->textContent = "明天八点到校";
  processor->textMessageInsideApp();
  driver->settle();
  auto composer = std::dynamic_pointer_cast<kit::MessageComposeViewController>(screen->presentedViewController());
  ASSERT_TRUE(composer);
  EXPECT_EQ(composer->body(), "明天八点到校");
  EXPECT_EQ(composer->recipients(), processor->telnums);
  // Failed stands for any result here, since didFinishWithResult ignores the value.
  composer->finish(kit::MessageComposeResult::Failed);
  // 1.9 s is just short of kSMSDismissDelay, so the sheet must still stand; the 0.2 s below bring
  // the time to 2.1 s, past the 2.0 s at which the dismissal starts.
  driver->advance(1.9);
  driver->settle();
  EXPECT_TRUE(screen->presentedViewController());
  driver->advance(0.2);
  driver->advance(kit::ViewController::kTransitionDuration);  // the animated dismissal
  driver->settle();
  EXPECT_FALSE(screen->presentedViewController());
  // The drawn "发送" the same way: the composer stands still for the two seconds.
  processor->textMessageInsideApp();
  driver->settle();
  composer = std::dynamic_pointer_cast<kit::MessageComposeViewController>(screen->presentedViewController());
  ASSERT_TRUE(composer);
  EXPECT_TRUE(driver->findByText("新信息"));
  ASSERT_TRUE(driver->tap(composer->sendButton()));
  EXPECT_FALSE(driver->tap(composer->cancelButton())) << "one result only";
  driver->advance(2.1);
  driver->advance(kit::ViewController::kTransitionDuration);
  driver->settle();
  EXPECT_FALSE(screen->presentedViewController());
  // The text is still set from above, so it is the missing support, asked for before the text,
  // that stops the sheet and brings the alert.
  kit::Config::shared().set("device.canSendText", false);
  processor->textMessageInsideApp();
  driver->settle();
  EXPECT_EQ(alertTitles(), std::vector<std::string>{"|设备没有短信功能"});
  EXPECT_EQ(driver->topAlert()->buttonTitleAtIndex(0), "关闭");
}

// The text mixes both kinds of characters: 周 becomes its three UTF-8 bytes %E5%91%A8, a space %20
// and the percent sign %25, while the digits, ":" and "&" stay as they are.
TEST_F(CommunicationActionTest, TheMailAddressEscapesTheTextAsUtf8) {
  auto processor = CommunicationActionProcessor::create();
  processor->textContent = "周一 8:00 到校&带书%";
  processor->sendEmail();
  EXPECT_EQ(kit::Application::shared().openedURLs(),
            std::vector<std::string>{"mailto:?%E5%91%A8%E4%B8%80%208:00%20%E5%88%B0%E6%A0%A1&%E5%B8%A6%E4%B9%A6%25"});
}

// One processor serves four rounds, one for each result; each must dismiss the composer and then
// show its own tip on the screen held by vc.
TEST_F(CommunicationActionTest, TheMailComposerTipsEachResultOnABaseScreen) {
  auto processor = CommunicationActionProcessor::create();
  processor->vc = screen;
  processor->textContent = "<p>成绩</p>";
  struct Case {
    kit::MailComposeResult result;
    const char* tip;
  } cases[] = {{kit::MailComposeResult::Cancelled, "邮件发送取消"},
               {kit::MailComposeResult::Saved, "邮件保存成功"},
               {kit::MailComposeResult::Sent, "邮件发送成功"},
               {kit::MailComposeResult::Failed, "邮件发送失败"}};
  for (const Case& c : cases) {
    processor->displayComposerSheet();
    driver->settle();
    auto composer = std::dynamic_pointer_cast<kit::MailComposeViewController>(screen->presentedViewController());
    ASSERT_TRUE(composer);
    EXPECT_EQ(composer->subject(), "eMail主题");
    EXPECT_EQ(composer->messageBody(), "<p>成绩</p>");
    EXPECT_TRUE(composer->isHTML());
    // "取消" and "发送" are the composer's buttons; a saved draft and the platform's
    // failure come from the platform.
    if (c.result == kit::MailComposeResult::Cancelled) {
      ASSERT_TRUE(driver->tap(composer->cancelButton()));
    } else if (c.result == kit::MailComposeResult::Sent) {
      ASSERT_TRUE(driver->tap(composer->sendButton()));
    } else {
      composer->finish(c.result);
    }
    driver->advance(kit::ViewController::kTransitionDuration);  // the animated dismissal
    driver->settle();
    EXPECT_FALSE(screen->presentedViewController()) << c.tip;
    const auto tips = driver->hudTexts();
    // Looks for the tip among those on screen instead of comparing the whole list, so other tips
    // do not disturb the check.
    EXPECT_NE(std::find(tips.begin(), tips.end(), c.tip), tips.end()) << c.tip;
    driver->advance(1.5);
    driver->settle();
  }
}

}  // namespace
}  // namespace hl
