// The recovery, password and application screens without a platform: their input
// checks and tips, the SMS code countdown on the manual clock, the picture of the
// teacher application, the pages that open the frame and the paged login view.
// (Requests as the platform receives them, and the answers, are tested end to end.)
#include <gtest/gtest.h>

#include <cstdlib>

#include "account/AccountForms.h"
#include "account/ApplyTeacherViewController.h"
#include "account/InputCodeViewController.h"
#include "account/LoginAndRegisterView.h"
#include "account/LoginView.h"
#include "account/PasswordSetViewController.h"
#include "account/RegisterSuccessCompletPerfectViewController.h"
#include "account/VerifyCodeViewController.h"
#include "app/AppTestSupport.h"
#include "app/SideslipViewController.h"
#include "app/ZQNavigationController.h"
#include "contacts/PersonalDetailViewController.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/image/ImageCache.h"
#include "kit/image/ImageDownloadCache.h"
#include "kit/image/Images.h"
#include "kit/image/TestPictures.h"
#include "kit/render/Renderer.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "kit/ui/Image.h"
#include "kit/ui/ImagePickerController.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/PhotoLibrary.h"
#include "kit/ui/Window.h"
#include "platform/HttpConnctionManager.h"

namespace hl {
namespace {

// Hands the application the window that show() has just built. The member is null until it is set,
// so show() fills it in before giving the delegate to the application.
class RecoveryWindowDelegate : public kit::ApplicationDelegate {
 public:
  // Copies the shared pointer, so whoever asks holds the window for as long as it needs it.
  std::shared_ptr<kit::Window> window() const override { return m_window; }
  std::shared_ptr<kit::Window> m_window;
};

// The run loop, the application, the alerts and the photo library belong to the whole process, so
// the fixture resets them around each test. A test calls show() with its screen, acts through
// `driver` as a user would, and then reads the alerts, the tips or the navigation stack.
class RecoveryScreensTest : public testing::AppStoreTest {
 protected:
  // gtest runs this once, before the suite's first test. The ports are set before the connection
  // manager is first asked for here, so that a manager built at that moment already finds them.
  static void SetUpTestSuite() {
    // No platform: every request goes to a port nobody listens on and fails.
    for (const char* key : {"servers.terminal.port", "servers.classServer.port", "servers.classServer.secondPort"}) {
      kit::Config::shared().set(key, 9);
    }
    HttpConnctionManager::sharedInstance();
  }

  // The base fixture goes first. The resets then drop whatever an earlier test left behind, such
  // as a running timer or an open alert, which would otherwise show up in this test's checks.
  void SetUp() override {
    AppStoreTest::SetUp();
    kit::RunLoop::main().reset();
    kit::Application::shared().reset();
    kit::AlertView::removeAll();
  }

  // Runs even when an ASSERT ended the test early, so clean-up that must not be missed belongs
  // here and not at the end of a test body.
  void TearDown() override {
    kit::PhotoLibrary::reset();
    // Ends running transitions while the application and the run loop are still in place. Both are
    // reset a few lines further down, and the base fixture is torn down last, the reverse of
    // SetUp.
    kit::ViewController::finishPendingTransitions();
    kit::AlertView::removeAll();
    kit::Application::shared().reset();
    kit::RunLoop::main().reset();
    AppStoreTest::TearDown();
  }

  // `screen` on top of a root screen in the window's navigation stack, on screen.
  void show(const std::shared_ptr<kit::ViewController>& screen) {
    // Each call builds a new root, stack and window. After a second show() in the same test,
    // `root` and `navigation` mean the new ones, and comparisons must be made against those.
    root = std::make_shared<kit::ViewController>();
    navigation = std::make_shared<ZQNavigationController>(root);
    window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
    window->setRootViewController(navigation);
    auto delegate = std::make_shared<RecoveryWindowDelegate>();
    delegate->m_window = window;
    kit::Application::shared().setDelegate(delegate);
    window->makeKeyAndVisible();
    // The screen is pushed above a root instead of being the root itself, so that leaving it has
    // somewhere to land. The push is not animated, which makes the screen the top one at once.
    navigation->pushViewController(screen, false);
    driver.settle();
  }

  // Gives an empty string when no alert is up, so a comparison with an expected text fails cleanly
  // instead of reading through a null pointer.
  std::string alertMessage() const {
    auto alert = driver.topAlert();
    return alert ? alert->message() : std::string();
  }
  // Looks only at the tips on screen at this moment and wants the whole text to match. For a tip
  // that depends on a request, use waitForTip().
  bool tipShown(const std::string& text) const {
    for (const std::string& shown : driver.hudTexts()) {
      if (shown == text) return true;
    }
    return false;
  }
  // Waits (in real time, the clock still) for a request's failure to come back.
  bool waitForTip(const std::string& text) {
    // Returns false if the tip has not come within the limit of 10. A tip that a check on the
    // screen puts up at once satisfies it too, so the case tables below use it both for refused
    // input and for failed requests.
    return driver.runUntil([&] { return tipShown(text); }, 10.0);
  }
  // Focuses the field, deletes what it holds and types `text`.
  void type(const std::shared_ptr<kit::TextField>& field, const std::string& text) {
    // An ASSERT inside a helper leaves only the helper. The failure is recorded, but the calling
    // test goes on with its next line.
    ASSERT_TRUE(driver.retype(field, text));
  }

