// The base screens driven through a window: the forced logout and the expired
// session from whatever screen is visible, which screens react to which pop-ups,
// the keyboard lift, skins, the page log, the observations' lifetimes, HUDs, the
// tab page's content area, the paged list's pull thresholds and the floating
// new-message button.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "account/InputCodeViewController.h"
#include "account/LoginUserChildrenInfoDTO.h"
#include "app/BaseViewController.h"
#include "app/PushMoreViewController.h"
#include "app/SideslipViewController.h"
#include "app/TabbarBaseViewController.h"
#include "app/TheLastUnreadedMsgImageVIew.h"
#include "attendance/PCheckInViewController.h"
#include "chat/ADTChatMessage.h"
#include "chat/ChatMainViewController.h"
#include "contacts/ADT_JoinedFriendInfo.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/image/ImageCache.h"
#include "kit/image/ImageDownloadCache.h"
#include "kit/image/ImageLoader.h"
#include "kit/services/AnalyticsService.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TextField.h"
#include "kit/ui/Window.h"
#include "messages/HomeworkDetailViewController.h"
#include "messages/NotificationDetailViewController.h"
#include "messages/PHomeworkDetailViewController.h"
#include "messages/PNotificationDetailViewController.h"
#include "platform/HttpConnctionManager.h"
#include "store/LoginUserUtil.h"
#include "store/SqliteDataManager.h"
#include "store/sqliteADO.h"
#include "ui/LumoImageViewEx.h"
#include "ui/RemindUnDataView.h"

namespace hl {
namespace {

// The application delegate of the tests: it keeps the window whose root is the
// login screen's navigation controller.
class WindowDelegate : public kit::ApplicationDelegate {
 public:
  // The fixture assigns m_window before it registers the delegate, so code that asks the
  // application for its window gets the one under test.
  std::shared_ptr<kit::Window> window() const override { return m_window; }
  std::shared_ptr<kit::Window> m_window;
};

// Gives each test a signed-in teacher, a store set up anew and a 320 by 568 window. A plain
// BaseViewController named login sits at the bottom of the navigation stack in the login screen's
// place; tests push their screens above it and expect to come back to it.
class BaseScreensTest : public ::testing::Test {
 protected:
  // What the services hold is process-wide, so leftovers of an earlier test go first, then the
  // store and the account are set up, and only then are screens made. The log sink comes before
  // all of it, or the store's set-up would already write its statements.
  void SetUp() override {
    kit::log::setSink([](const std::string&) {});  // the store's statement log
    kit::RunLoop::main().reset();
    kit::Application::shared().reset();
    kit::AlertView::removeAll();
    kit::View::resetAnimations();
    kit::AnalyticsService::shared().reset();
    // The shared store is dropped before initDatabase, so that the set-up does not work on an
    // instance kept from the test before.
    SqliteDataManager::resetSharedInstance();
    sqliteADO::initDatabase();
    // The account is written before the first screen exists, so whatever a screen reads of it
    // while being built or shown is already there. Tests that need another role call signIn again.
    signIn("1");

    window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
    login = std::make_shared<BaseViewController>();
    navigation = std::make_shared<kit::NavigationController>(login);
    navigation->setNavigationBarHidden(true);
    window->setRootViewController(navigation);
    auto delegate = std::make_shared<WindowDelegate>();
    delegate->m_window = window;
    kit::Application::shared().setDelegate(delegate);
    // Shown last, once the root screen and the delegate are in place, so anything the first
    // appearance looks up can be found.
    window->makeKeyAndVisible();
  }

  // Config is reset here because one test sets a screen height of 480, which would otherwise last
  // into the tests after it. The log sink is given back last, after the store has gone.
  void TearDown() override {
    kit::AlertView::removeAll();
    kit::Application::shared().reset();
    kit::Config::shared().reset();
    kit::RunLoop::main().reset();
    SqliteDataManager::resetSharedInstance();
    kit::log::setSink({});
  }

  // Signs an account in with its login select type ("1" teacher, "2" parent).
  static void signIn(const std::string& role) {
    // ASSERT_TRUE returns from this helper only: on a failed write the calling test goes on, with
    // the failure recorded and the defaults below not written. The userName is also the prefix of
    // the skin keys that SkinsFollowTheAccountsStoredImages writes.
    ASSERT_TRUE(LoginUserUtil::writeDictionaryToPlist(
        kit::Json{{"userId", "1001"}, {"type", 1}, {"userName", "王老师"}, {"account", "13800000001"}}));
    kit::UserDefaults& defaults = kit::UserDefaults::standard();
    // The same id as userId above. Tests that store a child give it this value as parentId, which
    // is what makes the child this parent's own.
    defaults.setString("KEY_REMOTEID", "1001");
    defaults.setString("account", "13800000001");
    // The role is kept per account, with the account as the key's ending. Signing in again with
    // another role overwrites the entry, which is how the table tests switch between teacher and
    // parent.
    defaults.setString("KEY_CURRENT_USER_TYPE_13800000001", role);
  }

  // No animation, and the driver settles, so the new screen is on top and its appearance has run
  // when this returns. Screens that must not be on screen yet are made without it.
  void push(const std::shared_ptr<kit::ViewController>& screen) {
    navigation->pushViewController(screen, false);
    driver.settle();
  }

  // Observers run before post returns, so tests read the top screen on the next line. The object
  // travels as a bare pointer: the item it points to has to live through the call, which a local
  // of the test does.
  static void post(const char* name, const void* object = nullptr) {
    kit::NotificationCenter::defaultCenter().post(name, object);
  }

  std::shared_ptr<kit::ViewController> top() const { return navigation->topViewController(); }

