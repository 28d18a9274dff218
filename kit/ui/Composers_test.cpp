// The phone's own screens of the communication actions: the text and mail
// composers and the call prompt, drawn and left by taps on their buttons; the
// failing open of an address, and the device model setting.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "kit/foundation/Config.h"
#include "kit/foundation/Log.h"
#include "kit/render/Renderer.h"
#include "kit/testing/KeyWindowTest.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Device.h"
#include "kit/ui/MailComposeViewController.h"
#include "kit/ui/MessageComposeViewController.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"
#include "kit/ui/Window.h"

namespace kit {
namespace {

// Keeps the latest result and error and counts the calls. By default it leaves the composer alone,
// which suits a test that calls finish on a composer never presented.
class MailRecorder : public MailComposeViewControllerDelegate {
 public:
  std::optional<MailComposeResult> result;
  std::string error;
  int calls = 0;
  bool dismisses = false;
  void mailComposeControllerDidFinish(MailComposeViewController& c, MailComposeResult r, const std::string& e) override {
    result = r;
    error = e;
    ++calls;
    if (dismisses) c.dismissViewController(false);
  }
};

// Keeps every result in order, so a second report from one composer would show. It dismisses the
// composer unless told not to.
class MessageRecorder : public MessageComposeViewControllerDelegate {
 public:
  std::vector<MessageComposeResult> results;
  bool dismisses = true;
  void didFinishWithResult(MessageComposeViewController& c, MessageComposeResult r) override {
    results.push_back(r);
    if (dismisses) c.dismissViewController(false);
  }
};

// A view's bounds in window coordinates.
Rect composersOnScreen(const View& view) {
  // The view's own origin is converted, not its frame, so the answer holds however deeply the view
  // is nested.
  return Rect(view.convertToWindow(Point{0, 0}), view.bounds().size);
}

// Pixels of a drawn screen (1 point a pixel) inside `r` that `wanted` picks.
int composersCountPixels(const render::Picture& shot, const Rect& r, bool (*wanted)(Rgba)) {
  // Edges are cut to whole pixels and the far ones left out: Rect(80, 20, 160, 44) reads x 80 to
  // 239 and y 20 to 63, 7040 pixels. The rectangle must lie within the picture, as nothing here
  // clips it.
  int n = 0;
  for (int y = static_cast<int>(r.y()); y < static_cast<int>(r.maxY()); ++y)
    for (int x = static_cast<int>(r.x()); x < static_cast<int>(r.maxX()); ++x) n += wanted(shot.pixel(x, y));
  return n;
}
// Black passes this test too, so an ink count says something about text only where the black
// screen behind is known to be covered. That is why the composer tests check the black count
// first.
bool composersIsInk(Rgba p) { return p.r < 110 && p.g < 110 && p.b < 110; }
bool composersIsBlack(Rgba p) { return p.r < 20 && p.g < 20 && p.b < 20; }
// White fails on its high red and black on its low blue, which leaves the tint of the buttons.
bool composersIsSystemBlue(Rgba p) { return p.b > 180 && p.r < 100; }

render::Picture composersShot() {
  render::Renderer renderer;
  render::Options options;
  // At scale 1 a point is a pixel, so rectangles in window coordinates can be used directly as
  // pixel ranges.
  options.scale = 1;
  options.drawStatusBar = false;
  return renderer.drawScreen(options);
}

// The app's screen under the composers: black, as an undrawn screen would be.
class PhoneScreensTest : public KeyWindowTest {
 protected:
  void SetUp() override {
    KeyWindowTest::SetUp();
    root = std::make_shared<ViewController>();
    // The base's SetUp must have run by now, since the window used here comes from it.
    window->setRootViewController(root);
    root->view()->setBackgroundColor(Color::black());
    driver.settle();
    // Set after the first settle, so `logged` starts with what the test itself causes.
    log::setSink([this](const std::string& line) { logged.push_back(line); });
  }
  void TearDown() override {
    // The sink holds a pointer to this fixture, so it has to go before the fixture does; a later
    // log line would otherwise write into a destroyed object.
    log::setSink({});
    AlertView::removeAll();
    KeyWindowTest::TearDown();
  }
  // Matches by substring and keeps the order of logging, so tests can count the lines of one kind
  // and then read them by index.
  std::vector<std::string> loggedContaining(const std::string& part) const {
    std::vector<std::string> out;
    for (const auto& line : logged)
      if (line.find(part) != std::string::npos) out.push_back(line);
    return out;
  }