  // These three are null until show() has run.
  std::shared_ptr<kit::ViewController> root;
  std::shared_ptr<ZQNavigationController> navigation;
  std::shared_ptr<kit::Window> window;
  kit::UIDriver driver;
};

// --- Input rules -------------------------------------------------------------------------------

TEST(AccountFormsTest, AMobileNumberIsARunOfOneThenThreeFiveSevenOrEightThenNineDigits) {
  // The rule searches for a run and does not match the whole text. In "2213812345678" the run
  // starts at the third character, and in "1381234567890" the first eleven digits are enough.
  // "12012345678 1" has two ones, but the first is followed by a 2 and the last by nothing. The
  // row with the full-width one shows that only the ASCII digit counts.
  struct Case {
    const char* text;
    bool accepted;
  } cases[] = {
      // The second digit decides.
      {"13812345678", true},
      {"15012345678", true},
      {"17012345678", true},
      {"18812345678", true},
      {"12012345678", false},
      {"14712345678", false},
      {"16612345678", false},
      {"19912345678", false},
      {"10012345678", false},
      // The bar stands in the class of the second character.
      {"1|123456789", true},
      // The run may stand anywhere in a longer text.
      {"1381234567890", true},
      {"138123456789", true},
      {"x13812345678", true},
      {"+86 13812345678", true},
      {"电话13812345678", true},
      {"2213812345678", true},
      // No whole run.
      {"1381234567", false},
      {"1381234567a", false},
      {"138 1234 5678", false},
      {"23812345678", false},
      {"", false},
      {"１3812345678", false},
      {"12012345678 1", false},
  };
  // The text is streamed into the message, since all rows share this line and a failure would not
  // otherwise tell which one it was.
  for (const Case& c : cases) EXPECT_EQ(accountforms::isMobileNumber(c.text), c.accepted) << c.text;
}

TEST(AccountFormsTest, PasswordRulesCountAsciiLettersAndDigits) {
  // Both rules stop at 16 characters but start at different lengths: the login takes 4, a
  // recovered password needs 6. So "abcd" and "abc12" pass only the first, and "abc123" passes
  // both. "ABCdef0123456789" is 6 + 10 = 16 characters and is the longest accepted; one more digit
  // makes 17 and fails both.
  struct Case {
    const char* text;
    bool login;
    bool recovery;
  } cases[] = {{"abc", false, false},
               {"abcd", true, false},
               {"abc12", true, false},
               {"abc123", true, true},
               {"ABCdef0123456789", true, true},
               {"ABCdef01234567890", false, false},
               {"abc 123", false, false},
               {"密码密码密码", false, false},
               {"abc-123", false, false},
               {"", false, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(accountforms::isLoginPassword(c.text), c.login) << c.text;
    EXPECT_EQ(accountforms::isNewPassword(c.text), c.recovery) << c.text;
  }
  // Pins the exact form as well as the value: 32 hexadecimal digits in upper case. A hash written
  // in lower case would fail here.
  EXPECT_EQ(accountforms::loginHash("123456"), "E10ADC3949BA59ABBE56E057F20F883E");
}

// --- SMS verification step ----------------------------------------------------------------------

TEST_F(RecoveryScreensTest, VerificationStepIsLaidOutForTheRecovery) {
  // The constructor itself writes the send type to the user defaults, before any view is loaded:
  // "2" for true and "1" for false.
  auto verify = std::make_shared<VerifyCodeViewController>(true);
  EXPECT_EQ(kit::UserDefaults::standard().stringForKey("KEY_SENDCODE_TYPE"), "2");
  // Made only for what its constructor writes; the object is gone at the end of the statement, but
  // the stored value stays. The key now holds "1" although `verify` is the screen shown next, so
  // the title check below also proves that the title is not taken from the key at loading.
  std::make_shared<VerifyCodeViewController>(false);
  EXPECT_EQ(kit::UserDefaults::standard().stringForKey("KEY_SENDCODE_TYPE"), "1");
  show(verify);
  EXPECT_EQ(verify->titleLabel()->text(), "找回密码");
  // The frames hold for the 320 point wide window of show(). The number row ends at 79 + 45 = 124,
  // which leaves a line of 1 point above the code row at 125. The code button closes that row on
  // the right: 245 + 75 = 320.
  EXPECT_EQ(verify->accountNumberView()->frame(), kit::Rect(0, 79, 320, 45));
  EXPECT_EQ(verify->passwordView()->frame(), kit::Rect(0, 125, 320, 45));
  EXPECT_EQ(verify->getVerifyCodeBtn()->frame(), kit::Rect(245, 125, 75, 44));
  EXPECT_EQ(verify->teacherLoginSelectBtn()->frame(), kit::Rect(45, 170, 40, 40));
  EXPECT_EQ(verify->parentLoginSelectBtn()->frame(), kit::Rect(200, 170, 40, 40));
  EXPECT_EQ(verify->confirmBtn()->frame(), kit::Rect(22, 240, 275, 35));
  EXPECT_EQ(verify->sendTimeLabel()->frame(), kit::Rect(25, 180, 270, 40));
  // Neither field checks spelling or corrects what is typed; only the code is hidden.
  struct FieldCase {
    const char* name;
    std::shared_ptr<kit::TextField> field;
    const char* placeholder;
    bool secure;
  } fields[] = {
      {"telInput", verify->telInput(), "请输入手机号码", false},
      {"m_classIdInput", verify->m_classIdInput(), "请输入验证码", true},
  };
  for (const FieldCase& f : fields) {
    SCOPED_TRACE(f.name);
    // Stops the test on a missing field, since the following lines read through the pointer.
    ASSERT_NE(f.field, nullptr);
    EXPECT_EQ(f.field->placeholder(), f.placeholder);
    EXPECT_EQ(f.field->isSecureTextEntry(), f.secure);
    EXPECT_EQ(f.field->traits().spellCheckingType, kit::SpellCheckingType::No);
    EXPECT_EQ(f.field->traits().autocorrectionType, kit::AutocorrectionType::No);
  }
  EXPECT_EQ(verify->getVerifyCodeBtn()->currentTitle(), "获取验证码");
  EXPECT_NE(driver.findByText("请输入手机号码"), nullptr);
  EXPECT_NE(driver.findByText("下一步"), nullptr);
}

TEST_F(RecoveryScreensTest, NextStepChecksComeInOrderAndStopBeforeAnyRequest) {
  // Exactly one of `alert` and `tip` is set in each row, and the null one says which kind must not
  // appear. The rows fix the order: empty number, length of the code, role, pattern of the number.
  // A code of two characters gets past the length check, which is why "12" can serve in the rows
  // about the pattern.
  struct Case {
    const char* number;
    const char* code;
    int role;  // 0 none, 1 teacher, 3 parent
    const char* alert;
    const char* tip;
  } cases[] = {
      {"", "123456", 1, VerifyCodeViewController::kNoNumberText, nullptr},
      {"13812345678", "", 1, VerifyCodeViewController::kCodeLengthText, nullptr},
      // A 7-character code is refused before the role is looked at.
      {"13812345678", "1234567", 0, VerifyCodeViewController::kCodeLengthText, nullptr},
      // With a valid code and no role, the role comes before the number's pattern.
      {"2381234567", "123456", 0, VerifyCodeViewController::kNoRoleText, nullptr},
      {"23812345678", "123456", 1, nullptr, VerifyCodeViewController::kBadNumberText},
      // Eleven digits whose second digit is 2 are no number.
      {"12012345678", "12", 3, nullptr, VerifyCodeViewController::kBadNumberText},
      {"1381234567", "12", 3, nullptr, VerifyCodeViewController::kBadNumberText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.number) + " / " + c.code);
    // A new screen for each row, because a role chosen in one row would still be selected in the
    // next.
    auto verify = std::make_shared<VerifyCodeViewController>(true);
    show(verify);
    type(verify->telInput(), c.number);
    type(verify->m_classIdInput(), c.code);
    if (c.role == 1) driver.tap(verify->teacherLoginSelectBtn());
    if (c.role == 3) driver.tap(verify->parentLoginSelectBtn());
    ASSERT_TRUE(driver.tapEmptySpot(verify->view()));
    ASSERT_TRUE(driver.tap(verify->confirmBtn()));
    // The first three checks answer with an alert, the pattern check with a tip that goes away by
    // itself. Each branch also makes sure that the other kind stayed away.
    if (c.alert) {
      EXPECT_EQ(alertMessage(), c.alert);
      EXPECT_TRUE(driver.hudTexts().empty());
    } else {
      EXPECT_TRUE(driver.alerts().empty());
      EXPECT_TRUE(tipShown(c.tip));
    }
    // Lets the tip run out before the next row. The last three rows expect the same text, so a tip
    // left over from one would satisfy the next.
    driver.advance(1.5);
    kit::AlertView::removeAll();
    navigation->popToRootViewController(false);
  }
}

TEST_F(RecoveryScreensTest, ALongerTextHoldingANumberGoesToThePlatformAsTyped) {
  // The text has 13 digits, and the first eleven, 13812345678, already form a number, so the
  // pattern check lets it through.
  auto verify = std::make_shared<VerifyCodeViewController>(true);
  show(verify);
  type(verify->telInput(), "1381234567890");
  type(verify->m_classIdInput(), "123456");
  driver.tap(verify->teacherLoginSelectBtn());
  ASSERT_TRUE(driver.tapEmptySpot(verify->view()));
  ASSERT_TRUE(driver.tap(verify->confirmBtn()));
  // The check is asked for (here nobody answers): the number was not refused.
  EXPECT_TRUE(waitForTip(VerifyCodeViewController::kSendFailedText));
  EXPECT_FALSE(tipShown(VerifyCodeViewController::kBadNumberText));
  EXPECT_TRUE(driver.alerts().empty());
  // The field keeps all 13 digits; the screen does not cut the text down to the run that matched.
  EXPECT_EQ(verify->telInput()->text(), "1381234567890");
}

TEST_F(RecoveryScreensTest, RoleButtonsToggleAndExcludeEachOther) {
  // The two buttons are not a plain radio pair. Choosing one clears the other, but a second tap on
  // the chosen one clears it as well, so a state without a role can come back after a role was
  // picked.
  auto verify = std::make_shared<VerifyCodeViewController>(true);
  show(verify);
  driver.tap(verify->teacherLoginSelectBtn());
  EXPECT_TRUE(verify->teacherLoginSelectBtn()->isSelected());
  driver.tap(verify->parentLoginSelectBtn());
  EXPECT_TRUE(verify->parentLoginSelectBtn()->isSelected());
  EXPECT_FALSE(verify->teacherLoginSelectBtn()->isSelected());
  driver.tap(verify->parentLoginSelectBtn());
  EXPECT_FALSE(verify->parentLoginSelectBtn()->isSelected());
  // No role: the next step asks for one.
  type(verify->telInput(), "13812345678");
  type(verify->m_classIdInput(), "123456");
  ASSERT_TRUE(driver.tapEmptySpot(verify->view()));
  driver.tap(verify->confirmBtn());
  EXPECT_EQ(alertMessage(), VerifyCodeViewController::kNoRoleText);
}

TEST_F(RecoveryScreensTest, GettingACodeConfirmsTheNumberAndAFailedSendStartsNoCountdown) {
  auto verify = std::make_shared<VerifyCodeViewController>(true);
  show(verify);
  // With an empty field the button warns at once and does not reach the question about the number.
  driver.tap(verify->getVerifyCodeBtn());
  EXPECT_EQ(alertMessage(), VerifyCodeViewController::kNoNumberText);
  kit::AlertView::removeAll();

  type(verify->telInput(), "13812345678");
  ASSERT_TRUE(driver.tapEmptySpot(verify->view()));
  driver.tap(verify->getVerifyCodeBtn());
  auto confirm = driver.topAlert();
  ASSERT_NE(confirm, nullptr);
  // The number is repeated on a line of its own, so that the user can check it before a message is
  // sent to it.
  EXPECT_EQ(confirm->title(), "确认手机号码");
  EXPECT_EQ(confirm->message(), "我们将发送验证码短信到这个号码:\n13812345678");
  // Cancelling still sets the send type but sends nothing.
  ASSERT_TRUE(driver.tapAlertButton("取消"));
  EXPECT_EQ(verify->sendType, "1");
  EXPECT_TRUE(driver.hudTexts().empty());

  // The same button again, this time with consent: now a request goes out, and its failure comes
  // back as a tip.
  driver.tap(verify->getVerifyCodeBtn());
  ASSERT_TRUE(driver.tapAlertButton("好"));
  ASSERT_TRUE(waitForTip(VerifyCodeViewController::kSendFailedText));
  // The countdown must wait for a successful send. Started earlier, it would block the button for
  // 59 seconds while no code is on its way.
  EXPECT_FALSE(verify->isCountingDown());
  EXPECT_EQ(verify->sendTimeLabel()->text(), "");
  EXPECT_TRUE(verify->getVerifyCodeBtn()->isUserInteractionEnabled());
}

TEST_F(RecoveryScreensTest, CountdownShowsEachSecondAndRestsTheButtonFor59Seconds) {
  auto verify = std::make_shared<VerifyCodeViewController>(true);
  show(verify);
  auto button = verify->getVerifyCodeBtn();
  // Called directly, since no send can succeed in this suite. The label already reads 59 before
  // the clock has moved, so the first second is shown by the call itself and not by the timer's
  // first firing.
  verify->startTime(button);
  for (int second = 59; second >= 1; --second) {
    // Room for two digits and the terminator. The padding turns 9 into "09", so the seconds always
    // take up two characters and their place in the text does not shift.
    char shown[4];
    std::snprintf(shown, sizeof shown, "%02d", second);
    const std::string text = std::string("验证码已发送") + shown + "秒，如超时未收到验证码，请重新获取";
    ASSERT_EQ(verify->sendTimeLabel()->text(), text) << second;
    ASSERT_FALSE(button->isUserInteractionEnabled()) << second;
    ASSERT_EQ(button->backgroundImage()->name(), "accountSubmit_rect_disable.png");
    // The seconds are drawn in red, the rest in the label's grey.
    auto attributed = verify->sendTimeLabel()->attributedText();
    // The index counts characters, not bytes. The six characters before the seconds take 0 to 5,
    // so the digits stand at 6 and 7, and 8 is the character after them.
    EXPECT_EQ(attributed.attributesAt(6).foregroundColor, kit::Color::rgba(1, 0, 0));
    EXPECT_EQ(attributed.attributesAt(7).foregroundColor, kit::Color::rgba(1, 0, 0));
    EXPECT_NE(attributed.attributesAt(8).foregroundColor, kit::Color::rgba(1, 0, 0));
    // One step for each value from 59 down to 1 makes 59 seconds. The step after the value 1 is
    // the one that brings the countdown to 0, which the lines after the loop check.
    driver.advance(1.0);
  }
  // The firing at 0 ends it: the button takes touches again, the label is empty.
  EXPECT_EQ(verify->sendTimeLabel()->text(), "");
  EXPECT_TRUE(button->isUserInteractionEnabled());
  EXPECT_EQ(button->backgroundImage()->name(), "accountSubmit_rect-5");
  EXPECT_EQ(button->currentTitle(), "获取验证码");
  EXPECT_FALSE(verify->isCountingDown());
}

TEST_F(RecoveryScreensTest, ARestingButtonIgnoresTaps) {
  auto verify = std::make_shared<VerifyCodeViewController>(true);
  show(verify);
  type(verify->telInput(), "13812345678");
  ASSERT_TRUE(driver.tapEmptySpot(verify->view()));
  // Starts the rest period by hand. The number is already typed, so a tap that got through would
  // raise the question about it and be noticed.
  verify->startTime(verify->getVerifyCodeBtn());
  driver.tap(verify->getVerifyCodeBtn());
  EXPECT_TRUE(driver.alerts().empty());
  // Checks the edge from both sides. After 58 seconds one is left and the tap is still ignored;
  // one second later, at 59, the same tap works.
  driver.advance(58.0);
  driver.tap(verify->getVerifyCodeBtn());
  EXPECT_TRUE(driver.alerts().empty());
  driver.advance(1.0);
  driver.tap(verify->getVerifyCodeBtn());
  EXPECT_EQ(alertMessage(), "我们将发送验证码短信到这个号码:\n13812345678");
}

TEST_F(RecoveryScreensTest, TheCountdownEndsWhenTheScreenGoes) {
  auto verify = std::make_shared<VerifyCodeViewController>(true);
  show(verify);
  verify->startTime(verify->getVerifyCodeBtn());
  // The total of 4 seconds up to the next check is well short of 59, so a countdown that stops in
  // this test was stopped by leaving the screen and did not simply run out.
  driver.advance(3.0);
  // Covered by the next step, it goes on.
  navigation->pushViewController(std::make_shared<InputCodeViewController>("13812345678"), false);
  driver.advance(1.0);
  EXPECT_TRUE(verify->isCountingDown());
  // Takes away only the step on top. The verification screen shows again, and its countdown must
  // have survived being covered.
  navigation->popViewController(false);
  EXPECT_TRUE(verify->isCountingDown());
  // Popped, it ends; and the screen is released.
  navigation->popViewController(false);
  driver.settle();
  EXPECT_FALSE(verify->isCountingDown());
  // After the pop the test holds the screen through `verify` alone. Once that is dropped, the weak
  // pointer expires only if no timer or callback still keeps the screen alive.
  std::weak_ptr<VerifyCodeViewController> weak = verify;
  verify.reset();
  driver.advance(2.0);
  EXPECT_TRUE(weak.expired());
  // Runs on past the full 59 seconds, so that a timer left behind would fire now, after its screen
  // is gone.
  driver.advance(60.0);
}

// --- New password step --------------------------------------------------------------------------

TEST_F(RecoveryScreensTest, NewPasswordChecksComeBeforeAnyRequest) {
  {
    // Both entries are hidden, and neither checks spelling nor corrects what is typed.
    auto step = std::make_shared<InputCodeViewController>("13812345678");
    show(step);
    struct FieldCase {
      const char* name;
      std::shared_ptr<kit::TextField> field;
      const char* placeholder;
    } fields[] = {
        {"passwordInput", step->passwordInput(), "请输入新密码"},
        {"confirmInput", step->confirmInput(), "请再次输入新密码"},
    };
    for (const FieldCase& f : fields) {
      SCOPED_TRACE(f.name);
      ASSERT_NE(f.field, nullptr);
      EXPECT_EQ(f.field->placeholder(), f.placeholder);
      EXPECT_TRUE(f.field->isSecureTextEntry());
      EXPECT_EQ(f.field->traits().spellCheckingType, kit::SpellCheckingType::No);
      EXPECT_EQ(f.field->traits().autocorrectionType, kit::AutocorrectionType::No);
    }
    // Takes the screen away again; the rows below open their own.
    navigation->popToRootViewController(false);
  }
  // The form here is the stricter one, 6 to 16 letters or digits. "abc12" has 5 characters,
  // "abcdefgh123456789" has 8 + 9 = 17, and "abc 123" has a fitting length but holds a space.
  struct Case {
    const char* first;
    const char* second;
    const char* tip;
  } cases[] = {
      {"abc12", "abc12", InputCodeViewController::kPasswordFormText},
      {"abcdefgh123456789", "abcdefgh123456789", InputCodeViewController::kPasswordFormText},
      {"abc 123", "abc 123", InputCodeViewController::kPasswordFormText},
      // The form is checked before the two entries are compared.
      {"abc", "xyz", InputCodeViewController::kPasswordFormText},
      {"abc123", "abc124", InputCodeViewController::kMismatchText},
      // A valid pair goes out; without a platform it fails.
      {"abc123", "abc123", InputCodeViewController::kRequestFailedText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    auto step = std::make_shared<InputCodeViewController>("13812345678");
    // Filled in by hand, because the step is opened here without the verification step before it.
    // They must be set before the button is tapped, since a valid pair goes out as a request.
    step->accountStr = "13812345678";
    step->smsCodeStr = "123456";
    step->userType = "3";
    show(step);
    EXPECT_EQ(step->titleLabel()->text(), "找回密码");
    type(step->passwordInput(), c.first);
    type(step->confirmInput(), c.second);
    ASSERT_TRUE(driver.tapEmptySpot(step->view()));
    ASSERT_TRUE(driver.tapText("完成"));
    // Serves both kinds of row: the first five tips come from the checks on the screen, the last
    // one only after the request has failed.
    EXPECT_TRUE(waitForTip(c.tip));
    driver.advance(1.5);
    navigation->popToRootViewController(false);
  }
  // Nothing was stored on any failure.
  EXPECT_TRUE(sqliteADO::queryAllUser()->empty());
  EXPECT_FALSE(kit::UserDefaults::standard().hasKey("account"));
}

// The asking way back is a road no control takes: the bar's back button leaves at
// once, without asking.
TEST_F(RecoveryScreensTest, GoingBackFromTheNewPasswordStepAsksFirst) {
  auto step = std::make_shared<InputCodeViewController>("13812345678");
  show(step);
  // Called directly and not through the bar, since the bar's button takes the other way, which the
  // second half of the test follows.
  step->backBtnClicked();
  auto alert = driver.topAlert();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->message(), InputCodeViewController::kBackConfirmText);
  ASSERT_TRUE(driver.tapAlertButton("等待"));
  EXPECT_EQ(navigation->topViewController(), step);
  // The alert went away with the first answer, so the question has to be raised anew before the
  // other button can be tapped.
  step->backBtnClicked();
  ASSERT_TRUE(driver.tapAlertButton("返回"));
  // Gives the pop time to finish before the stack is read.
  driver.advance(1.0);
  EXPECT_EQ(navigation->topViewController(), root);

  // show() also replaces the root, so the last comparison of this test is against the new one.
  auto again = std::make_shared<InputCodeViewController>("13812345678");
  show(again);
  ASSERT_TRUE(driver.tap(again->backBtn()));
  EXPECT_EQ(driver.topAlert(), nullptr);
  driver.advance(1.0);
  EXPECT_EQ(navigation->topViewController(), root);
}

// --- Change of password ----------------------------------------------------------------------------

TEST_F(RecoveryScreensTest, ChangeOfPasswordChecksItsFieldsInOrder) {
  // The rows fix the order: old password, an empty new one, then the comparison. In the second and
  // third rows the new entries also differ, yet the empty field is what gets reported. The last
  // row passes every check with four letters, fewer than the recovery step takes, and fails only
  // at the request.
  struct Case {
    const char* old;
    const char* first;
    const char* second;
    const char* message;
  } cases[] = {
      // Only the first failing check shows.
      {"", "abcd", "abce", PasswordSetViewController::kNoOldPasswordText},
      {"old1", "", "abcd", PasswordSetViewController::kNoNewPasswordText},
      {"old1", "abcd", "", PasswordSetViewController::kNoNewPasswordText},
      {"old1", "abcd", "abce", PasswordSetViewController::kMismatchText},
      // A password the login would refuse is refused here too.
      {"old1", "a", "a", PasswordSetViewController::kPasswordFormText},
      {"old1", "ab-cd", "ab-cd", PasswordSetViewController::kPasswordFormText},
      {"old1", "abcd", "abcd", PasswordSetViewController::kFailedText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.old) + "/" + c.first + "/" + c.second);
    auto screen = std::make_shared<PasswordSetViewController>();
    show(screen);
    EXPECT_EQ(screen->titleLabel()->text(), "修改密码");
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 3);
    EXPECT_NE(driver.findByText("确认新密码"), nullptr);
    // The narrow width of the two that textFieldWith() gives, as the test does not run as a pad.
    EXPECT_EQ(screen->oldPasswordTextField()->frame().size.width, 180);
    type(screen->oldPasswordTextField(), c.old);
    type(screen->nevPasswordTextField1(), c.first);
    type(screen->nevPasswordTextField2(), c.second);
    ASSERT_TRUE(driver.tap(screen->saveBtn()));
    EXPECT_TRUE(waitForTip(c.message));
    // The tip stays for 1 second, so 1.5 clears it. Neighbouring rows expect the same text, and a
    // tip still showing would hide a missing one.
    driver.advance(1.5);
    EXPECT_EQ(navigation->topViewController(), screen);  // the screen stays
    navigation->popToRootViewController(false);
  }
}

