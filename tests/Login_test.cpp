// Signing in across launches against the stand-in platform on loopback: the login
// screen as a person uses it, the session the login leaves behind, the automatic
// login of the next launch, the logout, and where the credential ends up.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>

#include "account/LoginViewController.h"
#include "app/AppLaunchTestSupport.h"
#include "app/AppDelegate.h"
#include "app/Global.h"
#include "app/MainTabBarViewController.h"
#include "app/SettingViewController.h"
#include "app/SideslipViewController.h"
#include "app/VORDataTool.h"
#include "app/ZQNavigationController.h"
#include "chat/IMServerManager.h"
#include "chat/InputContentInChatViewManger.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/Keychain.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/PropertyList.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/services/AnalyticsService.h"
#include "kit/services/PushService.h"
#include "kit/services/ServiceJournal.h"
#include "kit/services/ShareService.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/Window.h"
#include "platform/CipherSettings.h"
#include "platform/DES3Util.h"
#include "platform/HttpConnctionManager.h"
#include "platform/ZUVEncrypt.h"
#include "standin/AccountCommands.h"
#include "standin/LoginAccounts.h"
#include "standin/Platform.h"
#include "standin/PushCommands.h"
#include "standin/ScoreCommands.h"
#include "standin/StopTestServers.h"
#include "store/LoginUserUtil.h"
#include "store/SqliteDataManager.h"
#include "store/sqliteADO.h"
#include "kit/testing/RequestsInFlight.h"

namespace hl {
namespace {

namespace accounts = standin::accounts;

// The password form the tests expect both in the login request and in the keychain: the MD5 text
// in upper case. Those comparisons are exact, so the case matters.
std::string loginUpperMd5(const std::string& text) { return kit::text::toUpperAscii(ZUVEncrypt::ZUVmd5(text)); }

std::string fileBytes(const std::string& path) {
  // Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
  // string, the same as an empty file.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every file of the sandbox but the keychain's, concatenated.
std::string loginSandboxBytesOutsideKeychain(const std::string& home) {
  std::string all;
  // The keychain is where the hash is meant to be, so it is left out of the search. Paths are
  // compared as text, so `home` must be spelled as kit::paths holds it, or the keychain file would
  // be scanned too.
  const std::string keychain = kit::paths::join(kit::paths::library(), "Keychain.plist");
  for (const auto& entry : std::filesystem::recursive_directory_iterator(home)) {
    if (!entry.is_regular_file() || entry.path().string() == keychain) continue;
    all += fileBytes(entry.path().string());
  }
  return all;
}

// The app on a sandbox of its own, launched as the platform launches it, against
// the stand-in platform; each relaunch quits and starts again on the same sandbox.
class LoginTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    standin::testPlatform();  // before the request manager reads the addresses
    HttpConnctionManager::sharedInstance();
  }

  void SetUp() override {
    // Saved before anything can fail: gtest runs TearDown even after a fatal failure in SetUp, and
    // TearDown puts this value back.
    m_previousHome = kit::paths::home();
    m_home = (std::filesystem::temp_directory_path() / "hl-login-XXXXXX").string();
    // mkdtemp replaces the X characters inside m_home's own buffer, so from here on m_home is the
    // path of the new directory.
    ASSERT_NE(mkdtemp(m_home.data()), nullptr);
    kit::paths::setHome(m_home);
    // Lines may come from threads other than the test's, hence the lock. The sink captures `this`,
    // so TearDown has to replace it before the fixture is destroyed.
    kit::log::setSink([this](const std::string& line) {
      std::lock_guard guard(m_logMutex);
      m_log.push_back(line);
    });
    // Requests left over from earlier work finish before the run loop and the platform are reset,
    // so that a late answer or a late request does not land in this test's record.
    kit::testing::finishRequestsInFlight();
    kit::RunLoop::main().reset();
    platform().reset();
    SqliteDataManager::resetSharedInstance();
    resetServices();
  }

  void TearDown() override {
    // Requests the test's screens still have in flight finish here, not among the
    // next test's.
    platform().releaseAllHeld();
    // This has to follow the release: the app cannot become idle while the platform still holds
    // back an answer it waits for.
    hl::testing::waitForAppIdle(m_driver);
    resetServices();
    kit::RunLoop::main().reset();
    SqliteDataManager::resetSharedInstance();
    // An empty sink takes the place of the one that points into this fixture.
    kit::log::setSink({});
    kit::paths::setHome(m_previousHome);
    std::error_code ec;
    // The overload with an error code does not throw, so a directory that cannot be removed does
    // not fail the test.
    std::filesystem::remove_all(m_home, ec);
    // The push list belongs to a shared object that outlives the test. Reloading it after the home
    // is put back keeps it from carrying this sandbox's entries into the next test.
    VORDataTool::sharedVORDataTool().reloadPushList();
  }

  static standin::Platform& platform() { return standin::testPlatform(); }
  static kit::UserDefaults& defaults() { return kit::UserDefaults::standard(); }

  static void resetServices() {
    hl::testing::resetAppServices();
    IMServerManager::sharedInstance().startCreateConnter();  // the test platform's IM service
  }

  // Creates the delegate that the screen accessors below dereference, so none of them may be
  // called before the first launch().
  void launch() {
    m_delegate = startApplication(kit::Json::object());
    kit::RunLoop::main().drain();
    m_driver.settle();
  }
  // Drops the delegate, the services and the open database, but leaves the home directory alone.
  // What the next launch knows of the last one therefore comes from the sandbox's files. The
  // driver and the collected log lines carry over.
  void relaunch() {
    m_delegate.reset();
    resetServices();
    SqliteDataManager::resetSharedInstance();
    launch();
  }