  std::shared_ptr<kit::Window> window;
  std::shared_ptr<BaseViewController> login;
  std::shared_ptr<kit::NavigationController> navigation;
  kit::UIDriver driver;
};

// --- The bar ------------------------------------------------------------------------------

TEST_F(BaseScreensTest, BarButtonsAndTitleSitWhereTheScreensExpect) {
  auto screen = std::make_shared<BaseViewController>();
  screen->setTitle("班级");
  push(screen);

  EXPECT_EQ(screen->navigationBG->frame(), kit::Rect(0, 0, 320, 64));
  EXPECT_TRUE(screen->navigationBG->isUserInteractionEnabled());
  EXPECT_EQ(screen->backBtn()->frame(), kit::Rect(0, 0, 70, 64));
  // The back button hangs on the screen's view while the right button hangs on the bar. Hiding the
  // bar therefore hides the right button with it but leaves the back button alone.
  EXPECT_EQ(screen->backBtn()->superview(), screen->view());
  // Read as top, left, bottom, right, the insets leave a picture of 26 by 24 points (70 - 10 - 34
  // by 64 - 30 - 10) inside a much larger touch area.
  EXPECT_EQ(screen->backBtn()->imageEdgeInsets(), (kit::EdgeInsets{30, 10, 10, 34}));
  EXPECT_EQ(screen->m_rightBtn->frame(), kit::Rect(270, 7, 30, 30));
  EXPECT_EQ(screen->m_rightBtn->superview(), screen->navigationBG);
  // Centred across the window: (320 - 120) / 2 = 100.
  EXPECT_EQ(screen->titleLabel()->frame(), kit::Rect(100, 25, 120, 34));
  EXPECT_EQ(screen->titleLabel()->text(), "班级");
  screen->setTitle("通讯录");
  EXPECT_EQ(screen->titleLabel()->text(), "通讯录");
  EXPECT_TRUE(screen->isRequest);

  // The back button pops the screen.
  ASSERT_TRUE(driver.tap(screen->backBtn()));
  // The back button's pop is animated, so the login screen counts as the top one only after a full
  // transition.
  driver.advance(kit::ViewController::kTransitionDuration);
  EXPECT_EQ(top(), login);
}

TEST_F(BaseScreensTest, LazyViewsAreMadeOnceWithTheirSettings) {
  auto screen = std::make_shared<BaseViewController>();
  push(screen);

  auto empty = screen->remindUnDataView();
  // A second call must hand back the same object; a new one each time would pile up views over the
  // screen.
  EXPECT_EQ(empty, screen->remindUnDataView());
  // Fills what the bar leaves free: 64 + 504 = 568.
  EXPECT_EQ(empty->frame(), kit::Rect(0, 64, 320, 504));
  EXPECT_TRUE(empty->isHidden());
  EXPECT_EQ(empty->superview(), screen->view());
  EXPECT_EQ(empty->remindLabel()->text(), "无数据");

  auto table = screen->mGeneralTableView();
  EXPECT_EQ(table, screen->mGeneralTableView());
  // Unlike the empty-data view and the keyboard button, the table is not added to the screen's
  // view. Whoever asks for it first has to place it.
  EXPECT_EQ(table->superview(), nullptr);
  EXPECT_EQ(table->separatorStyle(), kit::TableViewSeparatorStyle::None);
  EXPECT_EQ(table->numberOfRowsInSection(0), 0);

  auto avatar = screen->showLeftViewBtn();
  EXPECT_TRUE(avatar->isHidden());
  EXPECT_EQ(avatar->cornerRadius(), 16);
  EXPECT_EQ(avatar->borderWidth(), 1);

  auto hidden = screen->hiddenKeyboardBtn();
  EXPECT_TRUE(hidden->isHidden());
  EXPECT_EQ(hidden->superview(), screen->view());
}

// --- Forced logout --------------------------------------------------------------------------

// Screens of every kind that may be on top when the account signs in elsewhere.
std::vector<std::shared_ptr<BaseViewController>> visibleScreens() {
  ADTChatMessage message;
  message.m_chatId = "2002";
  // The side menu's container is left out on purpose of the list: it does not observe the forced
  // logout, as the next test checks.
  return {std::make_shared<BaseViewController>(), std::make_shared<TabbarBaseViewController>(true),
          std::make_shared<PushMoreViewController>(), std::make_shared<ChatMainViewController>(message),
          std::make_shared<InputCodeViewController>()};
}

// The alert comes at once, the logout one second later, and the return to the login screen takes a
// transition on top of that. The steps below stop the clock at each of these points.
TEST_F(BaseScreensTest, ForcedLogoutFromAnyVisibleScreenReturnsToLoginWithoutAutomaticLogin) {
  // Every pass ends with the stack back at the login screen and its alert tapped away, so the next
  // pass can again expect exactly one alert and a stack of one.
  for (const auto& screen : visibleScreens()) {
    SCOPED_TRACE(typeid(*screen).name());
    kit::UserDefaults& defaults = kit::UserDefaults::standard();
    defaults.setString("KEY_IS_LOGINED", "1");
    defaults.setString("KEY_ZUV_TEL", "13800000001");
    defaults.setString("KEY_ZUV_NAME", "王老师");
    push(std::make_shared<BaseViewController>());  // a screen below, not visible
    push(screen);

    post("KEY_FORCE_LOGOUT");
    // One alert: only the visible screen reacts.
    ASSERT_EQ(driver.alerts().size(), 1u);
    auto alert = driver.topAlert();
    EXPECT_EQ(alert->title(), "当前账户已在其它设备登录");
    EXPECT_EQ(alert->message(), "请重新登录");
    ASSERT_EQ(alert->numberOfButtons(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "好");
    // The single button is an ordinary one: -1 means that the alert has no cancel button.
    EXPECT_EQ(alert->cancelButtonIndex(), -1);

    // Just short of the one-second delay: the screen and the stored login flag must both be
    // untouched. The 0.01 further down completes the second.
    driver.advance(0.99);
    EXPECT_EQ(top(), screen);
    EXPECT_TRUE(defaults.hasKey("KEY_IS_LOGINED"));

    driver.advance(0.01);
    // Checked before the transition is run, because the defaults are cleared at the moment the
    // delay ends and not when the pop has finished. With the flag gone, the login screen finds
    // nothing that would make it log in by itself.
    EXPECT_FALSE(defaults.hasKey("KEY_IS_LOGINED"));
    EXPECT_FALSE(LoginUserUtil::isLogined());
    EXPECT_FALSE(defaults.hasKey("KEY_ZUV_TEL"));
    EXPECT_FALSE(defaults.hasKey("KEY_ZUV_NAME"));
    driver.advance(kit::ViewController::kTransitionDuration);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_EQ(top(), login);
    // The records of the session stay.
    EXPECT_EQ(defaults.stringForKey("KEY_REMOTEID"), "1001");

    // The alert stays until the user taps "好".
    EXPECT_TRUE(alert->isVisible());
    // Tapping the alert away is also needed by the loop, since a leftover one would make the next
    // pass count two.
    EXPECT_TRUE(driver.tapAlertButton("好"));
    EXPECT_TRUE(driver.alerts().empty());
  }
}

TEST_F(BaseScreensTest, TheSideMenuContainerNeverReactsItself) {
  auto container = std::make_shared<SideslipViewController>();
  push(container);
  EXPECT_TRUE(container->navigationBG->isHidden());

  ADTChatMessage item;
  item.m_chatId = "3003";
  post("KEY_FORCE_LOGOUT");
  for (const char* name : {"PopChat", "PopHomeworkDetail", "PopNoticeDetail", "PopPAttendanceDetail"}) {
    post(name, &item);
  }
  // Twice the delay of a forced logout, so a reaction that comes late would show up as well.
  driver.advance(2.0);
  EXPECT_TRUE(driver.alerts().empty());
  EXPECT_EQ(top(), container);
  // The login screen below dropped its own observation when it was covered, so a count of zero
  // shows that the container never registered one.
  EXPECT_EQ(kit::NotificationCenter::defaultCenter().observerCount("KEY_FORCE_LOGOUT"), 0u);
}

TEST_F(BaseScreensTest, AChatScreenReactsToForcedLogoutButNotToPopChat) {
  ADTChatMessage own;
  own.m_chatId = "2002";
  auto chat = std::make_shared<ChatMainViewController>(own);
  push(chat);

  ADTChatMessage item;
  item.m_chatId = "3003";
  // The item names another conversation (3003, while the screen shows 2002), so staying put is not
  // a matter of the chat being open already.
  post("PopChat", &item);
  driver.advance(1.0);
  EXPECT_EQ(top(), chat);

  post("KEY_FORCE_LOGOUT");
  EXPECT_EQ(driver.alerts().size(), 1u);
}

TEST_F(BaseScreensTest, PopChatOpensTheConversationWithThePartnersHeadImage) {
  ADT_JoinedFriendInfo friendInfo;
  // The friend's id equals the item's m_chatId below; that is how the picture's address is found.
  // The item itself carries no address, so the friend must be in the store before the post.
  friendInfo.m_strFriendId = "3003";
  friendInfo.m_strHeadUrl = "http://127.0.0.1/head/3003.png";
  friendInfo.m_strNickName = "李家长";
  ASSERT_TRUE(sqliteADO::saveFriendInfoToDB(friendInfo));
  auto screen = std::make_shared<BaseViewController>();
  push(screen);

  ADTChatMessage item;
  item.m_chatId = "3003";
  item.m_chatType = 0;
  post("PopChat", &item);
  auto chat = std::dynamic_pointer_cast<ChatMainViewController>(top());
  ASSERT_NE(chat, nullptr);
  EXPECT_EQ(chat->message().m_chatId, "3003");
  EXPECT_EQ(chat->friendHeadImage(), "http://127.0.0.1/head/3003.png");
}

// Unlike a forced logout, an expired session keeps the login flag, so the login screen can sign in
// again without the user. There is no one-second wait either: the transition's time alone is
// enough.
TEST_F(BaseScreensTest, AnExpiredSessionReturnsToTheLoginScreenWhichLogsInAgain) {
  kit::UserDefaults::standard().setString("KEY_IS_LOGINED", "1");
  push(std::make_shared<TabbarBaseViewController>());
  post(TOKEN_OUTDATE);
  driver.advance(kit::ViewController::kTransitionDuration);
  EXPECT_EQ(top(), login);
  EXPECT_TRUE(LoginUserUtil::isLogined());
}

// --- Observations (D9) ---------------------------------------------------------------------

// A screen that counts the notifications it reacts to.
class CountingScreen : public BaseViewController {
 public:
  // None of these overrides calls the base, so no alert opens and no screen is pushed while the
  // counts are taken.
  void forceLogout() override { ++reactions; }
  void popChat(const kit::Notification&) override { ++reactions; }
  void popNoticeDetail(const kit::Notification&) override { ++reactions; }
  void keyboardWasShown(const kit::Notification&) override { ++reactions; }
  // Counted apart from the rest because this observation starts with the screen's creation and
  // ends with its destruction, not with its time on screen.
  void changeSkin() override { ++skins; }
  int reactions = 0;
  int skins = 0;
};

// Two lifetimes are told apart here: the four observations in react hold only while the screen is
// showing, the skin's holds as long as the object exists.
TEST_F(BaseScreensTest, ScreenObservationsEndOnDisappearingSkinObservationLasts) {
  kit::NotificationCenter& center = kit::NotificationCenter::defaultCenter();
  auto screen = std::make_shared<CountingScreen>();
  auto react = [&] {
    for (const char* name : {"KEY_FORCE_LOGOUT", "PopChat", "PopNoticeDetail", "KeyboardWillShowNotification"}) {
      post(name);
    }
  };
  react();
  post("KEY_CHANAGE_SKIN");
  EXPECT_EQ(screen->reactions, 0);  // not yet on screen
  EXPECT_EQ(screen->skins, 1);      // observed from creation

  push(screen);
  react();
  // One reaction for each of the four names posted.
  EXPECT_EQ(screen->reactions, 4);
  // A subclass's observation for its time on screen ends with the base's.
  int subclassCalls = 0;
  // Registered under the screen's own pointer, which is why it goes together with the base's
  // observations when the screen is covered. A subclass that wants such a notification again has
  // to register at each appearance.
  center.addObserver(screen.get(), "SomethingOnScreen", [&](const kit::Notification&) { ++subclassCalls; });

  push(std::make_shared<BaseViewController>());
  react();
  post("SomethingOnScreen");
  EXPECT_EQ(screen->reactions, 4);
  EXPECT_EQ(subclassCalls, 0);
  post("KEY_CHANAGE_SKIN");
  EXPECT_EQ(screen->skins, 2);

  // Back on screen: observing again, once.
  navigation->popViewController(false);
  driver.settle();
  react();
  // Four more than before. Observations registered twice on the way back would give 12.
  EXPECT_EQ(screen->reactions, 8);

  navigation->popViewController(false);
  driver.settle();
  // Compared with the count before, not with zero, because the login screen observes the skin too.
  const std::size_t skins = center.observerCount("KEY_CHANAGE_SKIN");
  // Once popped, the screen is owned by this pointer alone, so the reset destroys it and its skin
  // observation must go with it.
  screen.reset();
  EXPECT_EQ(center.observerCount("KEY_CHANAGE_SKIN"), skins - 1);
}

TEST_F(BaseScreensTest, ScreensThatOpenNoChatDoNotObservePopChat) {
  push(std::make_shared<InputCodeViewController>());
  // The login screen underneath has ended its own observations, so both counts speak for the
  // pushed screen only: none for the chat, one for the logout.
  EXPECT_EQ(kit::NotificationCenter::defaultCenter().observerCount("PopChat"), 0u);
  EXPECT_EQ(kit::NotificationCenter::defaultCenter().observerCount("KEY_FORCE_LOGOUT"), 1u);
}

// --- Pop-up handlers -------------------------------------------------------------------------

TEST_F(BaseScreensTest, PopUpsOpenTheScreenOfTheRole) {
  struct Case {
    std::string role;
    const char* notification;
    std::string expected;  // the pushed screen's kind; "" for none
  };
  // Homework and notices open the teacher's screen for "1" and the parent's for "2", and nothing
  // for other roles. Attendance is for a parent only, while a chat opens even for a role that has
  // no homework screen.
  const std::vector<Case> cases = {
      {"1", "PopHomeworkDetail", "HomeworkDetail"},
      {"2", "PopHomeworkDetail", "PHomeworkDetail"},
      {"3", "PopHomeworkDetail", ""},
      {"1", "PopNoticeDetail", "NotificationDetail"},
      {"2", "PopNoticeDetail", "PNotificationDetail"},
      {"", "PopNoticeDetail", ""},
      {"1", "PopPAttendanceDetail", ""},
      {"2", "PopPAttendanceDetail", "PCheckIn"},
      {"3", "PopChat", "Chat"},
  };
  // "88" is the parent's own child, so the attendance pop-up opens for a parent.
  LoginUserChildrenInfoDTO own;
  own.childrenId = "88";
  own.parentId = "1001";
  ASSERT_TRUE(sqliteADO::saveUserChildrenInfo(own));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.role + " " + c.notification);
    // Signed in before the screen is made, so the role is in the defaults from its first moment
    // on.
    signIn(c.role);
    auto screen = std::make_shared<BaseViewController>();
    push(screen);
    ADTChatMessage item;
    // One id serves every case: as homework or notice id it must come out as dataMarkId, and for
    // attendance it has to match the child stored above.
    item.m_chatId = "88";
    // A number here, a text in the notice screens: both must report it as "3".
    item.m_contentType = 3;
    post(c.notification, &item);
    auto shown = top();
    // Stays empty when no pop-up screen has opened; the last branch then checks that the screen
    // pushed above is still the top one.
    std::string kind;
    if (auto d = std::dynamic_pointer_cast<HomeworkDetailViewController>(shown)) {
      kind = "HomeworkDetail";
      EXPECT_EQ(d->dataMarkId(), "88");
    } else if (auto d = std::dynamic_pointer_cast<PHomeworkDetailViewController>(shown)) {
      kind = "PHomeworkDetail";
      EXPECT_EQ(d->dataMarkId(), "88");
    } else if (auto d = std::dynamic_pointer_cast<NotificationDetailViewController>(shown)) {
      kind = "NotificationDetail";
      EXPECT_EQ(d->dataMarkId(), "88");
      EXPECT_EQ(d->smsMessageType(), "3");
    } else if (auto d = std::dynamic_pointer_cast<PNotificationDetailViewController>(shown)) {
      kind = "PNotificationDetail";
      EXPECT_EQ(d->dataMarkId(), "88");
      EXPECT_EQ(d->smsType(), "3");
    } else if (std::dynamic_pointer_cast<PCheckInViewController>(shown)) {
      kind = "PCheckIn";
    } else if (std::dynamic_pointer_cast<ChatMainViewController>(shown)) {
      kind = "Chat";
    } else {
      EXPECT_EQ(shown, screen);
    }
    EXPECT_EQ(kind, c.expected);
    // Back to the login screen, so the next case starts from the same stack.
    navigation->popToRootViewController(false);
    driver.settle();
  }
}

// The pop-up's id becomes the child of later parent requests: it is taken only by a
// parent, and only when it is one of that parent's own stored children.
TEST_F(BaseScreensTest, AttendancePopUpStoresOnlyAParentsOwnChild) {
  LoginUserChildrenInfoDTO own;
  own.childrenId = "5005";
  own.parentId = "1001";
  // The child must be in the store first, because the handler accepts an id only if it finds it
  // among this parent's children.
  ASSERT_TRUE(sqliteADO::saveUserChildrenInfo(own));
  struct Case {
    std::string role, chatId, stored;
    bool opens;
  } cases[] = {{"1", "5005", "-100", false}, {"2", "6006", "-100", false}, {"2", "5005", "5005", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.role + " " + c.chatId);
    signIn(c.role);
    // Written anew in each pass, so a refused pop-up shows as the value left at -100 and not as
    // whatever an earlier case stored.
    kit::UserDefaults::standard().setString("KEY_CURRENT_CHILERENID", "-100");
    auto screen = std::make_shared<BaseViewController>();
    push(screen);
    ADTChatMessage item;
    item.m_chatId = c.chatId;
    post("PopPAttendanceDetail", &item);
    EXPECT_EQ(kit::UserDefaults::standard().stringForKey("KEY_CURRENT_CHILERENID"), c.stored);
    // Storing and opening go together: a refused id must neither become the current child nor
    // bring up the attendance screen.
    EXPECT_EQ(std::dynamic_pointer_cast<PCheckInViewController>(top()) != nullptr, c.opens);
    navigation->popToRootViewController(false);
    driver.settle();
  }
}

TEST_F(BaseScreensTest, NewestMessageOpensTheNoticeOfTheRole) {
  const kit::Json answer = {{"ret", 0}, {"data", {{"messageId", "77"}, {"smsMessageType", "2"}}}};
  signIn("2");
  auto screen = std::make_shared<BaseViewController>();
  push(screen);
  // The answer is handed over directly, without a request. The role is looked up at this moment,
  // which is why the same screen gives the other notice after the second signIn.
  screen->parseLatestOneMessageData(answer);
  auto parent = std::dynamic_pointer_cast<PNotificationDetailViewController>(top());
  ASSERT_NE(parent, nullptr);
  EXPECT_EQ(parent->smsType(), "2");
  EXPECT_EQ(parent->dataMarkId(), "77");

  signIn("1");
  screen->parseLatestOneMessageData(answer);
  auto teacher = std::dynamic_pointer_cast<NotificationDetailViewController>(top());
  ASSERT_NE(teacher, nullptr);
  EXPECT_EQ(teacher->dataMarkId(), "77");
  // Only the parent's notice takes over the message type of the answer; the teacher's leaves it
  // empty though the answer holds "2".
  EXPECT_EQ(teacher->smsMessageType(), "");

  // No answer opens nothing.
  const std::size_t depth = navigation->viewControllers().size();
  // The teacher's notice is still on top here, so the depth of the stack is what tells that
  // nothing was added.
  screen->parseLatestOneMessageData(nullptr);
  EXPECT_EQ(navigation->viewControllers().size(), depth);
}

// --- Keyboard lift -----------------------------------------------------------------------------

class KeyboardLiftTest : public BaseScreensTest {
 protected:
  // Makes a field 30 points high whose lower edge is spaceBelow points above the foot of the
  // screen: 100 gives y = 568 - 100 - 30 = 438. The screen is its delegate, so taps on the field
  // reach the screen's editing methods, which use the tag to tell fields apart.
  std::shared_ptr<kit::TextField> field(int tag, double spaceBelow) {
    auto text = std::make_shared<kit::TextField>(kit::Rect(20, 568 - spaceBelow - 30, 200, 30));
    text->setTag(tag);
    text->setDelegate(std::static_pointer_cast<kit::TextFieldDelegate>(screen));
    screen->view()->addSubview(text);
    return text;
  }
  void SetUp() override {
    // The base goes first, since push needs the navigation controller it creates.
    BaseScreensTest::SetUp();
    screen = std::make_shared<BaseViewController>();
    push(screen);
  }
  std::shared_ptr<BaseViewController> screen;
};

TEST_F(KeyboardLiftTest, LiftDependsOnTheSpaceBelowTheField) {
  // The lift is what is missing to 216 points: 216 - 100 = 116 and 216 - 215 = 1, while 216 and
  // 300 need none.
  struct Case {
    double spaceBelow;
    double lift;
  };
  // A field high up that needs no lift: a tap on it ends the editing of the other.
  auto high = field(9, 300);
  high->setFrame(kit::Rect(20, high->frame().y(), 200, 30));
  // The lowest field first, while the keyboard is still down: from then on the high
  // field keeps the keyboard up, and the keys cover what lies less than 216 points
  // above the foot of the screen.
  for (const Case& c : {Case{100, 116}, Case{300, 0}, Case{216, 0}, Case{215, 1}}) {
    SCOPED_TRACE(c.spaceBelow);
    auto text = field(7, c.spaceBelow);
    // High and low fields share a height in the 300 case, so this one is moved to x 230 to 310,
    // past the other's right edge at 220. Otherwise the tap could land on the wrong field.
    text->setFrame(kit::Rect(230, text->frame().y(), 80, 30));  // beside the high field, clear of it
    ASSERT_TRUE(driver.tap(text));
    ASSERT_TRUE(text->isFirstResponder());
    // The view moves up and grows by the same amount, so its foot stays at 568 and no gap opens
    // below it. For a lift of 116 that is y = -116 with a height of 684.
    EXPECT_EQ(screen->view()->frame(), kit::Rect(0, -c.lift, 320, 568 + c.lift));
    // The tag of the lifted field is remembered so that only the end of that field's editing
    // brings the view down; -1 means nothing is lifted.
    EXPECT_EQ(screen->prewTag, c.lift > 0 ? 7 : -1);
    // Moving to the high field ends the editing of the first one. Its tag matches the remembered
    // one, so the view returns to its full frame.
    ASSERT_TRUE(driver.tap(high));
    EXPECT_FALSE(text->isFirstResponder());
    EXPECT_EQ(screen->view()->frame(), kit::Rect(0, 0, 320, 568));
    text->removeFromSuperview();
  }
  EXPECT_FALSE(kit::View::committedAnimationNames().empty());
  EXPECT_EQ(kit::View::committedAnimationNames().back(), "ResizeView");
}

TEST_F(KeyboardLiftTest, EndingAnotherFieldResignsItButLeavesTheViewMoved) {
  auto low = field(7, 100);
  auto other = field(8, 400);
  ASSERT_TRUE(driver.tap(low));
  ASSERT_TRUE(low->isFirstResponder());
  ASSERT_EQ(screen->view()->frame().y(), -116);
  // Ended by hand on another field (no touch gets there: while one field edits, no
  // other one ends): the tags differ, so nothing moves back.
  screen->textFieldDidEndEditing(*other);
  // The remembered tag is 7 and the field ended has 8, so the lift of 116 stays.
  EXPECT_EQ(screen->view()->frame(), kit::Rect(0, -116, 320, 684));
  EXPECT_FALSE(other->isFirstResponder());
}

// --- Skins, page log, memory -------------------------------------------------------------------

TEST_F(BaseScreensTest, SkinsFollowTheAccountsStoredImages) {
  auto screen = std::make_shared<BaseViewController>();
  auto tab = std::make_shared<TabbarBaseViewController>();
  push(screen);
  push(tab);
  kit::UserDefaults& defaults = kit::UserDefaults::standard();
  // The key starts with the signed-in userName, so each account has its own skin.
  defaults.setString("王老师KEY_IMAGE_FOR_NAVIGATION_BACKGROUND", "skin_blue_nav");
  defaults.setString("王老师KEY_IMAGE_FOR_VC_BACKGROUND", "skin_blue_bg");
  post("KEY_CHANAGE_SKIN");

  // The screen below is not on screen; it still takes the skin.
  ASSERT_NE(screen->navigationBG->image(), nullptr);
  EXPECT_EQ(screen->navigationBG->image()->name(), "skin_blue_nav");
  EXPECT_EQ(screen->view()->backgroundColor().patternImage, "skin_blue_nav");
  // A tab page uses both pictures: the navigation one as the pattern of its view, the other one in
  // its content area m_bgView.
  EXPECT_EQ(tab->view()->backgroundColor().patternImage, "skin_blue_nav");
  ASSERT_NE(tab->m_bgView->image(), nullptr);
  EXPECT_EQ(tab->m_bgView->image()->name(), "skin_blue_bg");

  // Another account without a skin: no pattern, no picture.
  defaults.removeObjectForKey("王老师KEY_IMAGE_FOR_NAVIGATION_BACKGROUND");
  // The defaults are read again at each post, so a key that is gone clears a picture set earlier
  // instead of leaving it.
  post("KEY_CHANAGE_SKIN");
  EXPECT_EQ(screen->navigationBG->image(), nullptr);
  EXPECT_TRUE(screen->view()->backgroundColor().patternImage.empty());
}

TEST_F(BaseScreensTest, EachAppearanceIsLoggedAsAPage) {
  auto screen = std::make_shared<BaseViewController>();
  push(screen);
  navigation->popViewController(false);
  driver.settle();
  const auto log = kit::AnalyticsService::shared().pageLog();
  // Read from the end, because the login screen's first appearance during SetUp has already
  // written to the log. All screens here log the same page name, so only the order tells them
  // apart.
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[log.size() - 3], "begin:PageOne");  // the screen
  EXPECT_EQ(log[log.size() - 2], "end:PageOne");    // the screen leaves
  EXPECT_EQ(log.back(), "begin:PageOne");           // the login screen again
  // Each begin but the last has its end, which leaves one page open: the login screen now showing.
  EXPECT_EQ(kit::AnalyticsService::shared().openPages().at("PageOne"), 1);
}