// --- Teacher application -------------------------------------------------------------------------------

TEST_F(RecoveryScreensTest, APickedPhotoIsDrawnInto120PointsAndSentAsJpeg) {
  auto apply = std::make_shared<ApplyTeacherViewController>();
  show(apply);
  EXPECT_EQ(apply->titleLabel()->text(), "申请教师");
  EXPECT_EQ(apply->uploadImage()->frame(), kit::Rect(10, 144, 70, 70));
  EXPECT_EQ(apply->backupInfo()->frame(), kit::Rect(10, 274, 300, 130));
  // Nothing is ready to send until a photo is picked; the optional is empty and does not hold an
  // empty picture.
  EXPECT_FALSE(apply->imageData().has_value());

  // The library holds a large and a small photo.
  const auto large = kit::image::imageFromData(kit::image::testing::jpegOf(640, 640));
  const auto small = kit::image::imageFromData(kit::image::testing::jpegOf(100, 100));
  kit::PhotoLibrary::setPictures({large, small});

  // A stand-alone picture placed both in memory and on disk. Picking a photo must clear it from
  // both, and the checks after the pick look at each place separately.
  const std::string cached = "http://x/a.jpg";
  const char* space = kit::image::ImageDownloadCache::kNameSpace;
  kit::image::ImageCache::shared().storeInMemory(space, cached,
                                                 kit::image::imageFromData(kit::image::testing::jpegOf(8, 8)));
  ASSERT_TRUE(kit::image::ImageCache::shared().storeOnDisk(space, cached, kit::image::testing::jpegOf(8, 8)));
  ASSERT_TRUE(driver.tap(apply->uploadImageBtn()));
  auto sheets = driver.actionSheets();
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_EQ(sheets[0]->title(), "选择更改头像方式");
  ASSERT_TRUE(driver.tapSheetButton("相册"));
  driver.advance(1.0);
  // The cast gives null if another screen is on top, and the ASSERT after it then ends the test
  // before the picker is used.
  auto picker = std::dynamic_pointer_cast<kit::ImagePickerController>(driver.topViewController());
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->sourceType(), kit::ImagePickerController::SourceType::PhotoLibrary);
  EXPECT_TRUE(picker->allowsEditing());
  EXPECT_EQ(picker->modalTransitionStyle(), kit::ViewController::ModalTransitionStyle::FlipHorizontal);
  // The flip has ended by now and must leave no turn behind on the picker's view.
  EXPECT_TRUE(picker->view()->transform().isIdentity());

  // The labels count from 1, so "photo 1" is the large picture, the first one given to the
  // library.
  ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel("photo 1")));
  driver.advance(1.0);
  ASSERT_NE(apply->userImage(), nullptr);
  EXPECT_EQ(apply->userImage()->size(), (kit::Size{120, 120}));
  // Compares the image objects: the view shows the very picture that is kept, not another one made
  // from it.
  EXPECT_EQ(apply->uploadImage()->image(), apply->userImage());
  ASSERT_TRUE(apply->imageData().has_value());
  // Decodes the bytes again to see what a receiver would get. Only the size is compared, because
  // JPEG does not keep the pixels exactly.
  auto sent = kit::image::imageFromData(*apply->imageData());
  ASSERT_NE(sent, nullptr);
  EXPECT_EQ(sent->size(), (kit::Size{120, 120}));
  // Remote pictures load again from the network.
  EXPECT_EQ(kit::image::ImageCache::shared().memoryImage(space, cached), nullptr);
  EXPECT_FALSE(kit::image::ImageCache::shared().diskData(space, cached, 1e9).has_value());

  // A small photo is kept as it is; a cancelled picker keeps the last photo.
  driver.tap(apply->uploadImageBtn());
  driver.tapSheetButton("相册");
  driver.advance(1.0);
  picker = std::dynamic_pointer_cast<kit::ImagePickerController>(driver.topViewController());
  ASSERT_NE(picker, nullptr);
  ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel("photo 2")));
  driver.advance(1.0);
  EXPECT_EQ(apply->userImage()->size(), (kit::Size{100, 100}));
  // A copy of the small photo's data, which is the reference from here on: neither a cancelled
  // picker nor a failed request may change it.
  const auto kept = apply->imageData();
  driver.tap(apply->uploadImageBtn());
  driver.tapSheetButton("相册");
  driver.advance(1.0);
  picker = std::dynamic_pointer_cast<kit::ImagePickerController>(driver.topViewController());
  ASSERT_NE(picker, nullptr);
  ASSERT_TRUE(driver.tapText(kit::ImagePickerController::kCancelTitle));
  driver.advance(1.0);
  // With the picker gone, the driver's top screen is the navigation controller that it was
  // presented over, not the application screen inside it.
  EXPECT_EQ(driver.topViewController(), navigation);
  EXPECT_EQ(apply->imageData(), kept);

  // Camera: still photos, no editing.
  kit::ImagePickerController::setCameraAvailableOverride(true);
  driver.tap(apply->uploadImageBtn());
  driver.tapSheetButton("拍照");
  driver.advance(1.0);
  picker = std::dynamic_pointer_cast<kit::ImagePickerController>(driver.topViewController());
  ASSERT_NE(picker, nullptr);
  // The camera picker is set up differently from the library one above: no editing, and it slides
  // up from the bottom instead of flipping over.
  EXPECT_EQ(picker->sourceType(), kit::ImagePickerController::SourceType::Camera);
  EXPECT_FALSE(picker->allowsEditing());
  EXPECT_EQ(picker->cameraCaptureMode(), kit::ImagePickerController::CameraCaptureMode::Photo);
  EXPECT_EQ(picker->cameraDevice(), kit::ImagePickerController::CameraDevice::Rear);
  EXPECT_TRUE(picker->showsCameraControls());
  EXPECT_FALSE(picker->isNavigationBarHidden());
  EXPECT_EQ(picker->modalTransitionStyle(), kit::ViewController::ModalTransitionStyle::CoverVertical);
  ASSERT_TRUE(driver.tapText(kit::ImagePickerController::kCancelTitle));
  kit::ImagePickerController::setCameraAvailableOverride(std::nullopt);
  driver.advance(1.0);

  // Without a platform the application fails; the note and photo stay.
  ASSERT_TRUE(driver.typeText(apply->backupInfo(), "我是老师"));
  ASSERT_TRUE(driver.tap(apply->rightBtn()));
  EXPECT_TRUE(waitForTip(ApplyTeacherViewController::kRequestFailedText));
  EXPECT_EQ(navigation->topViewController(), apply);
  EXPECT_EQ(apply->backupInfo()->text(), "我是老师");
  EXPECT_EQ(apply->imageData(), kept);
}