  std::shared_ptr<ZQNavigationController> navigation() const { return hl::testing::launchedNavigation(*m_delegate); }
  std::shared_ptr<LoginViewController> loginScreen() const { return hl::testing::launchedLoginScreen(*m_delegate); }
  // May be null while no sign-in has completed, which is why the waits test `frame()` before they
  // ask for isVisible().
  std::shared_ptr<SideslipViewController> frame() const { return hl::testing::launchedFrame(*m_delegate); }

  // Lets answers arrive and the clock move until `condition` holds.
  // After a logout: no token of the signed-out session is left on the device.
  static void expectNoSessionTokenStored(const std::string& userId) {
    // With an empty id the queries would match no user and the checks below would pass without
    // proving anything.
    ASSERT_FALSE(userId.empty());
    // A missing token and an empty one both count as cleared in the database; the two defaults
    // keys further down must be gone altogether.
    EXPECT_EQ(sqliteADO::queryLoginUserReturnInfo(userId).token.value_or(""), "");
    EXPECT_EQ(LoginUserUtil::accessToken(), "");
    EXPECT_EQ(sqliteADO::queryUserAutoLoginInfo(userId).token.value_or(""), "");
    EXPECT_FALSE(kit::UserDefaults::standard().hasKey("KEY_CURRENT_USER_TOKEN"));
    EXPECT_FALSE(kit::UserDefaults::standard().hasKey("KEY_LOGINID_IMTOKEN"));
  }

  // With `moveClock` false the answers still arrive but the interface's clock stands still, so a
  // condition that holds then did not depend on an animation or a timer.
  bool waitFor(const std::function<bool()>& condition, bool moveClock = true) {
    return m_driver.waitFor(condition, moveClock);
  }

  // The terminal commands the platform answered, in order.
  static std::vector<std::string> answeredCommands() {
    // Requests to other services and requests the platform did not answer are left out. A command
    // answered twice is listed twice.
    std::vector<std::string> out;
    for (const auto& r : platform().received()) {
      if (r.service == standin::Service::Terminal && r.outcome == standin::Outcome::Answered) out.push_back(r.command);
    }
    return out;
  }
  static std::optional<standin::ReceivedRequest> lastRequestOf(const std::string& command) {
    // Each match overwrites the one before, so the newest wins. Service and outcome are not looked
    // at: an empty result means the command did not arrive at all since the record was last
    // cleared.
    std::optional<standin::ReceivedRequest> found;
    for (const auto& r : platform().received()) {
      if (r.command == command) found = r;
    }
    return found;
  }
  static bool hasAll(const std::vector<std::string>& commands, const std::set<std::string>& wanted) {
    // Order, repeats and extra commands do not matter: {"b", "a", "a", "c"} has all of {"a", "b"},
    // while {"a", "c"} does not.
    std::set<std::string> seen(commands.begin(), commands.end());
    for (const auto& w : wanted) {
      if (!seen.count(w)) return false;
    }
    return true;
  }

  // Types the account and password, picks the role and taps the login button.
  void signInByHand(const std::string& account, const std::string& password, bool teacher) {
    auto login = loginScreen();
    // The guide lies over the form on a first launch and has to be left through its start button.
    // On later sign-ins it is absent or hidden and this step is skipped. A failed assertion
    // returns from this helper alone; the test goes on to its next check.
    if (login->animationView() && !login->animationView()->isHidden()) {
      // The start button sits on a later page of the guide, so the pages are scrolled to the
      // button's left edge before it can be tapped.
      ASSERT_TRUE(m_driver.scrollTo(login->animationView()->startAnimationScrollView(),
                                    kit::Point{login->animationView()->startButton()->frame().minX(), 0}));
      ASSERT_TRUE(m_driver.tap(login->animationView()->startButton()));
    }
    fillIn(teacher ? 1 : 3, account, password);
    ASSERT_TRUE(m_driver.tap(login->loginBtn()));
  }

  // Sets the role buttons to `role` (1 teacher, 3 parent, anything else neither: a tap
  // on the selected one clears it), empties both fields with the delete key, types
  // the account and password, and puts the keyboard away with a touch beside them.
  void fillIn(int role, const std::string& account, const std::string& password) {
    auto login = loginScreen();
    auto teacher = login->teacherLoginSelectBtn();
    auto parent = login->parentLoginSelectBtn();
    // The wanted role is tapped first and whatever else is still selected is cleared afterwards.
    // The state is read anew at each step, so it works whether or not one button clears the other.
    // For role 0 with the teacher selected, the first two conditions fail, the third taps the
    // teacher off and the fourth finds nothing to do.
    if (role == 1 && !teacher->isSelected()) {
      ASSERT_TRUE(m_driver.tap(teacher));
    }
    if (role == 3 && !parent->isSelected()) {
      ASSERT_TRUE(m_driver.tap(parent));
    }
    if (role != 1 && teacher->isSelected()) {
      ASSERT_TRUE(m_driver.tap(teacher));
    }
    if (role != 3 && parent->isSelected()) {
      ASSERT_TRUE(m_driver.tap(parent));
    }
    // Checks the outcome of the taps, so that a wrong role shows up here and not as a puzzling
    // login result.
    ASSERT_EQ(teacher->isSelected(), role == 1);
    ASSERT_EQ(parent->isSelected(), role == 3);
    retype(login->m_nameInput(), account);
    retype(login->m_classIdInput(), password);
    ASSERT_TRUE(m_driver.tapEmptySpot(login->view()));
  }
  void retype(const std::shared_ptr<kit::TextField>& field, const std::string& text) {
    ASSERT_TRUE(m_driver.retype(field, text));
    // Makes sure the field took the whole text. The check cases rely on this: a password of
    // seventeen characters must really stand in the field.
    ASSERT_EQ(field->text(), text);
  }