  std::shared_ptr<ViewController> root;
  std::vector<std::string> logged;
  UIDriver driver;
};

TEST_F(PhoneScreensTest, TheTextComposerIsDrawnAndItsSendReportsOnceWithoutLoggingTheText) {
  auto recorder = std::make_shared<MessageRecorder>();
  recorder->dismisses = false;  // the presenter lets it stand a while, as the attendance actions do
  auto composer = std::make_shared<MessageComposeViewController>();
  composer->setRecipients({"13900000001", "13900000002"});
  composer->setBody("明天早上八点到校");
  composer->setMessageComposeDelegate(recorder);
  root->presentViewController(composer, false);
  driver.settle();

  // The title and the recipient line are looked up as texts here; the pixel counts below show that
  // they are really drawn.
  EXPECT_TRUE(driver.findByText("新信息"));
  EXPECT_TRUE(driver.findByText("收件人：13900000001、13900000002"));
  const render::Picture shot = composersShot();
  // Black only where the texts are: the app's black screen is covered.
  EXPECT_LT(composersCountPixels(shot, Rect(0, 64, 320, 504), composersIsBlack), 320 * 504 / 100)
      << "the screen is drawn whole";
  EXPECT_GT(composersCountPixels(shot, Rect(80, 20, 160, 44), composersIsInk), 40) << "the title";
  EXPECT_GT(composersCountPixels(shot, composersOnScreen(*composer->bodyView()), composersIsInk), 40) << "the body";
  EXPECT_GT(composersCountPixels(shot, composersOnScreen(*composer->sendButton()), composersIsSystemBlue), 20) << "发送";
  EXPECT_GT(composersCountPixels(shot, composersOnScreen(*composer->cancelButton()), composersIsSystemBlue), 20)
      << "取消";

  ASSERT_TRUE(driver.typeText(composer->bodyView(), "，请准时"));
  ASSERT_TRUE(driver.tap(composer->sendButton()));
  EXPECT_EQ(recorder->results, std::vector<MessageComposeResult>{MessageComposeResult::Sent});
  // The typed words land after the text that was set, and body() returns both, even though the
  // result has already been reported.
  EXPECT_EQ(composer->body(), "明天早上八点到校，请准时");
  // The buttons stand still until the presenter takes the composer away.
  EXPECT_FALSE(driver.tap(composer->sendButton()));
  EXPECT_FALSE(driver.tap(composer->cancelButton()));
  EXPECT_EQ(recorder->results.size(), 1u);
  const auto lines = loggedContaining("message composer");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("sent, 2 recipients"), std::string::npos) << lines[0];
  // Every line gathered is searched, not just the composer's own, for a piece of the body.
  for (const auto& line : logged) EXPECT_EQ(line.find("八点"), std::string::npos) << line;
}

TEST_F(PhoneScreensTest, TheTextComposersCancelLeavesIt) {
  struct Case {
    bool withDelegate;
  };
  // The same cancel is tried both ways: with a delegate the recorder does the dismissing, without
  // one the composer has to leave by itself.
  for (const Case c : {Case{true}, Case{false}}) {
    SCOPED_TRACE(c.withDelegate ? "the delegate dismisses" : "no delegate: it dismisses itself");
    auto recorder = std::make_shared<MessageRecorder>();
    auto composer = std::make_shared<MessageComposeViewController>();
    composer->setBody("正文");
    if (c.withDelegate) composer->setMessageComposeDelegate(recorder);
    root->presentViewController(composer, false);
    driver.settle();
    ASSERT_TRUE(driver.findByText("新信息"));
    ASSERT_TRUE(driver.tap(composer->cancelButton()));
    driver.advance(1);
    EXPECT_FALSE(driver.findByText("新信息"));
    EXPECT_EQ(root->presentedViewController(), nullptr);
    if (c.withDelegate) {
      EXPECT_EQ(recorder->results, std::vector<MessageComposeResult>{MessageComposeResult::Cancelled});
    }
  }
  // `logged` runs on through both rounds, one line from each. No recipients were set, hence the 0.
  EXPECT_EQ(loggedContaining("message composer: cancelled, 0 recipients").size(), 2u);
}

// The composers' light bars take the status bar's dark texts while they are up; the
// app's light texts come back as each goes.
TEST_F(PhoneScreensTest, TheComposersLightBarsHaveDarkStatusTexts) {
  // Each row pairs a maker with a getter for the same class. The getter casts without a check, so
  // mixing the rows' functions would be undefined behaviour.
  struct Case {
    const char* name;
    std::function<std::shared_ptr<ViewController>()> make;
    std::function<std::shared_ptr<Button>(ViewController&)> cancel;
  };
  const Case cases[] = {
      {"text composer", [] { return std::make_shared<MessageComposeViewController>(); },
       [](ViewController& c) { return static_cast<MessageComposeViewController&>(c).cancelButton(); }},
      {"mail composer", [] { return std::make_shared<MailComposeViewController>(); },
       [](ViewController& c) { return static_cast<MailComposeViewController&>(c).cancelButton(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set anew in each round, so that the light style expected at the end is the one this round
    // started from.
    Application::shared().setStatusBarStyle(StatusBarStyle::LightContent);
    auto composer = c.make();
    root->presentViewController(composer, false);
    driver.settle();
    EXPECT_EQ(Application::shared().statusBarStyle(), StatusBarStyle::Default);
    ASSERT_TRUE(driver.tap(c.cancel(*composer)));
    driver.advance(1);
    // No delegate is set here. Whatever the cancel button leaves up is dismissed by the test, so
    // the check of the restored style does not depend on who takes the composer away.
    if (root->presentedViewController()) root->dismissViewController(false);
    driver.advance(1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(Application::shared().statusBarStyle(), StatusBarStyle::LightContent);
  }
}

TEST_F(PhoneScreensTest, TheMailComposerIsDrawnWithItsFieldsAndItsButtonsReportAndLeave) {
  auto recorder = std::make_shared<MailRecorder>();
  recorder->dismisses = true;
  auto composer = std::make_shared<MailComposeViewController>();
  composer->setToRecipients({"li@example.com"});
  composer->setSubject("eMail主题");
  composer->setMessageBody("<p>明天&amp;后天</p><b>到校</b>", true);
  composer->setMailComposeDelegate(recorder);
  root->presentViewController(composer, false);
  driver.settle();
  EXPECT_TRUE(driver.findByText("新邮件"));
  EXPECT_TRUE(driver.findByText("收件人：li@example.com"));
  EXPECT_EQ(composer->subjectField()->text(), "eMail主题");
  // The entity becomes a plain ampersand, the end of the paragraph a line break, and the bold tags
  // vanish.
  EXPECT_EQ(composer->bodyView()->text(), "明天&后天\n到校") << "an HTML body shows its text";
  const render::Picture shot = composersShot();
  EXPECT_LT(composersCountPixels(shot, Rect(0, 64, 320, 504), composersIsBlack), 320 * 504 / 100);
  EXPECT_GT(composersCountPixels(shot, Rect(80, 20, 160, 44), composersIsInk), 40) << "the title";
  EXPECT_GT(composersCountPixels(shot, composersOnScreen(*composer->subjectField()), composersIsInk), 40) << "the subject";
  EXPECT_GT(composersCountPixels(shot, composersOnScreen(*composer->sendButton()), composersIsSystemBlue), 20);

  // Untouched, the body goes as HTML; a typed subject is taken.
  ASSERT_TRUE(driver.typeText(composer->subjectField(), "！"));
  ASSERT_TRUE(driver.tap(composer->sendButton()));
  // `result` is an optional, so this fails too if the delegate was never called.
  EXPECT_EQ(recorder->result, MailComposeResult::Sent);
  EXPECT_EQ(composer->subject(), "eMail主题！");
  EXPECT_TRUE(composer->isHTML());
  // Showing the body as plain text must not replace its source: the view was not edited, so the
  // tags and the entity come back as they were set.
  EXPECT_EQ(composer->messageBody(), "<p>明天&amp;后天</p><b>到校</b>");
  EXPECT_FALSE(driver.findByText("新邮件"));

  // The recorder is shared with the first composer, so its count reaches 2 and its result changes
  // from Sent to Cancelled.
  auto second = std::make_shared<MailComposeViewController>();
  second->setMessageBody("正文", false);
  second->setMailComposeDelegate(recorder);
  root->presentViewController(second, false);
  driver.settle();
  ASSERT_TRUE(driver.typeText(second->bodyView(), "加一句"));
  ASSERT_TRUE(driver.tap(second->cancelButton()));
  EXPECT_EQ(recorder->result, MailComposeResult::Cancelled);
  EXPECT_EQ(recorder->calls, 2);
  // What was typed is kept even though the mail was cancelled.
  EXPECT_EQ(second->messageBody(), "正文加一句");
  EXPECT_FALSE(driver.findByText("新邮件"));
  EXPECT_EQ(root->presentedViewController(), nullptr);
  const auto lines = loggedContaining("mail composer");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("sent, 1 recipient"), std::string::npos) << lines[0];
  for (const auto& line : logged) EXPECT_EQ(line.find("后天"), std::string::npos) << line;
}

TEST_F(PhoneScreensTest, TheCallPromptShowsTheNumberAndOnlyItsCallButtonPlacesTheCall) {
  Application& app = Application::shared();
  // Opening the address succeeds as soon as the prompt is put up; the return value does not mean
  // that a call was placed.
  ASSERT_TRUE(app.openURL("tel://13900000001"));
  driver.settle();
  auto prompt = driver.topAlert();
  ASSERT_TRUE(prompt);
  EXPECT_TRUE(driver.findByText("13900000001"));
  const render::Picture shot = composersShot();
  // Counting is limited to the prompt's own area, because the black screen around it would count
  // as ink.
  const Rect panel = composersOnScreen(*prompt);
  EXPECT_GT(composersCountPixels(shot, panel, composersIsInk), 40) << "the number";
  EXPECT_GT(composersCountPixels(shot, panel, composersIsSystemBlue), 40) << "the buttons";

  ASSERT_TRUE(driver.tapAlertButton("取消"));
  EXPECT_TRUE(driver.alerts().empty());
  EXPECT_TRUE(app.placedCalls().empty());
  EXPECT_TRUE(loggedContaining("call placed").empty());

  // The address is written without slashes this time, and the number is recorded bare in either
  // case. Only this one is listed, since the first prompt was cancelled.
  ASSERT_TRUE(app.openURL("tel:13900000002"));
  driver.settle();
  ASSERT_TRUE(driver.tapAlertButton("呼叫"));
  EXPECT_TRUE(driver.alerts().empty());
  EXPECT_EQ(app.placedCalls(), std::vector<std::string>{"13900000002"});
  const auto lines = loggedContaining("call placed");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].find("13900000002"), std::string::npos) << "the number stays out of the log";
}

// Calls finish directly on a composer that is never presented, so the recorder must not dismiss
// it. All four results pass through one composer: finish itself does not stop at the first, unlike
// the buttons.
TEST(ComposersTest, TheMailComposerKeepsItsFieldsAndTellsItsDelegateTheResult) {
  auto recorder = std::make_shared<MailRecorder>();
  auto composer = std::make_shared<MailComposeViewController>();
  composer->setSubject("eMail主题");
  composer->setMessageBody("<b>你好</b>", true);
  composer->setMailComposeDelegate(recorder);
  EXPECT_EQ(composer->subject(), "eMail主题");
  EXPECT_TRUE(composer->isHTML());
  for (MailComposeResult r :
       {MailComposeResult::Cancelled, MailComposeResult::Saved, MailComposeResult::Sent, MailComposeResult::Failed}) {
    composer->finish(r, r == MailComposeResult::Failed ? "no account" : "");
    EXPECT_EQ(recorder->result, r);
  }
  // Failed comes last in the list, so its error text is the one that remains.
  EXPECT_EQ(recorder->error, "no account");
  EXPECT_TRUE(MailComposeViewController::canSendMail());
  Config::shared().set("device.canSendMail", false);
  EXPECT_FALSE(MailComposeViewController::canSendMail());
  // The configuration is shared by the whole process; left in place, the setting would reach later
  // tests.
  Config::shared().reset();
}

// The first address is opened before failure is switched on and stays listed, while the refused
// one is not added. Reset also switches the failure off.
TEST(ComposersTest, AnOpenMadeToFailRecordsNothingUntilTheApplicationIsReset) {
  Application& app = Application::shared();
  app.reset();
  EXPECT_TRUE(app.openURL("mailto:?a%20b"));
  app.setOpenURLFails(true);
  EXPECT_FALSE(app.openURL("sms://13900000001"));
  EXPECT_EQ(app.openedURLs(), std::vector<std::string>{"mailto:?a%20b"});
  app.reset();
  EXPECT_FALSE(app.openURLFails());
}

TEST(ComposersTest, TheModelIsTheSettingsNameElseTheIdiomsModel) {
  struct Case {
    const char* idiom;
    const char* setting;
    const char* model;
    bool cannotCall;
  };
  // Whether calls are possible follows the model's name and not the idiom: a pad whose setting
  // says "iPhone" can call, a phone set to "iPod touch" cannot.
  for (const Case& c : {Case{"phone", "", "iPhone", false}, Case{"pad", "", "iPad", true},
                        Case{"phone", "iPod touch", "iPod touch", true}, Case{"phone", "iPhone Simulator",
                                                                               "iPhone Simulator", true},
                        Case{"pad", "iPhone", "iPhone", false}}) {
    SCOPED_TRACE(std::string(c.idiom) + " " + c.setting);
    Config::shared().set("device.idiom", c.idiom);
    // An empty entry leaves the setting absent, so the model has to come from the idiom.
    if (*c.setting) Config::shared().set("device.model", c.setting);
    EXPECT_EQ(Device::model(), c.model);
    EXPECT_EQ(Device::modelCannotCall(), c.cannotCall);
    // Cleared after each row, so no row sees the model of the one before. A failed EXPECT does not
    // end the loop, so this is still reached.
    Config::shared().reset();
  }
}

}  // namespace
}  // namespace kit