// --- Registration success page -------------------------------------------------------------------------

TEST_F(RecoveryScreensTest, RegistrationSuccessPageOpensTheFrameAndTheProfile) {
  auto page = std::make_shared<RegisterSuccessCompletPerfectViewController>();
  // Set before the screen is shown. The same name must arrive in the frame that the button opens,
  // which the check on account() follows.
  page->accountName = "新用户";
  show(page);
  EXPECT_EQ(page->titleLabel()->text(), "注册账户");
  EXPECT_EQ(page->successImage()->frame(), kit::Rect(85, 64, 150, 200));
  EXPECT_EQ(page->remindInfoLabel()->text(), "您已成功注册!\n您可以完善资料,或者到处转转");
  EXPECT_EQ(page->perfectInfoBtn()->frame(), kit::Rect(22, 374, 275, 35));
  EXPECT_EQ(page->gotoMainView()->frame(), kit::Rect(22, 424, 275, 35));

  ASSERT_TRUE(driver.tapText("完善资料"));
  driver.advance(1.0);
  auto stack = navigation->viewControllers();
  // The four are the root at 0, this page at 1, the frame at 2 and the profile at 3. The profile
  // is pushed above the frame, so going back from it leads to the frame and not to this page.
  ASSERT_EQ(stack.size(), 4u);
  auto frame = std::dynamic_pointer_cast<SideslipViewController>(stack[2]);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->account(), "新用户");
  EXPECT_NE(std::dynamic_pointer_cast<PersonalDetailViewController>(stack[3]), nullptr);

  // Drops the frame and the profile together, so the second button starts from the same stack as
  // the first.
  navigation->popToViewController(page, false);
  driver.settle();
  ASSERT_TRUE(driver.tapText("返回首页"));
  driver.advance(1.0);
  // One fewer than before: root, page and frame, without the profile.
  ASSERT_EQ(navigation->viewControllers().size(), 3u);
  EXPECT_NE(std::dynamic_pointer_cast<SideslipViewController>(navigation->topViewController()), nullptr);
}