  // The login screen alone as the window's root, without the launch sequence (which
  // clears the single sign-on's hand-over keys).
  class WindowDelegate : public kit::ApplicationDelegate {
   public:
    std::shared_ptr<kit::Window> window() const override { return m_window; }
    std::shared_ptr<kit::Window> m_window;
  };
  void showLoginScreenAlone() {
    // No launch sequence runs here, so the database is prepared by hand before the login screen is
    // created.
    sqliteADO::initDatabase();
    auto window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
    window->setRootViewController(std::make_shared<ZQNavigationController>(std::make_shared<LoginViewController>()));
    auto delegate = std::make_shared<WindowDelegate>();
    delegate->m_window = window;
    // Kept in the fixture so that aloneNavigation() can reach the window; a second call replaces
    // the earlier delegate.
    m_windowDelegate = delegate;
    kit::Application::shared().setDelegate(delegate);
    window->makeKeyAndVisible();
    m_driver.settle();
  }
  std::shared_ptr<ZQNavigationController> aloneNavigation() const {
    return std::dynamic_pointer_cast<ZQNavigationController>(m_windowDelegate->window()->rootViewController());
  }

  std::vector<std::string> log() {
    // Returns a copy made under the lock, so the caller can go through the lines while the app
    // keeps logging.
    std::lock_guard guard(m_logMutex);
    return m_log;
  }

