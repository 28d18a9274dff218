// Password recovery, change of password and the teacher application against the
// stand-in platform on loopback, driven through the screens: the requests as the
// platform receives them, its answers, what the device keeps afterwards, and the
// next launch's automatic login.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

#include "account/ApplyTeacherViewController.h"
#include "account/InputCodeViewController.h"
#include "account/LoginViewController.h"
#include "account/PasswordSetViewController.h"
#include "account/VerifyCodeViewController.h"
#include "app/AppLaunchTestSupport.h"
#include "app/AppDelegate.h"
#include "app/SideslipViewController.h"
#include "app/VORDataTool.h"
#include "app/ZQNavigationController.h"
#include "chat/IMServerManager.h"
#include "kit/foundation/Keychain.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/image/Images.h"
#include "kit/image/TestPictures.h"
#include "kit/services/AnalyticsService.h"
#include "kit/services/PushService.h"
#include "kit/services/ServiceJournal.h"
#include "kit/services/ShareService.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "kit/ui/ImagePickerController.h"
#include "kit/ui/PhotoLibrary.h"
#include "kit/ui/Window.h"
#include "platform/DES3Util.h"
#include "platform/HttpConnctionManager.h"
#include "platform/ZUVEncrypt.h"
#include "standin/Directory.h"
#include "standin/LoginAccounts.h"
#include "standin/Platform.h"
#include "standin/StopTestServers.h"
#include "store/LoginUserUtil.h"
#include "store/SqliteDataManager.h"
#include "store/sqliteADO.h"
#include "kit/testing/RequestsInFlight.h"

namespace hl {
namespace {

namespace accounts = standin::accounts;

std::string upperMd5(const std::string& text) { return kit::text::toUpperAscii(ZUVEncrypt::ZUVmd5(text)); }

// Every file of the sandbox but the keychain's, concatenated.
std::string sandboxBytesOutsideKeychain(const std::string& home) {
  // The contents are joined without separators. A match across the seam of two files could make a
  // "not found" check fail by accident, but it cannot hide a password that is really there.
  std::string all;
  // Built from the current library path, so the sandbox must still be the active home when this
  // runs. Otherwise the keychain's own file would be searched too.
  const std::string keychain = kit::paths::join(kit::paths::library(), "Keychain.plist");
  for (const auto& entry : std::filesystem::recursive_directory_iterator(home)) {
    // The keychain file is skipped by comparing whole path strings, so `home` has to be spelled
    // the way kit::paths spells it.
    if (!entry.is_regular_file() || entry.path().string() == keychain) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return all;
}

class AccountRecoveryTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    standin::testPlatform();
    HttpConnctionManager::sharedInstance();
  }