// --- Paged login view ---------------------------------------------------------------------------------------

class RecordingLoginDelegate : public loginViewDelegate {
 public:
  // Joins the values into one text, so that a single comparison covers their content, their order
  // and the number of calls.
  void startLogin(const std::string& account, const std::string& password) override {
    logins.push_back(account + "/" + password);
  }
  void OnRegisterWithName(const std::string& name, const std::string& pwd, const std::string& childName,
                          const std::string& classId) override {
    // Four values with three separators. A value left empty still leaves its separator, so a
    // missing one can be told from one that was moved.
    registrations.push_back(name + "/" + pwd + "/" + childName + "/" + classId);
  }
  std::vector<std::string> logins;
  std::vector<std::string> registrations;
};

TEST_F(RecoveryScreensTest, PagedLoginViewHandsItsFormsToItsDelegate) {
  // The login view is a plain view and not a screen, so an empty screen carries it into the
  // window, where taps can reach it.
  auto screen = std::make_shared<kit::ViewController>();
  show(screen);
  auto loginView = LoginView::create(kit::Rect(0, 0, 320, 400));
  // The test holds this reference itself and lets go of it at the end, to try the view without a
  // delegate.
  auto delegate = std::make_shared<RecordingLoginDelegate>();
  loginView->delegate = delegate;
  screen->view()->addSubview(loginView);
  driver.settle();
  auto pages = loginView->m_input();
  ASSERT_TRUE(pages->pagesBuilt());
  // The pages start 15 points down and fill the rest of the view: 15 + 385 = 400.
  EXPECT_EQ(pages->frame(), kit::Rect(0, 15, 320, 385));
  // Two pages side by side, 2 x 320 = 640. The height of 0 leaves nothing to scroll up or down.
  EXPECT_EQ(pages->contentSize(), (kit::Size{640, 0}));
  EXPECT_TRUE(pages->isPagingEnabled());
  // Swiping is off, so only the two page buttons move between the forms.
  EXPECT_FALSE(pages->isScrollEnabled());
  EXPECT_EQ(loginView->image()->name(), "login_bg");

  type(pages->m_nameLeft(), "13800000001");
  type(pages->m_pwdLeft(), "secret");
  ASSERT_TRUE(driver.tapEmptySpot(loginView));
  ASSERT_TRUE(driver.tap(pages->loginConfirmBtn()));
  EXPECT_EQ(delegate->logins, std::vector<std::string>{"13800000001/secret"});

  ASSERT_TRUE(driver.tap(pages->registerPageBtn()));
  driver.advance(1.0);
  // An offset of one page width brings the right page, the registration, into view.
  EXPECT_EQ(pages->contentOffset().x, 320);
  type(pages->m_nameRight(), "new");
  type(pages->m_pwdRight(), "pw");
  ASSERT_TRUE(driver.tap(pages->submitBtn()));
  // The two separators at the end stand for the child's name and the class, which this form hands
  // on empty. "pw" is too short for the login rule and still gets through, so the view leaves
  // checking to its delegate.
  EXPECT_EQ(delegate->registrations, std::vector<std::string>{"new/pw//"});
  ASSERT_TRUE(driver.tap(pages->loginPageBtn()));
  driver.advance(1.0);
  EXPECT_EQ(pages->contentOffset().x, 0);

  // Called while the login form still holds what was typed at the start; changing pages did not
  // clear it.
  loginView->clearInput();
  EXPECT_EQ(pages->m_nameLeft()->text(), "");
  EXPECT_EQ(pages->m_pwdLeft()->text(), "");
  // Without a delegate the forms hand nothing on.
  delegate.reset();
  // Nothing is compared after this tap. The test passes if the view gets through it without a
  // delegate to call.
  driver.tap(pages->loginConfirmBtn());
}