  std::string m_previousHome;
  std::string m_home;
  // The running app; relaunch() resets it to quit. Null until the first launch().
  std::shared_ptr<AppDelegate> m_delegate;
  // Set by showLoginScreenAlone() and not by launch(), so aloneNavigation() is for the tests that
  // call the former.
  std::shared_ptr<WindowDelegate> m_windowDelegate;
  kit::UIDriver m_driver;
  // Guards m_log, which the log sink fills and log() copies.
  std::mutex m_logMutex;
  std::vector<std::string> m_log;
};

// The three launches share one sandbox and each builds on what the one before left there. The log
// is not cleared in between, so the search for the password at the end covers all three.
TEST_F(LoginTest, ATeacherSignsInByHandThenByItselfAndAfterALogoutTheNextLaunchWaits) {
  const std::string hash = loginUpperMd5(accounts::kPassword);
  Global::shareInstance().aboutNumAdd1();  // a usage count waiting for its report

  // --- Launch 1: the guide, the form, the login and the frame -------------------------
  launch();
  ASSERT_NE(loginScreen(), nullptr);
  EXPECT_TRUE(loginScreen()->showsGuidance());
  signInByHand(accounts::kTeacherAccount, accounts::kPassword, true);
  // Leaving the guide records this key, and launch 2 shows no guide because of it. Other tests set
  // it beforehand to start directly at the form.
  EXPECT_EQ(defaults().stringForKey("showGuidance"), "1");
  ASSERT_TRUE(waitFor([&] { return frame() && frame()->isVisible(); }));
  // These commands may still be under way when the frame appears. Waiting for all of them keeps
  // the checks on the usage report from racing with its answer.
  ASSERT_TRUE(waitFor([&] {
    return hasAll(answeredCommands(),
                  {"login", "saveUserOperations", "getDissolutionGroupId", "getMaxPushIds", "push_login"});
  }));
  EXPECT_TRUE(m_driver.alerts().empty());

  auto request = lastRequestOf("login");
  ASSERT_TRUE(request);
  EXPECT_EQ(request->field("account"), accounts::kTeacherAccount);
  EXPECT_EQ(request->field("password"), hash);
  EXPECT_EQ(request->field("user_type"), "1");
  EXPECT_EQ(request->field("term_manufacturer"), "ios");
  // The usage report went out under the new session, and was accepted.
  auto usage = lastRequestOf("saveUserOperations");
  ASSERT_TRUE(usage);
  EXPECT_TRUE(usage->session.has_value());
  // The count raised before the launch went from 1 to 0 because the platform accepted the report;
  // a refused report leaves it at 1, as the next test shows.
  EXPECT_EQ(Global::shareInstance().about_num(), "0");

  // The frame for the user, the tabs of a teacher, the session keys.
  EXPECT_EQ(frame()->account(), "赵老师");
  auto tabs =
      std::dynamic_pointer_cast<MainTabBarViewController>(frame()->mainNavigationController()->topViewController());
  ASSERT_NE(tabs, nullptr);
  ASSERT_EQ(tabs->viewControllers().size(), 4u);
  EXPECT_EQ(tabs->viewControllers()[3]->title(), "教学");
  // The chat login finishes in its own time after the frame is shown, so it is waited for instead
  // of read once.
  EXPECT_TRUE(waitFor([] { return IMServerManager::sharedInstance().isLogined(); }));
  const std::string userId = defaults().stringForKey("KEY_REMOTEID").value_or("");
  EXPECT_FALSE(userId.empty());
  EXPECT_EQ(defaults().stringForKey("KEY_IS_LOGINED"), "1");
  EXPECT_EQ(defaults().stringForKey("account"), accounts::kTeacherAccount);
  EXPECT_EQ(LoginUserUtil::userLoginSelectType(), "1");
  EXPECT_EQ(defaults().stringForKey("userName"), "赵老师");
  // "-100" stands for no current child. A teacher and a self-registered account get it; a parent
  // with children gets the first child's id.
  EXPECT_EQ(defaults().stringForKey("KEY_CURRENT_CHILERENID"), "-100");
  EXPECT_FALSE(defaults().boolForKey("KEY_IS_TOURIST"));
  EXPECT_TRUE(LoginUserUtil::isTeacher());
  EXPECT_FALSE(LoginUserUtil::accessToken().empty());
  EXPECT_EQ(defaults().stringForKey("KEY_CURRENT_USER_TOKEN"), LoginUserUtil::accessToken());
  EXPECT_EQ(sqliteADO::peerForOlType("1"), "1");
  EXPECT_EQ(sqliteADO::peerForOlType("2"), "0");
  auto history = sqliteADO::queryAllUser();
  ASSERT_TRUE(history);
  ASSERT_EQ(history->size(), 1u);
  EXPECT_EQ((*history)[0]["userName"], accounts::kTeacherAccount);
  EXPECT_EQ((*history)[0]["userRole"], "1");
  EXPECT_EQ((*history)[0]["passWord"], accounts::kPassword);  // remembered (from the keychain)

  // --- Launch 2: the login by itself, without animation and without a message ---------
  platform().reset();
  relaunch();
  ASSERT_NE(loginScreen(), nullptr);
  EXPECT_FALSE(loginScreen()->showsGuidance());
  EXPECT_TRUE(loginScreen()->teacherLoginSelectBtn()->isSelected());
  // Without moving the clock: a push without animation is done at once.
  ASSERT_TRUE(waitFor([&] { return frame() && frame()->isVisible(); }, false));
  // The record was cleared before the relaunch, so this request was sent by the automatic login.
  // Nobody typed a password this time, yet the same hash is sent.
  request = lastRequestOf("login");
  ASSERT_TRUE(request);
  EXPECT_EQ(request->field("account"), accounts::kTeacherAccount);
  EXPECT_EQ(request->field("password"), hash);
  EXPECT_EQ(request->field("user_type"), "1");
  EXPECT_TRUE(m_driver.alerts().empty());
  // Signing in again with the same account leaves a single history entry instead of adding a
  // second.
  EXPECT_EQ(sqliteADO::queryAllUser()->size(), 1u);

  // The settings logout returns to the login screen; the session's records stay,
  // without the session's tokens.
  ASSERT_FALSE(LoginUserUtil::accessToken().empty());
  // The settings screen is put on the frame's own navigation, as it would be in use, so that its
  // logout has the whole stack to unwind.
  auto settings = std::make_shared<SettingViewController>();
  frame()->mainNavigationController()->pushViewController(settings, false);
  settings->logout();
  ASSERT_TRUE(waitFor([&] { return loginScreen()->isVisible(); }));
  EXPECT_FALSE(defaults().hasKey("KEY_IS_LOGINED"));
  expectNoSessionTokenStored(userId);
  // The id of the signed-out user is kept under a separate key, and the account name stays so that
  // the next launch can fill it in.
  EXPECT_EQ(defaults().stringForKey("KEY_PREVIOUS_REMOTEID"), userId);
  EXPECT_EQ(defaults().stringForKey("account"), accounts::kTeacherAccount);

  // --- Launch 3: waits on the login screen with the last account filled in -------------
  platform().reset();
  relaunch();
  // Gives an automatic login two seconds of clock in which to start, so that the missing request
  // below means something.
  m_driver.advance(2.0);
  EXPECT_TRUE(loginScreen()->isVisible());
  // One controller on the stack means that nothing was pushed over the login screen.
  EXPECT_EQ(navigation()->viewControllers().size(), 1u);
  EXPECT_FALSE(lastRequestOf("login"));
  EXPECT_EQ(loginScreen()->m_nameInput()->text(), accounts::kTeacherAccount);
  EXPECT_EQ(loginScreen()->m_classIdInput()->text(), accounts::kPassword);
  EXPECT_EQ(loginScreen()->historyTeacherAccounList(), std::vector<std::string>{accounts::kTeacherAccount});

  // --- Where the credential is ------------------------------------------------------------
  EXPECT_EQ(kit::Keychain::get(LoginUserUtil::kPasswordService, accounts::kTeacherAccount), hash);
  // The stored hash survives the logout. Launch 3 therefore waited because the signed-in mark was
  // gone, not because the credential was missing.
  EXPECT_EQ(LoginUserUtil::pwdOfCurrentLoginer(), hash);
  SqliteDataManager::resetSharedInstance();  // the database file as written
  const std::string outside = loginSandboxBytesOutsideKeychain(m_home);
  EXPECT_EQ(outside.find(hash), std::string::npos);
  EXPECT_EQ(outside.find(accounts::kPassword), std::string::npos);
  // The search is by exact bytes, so the lower-case form of the digest needs a search of its own.
  EXPECT_EQ(outside.find(kit::text::toLowerAscii(hash)), std::string::npos);
  for (const std::string& line : log()) {
    EXPECT_EQ(line.find(accounts::kPassword), std::string::npos) << line;
    EXPECT_EQ(line.find(hash), std::string::npos) << line;
  }
  // The typed account names no setting bare.
  EXPECT_FALSE(defaults().hasKey(accounts::kTeacherAccount));
}

TEST_F(LoginTest, UsageCountsThatThePlatformRefusesAreKeptForTheNextReport) {
  Global::shareInstance().aboutNumAdd1();
  // Lets the replacement below answer whatever signature the request carries.
  standin::CommandOptions anySignature;
  anySignature.signature = standin::Signature::Ignored;
  platform().registerCommand(
      standin::Service::Terminal, "saveUserOperations",
      [](const standin::CommandRequest&) {
        // A delivered answer that says no, unlike a transport failure: the app gets a readable
        // reply and must still keep its count.
        return standin::Reply({{"ret", 1}, {"result", 0}, {"msg", "失败"}});
      },
      anySignature);
  launch();
  signInByHand(accounts::kTeacherAccount, accounts::kPassword, true);
  // The results are kept in variables because a failed ASSERT would leave the test before the real
  // command is back on the platform, which the tests share.
  bool entered = waitFor([&] { return frame() && frame()->isVisible(); });
  bool refused = waitFor([&] { return hasAll(answeredCommands(), {"saveUserOperations"}); });
  // The platform notes a request as answered before the app has dealt with the answer. The
  // condition never holds, so the loop runs for the full half second.
  kit::RunLoop::main().runUntil([] { return false; }, 0.5);  // the refusal reaches the app
  standin::installScoreCommands(platform());
  ASSERT_TRUE(entered);
  ASSERT_TRUE(refused);
  EXPECT_EQ(Global::shareInstance().about_num(), "1");
}

TEST_F(LoginTest, AParentWithTwoChildrenGetsTheFirstAsCurrentChild) {
  launch();
  signInByHand(accounts::kParentAccount, accounts::kPassword, false);
  ASSERT_TRUE(waitFor([&] { return frame() && frame()->isVisible(); }));
  ASSERT_TRUE(waitFor([&] { return hasAll(answeredCommands(), {"getDissolutionGroupId", "push_login"}); }));

  const std::string parentId = defaults().stringForKey("KEY_REMOTEID").value_or("");
  std::vector<LoginUserChildrenInfoDTO> children = sqliteADO::queryUserChildrenInfo(parentId);
  // The size is asserted before the elements are used, since a shorter list would make the
  // indexing below undefined.
  ASSERT_EQ(children.size(), 2u);
  EXPECT_EQ(children[0].childrenName, "孙小明");
  EXPECT_EQ(children[1].childrenName, "孙小红");
  EXPECT_EQ(children[0].parentId, parentId);
  EXPECT_NE(children[0].childrenId, "-100");
  // The first child in stored order becomes the current one, and its id is a real one, not the
  // "-100" for none.
  EXPECT_EQ(defaults().stringForKey("KEY_CURRENT_CHILERENID"), children[0].childrenId);
  // The stored type and the one in the request differ for a parent: "2" is stored but "3" is sent.
  // For a teacher both are "1".
  EXPECT_EQ(LoginUserUtil::userLoginSelectType(), "2");
  EXPECT_FALSE(LoginUserUtil::isTeacher());
  EXPECT_EQ(lastRequestOf("login")->field("user_type"), "3");
  auto tabs =
      std::dynamic_pointer_cast<MainTabBarViewController>(frame()->mainNavigationController()->topViewController());
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->viewControllers()[3]->title(), "学习");
  // The current-user file holds the answer without the children.
  EXPECT_FALSE(LoginUserUtil::readDictionartFromPlist().contains("studentData"));
}