// Each appearance starts the remote image views from an empty cache, memory and
// disk; the download cache's pictures on disk stay.
TEST_F(BaseScreensTest, EveryAppearanceEmptiesTheImageLoadersCache) {
  using kit::image::ImageDownloadCache;
  using kit::image::ImageLoader;
  kit::image::ImageCache& cache = kit::image::ImageCache::shared();
  const std::string url = "http://127.0.0.1/a.png";
  // The same address is stored three times, in memory and on disk for the loader and on disk for
  // the download cache, so the name space alone decides what is emptied.
  cache.storeInMemory(ImageLoader::kDefaultNameSpace, url, kit::Image::blank({10, 10}));
  ASSERT_TRUE(cache.storeOnDisk(ImageLoader::kDefaultNameSpace, url, "png bytes"));
  ASSERT_TRUE(cache.storeOnDisk(ImageDownloadCache::kNameSpace, url, "png bytes"));

  auto screen = std::make_shared<BaseViewController>();
  // The test holds the delegate until its end. An expired m_delegate after the warning therefore
  // means the screen let go of it, not that the object died.
  auto owner = std::make_shared<BaseViewControllerDelegate>();
  screen->m_delegate = owner;
  push(screen);
  EXPECT_EQ(cache.memoryImage(ImageLoader::kDefaultNameSpace, url), nullptr);
  EXPECT_FALSE(cache.diskData(ImageLoader::kDefaultNameSpace, url, 3600));
  EXPECT_TRUE(cache.diskData(ImageDownloadCache::kNameSpace, url, 3600));

  // A memory warning empties the memory side and lets the delegate go.
  cache.storeInMemory(ImageLoader::kDefaultNameSpace, url, kit::Image::blank({10, 10}));
  screen->didReceiveMemoryWarning();
  EXPECT_EQ(cache.memoryImage(ImageLoader::kDefaultNameSpace, url), nullptr);
  EXPECT_TRUE(screen->m_delegate.expired());
}