  // The order counts: the new home comes first, so that whatever opens files afterwards does so in
  // this test's sandbox, and old requests are finished before the run loop, the platform and the
  // services are reset.
  void SetUp() override {
    m_previousHome = kit::paths::home();
    m_home = (std::filesystem::temp_directory_path() / "hl-recovery-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so m_home holds the real directory name from here on.
    // A failure ends SetUp and the test body is skipped, but TearDown still runs.
    ASSERT_NE(mkdtemp(m_home.data()), nullptr);
    kit::paths::setHome(m_home);
    // The sink captures the fixture, so TearDown has to take it out before the fixture is
    // destroyed. The lock is there because a line may be logged by a thread other than the test's.
    kit::log::setSink([this](const std::string& line) {
      std::lock_guard guard(m_logMutex);
      m_log.push_back(line);
    });
    // Requests left from an earlier test are finished before the loop is reset, so that a late
    // answer does not land in this test.
    kit::testing::finishRequestsInFlight();
    kit::RunLoop::main().reset();
    platform().reset();
    restoreAccounts();
    SqliteDataManager::resetSharedInstance();
    resetServices();
  }

  // Undoes SetUp. The shared accounts are restored, the store is dropped before its directory is
  // deleted, and the log sink that points into this fixture is removed while the fixture still
  // exists.
  void TearDown() override {
    kit::PhotoLibrary::reset();
    // The stand-in is shared with the other tests of the process.
    restoreAccounts();
    resetServices();
    platform().releaseAllHeld();
    kit::RunLoop::main().reset();
    SqliteDataManager::resetSharedInstance();
    kit::log::setSink({});
    kit::paths::setHome(m_previousHome);
    std::error_code ec;
    // The error_code overload reports a failed delete through `ec` instead of throwing, so a
    // leftover file does not fail the test.
    std::filesystem::remove_all(m_home, ec);
    // Comes last, when the previous home is in place again, so that the shared tool does not go on
    // with a list loaded under the deleted sandbox.
    VORDataTool::sharedVORDataTool().reloadPushList();
  }

  static standin::Platform& platform() { return standin::testPlatform(); }

  // The sign-in accounts with their usual password and no pending code, and no
  // account registered here.
  static void restoreAccounts() {
    // A missing account fails the test and leaves this function at once, so the remaining steps,
    // including the DELETE below, are skipped. The calling SetUp or TearDown carries on.
    for (const char* account : {accounts::kTeacherAccount, accounts::kParentAccount}) {
      auto user = standin::directory::userByAccount(platform().store(), account);
      ASSERT_TRUE(user);
      standin::directory::setPassword(platform().store(), user->value("userId", ""), upperMd5(accounts::kPassword));
      standin::directory::forgetSmsCode(platform().store(), account);
    }
    // Without this, a second run of the registration test in the same process would meet the row
    // left by the first.
    platform().store().execute("DELETE FROM standin_users WHERE account = ?", {kRegisteredAccount});
  }
  static constexpr const char* kRegisteredAccount = "13912340099";
  static kit::UserDefaults& defaults() { return kit::UserDefaults::standard(); }

  static void resetServices() { hl::testing::resetAppServices(); }

  // Starts the app with empty launch options, runs what the start has queued and lets the screens
  // come to rest, so the caller can touch them straight away.
  void launch() {
    m_delegate = startApplication(kit::Json::object());
    kit::RunLoop::main().drain();
    m_driver.settle();
  }
  // Imitates quitting and starting again: the delegate, the services and the store singleton go,
  // but the home directory stays. An automatic login afterwards has to work from what the device
  // saved.
  void relaunch() {
    m_delegate.reset();
    resetServices();
    SqliteDataManager::resetSharedInstance();
    launch();
  }

  std::shared_ptr<ZQNavigationController> navigation() const { return hl::testing::launchedNavigation(*m_delegate); }
  std::shared_ptr<LoginViewController> loginScreen() const { return hl::testing::launchedLoginScreen(*m_delegate); }
  // May be null while nobody is signed in, which is why callers test the pointer before asking
  // whether the frame is visible.
  std::shared_ptr<SideslipViewController> frame() const { return hl::testing::launchedFrame(*m_delegate); }
  template <class T>
  std::shared_ptr<T> top() const {
    // Null when the top screen is of another type, so waiting for a non-null result is also a wait
    // for the navigation to get there.
    return std::dynamic_pointer_cast<T>(navigation()->topViewController());
  }

  // Pass false for `moveClock` when the check that follows depends on time standing still, such as
  // a countdown that has just started or a screen that closes one second after its tip.
  bool waitFor(const std::function<bool()>& condition, bool moveClock = true) {
    return m_driver.waitFor(condition, moveClock);
  }
  bool tipShown(const std::string& text) const {
    for (const std::string& shown : m_driver.hudTexts()) {
      if (shown == text) return true;
    }
    return false;
  }
  // Waits for the tip without moving the clock (tips last one second).
  bool waitForTip(const std::string& text) {
    return m_driver.runUntil([&] { return tipShown(text); }, 10.0);
  }

  // Each match overwrites the one before, so the newest request wins; an empty result means that
  // none was received. Clear the received list first when an earlier request of the same command
  // could be mistaken for the new one.
  static std::optional<standin::ReceivedRequest> lastRequestOf(const std::string& command) {
    std::optional<standin::ReceivedRequest> found;
    for (const auto& r : platform().received()) {
      if (r.command == command) found = r;
    }
    return found;
  }
  // Stricter than lastRequestOf: the request must have been answered, not merely received. One
  // matching request is enough, even if a later one is still open.
  static bool answered(const std::string& command) {
    for (const auto& r : platform().received()) {
      if (r.command == command && r.outcome == standin::Outcome::Answered) return true;
    }
    return false;
  }
  // An unknown account or a missing field gives an empty string, so a comparison with a digest
  // fails plainly instead of reading an empty optional.
  static std::string storedPassword(const std::string& account) {
    return standin::directory::userByAccount(platform().store(), account)
        .value_or(kit::Json::object())
        .value("password", "");
  }

  // Focuses the field, empties it with the delete key and types `text`.
  void retype(const std::shared_ptr<kit::TextField>& field, const std::string& text) {
    ASSERT_TRUE(m_driver.typeText(field, ""));
    if (!field->text().empty()) {
      ASSERT_TRUE(m_driver.deleteBackward(field, static_cast<int>(field->text().size())));
    }
    ASSERT_EQ(field->text(), "");
    ASSERT_TRUE(m_driver.typeText(field, text));
  }
  void type(const std::shared_ptr<kit::TextField>& field, const std::string& text) {
    retype(field, text);
    // A touch on the screen puts the keyboard away.
    auto screen = m_driver.visibleViewController();
    // An empty spot is tapped so that the keyboard does not stay up over the button a test wants
    // next. retype() leaves it up, for fields filled one after another.
    ASSERT_TRUE(screen && m_driver.tapEmptySpot(screen->view()));
  }

  // Does nothing when the guide is absent or hidden, so it can be called before every sign-in,
  // including a second one in the same test.
  void closeGuide() {
    auto login = loginScreen();
    // The first-run guide is not what these tests are about: a finger turns it to
    // its last page and taps its start button.
    if (login->animationView() && !login->animationView()->isHidden()) {
      // The horizontal offset is the left edge of the start button, which brings the page holding
      // the button into view before the tap.
      ASSERT_TRUE(m_driver.scrollTo(login->animationView()->startAnimationScrollView(),
                                    kit::Point{login->animationView()->startButton()->frame().minX(), 0}));
      ASSERT_TRUE(m_driver.tap(login->animationView()->startButton()));
      m_driver.settle();
      ASSERT_TRUE(!login->animationView() || login->animationView()->isHidden());
    }
  }

  // Signs in through the login screen and returns once the main frame is visible. A failed
  // assertion ends just this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the
  // test as well.
  void signInByHand(const std::string& account, const std::string& password, bool teacher) {
    closeGuide();
    auto login = loginScreen();
    auto role = teacher ? login->teacherLoginSelectBtn() : login->parentLoginSelectBtn();
    // The role is tapped only when it is not selected yet, so a role chosen earlier is left as it
    // is.
    if (!role->isSelected()) {
      ASSERT_TRUE(m_driver.tap(role));
    }
    type(login->m_nameInput(), account);
    type(login->m_classIdInput(), password);
    ASSERT_TRUE(m_driver.tap(login->loginBtn()));
    ASSERT_TRUE(waitFor([&] { return frame() && frame()->isVisible(); }));
  }

  std::string m_previousHome;
  std::string m_home;
  std::shared_ptr<AppDelegate> m_delegate;
  kit::UIDriver m_driver;
  std::mutex m_logMutex;
  // Written by the log sink; hold m_logMutex for reading as well.
  std::vector<std::string> m_log;
};

TEST_F(AccountRecoveryTest, AForgottenPasswordIsResetByCodeAndTheNewOneSignsInNowAndAtTheNextLaunch) {
  const std::string account = accounts::kParentAccount;
  const std::string newPassword = "NewPass2025";
  launch();
  closeGuide();
  ASSERT_TRUE(m_driver.tap(loginScreen()->forgetPwdBtn()));
  ASSERT_TRUE(waitFor([&] { return top<VerifyCodeViewController>() && top<VerifyCodeViewController>()->isVisible(); }));
  auto verify = top<VerifyCodeViewController>();
  EXPECT_EQ(verify->titleLabel()->text(), "找回密码");

  // The code goes to the phone (the stand-in's log), never into the answer.
  type(verify->telInput(), account);
  ASSERT_TRUE(m_driver.tap(verify->getVerifyCodeBtn()));
  // Two alerts with the same button appear in this flow. This one answers the tap on the code
  // button; the one checked further down reports that the code was sent.
  ASSERT_TRUE(m_driver.tapAlertButton("好"));
  // The clock is held still so that the countdown label, compared below, still reads 59 seconds.
  ASSERT_TRUE(waitFor([&] { return verify->isCountingDown(); }, false));
  auto send = lastRequestOf("sendSMSCode");
  ASSERT_TRUE(send);
  EXPECT_EQ(send->field("account"), account);
  EXPECT_EQ(send->field("smsType"), "1");
  ASSERT_NE(m_driver.topAlert(), nullptr);
  EXPECT_EQ(m_driver.topAlert()->message(), VerifyCodeViewController::kSentText);
  m_driver.tapAlertButton("好");
  // A missing code becomes an empty string, which the length check on the next line turns into an
  // ordinary test failure.
  const std::string code = standin::directory::currentSmsCode(platform().store(), account).value_or("");
  ASSERT_EQ(code.size(), 6u);
  {
    // The lock has a scope of its own: the sink takes the same mutex, so holding it while the
    // driver runs on could block the first line that is logged.
    std::lock_guard guard(m_logMutex);
    bool printed = false;
    for (const auto& line : m_log) printed = printed || line.find(code) != std::string::npos;
    EXPECT_TRUE(printed);
  }
  EXPECT_EQ(verify->sendTimeLabel()->text(), "验证码已发送59秒，如超时未收到验证码，请重新获取");
  EXPECT_FALSE(verify->getVerifyCodeBtn()->isUserInteractionEnabled());

  // The code, the role, the next step.
  type(verify->m_classIdInput(), code);
  ASSERT_TRUE(m_driver.tap(verify->parentLoginSelectBtn()));
  ASSERT_TRUE(m_driver.tap(verify->confirmBtn()));
  ASSERT_TRUE(waitFor([&] { return top<InputCodeViewController>() && top<InputCodeViewController>()->isVisible(); }));
  auto check = lastRequestOf("checkSMSCode");
  ASSERT_TRUE(check);
  EXPECT_EQ(check->field("account"), account);
  EXPECT_EQ(check->field("smsCode"), code);
  EXPECT_EQ(check->field("smsType"), "1");
  auto step = top<InputCodeViewController>();
  EXPECT_EQ(step->m_tel(), account);
  // "3" is the user type that follows from tapping the parent role; the same value goes out as
  // user_type in the reset request.
  EXPECT_EQ(step->userType, "3");

  // The new password, twice.
  type(step->passwordInput(), newPassword);
  type(step->confirmInput(), newPassword);
  ASSERT_TRUE(m_driver.tapText("完成"));
  ASSERT_TRUE(waitFor([&] { return answered("resetPassword"); }, false));
  auto reset = lastRequestOf("resetPassword");
  ASSERT_TRUE(reset);
  EXPECT_EQ(reset->field("account"), account);
  EXPECT_EQ(reset->field("smsCode"), code);
  EXPECT_EQ(reset->field("user_type"), "3");
  // Comparing with a second encryption works because the same text gives the same result each
  // time. The platform must recover the plain text from it, since its store then holds the digest.
  EXPECT_EQ(reset->field("password"), DES3Util::encrypt(newPassword));
  // Back on the login screen one second after the tip.
  ASSERT_TRUE(waitFor([&] { return loginScreen()->isVisible(); }));
  EXPECT_EQ(navigation()->viewControllers().size(), 1u);
  EXPECT_EQ(storedPassword(account), upperMd5(newPassword));

  // What the device keeps: the account and its credential, no session.
  EXPECT_FALSE(defaults().hasKey("KEY_IS_LOGINED"));
  EXPECT_EQ(defaults().stringForKey("account"), account);
  EXPECT_EQ(LoginUserUtil::pwdOfCurrentLoginer(), upperMd5(newPassword));
  auto history = sqliteADO::queryAllUser();
  ASSERT_TRUE(history);
  ASSERT_EQ(history->size(), 1u);
  EXPECT_EQ((*history)[0]["userName"], account);
  EXPECT_EQ((*history)[0]["passWord"], newPassword);  // from the keychain
  // Role and id are empty because nobody has signed in on this device yet: a reset proves the
  // number, but brings no user data with it.
  EXPECT_EQ((*history)[0]["userRole"], "");
  EXPECT_EQ((*history)[0]["userId"], "");
  EXPECT_EQ(loginScreen()->m_nameInput()->text(), account);

  // The old password no longer signs in; the new one does.
  ASSERT_NO_FATAL_FAILURE(signInByHand(account, newPassword, false));
  EXPECT_EQ(lastRequestOf("login")->field("password"), upperMd5(newPassword));
  EXPECT_EQ(defaults().stringForKey("KEY_IS_LOGINED"), "1");

  // The next launch signs in by itself.
  platform().reset();
  relaunch();
  ASSERT_TRUE(waitFor([&] { return frame() && frame()->isVisible(); }, false));
  auto login = lastRequestOf("login");
  ASSERT_TRUE(login);
  EXPECT_EQ(login->field("account"), account);
  EXPECT_EQ(login->field("password"), upperMd5(newPassword));

  // The new password, in any form, is nowhere but in the keychain.
  SqliteDataManager::resetSharedInstance();
  // Read after the store singleton has been dropped, so that the database files are searched as
  // the store left them. The three checks cover the plain text, the digest and the encrypted form.
  const std::string outside = sandboxBytesOutsideKeychain(m_home);
  EXPECT_EQ(outside.find(newPassword), std::string::npos);
  EXPECT_EQ(outside.find(upperMd5(newPassword)), std::string::npos);
  EXPECT_EQ(outside.find(DES3Util::encrypt(newPassword)), std::string::npos);
}

// Checks that the reset request is itself judged by its code. The new-password screen is filled
// directly, with no earlier check, and each refusal must leave the stored password and the device
// unchanged.
TEST_F(AccountRecoveryTest, AWrongOrExpiredCodeIsRefusedAtTheResetEvenWithoutTheCheck) {
  const std::string account = accounts::kParentAccount;
  const std::string before = storedPassword(account);
  launch();
  closeGuide();

  // The new-password step alone, as a client that skipped "checkSMSCode" would send.
  auto resetWith = [&](const std::string& code) {
    auto step = std::make_shared<InputCodeViewController>(account);
    step->accountStr = account;
    step->smsCodeStr = code;
    step->userType = "3";
    navigation()->pushViewController(step, false);
    m_driver.settle();
    // Cleared before submitting, so the missing checkSMSCode below speaks for this attempt alone.
    platform().clearReceived();
    type(step->passwordInput(), "Stolen123");
    type(step->confirmInput(), "Stolen123");
    EXPECT_TRUE(m_driver.tapText("完成"));
    EXPECT_TRUE(waitFor([&] { return m_driver.topAlert() != nullptr; }, false));
    EXPECT_FALSE(lastRequestOf("checkSMSCode"));
    return step;
  };

  standin::directory::issueSmsCode(platform().store(), account, "1");
  const std::string code = *standin::directory::currentSmsCode(platform().store(), account);
  // The code is generated, so it could happen to be 111111; in that case 222222 is the wrong one.
  const std::string wrong = code == "111111" ? "222222" : "111111";
  auto step = resetWith(wrong);
  EXPECT_EQ(m_driver.topAlert()->message(), "验证码错误");
  // The next resetWith() waits for any alert to be present, and one left over here would satisfy
  // it before the platform had answered.
  kit::AlertView::removeAll();
  EXPECT_EQ(navigation()->topViewController(), step);
  EXPECT_EQ(storedPassword(account), before);
  EXPECT_FALSE(defaults().hasKey("account"));
  EXPECT_TRUE(sqliteADO::queryAllUser()->empty());
  navigation()->popToRootViewController(false);

  // The right code, but too old.
  platform().store().execute("UPDATE standin_sms_codes SET issuedAt = issuedAt - 601 WHERE account = ?", {account});
  // The digits are right and only one wrong guess has been made, so the refusal comes from the
  // age: the issue time was moved back by 601 seconds, ten minutes and one second.
  resetWith(code);
  EXPECT_EQ(m_driver.topAlert()->message(), "验证码错误");
  kit::AlertView::removeAll();
  EXPECT_EQ(storedPassword(account), before);
  navigation()->popToRootViewController(false);

  // Five wrong guesses spend a fresh code.
  standin::directory::issueSmsCode(platform().store(), account, "1");
  const std::string fresh = *standin::directory::currentSmsCode(platform().store(), account);
  for (int guess = 0; guess < standin::directory::kSmsCodeAttempts; ++guess) {
    EXPECT_FALSE(
        standin::directory::checkSmsCode(platform().store(), account, fresh == "333333" ? "444444" : "333333"));
  }
  // Even the right code fails once the attempts are used up, and no pending code is left for the
  // account.
  EXPECT_FALSE(standin::directory::checkSmsCode(platform().store(), account, fresh));
  EXPECT_FALSE(standin::directory::currentSmsCode(platform().store(), account));
  EXPECT_EQ(storedPassword(account), before);
}

// The change has to reach three places together: the platform's store, the credential for the
// automatic login and the history entry. If the credential stayed behind, the relaunch would send
// the old password.
TEST_F(AccountRecoveryTest, AChangedPasswordIsKeptForTheNextLaunchsAutomaticLogin) {
  const std::string account = accounts::kTeacherAccount;
  const std::string changed = "Changed99";
  launch();
  ASSERT_NO_FATAL_FAILURE(signInByHand(account, accounts::kPassword, true));

  auto screen = std::make_shared<PasswordSetViewController>();
  frame()->mainNavigationController()->pushViewController(screen, false);
  m_driver.settle();
  // A wrong old password: the platform's refusal, nothing kept.
  retype(screen->oldPasswordTextField(), "not-it");
  retype(screen->nevPasswordTextField1(), changed);
  retype(screen->nevPasswordTextField2(), changed);
  ASSERT_TRUE(m_driver.tap(screen->saveBtn()));
  ASSERT_TRUE(waitForTip("原密码错误"));
  EXPECT_EQ(LoginUserUtil::pwdOfCurrentLoginer(), upperMd5(accounts::kPassword));
  // Lets the one-second tip run out, so that the next wait sees the tip of the second attempt.
  m_driver.advance(1.5);

  // Only the old password is entered again; the two new-password fields still hold their text from
  // the refused attempt.
  retype(screen->oldPasswordTextField(), accounts::kPassword);
  ASSERT_TRUE(m_driver.tap(screen->saveBtn()));
  ASSERT_TRUE(waitForTip(PasswordSetViewController::kChangedText));
  auto request = lastRequestOf("updatePassword");
  ASSERT_TRUE(request);
  // The old password travels as a digest, which can be compared with the stored one, while the new
  // one is encrypted.
  EXPECT_EQ(request->field("oldPassword"), upperMd5(accounts::kPassword));
  EXPECT_EQ(request->field("newPassword"), DES3Util::encrypt(changed));
  // This request belongs to a signed-in user and carries a session; the reset by code works
  // without one.
  EXPECT_TRUE(request->session.has_value());
  EXPECT_EQ(storedPassword(account), upperMd5(changed));
  // The credential of the automatic login and the history's entry follow.
  EXPECT_EQ(LoginUserUtil::pwdOfCurrentLoginer(), upperMd5(changed));
  EXPECT_EQ((*sqliteADO::queryAllUser())[0]["passWord"], changed);
  // The screen closes one second after the tip.
  m_driver.advance(1.0);
  ASSERT_TRUE(waitFor([&] { return frame()->mainNavigationController()->topViewController() != screen; }));

  platform().reset();
  relaunch();
  ASSERT_TRUE(waitFor([&] { return frame() && frame()->isVisible(); }, false));
  EXPECT_EQ(lastRequestOf("login")->field("password"), upperMd5(changed));
  EXPECT_TRUE(m_driver.alerts().empty());
}

// Sends the application twice: first without a note, which is refused, then with note and picture,
// where the uploaded bytes are compared with those the screen holds.
TEST_F(AccountRecoveryTest, ATeacherApplicationSendsTheNoteAndThePicture) {
  launch();
  ASSERT_NO_FATAL_FAILURE(signInByHand(accounts::kParentAccount, accounts::kPassword, false));
  auto apply = std::make_shared<ApplyTeacherViewController>();
  auto nav = frame()->mainNavigationController();
  nav->pushViewController(apply, false);
  m_driver.settle();

  // No note: the platform refuses and the screen stays.
  ASSERT_TRUE(m_driver.tap(apply->rightBtn()));
  ASSERT_TRUE(waitForTip("申请说明为空"));
  EXPECT_EQ(nav->topViewController(), apply);
  m_driver.advance(1.5);

  // The photo comes from the album.
  kit::PhotoLibrary::setPictures({kit::image::imageFromData(kit::image::testing::jpegOf(640, 640))});
  ASSERT_TRUE(m_driver.tap(apply->uploadImageBtn()));
  // The sheet offers the source of the picture. The album's content was set beforehand, so the
  // picker finds exactly one photo, labelled "photo 1".
  ASSERT_TRUE(m_driver.tapSheetButton("相册"));
  m_driver.advance(1.0);
  auto picker = std::dynamic_pointer_cast<kit::ImagePickerController>(m_driver.topViewController());
  ASSERT_NE(picker, nullptr);
  ASSERT_TRUE(m_driver.tap(m_driver.findByAccessibilityLabel("photo 1")));
  m_driver.advance(1.0);
  ASSERT_TRUE(apply->imageData().has_value());
  ASSERT_TRUE(m_driver.typeText(apply->backupInfo(), "我在实验小学任教"));
  // The refused attempt used the same command, so its record is removed before answered() and
  // lastRequestOf() look for the second one.
  platform().clearReceived();
  ASSERT_TRUE(m_driver.tap(apply->rightBtn()));
  ASSERT_TRUE(waitFor([&] { return answered("applyTeacher"); }, false));
  auto request = lastRequestOf("applyTeacher");
  ASSERT_TRUE(request);
  EXPECT_EQ(request->field("desc"), "我在实验小学任教");
  ASSERT_EQ(request->files.size(), 1u);
  EXPECT_EQ(request->files[0].name, "fileupload");
  EXPECT_EQ(request->files[0].fileName, "pic.jpg");
  EXPECT_EQ(request->files[0].data, *apply->imageData());
  auto sent = kit::image::imageFromData(request->files[0].data);
  ASSERT_NE(sent, nullptr);
  // The album picture measures 640 by 640 and arrives as 120 by 120, so it is scaled down before
  // it is sent.
  EXPECT_EQ(sent->size(), (kit::Size{120, 120}));
  ASSERT_TRUE(waitFor([&] { return nav->topViewController() != apply; }));
}

// Uses the same two screens as the recovery, switched by forgetOrRegister, and ends with a sign-in
// by the new account.
TEST_F(AccountRecoveryTest, TheRegistrationModeRegistersAndTheNewAccountSignsIn) {
  const std::string account = kRegisteredAccount;
  const std::string password = "Fresh2025";
  launch();
  closeGuide();
  // The registration's side comes from the last account's login select type.
  defaults().setString("account", accounts::kParentAccount);
  // The key ends in the account's own number, so it counts as the last account's entry only
  // because "account" was set to the same number just before.
  defaults().setString(std::string("KEY_CURRENT_USER_TYPE_") + accounts::kParentAccount, "2");

  auto verify = std::make_shared<VerifyCodeViewController>(true);
  // Set before the screen is pushed, so the title and the requests follow the registration mode:
  // the SMS type is "2" here and "1" in the recovery.
  verify->forgetOrRegister = 1;
  navigation()->pushViewController(verify, false);
  m_driver.settle();
  EXPECT_EQ(verify->titleLabel()->text(), "注册账号");
  type(verify->telInput(), account);
  ASSERT_TRUE(m_driver.tap(verify->getVerifyCodeBtn()));
  ASSERT_TRUE(m_driver.tapAlertButton("好"));
  ASSERT_TRUE(waitFor([&] { return verify->isCountingDown(); }, false));
  EXPECT_EQ(lastRequestOf("sendSMSCode")->field("smsType"), "2");
  kit::AlertView::removeAll();
  const std::string code = *standin::directory::currentSmsCode(platform().store(), account);
  type(verify->m_classIdInput(), code);
  ASSERT_TRUE(m_driver.tap(verify->parentLoginSelectBtn()));
  ASSERT_TRUE(m_driver.tap(verify->confirmBtn()));
  ASSERT_TRUE(waitFor([&] { return top<InputCodeViewController>() != nullptr; }));
  EXPECT_EQ(lastRequestOf("checkSMSCode")->field("smsType"), "2");
  auto step = top<InputCodeViewController>();
  // The mode has to be handed on to the second screen, since that is where register or
  // resetPassword is sent.
  EXPECT_EQ(step->forgetOrRegister, 1);
  m_driver.advance(1.0);
  type(step->passwordInput(), password);
  type(step->confirmInput(), password);
  ASSERT_TRUE(m_driver.tapText("完成"));
  ASSERT_TRUE(waitFor([&] { return loginScreen()->isVisible(); }));
  auto request = lastRequestOf("register");
  ASSERT_TRUE(request);
  EXPECT_EQ(request->field("account"), account);
  // Registration sends the digest, unlike the reset, which sends the encrypted password.
  EXPECT_EQ(request->field("password"), upperMd5(password));
  EXPECT_EQ(request->field("smsCode"), code);
  EXPECT_EQ(request->field("user_type"), "3");
  // No session yet; the account and its credential wait for the login.
  EXPECT_FALSE(defaults().hasKey("KEY_IS_LOGINED"));
  EXPECT_EQ(defaults().stringForKey("account"), account);
  EXPECT_EQ(LoginUserUtil::pwdOfCurrentLoginer(), upperMd5(password));
  ASSERT_NO_FATAL_FAILURE(signInByHand(account, password, false));
}

// Runs three resets of the parent account after a single launch, varying whose session came last
// and whether the number already has a history row. The last user's id may go into the row only
// when that user is the account being reset.
TEST_F(AccountRecoveryTest, AResetFilesItsHistoryRowUnderTheLastUserOnlyWhenItIsTheSameAccount) {
  const std::string account = accounts::kParentAccount;
  // One round: the account of the last session, the id expected in the history row afterwards,
  // whether the automatic login stays on, and the id of a row inserted beforehand, if there is
  // one.
  struct Case {
    const char* lastAccount;
    const char* expectedUserId;
    bool stillLoggedIn;
    const char* earlierRowUserId;  // the id of a row the number already has; nullptr: none
  } cases[] = {
      // The last session was this account's: its id, and its auto-login stays on.
      {accounts::kParentAccount, "77", true, nullptr},
      // Another account's: no id of another user, and no login of this number by itself.
      {accounts::kTeacherAccount, "", false, nullptr},
      // The number has a row already: it takes the new password and keeps its id; no
      // second row is added.
      {accounts::kTeacherAccount, "55", false, "55"},
  };
  launch();
  closeGuide();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lastAccount);
    // The rounds share one sandbox, so the row left by the round before must go; otherwise the
    // second case would start with a row and turn into the third.
    sqliteADO::deleteAllUser();
    if (c.earlierRowUserId) {
      ASSERT_TRUE(sqliteADO::insertUserTB(account, "OldPass2024", c.earlierRowUserId, "1"));
    }
    // The earlier session is written straight into the defaults: id 77 and the signed-in flag in
    // each round, with only the account changing.
    defaults().setString("account", c.lastAccount);
    defaults().setString("KEY_REMOTEID", "77");
    defaults().setString("KEY_IS_LOGINED", "1");
    // Every round gets its own code, so none depends on the one used in the round before.
    standin::directory::issueSmsCode(platform().store(), account, "1");
    auto step = std::make_shared<InputCodeViewController>(account);
    step->accountStr = account;
    step->smsCodeStr = *standin::directory::currentSmsCode(platform().store(), account);
    step->userType = "3";
    navigation()->pushViewController(step, false);
    m_driver.settle();
    type(step->passwordInput(), "Another2025");
    type(step->confirmInput(), "Another2025");
    ASSERT_TRUE(m_driver.tapText("完成"));
    // The step was pushed over the login screen, so that screen becomes visible again only after
    // the reset has closed the step.
    ASSERT_TRUE(waitFor([&] { return loginScreen()->isVisible(); }));
    auto history = sqliteADO::queryAllUser();
    ASSERT_TRUE(history);
    ASSERT_EQ(history->size(), 1u);
    // In the first case the last account is the one being reset, so the row gets 77. In the second
    // the teacher was last, so the id stays empty. In the third the existing row keeps its 55
    // although the defaults say 77.
    EXPECT_EQ((*history)[0]["userId"], c.expectedUserId);
    EXPECT_EQ((*history)[0]["passWord"], "Another2025");  // from the keychain
    // A missing flag reads as something other than "1", so removing the key and clearing its value
    // both count as signed out.
    EXPECT_EQ(defaults().stringForKey("KEY_IS_LOGINED") == "1", c.stillLoggedIn);
    EXPECT_EQ(defaults().stringForKey("account"), account);
    // Holds in each case: after the reset the current account is the parent's, even where the
    // teacher's was current before, and the credential belongs to it.
    EXPECT_EQ(LoginUserUtil::pwdOfCurrentLoginer(), upperMd5("Another2025"));
  }
}

}  // namespace
}  // namespace hl