TEST_F(LoginTest, ASelfRegisteredAccountRunsWithTheTouristLimitsAndKeepsItsAutoLogin) {
  launch();
  // Such an account signs in with the parent role selected; the tourist flags below come from the
  // login, not from a choice on the form.
  signInByHand(accounts::kTouristAccount, accounts::kPassword, false);
  ASSERT_TRUE(waitFor([&] { return frame() && frame()->isVisible(); }));
  EXPECT_TRUE(defaults().boolForKey("KEY_IS_TOURIST"));
  EXPECT_TRUE(defaults().boolForKey("KEY_IS_REGISTER_ORGIN"));
  const std::string userId = defaults().stringForKey("KEY_REMOTEID").value_or("");
  EXPECT_EQ(sqliteADO::queryUserAutoLoginInfo(userId).isAutoLogin, "1");
  EXPECT_EQ(defaults().stringForKey("KEY_CURRENT_CHILERENID"), "-100");
}

// The checks in their order: what each case shows and whether "login" was sent.
struct CheckCase {
  const char* name;
  std::string account;
  std::string password;
  int role;  // 0 none, 1 teacher, 3 parent
  // Null means that no alert may appear; otherwise exactly one alert with this title and the
  // message below is expected.
  const char* alertTitle;
  const char* alertMessage;
  // Null means that the tip is not checked; otherwise the text must be among the messages on
  // screen.
  const char* tip;
  bool sent;
};