TEST_F(BaseScreensTest, AppearingHidesTheFloatingButtonAndShowsTheStatusBar) {
  auto button = TheLastUnreadedMsgImageVIew::sharedInstance();
  // Button and status bar are first put into the opposite state, so the values checked below can
  // only come from the screen's appearing.
  button->setHidden(false);
  kit::Application::shared().setStatusBarHidden(true);
  push(std::make_shared<BaseViewController>());
  EXPECT_TRUE(button->isHidden());
  EXPECT_FALSE(kit::Application::shared().isStatusBarHidden());
}

// --- HUDs -----------------------------------------------------------------------------------------

TEST_F(BaseScreensTest, HudsHideAfterTheirTimes) {
  auto screen = std::make_shared<BaseViewController>();
  push(screen);
  screen->showMsg("保存成功");
  EXPECT_EQ(driver.hudTexts(), std::vector<std::string>{"保存成功"});
  auto hud = kit::ProgressHUD::HUDForView(screen->view());
  ASSERT_NE(hud, nullptr);
  EXPECT_EQ(hud->yOffset(), 150);
  EXPECT_EQ(hud->margin(), 10);
  driver.advance(0.99);
  EXPECT_EQ(driver.hudTexts().size(), 1u);
  // The tip stays one second and then fades; it leaves the view only when the fade is over, hence
  // the added animation time.
  driver.advance(0.01 + kit::ProgressHUD::kAnimationDuration);
  EXPECT_TRUE(driver.hudTexts().empty());
  EXPECT_TRUE(kit::ProgressHUD::allHUDsForView(screen->view()).empty());

  screen->showWaitingView();
  auto spinner = kit::ProgressHUD::HUDForView(screen->view());
  ASSERT_NE(spinner, nullptr);
  EXPECT_EQ(spinner->minSize(), (kit::Size{80, 80}));
  // An ordinary waiting view ends by itself after half a second, plus its fade.
  driver.advance(0.5 + kit::ProgressHUD::kAnimationDuration);
  EXPECT_TRUE(kit::ProgressHUD::allHUDsForView(screen->view()).empty());

  screen->showWaitNotHideView();
  // Far beyond the time of the other HUDs: this spinner goes only when something ends it.
  driver.advance(30);
  EXPECT_EQ(kit::ProgressHUD::allHUDsForView(screen->view()).size(), 1u);
  screen->showError();
  EXPECT_EQ(driver.hudTexts(), std::vector<std::string>{"通讯失败，请检查网络是否正常！"});
}

