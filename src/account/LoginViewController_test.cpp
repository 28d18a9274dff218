// The login screen without a platform: its layout and controls, the account
// history and the avatar, the session set-up's stores, and the reading of the
// dissolved-group answer. (The login over loopback is tested end to end.)
#include "account/LoginViewController.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "account/VerifyCodeViewController.h"
#include "app/AppTestSupport.h"
#include "app/SideslipViewController.h"
#include "app/ZQNavigationController.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/Keychain.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Button.h"
#include "kit/ui/Application.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TableView.h"
#include "kit/ui/View.h"
#include "kit/ui/Window.h"
#include "platform/HttpConnctionManager.h"
#include "store/LoginUserUtil.h"
#include "store/sqliteADO.h"
#include "ui/SearchRecordView.h"

namespace hl {
namespace {

// Lets kit::Application reach the window under test. It shares ownership with the fixture, so the
// window lives as long as either of them holds it.
class WindowDelegate : public kit::ApplicationDelegate {
 public:
  std::shared_ptr<kit::Window> window() const override { return m_window; }
  std::shared_ptr<kit::Window> m_window;
};

// Fixture for the login screen. A test first writes the defaults and the history rows it needs and
// then calls show(), because the screen picks up its preselected role, its account and the guide
// while it appears. SetUp does not show the screen by itself for that reason; the derived fixtures
// do so once their data is in place.
class LoginViewControllerTest : public testing::AppStoreTest {
 protected:
  static void SetUpTestSuite() {
    // No platform here: requests of the set-up go to a port nobody listens on and
    // their failures are ignored, as the set-up ignores them.
    for (const char* key : {"servers.terminal.port", "servers.classServer.port", "servers.classServer.secondPort"}) {
      kit::Config::shared().set(key, 9);
    }
    // Touched after the loop, so that if this is the first use of the shared manager the replaced
    // ports are already in the configuration.
    HttpConnctionManager::sharedInstance();
  }

  void SetUp() override {
    AppStoreTest::SetUp();
    kit::RunLoop::main().reset();
    kit::Application::shared().reset();
    kit::AlertView::removeAll();
    // "1" marks the first-run guide as seen. With "0" the guide would lie over the form and take
    // the taps meant for it. It is written after the base set-up, so nothing done there can undo
    // it.
    defaults().setString("showGuidance", "1");
  }

  // Undoes SetUp in the opposite order, with the base class last. The screen, the navigation and
  // the window are fixture members, so they still exist here and are released with the fixture
  // afterwards.
  void TearDown() override {
    kit::AlertView::removeAll();
    kit::Application::shared().reset();
    kit::RunLoop::main().reset();
    AppStoreTest::TearDown();
  }

  static kit::UserDefaults& defaults() { return kit::UserDefaults::standard(); }

  // The login screen as the window's root, on screen.
  std::shared_ptr<LoginViewController> show() {
    login = std::make_shared<LoginViewController>();
    navigation = std::make_shared<ZQNavigationController>(login);
    window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
    window->setRootViewController(navigation);
    auto delegate = std::make_shared<WindowDelegate>();
    delegate->m_window = window;
    // The application gets its delegate before the window becomes key, so code that asks the
    // application for its window while the screen appears finds this one.
    kit::Application::shared().setDelegate(delegate);
    window->makeKeyAndVisible();
    driver.settle();
    return login;
  }

  static void remember(const std::string& name, const std::string& password, const std::string& userId,
                       const std::string& role) {
    // role is "1" for a teacher and "3" for a parent, the same values roleValue() reports. A
    // failed assertion returns from this helper alone: the test is marked as failed, but its body
    // goes on.
    ASSERT_TRUE(sqliteADO::insertUserTB(name, password, userId, role));
  }

  // Gives the empty text when no alert is up, so comparing the result with an expected message
  // also fails if no alert was shown at all.
  std::string alertMessage() const {
    auto alert = driver.topAlert();
    return alert ? alert->message() : std::string();
  }