TEST_F(LoginTest, TheChecksRunInOrderAndStopBeforeAnyRequest) {
  // The cases run one after another on the same screen; fillIn() sets the role and both fields
  // anew each time. The second case shows that the account is checked before the role. The length
  // limits are tried at 3, 16 and 17 characters, and "ab cd" is long enough but fails for its
  // space.
  const CheckCase cases[] = {
      {"empty account", "", "", 1, "提示", "未输入帐号", nullptr, false},
      {"empty account and role", "", "abcd", 0, "提示", "未输入帐号", nullptr, false},
      {"empty password", accounts::kTeacherAccount, "", 1, "提示", "未输入密码", nullptr, false},
      {"short password", accounts::kTeacherAccount, "abc", 1, nullptr, nullptr, "请输入4到16位数字或者英文字母", false},
      {"spaced password", accounts::kTeacherAccount, "ab cd", 1, nullptr, nullptr, "请输入4到16位数字或者英文字母",
       false},
      {"long password", accounts::kTeacherAccount, "a234567890123456x", 1, nullptr, nullptr,
       "请输入4到16位数字或者英文字母", false},
      {"no role", accounts::kTeacherAccount, "abcd", 0, nullptr, nullptr, "请选择用户类型", false},
      {"refusal", accounts::kTeacherAccount, "Wrong2024", 1, "登录失败", "帐号或密码错误", nullptr, true},
      {"sixteen characters pass the form", accounts::kTeacherAccount, "a234567890123456", 3, "登录失败",
       "帐号或密码错误", nullptr, true},
  };
  // Skips the guide, so the form can be reached directly after the launch.
  defaults().setString("showGuidance", "1");
  launch();
  auto login = loginScreen();
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Makes the later question whether "login" was sent concern this case alone.
    platform().clearReceived();
    fillIn(c.role, c.account, c.password);
    ASSERT_TRUE(m_driver.tap(login->loginBtn()));
    if (c.sent) {
      // A case that sends waits for the platform's answer. The others are decided on the device,
      // so settling the interface is enough.
      ASSERT_TRUE(waitFor([&] { return !m_driver.alerts().empty(); }, false));
    } else {
      m_driver.settle();
    }
    auto alerts = m_driver.alerts();
    if (c.alertTitle) {
      ASSERT_EQ(alerts.size(), 1u);
      EXPECT_EQ(alerts[0]->title(), c.alertTitle);
      EXPECT_EQ(alerts[0]->message(), c.alertMessage);
      EXPECT_EQ(alerts[0]->buttonTitleAtIndex(0), "确认");
      // The alert has to go before the next case, whose taps are meant for the form.
      ASSERT_TRUE(m_driver.tapAlertButton("确认"));
    } else {
      EXPECT_TRUE(alerts.empty());
    }
    // Read before the clock moves on, because the tip disappears within the 1.5 seconds advanced
    // below.
    auto huds = m_driver.hudTexts();
    if (c.tip) {
      EXPECT_NE(std::find(huds.begin(), huds.end(), c.tip), huds.end());
    }
    m_driver.advance(1.5);  // the tip and the waiting view go away
    EXPECT_TRUE(m_driver.hudTexts().empty());
    // The check works both ways: a case stopped by the form must not send, and one that passes the
    // form must.
    EXPECT_EQ(lastRequestOf("login").has_value(), c.sent);
    EXPECT_FALSE(defaults().hasKey("KEY_IS_LOGINED"));
    EXPECT_EQ(navigation()->viewControllers().size(), 1u);
  }
}

TEST_F(LoginTest, ATransportFailureShowsTheRequestFailureAndStoresNothing) {
  defaults().setString("showGuidance", "1");
  launch();
  auto login = loginScreen();
  platform().removeCommand(standin::Service::Terminal, "login");  // the platform answers 404
  fillIn(1, accounts::kTeacherAccount, accounts::kPassword);
  ASSERT_TRUE(m_driver.tap(login->loginBtn()));
  // Kept in a variable so that the login command is installed again before any assertion can end
  // the test.
  bool shown = waitFor([&] { return !m_driver.alerts().empty(); }, false);
  standin::installAccountCommands(platform());
  ASSERT_TRUE(shown);
  auto alert = m_driver.topAlert();
  EXPECT_EQ(alert->title(), "登录失败");
  EXPECT_EQ(alert->message(), "请求数据失败");
  EXPECT_EQ(alert->buttonTitleAtIndex(0), "确认");
  EXPECT_FALSE(defaults().hasKey("KEY_IS_LOGINED"));
  // The account and the password hash are stored after a successful login, not when the button is
  // tapped, so a failed request leaves neither behind.
  EXPECT_FALSE(defaults().hasKey("account"));
  EXPECT_FALSE(kit::Keychain::get(LoginUserUtil::kPasswordService, accounts::kTeacherAccount));
  EXPECT_EQ(navigation()->viewControllers().size(), 1u);
}

// A well-formed, enciphered answer holding a number JSON cannot represent fails the
// sign-in like any unreadable answer: the failure alert, and the app goes on.
TEST_F(LoginTest, AnAnswerWithANumberBeyondRangeShowsTheFailureAndTheAppGoesOn) {
  defaults().setString("showGuidance", "1");
  launch();
  auto login = loginScreen();
  platform().registerCommand(
      standin::Service::Terminal, "login",
      [](const standin::CommandRequest&) {
        // The largest double is about 1.8e308, so 1e400 does not fit. The body is written as text
        // and sent raw so that the number reaches the app's own parser; building it as a JSON
        // value here could not carry it.
        return standin::Reply::raw(
            DES3Util::encryptWithKey(R"({"ret":0,"result":1,"n":1e400})", CipherSettings::keyB()),
            "application/json");
      },
      standin::publicCommand());
  fillIn(1, accounts::kTeacherAccount, accounts::kPassword);
  ASSERT_TRUE(m_driver.tap(login->loginBtn()));
  bool shown = waitFor([&] { return !m_driver.alerts().empty(); }, false);
  // Brings back the real login, which the second attempt at the end of this test needs as well.
  standin::installAccountCommands(platform());
  ASSERT_TRUE(shown);
  auto alert = m_driver.topAlert();
  EXPECT_EQ(alert->title(), "登录失败");
  EXPECT_EQ(alert->message(), "请求数据失败");
  EXPECT_FALSE(defaults().hasKey("KEY_IS_LOGINED"));
  EXPECT_EQ(navigation()->viewControllers().size(), 1u);

  // Still alive and still usable: the same screen signs in against a sound answer.
  ASSERT_TRUE(m_driver.tapAlertButton("确认"));
  m_driver.settle();
  // The role, the account and the password are still in the form from the first attempt, so a tap
  // is all it takes.
  ASSERT_TRUE(m_driver.tap(login->loginBtn()));
  EXPECT_TRUE(waitFor([&] { return frame() && frame()->isVisible(); }));
}