// The shown waiting views (spinners) that are not already hiding.
int baseWaitingViewsShown(const kit::UIDriver& driver) {
  int count = 0;
  // Searches everything the driver sees, so a spinner left on any view counts, not only one on the
  // top screen. A HUD that is fading is still in the tree but already on its way out, hence the
  // second condition. Each true adds 1.
  for (const auto& hud : driver.findAllOf<kit::ProgressHUD>()) count += hud->isWaitingView() && !hud->isHiding();
  return count;
}

// A tip shown after a spinner outlives the spinner's removal: it stays its full
// second, and only the waiting views go.
TEST_F(BaseScreensTest, RemovingWaitingViewsLeavesTheTipItsFullSecond) {
  // A pointer to the method lets both removals run through the same steps; the one that removes
  // all gets two spinners to prove it does not stop at the first.
  struct Case {
    const char* name;
    void (BaseViewController::*remove)();
    int spinners;
  };
  for (const Case& c : {Case{"removeWaitingView", &BaseViewController::removeWaitingView, 1},
                        Case{"removeAllWaitingView", &BaseViewController::removeAllWaitingView, 2}}) {
    SCOPED_TRACE(c.name);
    auto screen = std::make_shared<BaseViewController>();
    push(screen);
    for (int i = 0; i < c.spinners; ++i) screen->showWaitNotHideView();
    screen->showMsg("消息不存在");
    (screen.get()->*c.remove)();
    // No time has passed since the removal, so this holds only because spinners count as gone as
    // soon as they start to hide.
    EXPECT_EQ(baseWaitingViewsShown(driver), 0);
    EXPECT_EQ(driver.hudTexts(), std::vector<std::string>{"消息不存在"});
    driver.advance(0.99);
    EXPECT_EQ(driver.hudTexts(), std::vector<std::string>{"消息不存在"});
    driver.advance(0.01 + kit::ProgressHUD::kAnimationDuration);
    EXPECT_TRUE(driver.hudTexts().empty());
    EXPECT_TRUE(kit::ProgressHUD::allHUDsForView(screen->view()).empty());
  }
}