  std::shared_ptr<LoginViewController> login;
  std::shared_ptr<ZQNavigationController> navigation;
  std::shared_ptr<kit::Window> window;
  kit::UIDriver driver;
};

// --- Layout and controls ---------------------------------------------------------------------

TEST_F(LoginViewControllerTest, TheFormIsLaidOutAsTheScreenExpects) {
  show();
  EXPECT_EQ(login->titleLabel()->text(), "登录");
  // The avatar is centred in the 320-point window: (320 - 60) / 2 = 130.
  EXPECT_EQ(login->userHead()->frame(), kit::Rect(130, 94, 60, 60));
  EXPECT_EQ(login->teacherLoginSelectBtn()->frame(), kit::Rect(65, 174, 40, 40));
  EXPECT_EQ(login->teacherLoginSelectLabel()->frame(), kit::Rect(105, 174, 35, 40));
  EXPECT_EQ(login->parentLoginSelectBtn()->frame(), kit::Rect(180, 174, 40, 40));
  EXPECT_EQ(login->accountNumberView()->frame(), kit::Rect(0, 224, 320, 44));
  EXPECT_EQ(login->passwordView()->frame(), kit::Rect(0, 276, 320, 44));
  EXPECT_EQ(login->m_nameInput()->frame(), kit::Rect(74, 0, 200, 45));
  EXPECT_EQ(login->selectHistoryBtn()->frame(), kit::Rect(270, 2, 40, 40));
  EXPECT_EQ(login->rememberBtn()->frame(), kit::Rect(20, 332, 20, 20));
  EXPECT_EQ(login->loginBtn()->frame(), kit::Rect(20, 390, 280, 44));
  EXPECT_EQ(login->forgetPwdBtn()->frame(), kit::Rect(240, 332, 60, 15));
  // The drop-down starts where the account row ends, 224 + 44 = 268, and reaches down to 268 + 132
  // = 400. It therefore lies over the password row and the top 10 points of the login button,
  // which is why it has to start hidden.
  EXPECT_EQ(login->accuntNameHistoryView()->frame(), kit::Rect(0, 268, 320, 132));
  EXPECT_TRUE(login->m_classIdInput()->isSecureTextEntry());
  // The account is typed as it is: no autocorrection, no spell checking.
  EXPECT_EQ(login->m_nameInput()->traits().autocorrectionType, kit::AutocorrectionType::No);
  EXPECT_EQ(login->m_nameInput()->traits().spellCheckingType, kit::SpellCheckingType::No);
  EXPECT_TRUE(login->rememberBtn()->isSelected());
  EXPECT_FALSE(login->teacherLoginSelectBtn()->isSelected());
  EXPECT_FALSE(login->parentLoginSelectBtn()->isSelected());
  EXPECT_TRUE(login->accuntNameHistoryView()->isHidden());
  EXPECT_NE(driver.findByText("登 录"), nullptr);
  EXPECT_NE(driver.findByText("记住密码"), nullptr);
  EXPECT_NE(driver.findByText("获取密码"), nullptr);
  // With no remembered account neither role button is selected, and "0" is the value for that
  // state.
  EXPECT_EQ(login->roleValue(), "0");
}

// Two codings of the role meet here. The setting KEY_CURRENT_USER_TYPE_ plus the account holds "1"
// for a teacher and "2" for a parent, while the history rows and roleValue() use "1" and "3". The
// stored "2" must therefore select the parent button, and the password comes from the row with
// role "3".
TEST_F(LoginViewControllerTest, TheLastAccountsSelectTypePreselectsItsRole) {
  remember("13700000002", "pw2", "2", "3");
  defaults().setString("account", "13700000002");
  defaults().setString("KEY_CURRENT_USER_TYPE_13700000002", "2");
  show();
  EXPECT_TRUE(login->parentLoginSelectBtn()->isSelected());
  EXPECT_EQ(login->roleValue(), "3");
  EXPECT_EQ(login->m_nameInput()->text(), "13700000002");
  EXPECT_EQ(login->m_classIdInput()->text(), "pw2");
}

// Selecting one role deselects the other, and tapping the selected one turns it off. A tap on a
// role also refills both fields from that role's history, so what was typed before is replaced.
TEST_F(LoginViewControllerTest, RoleButtonsAreRadioButtonsThatCanBothBeOff) {
  remember("A", "pa", "1", "1");
  show();
  driver.tap(login->teacherLoginSelectBtn());
  EXPECT_EQ(login->roleValue(), "1");
  EXPECT_EQ(login->m_nameInput()->text(), "A");
  EXPECT_EQ(login->m_classIdInput()->text(), "pa");
  driver.tap(login->parentLoginSelectBtn());
  EXPECT_EQ(login->roleValue(), "3");
  EXPECT_EQ(login->m_nameInput()->text(), "");  // no parent history
  ASSERT_TRUE(driver.tap(login->teacherLoginSelectBtn()));
  ASSERT_TRUE(driver.typeText(login->m_nameInput(), "typed"));
  ASSERT_TRUE(driver.tap(login->teacherLoginSelectBtn()));  // the selected one again: neither
  EXPECT_EQ(login->roleValue(), "0");
  EXPECT_EQ(login->m_nameInput()->text(), "A");  // still refilled from the teacher history
  // Account and password are both filled by now, so the missing role is what stops the login. It
  // is reported in a HUD, whereas a missing account or password raises an alert.
  ASSERT_TRUE(driver.typeText(login->m_classIdInput(), "abcd"));
  ASSERT_TRUE(driver.tap(login->loginBtn()));
  EXPECT_EQ(driver.hudTexts(), std::vector<std::string>{"请选择用户类型"});
}

// The pressed icon follows the field being edited, and the other row must show its plain icon.
// Starting with the password row and then moving to the account row checks the switch in both
// directions.
TEST_F(LoginViewControllerTest, EditingSwitchesTheRowIconsAndTheKeyboardLiftsTheScreen) {
  show();
  ASSERT_TRUE(driver.tap(login->m_classIdInput()));
  EXPECT_EQ(login->classTipLab()->image()->name(), "login_user_password_image_press");
  EXPECT_EQ(login->nameTipLab()->image()->name(), "login_user_name_image");
  // The whole view moves up by 80 points, not the single row, so its own frame is what shows the
  // lift.
  EXPECT_EQ(login->view()->frame().minY(), -80);
  ASSERT_TRUE(driver.tapEmptySpot(login->view()));
  EXPECT_EQ(login->view()->frame().minY(), 0);
  ASSERT_TRUE(driver.tap(login->m_nameInput()));
  EXPECT_EQ(login->nameTipLab()->image()->name(), "login_user_name_image_press");
  EXPECT_EQ(login->classTipLab()->image()->name(), "login_user_password_image");
}

// Lifted by the keyboard, the form's light ground lies under the status bar: its
// texts turn dark until the keyboard goes down again.
TEST_F(LoginViewControllerTest, TheStatusTextsAreDarkOverTheLiftedForm) {
  auto& app = kit::Application::shared();
  // Set before the screen appears, because this is the style the screen has to return to once the
  // keyboard is down.
  app.setStatusBarStyle(kit::StatusBarStyle::LightContent);  // the app's own, over the banner
  show();
  ASSERT_EQ(app.statusBarStyle(), kit::StatusBarStyle::LightContent);
  // Each round ends with the form lowered and the light style back, so the second field starts
  // from the same state as the first. The closing touch at (10, 150) meets no control: it is left
  // of the avatar, which starts at x 130, and above the role buttons, which start at y 174.
  for (const auto& field : {login->m_nameInput(), login->m_classIdInput()}) {
    ASSERT_TRUE(driver.tap(field));
    ASSERT_EQ(login->view()->frame().minY(), -80);
    EXPECT_EQ(app.statusBarStyle(), kit::StatusBarStyle::Default) << "dark texts";
    // A touch on an empty spot of the form puts the keyboard down.
    ASSERT_TRUE(driver.tapAt(login->view(), kit::Point{10, 150}));
    driver.settle();
    ASSERT_EQ(login->view()->frame().minY(), 0);
    EXPECT_EQ(app.statusBarStyle(), kit::StatusBarStyle::LightContent);
  }
}

TEST_F(LoginViewControllerTest, TheFirstRunGuideCoversTheScreenUntilItsButtonIsTapped) {
  defaults().setString("showGuidance", "0");
  show();
  ASSERT_NE(login->animationView(), nullptr);
  EXPECT_TRUE(login->showsGuidance());
  // Passes either when the tap cannot be delivered or when it lands without raising an alert. It
  // fails only if the tap gets through to the login button and the account check answers.
  EXPECT_FALSE(driver.tap(login->loginBtn()) && driver.topAlert());  // covered by the guide
  // The guide closes from its last page only; the user pages there first.
  ASSERT_TRUE(driver.scrollTo(login->animationView()->startAnimationScrollView(),
                              kit::Point{login->animationView()->startButton()->frame().minX(), 0}));
  // The scroll offset used above is the button's own left edge, which brings the page holding the
  // button into view.
  ASSERT_TRUE(driver.tap(login->animationView()->startButton()));
  // Closing hides the guide but the screen keeps the view, so animationView() can still be asked
  // afterwards. The setting changes to "1" in the same step, which keeps the guide away from the
  // next start.
  EXPECT_TRUE(login->animationView()->isHidden());
  EXPECT_EQ(defaults().stringForKey("showGuidance"), "1");
  EXPECT_FALSE(login->showsGuidance());
  // Neither a role nor an account is given at this point, and the missing account is what the
  // alert names: a missing role does not keep that message from coming.
  ASSERT_TRUE(driver.tap(login->loginBtn()));
  EXPECT_EQ(alertMessage(), LoginViewController::kNoAccountText);
}

// Two different controls lead to the same step. The push is animated, so time is advanced before
// the stack is counted; a size of 2 means the login screen plus the pushed one. The pop in between
// is not animated and brings the login screen back for the second control.
TEST_F(LoginViewControllerTest, TheForgottenPasswordLinksOpenTheRecoveryStep) {
  show();
  ASSERT_TRUE(driver.tap(login->forgetPwdBtn()));
  driver.advance(1.0);
  ASSERT_EQ(navigation->viewControllers().size(), 2u);
  navigation->popViewController(false);
  driver.settle();
  ASSERT_TRUE(driver.tap(login->remindBtn()));
  driver.advance(1.0);
  EXPECT_EQ(navigation->viewControllers().size(), 2u);
}

// KEY_IS_LOGINED set to "1" makes the screen try to log in while it appears, without a tap. The
// stored type "0" selects no role, so the attempt ends with the tip and the stack keeps its single
// screen.
TEST_F(LoginViewControllerTest, AnAutomaticLoginWithoutARoleShowsTheRoleTipAndWaits) {
  defaults().setString("account", "13700000001");
  defaults().setString("KEY_CURRENT_USER_TYPE_13700000001", "0");
  defaults().setString("KEY_IS_LOGINED", "1");
  show();
  EXPECT_EQ(driver.hudTexts(), std::vector<std::string>{"请选择用户类型"});
  EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

// --- Variants that no control reaches -------------------------------------------------------------

TEST_F(LoginViewControllerTest, TheDemoLoginNeedsItsAccountAndPasswordInTheSettings) {
  show();
  login->touristBtnClicked();
  // Without the two settings the call returns before it marks the session as a tourist one, and it
  // raises no alert.
  EXPECT_FALSE(defaults().boolForKey("KEY_IS_TOURIST"));
  EXPECT_TRUE(driver.alerts().empty());

  kit::Config::shared().set("account.demoAccount", "13800000009");
  // "12" does not pass the password form check, so the login stops there and the test needs no
  // server. That the tourist flag is set all the same shows that it is written before this check.
  kit::Config::shared().set("account.demoPassword", "12");
  login->touristBtnClicked();
  // Config is shared by the whole process, so the settings are emptied straight after the call and
  // before the checks, whatever these report.
  kit::Config::shared().set("account.demoAccount", "");
  kit::Config::shared().set("account.demoPassword", "");
  EXPECT_TRUE(defaults().boolForKey("KEY_IS_TOURIST"));
  EXPECT_EQ(driver.hudTexts(), std::vector<std::string>{LoginViewController::kPasswordFormText});
}

// The switch turns the login button into the one for registration. Its checks run in order, the
// name first and the password second, and the missing password is reported although no role was
// ever chosen.
TEST_F(LoginViewControllerTest, TheRegistrationSwitchEmptiesTheFieldsAndChecksNameAndPassword) {
  show();
  ASSERT_TRUE(driver.typeText(login->m_nameInput(), "a"));
  login->switchBtnClicked();
  EXPECT_TRUE(login->isSwitchSelected());
  EXPECT_EQ(login->m_nameInput()->text(), "");
  ASSERT_TRUE(driver.tap(login->loginBtn()));
  EXPECT_EQ(alertMessage(), LoginViewController::kNoAccountText);
  // alertMessage() reads the topmost alert, so the old one has to go; otherwise it could be
  // mistaken for the answer to the next tap.
  kit::AlertView::removeAll();
  ASSERT_TRUE(driver.typeText(login->m_nameInput(), "new"));
  ASSERT_TRUE(driver.tap(login->loginBtn()));
  EXPECT_EQ(alertMessage(), LoginViewController::kNoPasswordText);
  login->switchBtnClicked();
  EXPECT_FALSE(login->isSwitchSelected());
}

TEST_F(LoginViewControllerTest, OtherLoginTypesOfferTheSmsCodeLogin) {
  show();
  login->loginWithOtherTypeClicked();
  auto sheets = driver.actionSheets();
  ASSERT_EQ(sheets.size(), 1u);
  // The titles are looked up through the sheet's own indexes, so the test does not depend on where
  // the cancel button sits among the others.
  EXPECT_EQ(sheets[0]->buttonTitleAtIndex(sheets[0]->firstOtherButtonIndex()), "通过短信验证码登录");
  EXPECT_EQ(sheets[0]->buttonTitleAtIndex(sheets[0]->cancelButtonIndex()), "取消");
  ASSERT_TRUE(driver.tapSheetButton("通过短信验证码登录"));
  driver.advance(1.0);
  auto verify = std::dynamic_pointer_cast<VerifyCodeViewController>(navigation->topViewController());
  ASSERT_NE(verify, nullptr);
  // The flag matters as much as the class: the code screen must have been opened for logging in.
  EXPECT_TRUE(verify->isLogin());
  login->backToProtals();
  driver.advance(1.0);
  EXPECT_EQ(navigation->topViewController(), login);

  // This entry pushes nothing the test could look for; its visible result is a HUD with the one
  // word.
  login->registrationBtnAction();
  EXPECT_EQ(driver.hudTexts(), std::vector<std::string>{"注册"});
}

TEST_F(LoginViewControllerTest, TheEntriesAfterAStartUpPicturePushTheFrame) {
  show();
  // The screen listens for this notification once it is shown, so show() has to come before the
  // post.
  kit::NotificationCenter::defaultCenter().post("EnterMainTabBar");
  driver.advance(1.0);
  EXPECT_NE(std::dynamic_pointer_cast<SideslipViewController>(navigation->topViewController()), nullptr);
  // Back to the login screen alone, so that the size of 2 further down can only come from the
  // second entry.
  navigation->popToRootViewController(false);
  driver.settle();
  login->showAdvertisementPictures();
  driver.advance(1.0);
  EXPECT_EQ(navigation->viewControllers().size(), 2u);
  // value_or turns a missing entry into an empty text of size 0, so the check then fails instead
  // of reading an empty optional.
  EXPECT_EQ(defaults().stringForKey("NewDay").value_or("").size(), 2u);
}

// --- Account history and avatar ----------------------------------------------------------------

class LoginHistoryTest : public LoginViewControllerTest {
 protected:
  // Three rows: A as a teacher with the password "pa", A as a parent without one, and B as a
  // parent with "pb". B is the current account and its type "2" preselects the parent role, so the
  // tests start on the parent list A, B with B filled in. Everything is written before show(),
  // which reads it.
  void SetUp() override {
    LoginViewControllerTest::SetUp();
    remember("A", "pa", "1", "1");
    remember("A", "", "1", "3");
    remember("B", "pb", "2", "3");
    defaults().setString("account", "B");
    defaults().setString("KEY_CURRENT_USER_TYPE_B", "2");
    // Nothing answers at this address, so no picture arrives. That the account has an address
    // stored is enough for the round avatar the tests look at.
    defaults().setString(LoginViewController::avatarKeyFor("B"), "http://127.0.0.1:9/b.jpg");
    show();
  }
  // Opens the drop-down when it is closed and taps the delete button of `row`.
  bool tapDeleteOfRow(int row) {
    auto history = login->accuntNameHistoryView();
    // The button toggles, so it is tapped only while the list is hidden; a tap on an open list
    // would close it.
    if (history->isHidden() && !driver.tap(login->selectHistoryBtn())) return false;
    if (history->isHidden()) return false;
    const kit::IndexPath path = kit::IndexPath::forRow(row, 0);
    auto cell = history->searchRecord()->cellForRowAtIndexPath(path);
    if (!cell) return false;
    // Searches the whole screen for buttons that lie inside this cell. Exactly one is required, so
    // a cell with a second button gives false instead of a tap on the wrong one.
    auto buttons = driver.findAll([&](kit::View& v) { return dynamic_cast<kit::Button*>(&v) && v.isDescendantOf(cell.get()); });
    return buttons.size() == 1 && driver.tap(buttons[0]);
  }
};

// A is remembered for both roles and so appears in both lists, while B appears among the parents
// only.
TEST_F(LoginHistoryTest, ShowingTheScreenSplitsTheHistoryByRoleAndFillsTheFields) {
  EXPECT_EQ(login->historyTeacherAccounList(), std::vector<std::string>{"A"});
  EXPECT_EQ(login->historyParentAccounList(), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(login->m_nameInput()->text(), "B");
  EXPECT_EQ(login->m_classIdInput()->text(), "pb");
  // 30 is half of the 60-point side, which makes the avatar a circle.
  EXPECT_EQ(login->userHead()->cornerRadius(), 30);
  EXPECT_EQ(login->userHead()->frame(), kit::Rect(130, 94, 60, 60));
}

// The password has to be looked up by name and role together. By name alone, the parent row of A,
// which has an empty password, could supply the value for the teacher.
TEST_F(LoginHistoryTest, AnAccountRememberedForBothRolesKeepsAPasswordPerRole) {
  driver.tap(login->teacherLoginSelectBtn());
  EXPECT_EQ(login->m_nameInput()->text(), "A");
  EXPECT_EQ(login->m_classIdInput()->text(), "pa");  // not wiped by the parent row without one
}

TEST_F(LoginHistoryTest, TheAvatarFollowsTheAccountAsItIsTyped) {
  // The remembered account is deleted, then typed again.
  ASSERT_TRUE(driver.tap(login->m_nameInput()));
  // size() counts bytes, which equals the number of backspaces needed because the name is plain
  // ASCII.
  ASSERT_TRUE(driver.deleteBackward(login->m_nameInput(), static_cast<int>(login->m_nameInput()->text().size())));
  ASSERT_EQ(login->m_nameInput()->text(), "");
  ASSERT_TRUE(driver.typeText(login->m_nameInput(), "B"));
  EXPECT_EQ(login->userHead()->cornerRadius(), 30);  // at once, before editing ends
  ASSERT_TRUE(driver.deleteBackward(login->m_nameInput()));
  // An empty name has no stored avatar, so the default picture comes back and the round corners go
  // with it.
  EXPECT_EQ(login->userHead()->cornerRadius(), 0);
  EXPECT_EQ(login->userHead()->image()->name(), LoginViewController::kDefaultHeadImage);
}

// The list shows the accounts of the selected role, here the parents, so row 0 is A. The password
// field must lose the "pb" of B even though A has no password to put there. Picking also closes
// the list and deselects its button, so that the next tap opens it again.
TEST_F(LoginHistoryTest, PickingAnEntryFillsItsAccountAndRememberedPassword) {
  ASSERT_TRUE(driver.tap(login->selectHistoryBtn()));
  auto history = login->accuntNameHistoryView();
  EXPECT_FALSE(history->isHidden());
  EXPECT_EQ(history->dataSource(), (std::vector<std::string>{"A", "B"}));
  ASSERT_TRUE(driver.tapRow(history->searchRecord(), kit::IndexPath::forRow(0, 0)));
  EXPECT_EQ(login->m_nameInput()->text(), "A");
  EXPECT_EQ(login->m_classIdInput()->text(), "");  // not remembered as a parent
  EXPECT_TRUE(history->isHidden());
  EXPECT_FALSE(login->selectHistoryBtn()->isSelected());
}

TEST_F(LoginHistoryTest, DeletingAnEntryRemovesEveryRowOfThatNameAndFillsTheNext) {
  ASSERT_TRUE(tapDeleteOfRow(0));  // "A" of the parent list
  EXPECT_EQ(login->historyParentAccounList(), std::vector<std::string>{"B"});
  EXPECT_EQ(login->historyTeacherAccounList(), std::vector<std::string>{"A"});  // until shown again
  // Three rows become one: deleting A from the parent list also removes its teacher row from the
  // table. The teacher list in memory still names A, because the lists are rebuilt when the screen
  // appears and not on deletion.
  EXPECT_EQ(sqliteADO::queryAllUser()->size(), 1u);
  EXPECT_EQ(login->m_nameInput()->text(), "B");
  EXPECT_EQ(login->m_classIdInput()->text(), "pb");

  // Puts a credential into the keychain, so that the check further down has something whose
  // removal it can prove.
  LoginUserUtil::setPwdOfLoginer("B", "HASH");
  ASSERT_TRUE(tapDeleteOfRow(0));  // the last parent account
  EXPECT_TRUE(login->historyParentAccounList().empty());
  EXPECT_TRUE(sqliteADO::queryAllUser()->empty());
  EXPECT_EQ(login->m_nameInput()->text(), "");
  EXPECT_EQ(login->m_classIdInput()->text(), "");
  // With no account left to fill in, these three settings are kept but hold an empty text, whereas
  // the avatar entry of B and its keychain credential are removed altogether.
  EXPECT_EQ(defaults().stringForKey("account"), "");
  EXPECT_EQ(defaults().stringForKey("password"), "");
  EXPECT_EQ(defaults().stringForKey("userHeadImageUrl"), "");
  EXPECT_FALSE(defaults().hasKey(LoginViewController::avatarKeyFor("B")));
  EXPECT_FALSE(kit::Keychain::get(LoginUserUtil::kPasswordService, "B"));
  EXPECT_EQ(login->userHead()->cornerRadius(), 0);
}

TEST_F(LoginHistoryTest, TheDropDownNeedsARoleAndAHistory) {
  driver.tap(login->parentLoginSelectBtn());  // off: no role
  ASSERT_TRUE(driver.tap(login->selectHistoryBtn()));
  EXPECT_EQ(alertMessage(), "请选择用户角色");
  EXPECT_TRUE(login->accuntNameHistoryView()->isHidden());
  kit::AlertView::removeAll();
  // Called directly, because without a role the list does not open and no row could be tapped. All
  // three rows must survive.
  login->deleteCellAtPath(0);  // nothing is deleted without a role
  EXPECT_EQ(sqliteADO::queryAllUser()->size(), 3u);

  // Takes both rows of A, leaving B as a parent. The teacher list is therefore empty after the
  // rebuild, which is the case the second alert reports.
  sqliteADO::deleteUserWithName("A");
  login->viewWillAppear(false);  // the lists are rebuilt each time the screen shows
  driver.tap(login->teacherLoginSelectBtn());
  // Starts from an unselected button whatever the earlier tap left behind, since a tap on a
  // selected one closes the list and brings no alert.
  login->selectHistoryBtn()->setSelected(false);
  ASSERT_TRUE(driver.tap(login->selectHistoryBtn()));
  EXPECT_EQ(alertMessage(), "没有历史账户");
  EXPECT_TRUE(login->selectHistoryBtn()->isSelected());  // the next tap closes it
}

// --- Session set-up ----------------------------------------------------------------------------

class SessionSetUpTest : public LoginViewControllerTest {
 protected:
  // Puts up the screen so that the tests can hand afterLogin() an answer directly, without a login
  // request of their own.
  void SetUp() override {
    LoginViewControllerTest::SetUp();
    show();
  }

  // The state the login answer handler leaves before the set-up.
  void typed(const std::string& account, const std::string& password, bool teacher, bool rememberPassword = true) {
    defaults().setString("account", account);
    // The states are set directly and not by taps, because a tap on a role refills both fields
    // from the history and would replace the account and password given here.
    login->teacherLoginSelectBtn()->setSelected(teacher);
    login->parentLoginSelectBtn()->setSelected(!teacher);
    login->m_nameInput()->setText(account);
    login->m_classIdInput()->setText(password);
    login->rememberBtn()->setSelected(rememberPassword);
  }

  // isChat is a text that itself contains a JSON array and has to be parsed a second time. Its
  // entries give type and chat once as texts and once as numbers, and creditScore is a number too,
  // so the conversion to text is covered. The nested null must not disturb the writing of the
  // answer to the file.
  static kit::Json teacherData() {
    return kit::Json::parse(R"({
      "userId": 42, "userName": "赵老师", "userType": "1", "token": "tok-42", "avatar": "http://127.0.0.1:9/a.jpg",
      "orgin": "0", "creditScore": 12, "isSign": "0", "type": 2, "id": "42",
      "isChat": "[{\"type\":\"1\",\"chat\":\"1\"},{\"type\":2,\"chat\":0}]",
      "loadingImg1": "i1", "loadingImg2": "i2", "loadingImg3": "i3", "nested": {"a": null}})");
  }
};

TEST_F(SessionSetUpTest, ATeachersFirstLoginWritesEveryStore) {
  typed("13700000001", "abcd1234", true);
  login->afterLogin(teacherData());

  EXPECT_EQ(defaults().stringForKey("KEY_CURRENT_USER_TYPE_13700000001"), "1");
  EXPECT_EQ(defaults().stringForKey("KEY_REMOTEID"), "42");
  EXPECT_EQ(defaults().stringForKey("KEY_LOGINID_IMTOKEN"), "tok-42");
  EXPECT_EQ(defaults().stringForKey("userType"), "1");
  EXPECT_EQ(defaults().stringForKey("userHeadImageUrl"), "http://127.0.0.1:9/a.jpg");
  EXPECT_EQ(defaults().stringForKey("userName"), "赵老师");
  EXPECT_EQ(defaults().stringForKey(LoginViewController::avatarKeyFor("13700000001")), "http://127.0.0.1:9/a.jpg");
  // The avatar address belongs under the key made by avatarKeyFor(); the bare account name must
  // not become a key of its own.
  EXPECT_FALSE(defaults().hasKey("13700000001"));
  EXPECT_EQ(defaults().stringForKey("KEY_CURRENT_CLASSROOM_PLUS_SELECTED_CLASSROOMID"), "0");
  EXPECT_FALSE(defaults().boolForKey("KEY_IS_TOURIST"));
  // boolForKey() cannot tell a stored false from a missing entry, so the presence of the key is
  // checked separately.
  EXPECT_TRUE(defaults().hasKey("KEY_IS_REGISTER_ORGIN"));
  EXPECT_FALSE(defaults().boolForKey("KEY_IS_REGISTER_ORGIN"));
  EXPECT_EQ(defaults().stringForKey("LoadingImageInLogin"), "i2");  // a 568-point screen
  EXPECT_EQ(defaults().stringForKey("KEY_CURRENT_USER_TOKEN"), "tok-42");
  // "-100" is the value for no current child, as a teacher has none.
  EXPECT_EQ(defaults().stringForKey("KEY_CURRENT_CHILERENID"), "-100");

  LoginReturnInfoDTO answer = sqliteADO::queryLoginUserReturnInfo("42");
  EXPECT_EQ(answer.token, "tok-42");
  // The answer carried the number 12; the store keeps it as text.
  EXPECT_EQ(answer.creditScore, "12");
  EXPECT_EQ(LoginUserUtil::accessToken(), "tok-42");
  AutoLoginInfoDTO autoLogin = sqliteADO::queryUserAutoLoginInfo("42");
  EXPECT_EQ(autoLogin.isAutoLogin, "1");
  EXPECT_EQ(autoLogin.token, "tok-42");
  EXPECT_EQ(autoLogin.password, "abcd1234");  // kept in the keychain by the store

  auto history = sqliteADO::queryAllUser();
  ASSERT_TRUE(history);
  ASSERT_EQ(history->size(), 1u);
  EXPECT_EQ((*history)[0],
            (kit::Json{{"userName", "13700000001"}, {"passWord", "abcd1234"}, {"userId", "42"}, {"userRole", "1"}}));

  kit::Json file = LoginUserUtil::readDictionartFromPlist();
  EXPECT_EQ(file.value("userName", ""), "赵老师");
  EXPECT_TRUE(LoginUserUtil::isTeacher());
  // Both values come from isChat: the entry of type "1" has chat "1", and the entry of type 2 has
  // the number 0, which is read back as "0".
  EXPECT_EQ(sqliteADO::peerForOlType("1"), "1");
  EXPECT_EQ(sqliteADO::peerForOlType("2"), "0");
  EXPECT_TRUE(std::filesystem::is_directory(kit::paths::join(kit::paths::documents(), "uploadFile/42/picture")));
}

TEST_F(SessionSetUpTest, ASecondLoginReplacesTheRecordsAndOnlyChangesTheHistoryPassword) {
  typed("13700000001", "abcd1234", true);
  login->afterLogin(teacherData());
  kit::Json again = teacherData();
  // A null token must replace the earlier one with an empty text, so that "tok-42" does not live
  // on in the table or the settings.
  again["token"] = nullptr;
  typed("13700000001", "abcd1234", true, false);  // the remember box unselected
  login->afterLogin(again);

  int answers = 0;
  int autoLogins = 0;
  // Counts the rows of the table itself. A lookup by user id returns a single record and would not
  // reveal that the second login had added a duplicate.
  SqliteDataManager::sharedInstance()->query("SELECT userId FROM userLoginReturnInfoTable", {},
                                             [&](const SqlRow&) { ++answers; });
  SqliteDataManager::sharedInstance()->query("SELECT userId FROM userAutoLoginInfoTable", {},
                                             [&](const SqlRow&) { ++autoLogins; });
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(autoLogins, 1);
  EXPECT_EQ(sqliteADO::queryLoginUserReturnInfo("42").token, "");
  EXPECT_EQ(defaults().stringForKey("KEY_CURRENT_USER_TOKEN"), "");
  auto history = sqliteADO::queryAllUser();
  ASSERT_EQ(history->size(), 1u);
  // The account keeps its one history row; logging in with the box unselected empties the password
  // stored in it.
  EXPECT_EQ((*history)[0]["passWord"], "");
}

TEST_F(SessionSetUpTest, AParentsChildrenAreStoredInOrderAndTheFirstBecomesCurrent) {
  typed("13700000003", "abcd", false);
  // The first child has a numeric id, stored as "7"; the second has none and gets "-100", and its
  // numeric phone becomes "139". The order of the array is kept, and the id of the first entry
  // becomes the current child.
  kit::Json data = {{"userId", "77"},
                    {"userType", "3"},
                    {"token", "t"},
                    {"studentData", kit::Json::array({{{"id", 7}, {"name", "甲"}, {"zuvType", "3"}},
                                                      {{"name", "乙"}, {"phone", 139}}})}};
  login->afterLogin(data);
  auto children = sqliteADO::queryUserChildrenInfo("77");
  ASSERT_EQ(children.size(), 2u);
  EXPECT_EQ(children[0].childrenId, "7");
  EXPECT_EQ(children[0].parentId, "77");
  EXPECT_EQ(children[1].childrenId, "-100");
  EXPECT_EQ(children[1].childrenpPhone, "139");
  EXPECT_EQ(defaults().stringForKey("KEY_CURRENT_CHILERENID"), "7");
  // The setting holds "2" for a parent while the history row holds "3", the two codings the login
  // screen translates between.
  EXPECT_EQ(defaults().stringForKey("KEY_CURRENT_USER_TYPE_13700000003"), "2");
  // The children go into their own table and are left out of the file that holds the rest of the
  // answer.
  EXPECT_FALSE(LoginUserUtil::readDictionartFromPlist().contains("studentData"));
  EXPECT_EQ((*sqliteADO::queryAllUser())[0]["userRole"], "3");

  // The next login of the same parent without children leaves none.
  data.erase("studentData");
  // The stored children have to be cleared even when the answer does not mention them, or those of
  // the previous login would remain, along with the current child "7".
  login->afterLogin(data);
  EXPECT_TRUE(sqliteADO::queryUserChildrenInfo("77").empty());
  EXPECT_EQ(defaults().stringForKey("KEY_CURRENT_CHILERENID"), "-100");
}

TEST_F(SessionSetUpTest, TheOriginDecidesTheTouristKindOfTheSession) {
  // The expected values follow from two inputs. The session is a tourist one if it was before or
  // if orgin is "1"; the register flag is set if orgin is "1" and the session was not a tourist
  // one before; the automatic login is saved unless it was.
  struct Case {
    const char* name;
    bool touristBefore;
    const char* orgin;
    bool tourist;
    bool registerOrigin;
    bool autoLoginSaved;
  };
  const Case cases[] = {
      {"ordinary", false, "0", false, false, true},
      {"self-registered", false, "1", true, true, true},
      {"restricted demo", true, "0", true, false, false},
      {"demo of a self-registered account", true, "1", true, false, false},
  };
  int id = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set anew in each round, because afterLogin() rewrites the flag: the second case leaves it
    // true.
    defaults().setBool("KEY_IS_TOURIST", c.touristBefore);
    typed("acc" + std::to_string(id), "abcd", false);
    // The account uses the number before the increment and the user id the one after, so the first
    // round has acc100 and 101. A fresh id per round keeps a record saved by an earlier case from
    // answering the lookup.
    const std::string userId = std::to_string(++id);
    login->afterLogin({{"userId", userId}, {"orgin", c.orgin}, {"userType", "3"}});
    EXPECT_EQ(defaults().boolForKey("KEY_IS_TOURIST"), c.tourist);
    EXPECT_EQ(defaults().boolForKey("KEY_IS_REGISTER_ORGIN"), c.registerOrigin);
    EXPECT_EQ(sqliteADO::queryUserAutoLoginInfo(userId).userId.has_value(), c.autoLoginSaved);
  }
}

// Settings named after an account must not collide with the session's own keys. Were the avatar
// address stored under the bare account name, it would overwrite the user id "42" in KEY_REMOTEID.
TEST_F(SessionSetUpTest, AnAccountNamedLikeASessionKeyChangesNoOtherSetting) {
  typed("KEY_REMOTEID", "abcd", true);
  login->afterLogin(teacherData());
  EXPECT_EQ(defaults().stringForKey("KEY_REMOTEID"), "42");
  EXPECT_EQ(defaults().stringForKey(LoginViewController::avatarKeyFor("KEY_REMOTEID")), "http://127.0.0.1:9/a.jpg");
}

TEST_F(SessionSetUpTest, MissingOrMalformedFieldsStillCompleteTheSetUp) {
  typed("13700000004", "abcd", true);
  // The cases go from an empty answer through a text that is not JSON and an object where an array
  // is expected to an array of mixed entries. In each of them the set-up must run to its end,
  // which the reset child id shows.
  const kit::Json odd[] = {
      kit::Json::object(),
      {{"userId", "5"}, {"isChat", "not json"}, {"studentData", "none"}},
      {{"userId", "6"}, {"isChat", "{\"type\":1}"}, {"studentData", nullptr}, {"token", 3}},
      {{"userId", "7"}, {"isChat", "[1, \"x\", {\"type\": \"9\"}]"}},
  };
  for (const kit::Json& data : odd) {
    SCOPED_TRACE(data.dump());
    login->afterLogin(data);
    EXPECT_EQ(defaults().stringForKey("KEY_CURRENT_CHILERENID"), "-100");
  }
  // The entry of type "9" has no chat value, so the lookup yields an empty text.
  EXPECT_EQ(sqliteADO::peerForOlType("9"), "");
  EXPECT_EQ(sqliteADO::queryLoginUserReturnInfo("6").token, "3");
}

// --- Dissolved groups -------------------------------------------------------------------------

TEST(DissolvedGroups, TheAnswersGroupIdsAreTrimmedSplitAndChecked) {
  struct Case {
    kit::Json answer;
    std::vector<std::string> chatIds;
  };
  // An accepted id gets "1062" put in front, so "12" becomes "106212". ret may be 0 or "0", and
  // groupId a text or a number. White space around the text is trimmed first. An empty first piece
  // rejects the whole list, while later pieces that are empty or not an id are skipped: "12,,1 OR
  // 1=1,../x,34" leaves 12 and 34. A missing groupId, another ret or an answer that is no object
  // gives an empty list.
  const Case cases[] = {
      {{{"ret", 0}, {"groupId", " 12,34 "}}, {"106212", "106234"}},
      {{{"ret", "0"}, {"groupId", "\n56\t"}}, {"106256"}},
      {{{"ret", 0}, {"groupId", 78}}, {"106278"}},
      {{{"ret", 0}, {"groupId", ""}}, {}},
      {{{"ret", 0}, {"groupId", ",12"}}, {}},  // the first piece is empty
      {{{"ret", 0}, {"groupId", "12,,1 OR 1=1,../x,34"}}, {"106212", "106234"}},
      {{{"ret", 1}, {"groupId", "12"}}, {}},
      {{{"ret", 0}}, {}},
      {kit::Json::array(), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer.dump());
    EXPECT_EQ(LoginViewController::dissolvedGroupChatIds(c.answer), c.chatIds);
  }
}

}  // namespace
}  // namespace hl