// A binary property list that once tripped an assertion inside the plist library.
std::string damagedLoginPlist() {
  const std::string hex =
      "62706c6973743030d40102030405060b0e51615191516351651001a40708090a233ff8000000000000095178420001d10c0d5164"
      "3341c1de0c40000000624e2d65870811131117191b20292a2c2f33343d0000000000000101000000000000000f00000000000000"
      "000000000000000042";
  std::string out;
  // Each pair of hex digits becomes one byte. The bound `i + 1` keeps the loop from reading a pair
  // past the end; a lone last digit would be left out.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

// The files kept aside beside `path`.
std::vector<std::string> loginFilesKeptAside(const std::string& path) {
  std::vector<std::string> out;
  const std::filesystem::path file(path);
  for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
    // rfind with position 0 tests for a prefix. The file itself lacks the ".damaged-" part and so
    // is not counted, nor are files kept aside for another name.
    if (entry.path().filename().string().rfind(file.filename().string() + ".damaged-", 0) == 0) {
      out.push_back(entry.path().string());
    }
  }
  return out;
}

// A damaged defaults file or keychain file never stops a launch: the file is kept
// aside, one warning is logged, and the app starts as on a fresh install.
TEST_F(LoginTest, ADamagedDefaultsOrKeychainFileIsKeptAsideAndTheLaunchReachesTheLoginScreen) {
  // Two passes, each with its own home below m_home, so that TearDown's removal covers both.
  for (const bool keychain : {false, true}) {
    SCOPED_TRACE(keychain ? "keychain" : "defaults");
    // A sandbox no part of the app has read yet.
    kit::paths::setHome(kit::paths::join(m_home, keychain ? "second" : "first"));
    {
      std::lock_guard guard(m_logMutex);
      // The warnings counted at the end must come from this pass alone.
      m_log.clear();
    }
    std::string path;
    if (keychain) {
      // Signed in before: the launch wants the stored password.
      defaults().setString("showGuidance", "1");
      // Account, user type and signed-in mark together make the launch try the automatic login,
      // and that is what makes it read the keychain file.
      defaults().setString("account", accounts::kTeacherAccount);
      defaults().setString(std::string("KEY_CURRENT_USER_TYPE_") + accounts::kTeacherAccount, "1");
      defaults().setString("KEY_IS_LOGINED", "1");
      path = kit::paths::join(kit::paths::library(), "Keychain.plist");
    } else {
      // This branch does not touch defaults() before the damaged file is in place, so the launch
      // is the first to read it.
      path = kit::paths::join(kit::paths::preferences(), "hearthline.plist");
    }
    // A new sandbox may not have this directory yet, and an ofstream does not create one: the
    // damaged file would silently not be written.
    kit::paths::makePrivateDirectory(std::filesystem::path(path).parent_path().string());
    std::ofstream(path, std::ios::binary) << damagedLoginPlist();

    // The second pass finds the app of the first still running and has to quit it, so that no open
    // service or database carries over.
    if (m_delegate) {
      relaunch();
    } else {
      launch();
    }
    ASSERT_NE(loginScreen(), nullptr);
    m_driver.advance(2.0);
    EXPECT_EQ(navigation()->viewControllers().size(), 1u);

    // The app may write a fresh file in its place; the damaged bytes are kept aside.
    EXPECT_NE(fileBytes(path), damagedLoginPlist());
    std::vector<std::string> aside = loginFilesKeptAside(path);
    // Exactly one copy: reading the defaults or the keychain again during the launch must not set
    // a further file aside.
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(fileBytes(aside[0]), damagedLoginPlist());
    std::size_t warnings = 0;
    // Each comparison adds 1 for a line with the message and 0 otherwise. The full path in the
    // text keeps warnings about other files out of the count.
    for (const auto& line : log()) warnings += line.find(path + " cannot be read") != std::string::npos;
    EXPECT_EQ(warnings, 1u);
  }
}

TEST_F(LoginTest, ARejectedStoredHashLeavesTheLaunchSilentlyOnTheLoginScreen) {
  // Builds the state an earlier sign-in would leave, but with the hash of a password that the
  // platform does not accept.
  defaults().setString("showGuidance", "1");
  defaults().setString("account", accounts::kTeacherAccount);
  defaults().setString(std::string("KEY_CURRENT_USER_TYPE_") + accounts::kTeacherAccount, "1");
  defaults().setString("KEY_IS_LOGINED", "1");
  LoginUserUtil::setPwdOfLoginer(accounts::kTeacherAccount, loginUpperMd5("Changed2024"));
  launch();
  // Waits until the platform has answered the automatic login. The two seconds after it give the
  // app time to react, so the absence of an alert or a tip is a real result.
  ASSERT_TRUE(waitFor(
      [&] {
        return lastRequestOf("login").has_value() && lastRequestOf("login")->outcome == standin::Outcome::Answered;
      },
      false));
  m_driver.advance(2.0);
  EXPECT_TRUE(m_driver.alerts().empty());
  EXPECT_TRUE(m_driver.hudTexts().empty());
  EXPECT_EQ(navigation()->viewControllers().size(), 1u);
  // A refused automatic login changes nothing that is stored: the signed-in mark and the old hash
  // both stay.
  EXPECT_EQ(defaults().stringForKey("KEY_IS_LOGINED"), "1");
  EXPECT_EQ(LoginUserUtil::pwdOfCurrentLoginer(), loginUpperMd5("Changed2024"));
}