TEST_F(BaseScreensTest, ShowErrorEndsTheSpinnerAndKeepsItsText) {
  auto screen = std::make_shared<BaseViewController>();
  push(screen);
  screen->showWaitNotHideView();
  screen->showError();
  // showError has already ended the spinner, so there is nothing left to remove here and the tip
  // must not be taken in its place.
  screen->removeWaitingView();  // a caller's own clean-up after the tip
  EXPECT_EQ(baseWaitingViewsShown(driver), 0);
  driver.advance(0.99);
  EXPECT_EQ(driver.hudTexts(), std::vector<std::string>{"通讯失败，请检查网络是否正常！"});
}

// Each way an answer ends a staying spinner gives the screen back to the finger: while
// the spinner shows, it takes a tap meant for the screen's button; once the answer has
// ended it (and a tip has had its second), the tap reaches the button.
TEST_F(BaseScreensTest, EveryAnswerThatEndsAStayingSpinnerGivesTheScreenBackToTheFinger) {
  struct Case {
    const char* name;
    void (*end)(BaseViewController&);
  };
  const Case cases[] = {
      {"success", [](BaseViewController& screen) { screen.removeWaitingView(); }},
      {"refusal",
       [](BaseViewController& screen) {
         // The tip is shown while the spinner is still up, so the removal has to pick the spinner
         // out and not simply the newest HUD.
         screen.showMsg("消息不存在");
         screen.removeWaitingView();
       }},
      {"transport failure", [](BaseViewController& screen) { screen.showError(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto screen = std::make_shared<BaseViewController>();
    push(screen);
    auto button = std::make_shared<kit::Button>(kit::Rect(60, 300, 200, 44));
    int taps = 0;
    button->addAction(kit::controlEvent::TouchUpInside, [&taps](kit::Control&) { ++taps; });
    screen->view()->addSubview(button);
    screen->showWaitNotHideView();
    // The driver reports false because the spinner lies over the button and takes the touch.
    EXPECT_FALSE(driver.tap(button));
    c.end(*screen);
    // Long enough for the slowest of the three endings, a tip's full second and its fade.
    driver.advance(1.0 + kit::ProgressHUD::kAnimationDuration);
    EXPECT_EQ(baseWaitingViewsShown(driver), 0);
    EXPECT_TRUE(driver.tap(button));
    // Exactly one: the tap under the spinner never arrived, the one after it did.
    EXPECT_EQ(taps, 1);
  }
}

// A screen whose request's session has expired while its staying spinner shows: the
// app returns to the login screen, no waiting view is left in the window, and the
// login screen takes a finger's tap.
TEST_F(BaseScreensTest, AnExpiredSessionLeavesNoSpinnerOverTheLoginScreen) {
  auto waiting = std::make_shared<BaseViewController>();
  push(waiting);
  waiting->showWaitNotHideView();
  ASSERT_EQ(baseWaitingViewsShown(driver), 1);
  auto again = std::make_shared<kit::Button>(kit::Rect(60, 300, 200, 44));
  int taps = 0;
  again->addAction(kit::controlEvent::TouchUpInside, [&taps](kit::Control&) { ++taps; });
  // Put on the login screen while that is still covered, so it is ready for the finger when the
  // app comes back.
  login->view()->addSubview(again);

  post(TOKEN_OUTDATE);
  // Covers the pop and the spinner's fade one after the other, whichever of them runs first.
  driver.advance(kit::ViewController::kTransitionDuration + kit::ProgressHUD::kAnimationDuration);
  EXPECT_EQ(top(), login);
  EXPECT_EQ(baseWaitingViewsShown(driver), 0);
  ASSERT_TRUE(driver.tap(again));
  EXPECT_EQ(taps, 1);
}

// --- Tab pages and paged lists -------------------------------------------------------------------

TEST_F(BaseScreensTest, TabPageContentAreaLeavesRoomForTheBar) {
  // Set before the pages are made, because they take their height from it. Below the bar 480 - 64
  // = 416 points remain; with needBottom the page gives up another 49 and gets 367.
  kit::Config::shared().set("device.screenHeight", 480);
  struct Case {
    bool needBottom;
    double height;
  };
  for (const Case& c : {Case{true, 367}, Case{false, 416}}) {
    auto page = std::make_shared<TabbarBaseViewController>(c.needBottom);
    // Asking for the view builds it, so the layout can be checked without showing the page in the
    // window.
    page->view();
    EXPECT_EQ(page->m_bgView->frame(), kit::Rect(0, 64, 320, c.height));
    EXPECT_EQ(page->titleLabel()->frame(), kit::Rect(60, 25, 200, 34));
    EXPECT_TRUE(page->m_bgView->isUserInteractionEnabled());
  }
}

// Counts the calls and never ends the loading, so isLoading stays as the base class set it until
// the test calls stopLoading.
class PagedList : public PushMoreViewController {
 public:
  void refresh(kit::ScrollView&) override { ++refreshes; }
  void loadMore(kit::ScrollView&) override { ++loads; }
  int refreshes = 0;
  int loads = 0;
};

// A pull of 52 points refreshes even while a load is running, 51 does not. Loading more needs the
// bottom in sight (600 + 400 = 1000) and no load under way.
TEST_F(BaseScreensTest, PullThresholdsOfThePagedList) {
  struct Case {
    double offset;
    bool loading;
    int refreshes;
    int loads;
  };
  // Content 1000 high in a 400-point list: the bottom is reached at offset 600.
  const std::vector<Case> cases = {
      {-52, false, 1, 0}, {-52, true, 1, 0},  {-51, false, 0, 0}, {0, false, 0, 0},
      {599, false, 0, 0}, {600, false, 0, 1}, {650, false, 0, 1}, {600, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    auto list = std::make_shared<PagedList>();
    // Set by hand to stand for a load that is already running when the finger lifts.
    list->isLoading = c.loading;
    auto scroll = std::make_shared<kit::ScrollView>(kit::Rect(0, 100, 320, 400));
    scroll->setContentSize({320, 1000});
    scroll->setDelegate(std::static_pointer_cast<kit::ScrollViewDelegate>(list));
    // The list goes straight into the window, where the driver's finger can reach it; the
    // controller takes part only as its delegate.
    window->addSubview(scroll);
    // A finger drags the list to the offset and lifts there.
    ASSERT_TRUE(driver.scrollTo(scroll, {0, c.offset}));
    scroll->removeFromSuperview();
    EXPECT_EQ(list->refreshes, c.refreshes);
    EXPECT_EQ(list->loads, c.loads);
    // Either call marks the list as loading, and a flag set beforehand is not cleared by a drag
    // that starts nothing.
    EXPECT_EQ(list->isLoading, c.loading || c.refreshes + c.loads > 0);
    list->stopLoading();
    EXPECT_FALSE(list->isLoading);
  }
}

// --- The floating new-message button ---------------------------------------------------------

TEST_F(BaseScreensTest, FloatingButtonShowsTheUnreadCountAndGoesAfterThreeSeconds) {
  ADTChatMessage message;
  message.m_chatId = "4004";
  message.m_chatType = 0;
  auto button = TheLastUnreadedMsgImageVIew::sharedInstance();
  button->setHidden(false);
  button->refreshWith(message);
  EXPECT_TRUE(kit::Application::shared().isStatusBarHidden());
  EXPECT_EQ(button->tipLabel()->text(), "Tessaly");
  // The store is new and holds no message of this chat, so the count is zero.
  EXPECT_EQ(button->numberLabel()->text(), "(0)");
  // The count is laid out right behind the tip, so its place follows from the width of the tip's
  // text.
  EXPECT_EQ(button->numberLabel()->frame().x(), button->tipLabel()->frame().maxX());
  EXPECT_EQ(button->frame(), kit::Rect(10, -18, 310, 20));

  // A second refresh puts the removal off.
  driver.advance(2.0);
  button->refreshWith(message);
  // Now 4.9 seconds after the first refresh but 2.9 after the second. Had the first removal not
  // been put off, the button would have gone at 3.0.
  driver.advance(2.9);
  EXPECT_FALSE(button->isHidden());
  driver.advance(0.1);
  EXPECT_TRUE(button->isHidden());
  // The button covers the status bar's place while it shows, so the bar has to come back together
  // with its removal.
  EXPECT_FALSE(kit::Application::shared().isStatusBarHidden());

  // Another chat type lays out nothing.
  button->tipLabel()->setText("");
  message.m_chatType = 5;
  button->refreshWith(message);
  EXPECT_EQ(button->tipLabel()->text(), "");
}

}  // namespace
}  // namespace hl