// The arrow beside the register button points back: the picture turned half round
// about its own centre, so it is drawn where it was placed, upside down.
TEST_F(RecoveryScreensTest, PagedLoginViewsRegisterArrowIsDrawnTurnedHalfRoundInItsPlace) {
  // The view stands alone here, without a window to lay it out, so the layout is asked for by
  // hand. Without that call the arrow would have no place yet.
  auto pages = std::make_shared<LoginAndRegisterView>(kit::Rect(0, 0, 320, 385));
  pages->layoutSubviews();
  std::shared_ptr<kit::ImageView> arrow;
  // Finds the arrow by its picture and not through its accessor, and then checks that both give
  // the same view. The comparison is of image objects, so it relies on the same name giving the
  // same image each time.
  for (const auto& view : kit::UIDriver(pages).findAllOf<kit::ImageView>()) {
    if (view->image() == kit::Image::named("input_arrow")) arrow = view;
  }
  ASSERT_NE(arrow, nullptr);
  EXPECT_EQ(arrow, pages->registerArrow());
  const kit::AffineTransform& turn = arrow->transform();
  // A half turn has the cosine -1 on the diagonal and the sine 0 beside it. The small tolerance is
  // there because the sine of pi does not come out as exactly 0 in floating point.
  EXPECT_NEAR(turn.a, -1, 1e-9);
  EXPECT_NEAR(turn.d, -1, 1e-9);
  EXPECT_NEAR(turn.b, 0, 1e-9);
  EXPECT_NEAR(turn.c, 0, 1e-9);
  // A half turn about the centre, here (107, 165), maps the 14 by 14 box onto itself, so the frame
  // must be the one it was placed with. A turn about a corner would move it.
  const kit::Rect placed(100, 158, 14, 14);
  EXPECT_NEAR(arrow->frame().x(), placed.x(), 1e-9);
  EXPECT_NEAR(arrow->frame().y(), placed.y(), 1e-9);
  EXPECT_NEAR(arrow->frame().width(), placed.width(), 1e-9);
  EXPECT_NEAR(arrow->frame().height(), placed.height(), 1e-9);

  // Pixel by pixel, the drawn arrow is the unturned picture turned half round.
  kit::render::Renderer renderer;
  kit::render::Options twice;
  twice.scale = 2;
  const kit::render::Picture page = renderer.drawView(*pages, twice);
  // The reference is the same picture at the same size and scale without the turn. Drawn by the
  // same renderer, it goes through the same scaling as the arrow on the page.
  kit::ImageView unturned(kit::Rect(0, 0, placed.width(), placed.height()));
  unturned.setImage(kit::Image::named("input_arrow"));
  const kit::render::Picture picture = renderer.drawView(unturned, twice);
  // In pixels at scale 2 the box is 28 on a side and starts at (200, 316).
  const int side = static_cast<int>(placed.width() * 2);
  const int left = static_cast<int>(placed.x() * 2), top = static_cast<int>(placed.y() * 2);
  // Allows a difference of 2 in each channel for rounding while drawing. Alpha counts too, so
  // where the picture is clear the page must be clear as well.
  auto close = [](const kit::Rgba& p, const kit::Rgba& q) {
    return std::abs(p.r - q.r) <= 2 && std::abs(p.g - q.g) <= 2 && std::abs(p.b - q.b) <= 2 &&
           std::abs(p.a - q.a) <= 2;
  };
  // `mismatches` is the result proper. The other two guard it: an empty picture, or one that looks
  // the same after a half turn, would give 0 mismatches without proving anything.
  int differentWhenTurned = 0, mismatches = 0, inked = 0;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      // A half turn swaps each pixel with the one opposite: with a side of 28, (0, 0) takes its
      // colour from (27, 27) and (3, 10) from (24, 17).
      const kit::Rgba want = picture.pixel(side - 1 - x, side - 1 - y);
      inked += want.a > 0 ? 1 : 0;
      differentWhenTurned += close(picture.pixel(x, y), want) ? 0 : 1;
      mismatches += close(page.pixel(left + x, top + y), want) ? 0 : 1;
    }
  }
  // These two are ASSERTs, so that a picture unfit for the comparison ends the test with its
  // reason before the mismatches are judged.
  ASSERT_GT(inked, 0) << "the picture draws something";
  ASSERT_GT(differentWhenTurned, 0) << "the picture looks different turned, or the test proves nothing";
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace hl