TEST_F(LoginTest, AnExpiredSessionReturnsToTheLoginScreenWhichSignsInAgain) {
  launch();
  signInByHand(accounts::kTeacherAccount, accounts::kPassword, true);
  ASSERT_TRUE(waitFor([&] { return frame() && frame()->isVisible(); }));
  ASSERT_TRUE(waitFor([&] { return hasAll(answeredCommands(), {"getDissolutionGroupId", "push_login"}); }));
  // Remembered so that the wait below can tell the new session from the old one.
  const std::string oldToken = LoginUserUtil::accessToken();
  // The session ends on the platform alone; the app still holds the token and learns of it from
  // the next answer.
  platform().store().expireSession(oldToken);
  platform().clearReceived();

  // Any request of the old session meets the expired-token answer.
  HttpConnctionManager::sharedInstance().getMaxPushIds([](const kit::Json&) {}, nullptr);
  ASSERT_TRUE(waitFor([&] {
    // The frame of the old session may still be visible at first, so its visibility proves nothing
    // by itself. A fresh login request and a changed token are needed as well.
    return lastRequestOf("login").has_value() && frame() && frame()->isVisible() &&
           LoginUserUtil::accessToken() != oldToken;
  }));
  EXPECT_TRUE(m_driver.alerts().empty());
}

TEST_F(LoginTest, TheSingleSignOnByPhoneAndNameIsRefusedUnlessTheSettingsAllowIt) {
  defaults().setString("showGuidance", "1");
  defaults().setString("KEY_ZUV_TEL", accounts::kTeacherAccount);
  defaults().setString("KEY_ZUV_NAME", "赵老师");

  showLoginScreenAlone();
  m_driver.advance(1.0);
  // Leaves half a second for a request that should not come, before the record is checked to be
  // empty.
  platform().waitForReceived(1, 0.5);
  EXPECT_TRUE(platform().received().empty());
  EXPECT_EQ(aloneNavigation()->viewControllers().size(), 1u);
  const auto lines = log();
  EXPECT_NE(
      std::find_if(lines.begin(), lines.end(),
                   [](const std::string& l) { return l.find("single sign-on is turned off") != std::string::npos; }),
      lines.end());

  // Takes down the first screen before another is shown. The phone and name stay in the defaults,
  // so the second attempt differs by the setting alone.
  kit::Application::shared().reset();
  kit::Config::shared().set("account.singleSignOn", true);
  showLoginScreenAlone();
  bool entered = waitFor([&] {
    auto top = std::dynamic_pointer_cast<SideslipViewController>(aloneNavigation()->topViewController());
    return top && top->isVisible();
  });
  // The configuration is shared between tests, so the setting is turned off again before an
  // assertion can end this one.
  kit::Config::shared().set("account.singleSignOn", false);
  ASSERT_TRUE(entered);
  // The first part of the test left the record empty, so the front entry is the single sign-on's
  // own request.
  auto request = platform().received().front();
  EXPECT_EQ(request.path, "/api2/user/ssoLogin");
  EXPECT_EQ(request.field("phone"), accounts::kTeacherAccount);
  EXPECT_EQ(request.field("name"), "赵老师");
  EXPECT_EQ(request.field("user_type"), "1");
  // The name, not the phone number, is kept as the account. No password takes part in this
  // sign-in, so the keychain gets no entry for it.
  EXPECT_EQ(defaults().stringForKey("account"), "赵老师");
  EXPECT_FALSE(kit::Keychain::get(LoginUserUtil::kPasswordService, "赵老师"));
  EXPECT_FALSE(LoginUserUtil::accessToken().empty());
  EXPECT_FALSE(defaults().hasKey("KEY_IS_OUTDEATE_TOKEN"));
}

TEST_F(LoginTest, TheSideMenuLogoutAndTheForcedLogoutReturnToTheLoginScreen) {
  launch();
  signInByHand(accounts::kTeacherAccount, accounts::kPassword, true);
  ASSERT_TRUE(waitFor([&] { return frame() && frame()->isVisible(); }));
  frame()->logout();
  ASSERT_TRUE(waitFor([&] { return loginScreen()->isVisible(); }));
  EXPECT_FALSE(defaults().hasKey("KEY_IS_LOGINED"));
  // The user id can still be read after the logout; the helper insists on a non-empty one.
  expectNoSessionTokenStored(LoginUserUtil::remoteId());
  EXPECT_FALSE(IMServerManager::sharedInstance().isLogined());
  EXPECT_EQ(defaults().stringForKey("account"), accounts::kTeacherAccount);

  // Signs in again within the same launch, so that the forced logout starts from a full session.
  signInByHand(accounts::kTeacherAccount, accounts::kPassword, true);
  ASSERT_TRUE(waitFor([&] { return frame() && frame()->isVisible(); }));
  kit::NotificationCenter::defaultCenter().post("KEY_FORCE_LOGOUT");
  m_driver.settle();
  auto alert = m_driver.topAlert();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->title(), "当前账户已在其它设备登录");
  // No button of the alert is tapped: the return to the login screen does not wait for the person
  // to confirm.
  ASSERT_TRUE(waitFor([&] { return loginScreen()->isVisible(); }));
  EXPECT_FALSE(defaults().hasKey("KEY_IS_LOGINED"));
  // The frame is off the stack and not merely covered by another screen.
  EXPECT_EQ(navigation()->viewControllers().size(), 1u);
  expectNoSessionTokenStored(LoginUserUtil::remoteId());
}

}  // namespace
}  // namespace hl
