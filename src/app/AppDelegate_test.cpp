/*
 * Runs the application delegate against in-process services and checks what a launch, a push, an
 * opened URL or a sharing screen leaves behind. Most tests go through launch(), which calls
 * startApplication() and then drains the main run loop, and read the outcome from process-wide
 * singletons: the user defaults, the service journal, the push list, the notification center and
 * the key window. Because that state outlives a test, the fixture resets it both before and after
 * the body. Tests of a single entry point call a separately made AppDelegate instead, and
 * relaunch() repeats the start on the same sandbox to show what persists.
 */
#include "app/AppDelegate.h"

#include <gtest/gtest.h>

#include "account/LoginViewController.h"
#include "app/AppTestSupport.h"
#include "app/ShareViewAppearanceDelegate.h"
#include "app/VORDataTool.h"
#include "app/ZQNavigationController.h"
#include "chat/ADTChatMessage.h"
#include "chat/IMServerManager.h"
#include "chat/InputContentInChatViewManger.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/services/AnalyticsService.h"
#include "kit/services/NetworkActivityIndicatorManager.h"
#include "kit/services/PushService.h"
#include "kit/services/ServiceJournal.h"
#include "kit/services/ShareService.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/Window.h"

namespace hl {
namespace {

// Each test starts as a fresh install: an empty sandbox, no database yet, the SDK
// stand-ins forgotten, and no push channel to poll.
class AppDelegateTest : public testing::AppStoreTest {
 protected:
  // The launch has to create the database itself. If the base fixture opened the store first, the
  // table count after a launch would say nothing about the launch sequence.
  bool openOnSetUp() const override { return false; }

  void SetUp() override {
    AppStoreTest::SetUp();
    // The reset comes first, because the port override that follows has to survive until the
    // launch reads it.
    kit::Config::shared().reset();
    kit::Config::shared().set("services.push.channel.port", 0);
    resetServices();
  }
  // Observers are registered under `this` with lambdas that capture locals of the test body by
  // reference. Those locals are gone by the time this runs, so the observers have to be removed
  // before a later test posts the same names.
  void TearDown() override {
    kit::Application::shared().reset();
    kit::NotificationCenter::defaultCenter().removeObserver(this);
    resetServices();
    kit::RunLoop::main().reset();
    kit::Config::shared().reset();
    AppStoreTest::TearDown();
    // The push list lives in a singleton that outlasts the test. It is read again only after the
    // base fixture has finished, so that marks raised here do not show up in the next test, which
    // may expect an empty list.
    VORDataTool::sharedVORDataTool().reloadPushList();
  }
  // Used before and after a test and also between the two starts of relaunch(). It leaves the user
  // defaults and the database alone, which is what lets a second launch find the first one's data.
  static void resetServices() {
    kit::Application::shared().reset();
    kit::PushService::shared().reset();
    kit::ShareService::shared().reset();
    kit::AnalyticsService::shared().reset();
    kit::ServiceJournal::shared().clear();
    IMServerManager::sharedInstance().reset();
    // Cleared explicitly so that a launch that finds no emoji table cannot pass with the table of
    // an earlier launch.
    InputContentInChatViewManger::sharedInstance().setGlobal_TopicEmoji(std::nullopt);
  }

  // Launches as the platform does and lets the push SDK's answer arrive.
  std::shared_ptr<AppDelegate> launch(const kit::Json& options = kit::Json::object()) {
    auto delegate = startApplication(options);
    // Answers of the push SDK arrive on the main run loop. Without the drain, checks made right
    // after the launch could miss the stored channel id and the journal entries that follow the
    // binding.
    kit::RunLoop::main().drain();
    return delegate;
  }
  // Quits and launches again on the same sandbox.
  std::shared_ptr<AppDelegate> relaunch() {
    resetServices();
    // The store singleton is dropped too, so the second launch has to open the existing database
    // again instead of using the connection of the first. Stored settings stay as the test left
    // them.
    SqliteDataManager::resetSharedInstance();
    return launch();
  }

  static kit::UserDefaults& defaults() { return kit::UserDefaults::standard(); }
  // Expected keys are read from the configuration, so the tests compare the services with the same
  // source the app uses and hold no copies of the keys.
  static std::string setting(const char* path) { return kit::Config::shared().string(path); }
  static int tableCount() {
    int count = 0;
    // Leaves out SQLite's internal tables. In LIKE the underscore matches any one character, so a
    // table whose name starts with "sqlite" and goes on is not counted either.
    SqliteDataManager::sharedInstance()->query(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'", {},
        [&](const SqlRow&) { ++count; });
    return count;
  }
};

TEST_F(AppDelegateTest, TheFirstLaunchRunsTheSequenceAndEndsOnTheLoginScreen) {
  // The phone number and name are planted before the launch so that the later checks for their
  // absence prove a removal, not merely that nothing was ever stored.
  defaults().setString("KEY_ZUV_TEL", "13800000000");
  defaults().setString("KEY_ZUV_NAME", "王芳");
  // Must be set before the launch, since the binding during the launch answers with it. The same
  // digits are expected back as a string in the defaults.
  kit::PushService::shared().setChannelId("3141592653589793238");
  auto delegate = launch();

  // The whole list is compared, so a missing, extra or reordered call fails the test. The token
  // has to be registered before the channel is bound, and the login screen's page view comes last.
  EXPECT_EQ(kit::ServiceJournal::shared().names(),
            (std::vector<std::string>{"share.registerApp", "share.connectWeChat", "share.connectSMS",
                                      "analytics.startWithAppkey", "analytics.startWithAppkey",
                                      "push.registerDeviceToken", "push.bindChannel", "push.registerChannel",
                                      // the login screen comes on screen
                                      "analytics.beginLogPageView"}));
  kit::ShareService& share = kit::ShareService::shared();
  EXPECT_EQ(share.appKey(), setting("services.share.appKey"));
  EXPECT_EQ(share.weChatAppId(), setting("services.share.wechatAppId"));
  EXPECT_TRUE(share.hasWeChatSecret());
  EXPECT_TRUE(share.isConnected(kit::shareType::SMS));
  // No previous login: the key of the other select types, then the fixed one.
  EXPECT_EQ(kit::AnalyticsService::shared().starts(),
            (std::vector<kit::AnalyticsService::Start>{{setting("services.analytics.parentAppKey"), 1, ""},
                                                       {setting("services.analytics.fixedAppKey"), 1, ""}}));
  auto registration = kit::PushService::shared().registration();
  // Stops the test here if nothing was registered, since the lines below dereference the optional.
  ASSERT_TRUE(registration);
  EXPECT_EQ(registration->apiKey, setting("services.push.apiKey"));
  EXPECT_EQ(registration->pushMode, 0);
  EXPECT_TRUE(registration->isDebug);

  // First-run defaults.
  EXPECT_EQ(defaults().stringForKey("firstLaunch"), "0");
  EXPECT_EQ(defaults().stringForKey("showGuidance"), "0");
  EXPECT_EQ(defaults().stringForKey("showTutorial"), "1");
  EXPECT_EQ(defaults().stringForKey("KEY_ALLOW_SOUND_MESSAGECOMING"), "1");
  // A missing key and a stored false both read as false, so the presence check is what proves that
  // the launch wrote the value.
  EXPECT_TRUE(defaults().hasKey("ChatMainLoadedSinceAppStart"));
  EXPECT_FALSE(defaults().boolForKey("ChatMainLoadedSinceAppStart"));
  EXPECT_TRUE(defaults().hasKey("KEY_IS_TOURIST"));
  EXPECT_FALSE(defaults().boolForKey("KEY_IS_TOURIST"));
  EXPECT_FALSE(defaults().hasKey("KEY_ZUV_TEL"));
  EXPECT_FALSE(defaults().hasKey("KEY_ZUV_NAME"));

  // The store, the emoji table and the push tokens.
  EXPECT_EQ(tableCount(), 24);
  const auto& emoji = InputContentInChatViewManger::sharedInstance().Global_TopicEmoji();
  ASSERT_TRUE(emoji);
  // The table is looked up by the "(#…)" form and yields the "[…]" form. The empty fallback turns
  // a missing entry into a failed comparison.
  EXPECT_EQ(emoji->value("(#微笑)", ""), "[微笑]");
  // Two separate tokens are stored: the push SDK's channel id unchanged, and the platform's device
  // token as hex digits.
  EXPECT_EQ(defaults().stringForKey("KEY_PUSH_BAIDUDEVICE_TOKEN"), "3141592653589793238");
  EXPECT_EQ(defaults().stringForKey("KEY_PUSH_IMDEVICE_TOKEN"),
            kit::text::hexEncode(kit::PushService::shared().deviceToken()));

  // The application and the window: the login screen is the root.
  kit::Application& app = kit::Application::shared();
  EXPECT_EQ(app.statusBarStyle(), kit::StatusBarStyle::LightContent);
  EXPECT_TRUE(kit::NetworkActivityIndicatorManager::sharedManager().isEnabled());
  EXPECT_EQ(app.registeredNotificationTypes(), 7u);
  EXPECT_TRUE(app.isRegisteredForRemoteNotifications());
  EXPECT_EQ(app.applicationIconBadgeNumber(), 0);
  EXPECT_EQ(app.state(), kit::ApplicationState::Active);
  ASSERT_EQ(app.keyWindow(), delegate->window());
  auto nav = std::dynamic_pointer_cast<ZQNavigationController>(delegate->window()->rootViewController());
  ASSERT_NE(nav, nullptr);
  ASSERT_EQ(nav->viewControllers().size(), 1u);
  auto login = std::dynamic_pointer_cast<LoginViewController>(nav->topViewController());
  ASSERT_NE(login, nullptr);
  // Follows from the "showGuidance" value of "0" stored above. The later launch, which finds "1",
  // expects the guide to be off.
  EXPECT_TRUE(login->showsGuidance());
  EXPECT_TRUE(login->isVisible());
  EXPECT_TRUE(nav->isNavigationBarHidden());
  EXPECT_FALSE(nav->navigationBar()->isTranslucent());
  EXPECT_EQ(nav->edgesForExtendedLayout(), kit::rectEdge::None);
  EXPECT_NE(delegate->viewDelegate(), nullptr);
}

TEST_F(AppDelegateTest, ALaterLaunchKeepsWhatTheUserChoseAndRegistersForTheLastRole) {
  // Has to come before the edits below, because a first launch stores its own values under several
  // of these keys and would overwrite them.
  launch();
  defaults().setString("showGuidance", "1");  // the guide was seen
  defaults().setString("KEY_ALLOW_SOUND_MESSAGECOMING", "0");
  defaults().setString("showTutorial", "0");
  // The role is found in two steps: "account" gives 13800000001, and the key ending in that number
  // gives "1", which selects the teacher key for analytics. Changing only one of the two lines
  // breaks the link.
  defaults().setString("account", "13800000001");
  defaults().setString("KEY_CURRENT_USER_TYPE_13800000001", "1");
  defaults().setBool("KEY_IS_TOURIST", true);
  defaults().setBool("RollCallMonthViewControllerPushed", true);  // a run ended on the monthly roll call
  auto delegate = relaunch();

  // relaunch() cleared the journal, so this is the second start alone. With a stored role, the app
  // registration and the WeChat connection appear twice, once more than on a first launch.
  EXPECT_EQ(kit::ServiceJournal::shared().names(),
            (std::vector<std::string>{"share.registerApp", "share.connectWeChat", "share.registerApp",
                                      "share.connectWeChat", "share.connectSMS", "analytics.startWithAppkey",
                                      "analytics.startWithAppkey", "push.registerDeviceToken", "push.bindChannel",
                                      "push.registerChannel", "analytics.beginLogPageView"}));
  EXPECT_EQ(kit::AnalyticsService::shared().starts().front().appKey, setting("services.analytics.teacherAppKey"));
  // The value reads opposite to its name: "0" is stored by the first launch and "1" by a later
  // one.
  EXPECT_EQ(defaults().stringForKey("firstLaunch"), "1");
  EXPECT_EQ(defaults().stringForKey("showGuidance"), "1");
  // Was set to "0" above, so the second launch wrote "1" again. The guidance and sound settings
  // around it keep the user's values instead.
  EXPECT_EQ(defaults().stringForKey("showTutorial"), "1");
  EXPECT_EQ(defaults().stringForKey("KEY_ALLOW_SOUND_MESSAGECOMING"), "0");
  EXPECT_FALSE(defaults().boolForKey("KEY_IS_TOURIST"));
  EXPECT_TRUE(defaults().hasKey("RollCallMonthViewControllerPushed"));
  EXPECT_FALSE(defaults().boolForKey("RollCallMonthViewControllerPushed"));
  EXPECT_EQ(tableCount(), 24);
  auto nav = std::dynamic_pointer_cast<ZQNavigationController>(delegate->window()->rootViewController());
  ASSERT_NE(nav, nullptr);
  auto login = std::dynamic_pointer_cast<LoginViewController>(nav->topViewController());
  ASSERT_NE(login, nullptr);
  EXPECT_FALSE(login->showsGuidance());
}

TEST_F(AppDelegateTest, APushInTheLaunchOptionsOnlyReachesThePushSdk) {
  // These fields are enough to raise a mark when a push reaches the running app, so the empty list
  // below is due to the launch path and not to an incomplete payload.
  kit::Json push = {{"type", "3"}, {"sub_type", "14"}, {"sub_id", "1"}};
  launch(kit::PushService::launchOptionsWith(push));
  EXPECT_EQ(kit::PushService::shared().handledNotifications(), std::vector<kit::Json>{push});
  EXPECT_TRUE(VORDataTool::sharedVORDataTool().pushList().empty());
}

TEST_F(AppDelegateTest, AFailedChannelBindingStoresNoChannelAndAMissingEmojiTableLeavesNone) {
  kit::PushService::shared().setBindFailure(30607);
  kit::Config::shared().set("resources.dir", m_home);  // no emoji table there
  launch();
  EXPECT_FALSE(defaults().hasKey("KEY_PUSH_BAIDUDEVICE_TOKEN"));
  // Storing the device token does not depend on the channel binding, so it is still there when the
  // binding fails.
  EXPECT_TRUE(defaults().hasKey("KEY_PUSH_IMDEVICE_TOKEN"));
  EXPECT_FALSE(InputContentInChatViewManger::sharedInstance().Global_TopicEmoji());
}

TEST_F(AppDelegateTest, TheDeviceTokenIsStoredAsTheHexOfItsDescription) {
  // The length is passed explicitly because the fifth byte is zero; built from a plain C string,
  // the token would end after four bytes.
  const std::string token("\x3a\x0b\xc4\x19\x00\xff\x10\x20\x21", 9);
  // Nine bytes make groups of four, four and one, so the last group is short. The stored form
  // below is the same text without the brackets and spaces.
  EXPECT_EQ(AppDelegate::deviceTokenDescription(token), "<3a0bc419 00ff1020 21>");
  AppDelegate delegate;
  delegate.didRegisterForRemoteNotifications(kit::Application::shared(), token);
  EXPECT_EQ(defaults().stringForKey("KEY_PUSH_IMDEVICE_TOKEN"), "3a0bc41900ff102021");
  EXPECT_EQ(kit::PushService::shared().registeredDeviceTokens(), std::vector<std::string>{token});
}

TEST_F(AppDelegateTest, PushesRaiseMarksInEveryApplicationState) {
  launch();
  kit::Application& app = kit::Application::shared();
  kit::PushService& push = kit::PushService::shared();
  push.deliver({{"type", "3"}, {"sub_type", "14"}});  // active
  app.enterBackground();
  push.deliver({{"type", "3"}, {"sub_type", "2"}});  // background
  // Returning to the foreground does not yet make the app active, which gives the next push the
  // third state to be tested in.
  app.enterForeground();
  push.deliver({{"type", "3"}, {"sub_type", "3"}});  // inactive
  // Background-fetch pushes: completed at once, recorded only with a "sub_id".
  push.deliver({{"type", "3"}, {"sub_type", "4"}, {"aps", {{"content-available", 1}}}});
  push.deliver({{"type", "3"}, {"sub_type", "20"}, {"sub_id", "5"}, {"aps", {{"content-available", 1}}}});
  EXPECT_EQ(push.fetchResults().size(), 2u);
  // Five pushes went in and four were handled. The list below lacks "4", the background fetch
  // without a "sub_id", while the ordinary pushes were recorded without one.
  EXPECT_EQ(push.handledNotifications().size(), 4u);
  std::vector<std::string> subTypes;
  for (const BPushModel& m : VORDataTool::sharedVORDataTool().pushList()) subTypes.push_back(m.sub_type);
  EXPECT_EQ(subTypes, (std::vector<std::string>{"14", "2", "3", "20"}));

  AppDelegate delegate;
  delegate.didReceiveLocalNotification(app, {{"alertBody", "提醒"}});
  EXPECT_EQ(push.localNotificationsShown(), (std::vector<kit::Json>{{{"alertBody", "提醒"}}}));
}

// A background fetch is reported once its payload is handled: the mark is stored
// when the system hears "new data". A payload without "sub_id" is dropped with a
// log line and reported as no data.
TEST_F(AppDelegateTest, ABackgroundFetchReportsAfterHandlingAndLogsWhatItDrops) {
  launch();
  kit::Application& app = kit::Application::shared();
  using Result = kit::RemoteNotificationFetchReceiver::FetchResult;
  struct Case {
    const char* name;
    kit::Json payload;
    Result result;
    bool stored;
  };
  // A number is accepted as "sub_id" just like a string, while null counts as missing. A payload
  // that is not even an object must still be answered, or the system would wait for the
  // completion.
  const Case cases[] = {
      {"with sub_id", {{"type", "3"}, {"sub_type", "20"}, {"sub_id", "5"}}, Result::NewData, true},
      {"numeric sub_id", {{"type", "3"}, {"sub_type", "14"}, {"sub_id", 6}}, Result::NewData, true},
      {"no sub_id", {{"type", "3"}, {"sub_type", "2"}}, Result::NoData, false},
      {"null sub_id", {{"type", "3"}, {"sub_type", "3"}, {"sub_id", nullptr}}, Result::NoData,
       false},
      {"not an object", kit::Json::array({1, 2}), Result::NoData, false},
  };
  for (const Case& c : cases) {
    // Clears the lines of the previous case, so that the log check below speaks only for the
    // current one.
    clearLog();
    // Marks add up over the cases because the list is shared, so each case is measured against the
    // count just before it.
    const std::size_t marksBefore = VORDataTool::sharedVORDataTool().pushList().size();
    AppDelegate delegate;
    int calls = 0;
    std::optional<Result> result;
    std::size_t marksWhenTold = 0;
    delegate.didReceiveRemoteNotification(app, c.payload, [&](Result r) {
      ++calls;
      result = r;
      // Counted inside the callback, because a count taken after the call could not tell whether
      // the mark was stored before or after the report.
      marksWhenTold = VORDataTool::sharedVORDataTool().pushList().size();
    });
    EXPECT_EQ(calls, 1) << c.name;
    EXPECT_EQ(result, c.result) << c.name;
    EXPECT_EQ(marksWhenTold, marksBefore + (c.stored ? 1 : 0)) << c.name;
    // Checks both directions: the line has to be there for a dropped payload and must be absent
    // for a stored one.
    EXPECT_EQ(logged("push: a background payload without \"sub_id\" was dropped"), !c.stored) << c.name;
  }
}

TEST_F(AppDelegateTest, ApplicationDetailUrlsArePostedAndOthersGoToTheSharingSdk) {
  // An empty `posted` means that the URL belongs to the sharing SDK. An empty JSON object is
  // different: the notification is still posted, only without parameters.
  struct Case {
    std::string url;
    std::optional<kit::Json> posted;
  };
  const std::string prefix = "hearthline://appdet";  // 19 characters
  // The cases rely on this length, because the parameters start after a fixed count of 19
  // characters.
  ASSERT_EQ(prefix.size(), 19u);
  // After the prefix, the first item decides: its key is ignored, but its value has to be exactly
  // "OpenAppDetail", and a match in a later item does not count. The other items become
  // parameters. In "a=b=c" the first and last parts are kept, giving a = "c", and an item without
  // "=" is its own key and value.
  const Case cases[] = {
      {prefix + "action=OpenAppDetail&a=x&b=y", kit::Json{{"a", "x"}, {"b", "y"}}},
      {prefix + "anything=OpenAppDetail&a=x", kit::Json{{"a", "x"}}},
      {prefix + "OpenAppDetail&appId=7", kit::Json{{"appId", "7"}}},
      {prefix + "k=OpenAppDetail&a=b=c&plain", kit::Json{{"a", "c"}, {"plain", "plain"}}},
      {prefix + "k=OpenAppDetail", kit::Json::object()},
      // The prefix is counted in characters, not bytes.
      {"hearthline://应用详情页面/k=OpenAppDetail&a=1", kit::Json{{"a", "1"}}},
      {prefix, std::nullopt},
      {"short", std::nullopt},
      {prefix + "k=OpenAppDetailX&a=1", std::nullopt},
      {prefix + "k=Open&a=OpenAppDetail", std::nullopt},
  };
  auto delegate = launch();
  std::vector<kit::Json> posted;
  kit::NotificationCenter::defaultCenter().addObserver(
      this, kOpenAppDetail, [&](const kit::Notification& n) { posted.push_back(n.userInfo); });
  kit::ShareService& share = kit::ShareService::shared();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    // The SDK's list grows over the cases, so the checks compare with its size before this URL.
    std::size_t before = share.handledURLs().size();
    posted.clear();
    bool handled = kit::Application::shared().openURLFromOtherApp(c.url, "com.example.other");
    if (c.posted) {
      EXPECT_TRUE(handled);
      EXPECT_EQ(posted, std::vector<kit::Json>{*c.posted});
      EXPECT_EQ(share.handledURLs().size(), before);
    } else {
      EXPECT_FALSE(handled);  // not the messaging app's either
      EXPECT_TRUE(posted.empty());
      // The SDK is asked once even though it declines the URL, so a false result does not mean
      // that it was skipped.
      EXPECT_EQ(share.handledURLs().size(), before + 1);
    }
  }
  // The messaging app's callbacks are the sharing SDK's.
  std::string wx = setting("services.share.wechatAppId") + "://oauth?code=1";
  EXPECT_TRUE(kit::Application::shared().openURLFromOtherApp(wx, "com.tencent.xin"));
  // Called directly, without the application in between: the URL with the configured app id is
  // accepted and a foreign scheme is refused.
  EXPECT_TRUE(delegate->handleOpenURL(kit::Application::shared(), wx));
  EXPECT_FALSE(delegate->handleOpenURL(kit::Application::shared(), "other://x"));
}

TEST_F(AppDelegateTest, TheNavigationControllerTakesTheAccountsBarImage) {
  // The key begins with the account. No account is stored in this test, so the prefix is the
  // literal text "(null)".
  defaults().setString("(null)KEY_IMAGE_FOR_NAVIGATION_BACKGROUND", "skin_bar");
  auto nav = std::make_shared<ZQNavigationController>(std::make_shared<kit::ViewController>());
  // Asking for the view makes the controller load it, which has to happen before the bar's
  // appearance can be checked.
  nav->view();
  ASSERT_NE(nav->navigationBar()->backgroundImage(), nullptr);
  EXPECT_EQ(nav->navigationBar()->backgroundImage()->name(), "skin_bar");
  EXPECT_TRUE(nav->isNavigationBarHidden());
}

TEST_F(AppDelegateTest, TheSharingScreensGetTheAppsBarInEachOrientation) {
  struct Case {
    const char* idiom;
    int height;
    kit::InterfaceOrientation orientation;
    const char* image;
  };
  // The height matters only for a phone in landscape, where 568 selects the "-568h" image and 480
  // the plain one. A pad goes by orientation alone.
  const Case cases[] = {
      {"phone", 568, kit::InterfaceOrientation::Portrait, "iPhoneNavigationBarBG.png"},
      {"phone", 568, kit::InterfaceOrientation::LandscapeLeft, "iPhoneLandscapeNavigationBarBG-568h.png"},
      {"phone", 480, kit::InterfaceOrientation::LandscapeRight, "iPhoneLandscapeNavigationBarBG.png"},
      {"pad", 1024, kit::InterfaceOrientation::Portrait, "iPadNavigationBarBG.png"},
      {"pad", 1024, kit::InterfaceOrientation::LandscapeLeft, "iPadLandscapeNavigationBarBG.png"},
  };
  // One delegate serves all the cases, so the idiom, height and orientation have to be read when a
  // screen is shown, not when the delegate is made.
  auto appearance = std::make_shared<ShareViewAppearanceDelegate>();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.idiom) + " " + c.image);
    kit::Config::shared().set("device.idiom", c.idiom);
    kit::Config::shared().set("device.screenHeight", c.height);
    kit::Application::shared().setStatusBarOrientation(c.orientation);
    kit::ShareAuthOptions auth;
    auth.viewDelegate = appearance;
    // The action sheet comes first because it carries the options with the appearance delegate.
    // showShareScreen() takes only the target and relies on what was handed over here.
    kit::ShareService::shared().showShareActionSheet({}, {kit::ShareListEntry::target(22)}, {}, true, auth, {}, {});
    auto nav = kit::ShareService::shared().showShareScreen(22);
    ASSERT_NE(nav, nullptr);
    auto screen = nav->topViewController();
    ASSERT_NE(nav->navigationBar()->backgroundImage(), nullptr);
    EXPECT_EQ(nav->navigationBar()->backgroundImage()->name(), c.image);
    auto title = std::dynamic_pointer_cast<kit::Label>(screen->navigationItem().titleView());
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "微信好友");
    EXPECT_EQ(title->textColor(), kit::Color::whiteColor());
    EXPECT_EQ(title->font(), std::string(c.idiom) == "pad" ? kit::Font::system(22) : kit::Font::boldSystem(18));
    auto right = std::dynamic_pointer_cast<kit::Button>(screen->navigationItem().rightBarButtonItem()->customView());
    EXPECT_EQ(right->titleColor(), kit::Color::whiteColor());
  }
  // Turning the screen changes the bar only.
  kit::Config::shared().set("device.idiom", "phone");
  // The loop ended on a pad in landscape, so the device is put back to an upright phone before the
  // turn is tested. The appearance delegate from the last action sheet is still in use.
  kit::Config::shared().set("device.screenHeight", 568);
  kit::Application::shared().setStatusBarOrientation(kit::InterfaceOrientation::Portrait);
  auto nav = kit::ShareService::shared().showShareScreen(22);
  auto title = nav->topViewController()->navigationItem().titleView();
  kit::ShareService::shared().rotateShareScreen(kit::InterfaceOrientation::LandscapeLeft);
  EXPECT_EQ(nav->navigationBar()->backgroundImage()->name(), "iPhoneLandscapeNavigationBarBG-568h.png");
  // Compares the pointers, so a title view that was rebuilt with the same text would fail.
  EXPECT_EQ(nav->topViewController()->navigationItem().titleView(), title);
}

TEST_F(AppDelegateTest, OnlineChatPushesBecomePopUpsOfTheirKind) {
  launch();
  // Voice messages carry only a path, so their address is built from this host and port.
  kit::UserDefaults::standard().setString("OlTextMsgIP", "10.0.0.5");
  kit::UserDefaults::standard().setString("OlTextMsgPort", "8080");
  std::vector<std::pair<std::string, ADTChatMessage>> popups;
  // "PopHomeworkDetail" is observed although no push below should cause it; an unexpected one
  // would raise the count and fail the test.
  for (const char* name : {"PopChat", "PopNoticeDetail", "PopPAttendanceDetail", "PopHomeworkDetail"}) {
    kit::NotificationCenter::defaultCenter().addObserver(this, name, [&](const kit::Notification& n) {
      // Copies the message during the post, because the notification holds only a bare pointer and
      // the message need not live any longer.
      popups.emplace_back(n.name, *static_cast<const ADTChatMessage*>(n.object));
    });
  }
  AppDelegate delegate;
  delegate.processOlChatNotific(
      {{"type", "0"}, {"chatid", "1062_7"}, {"message", "/a.amr#3500"}, {"aps", {{"alert", "您收到一条语音消息!"}}}});
  delegate.processOlChatNotific(
      {{"type", "1"}, {"chatid", "10621"}, {"message", "你好"}, {"aps", {{"alert", "您收到一条消息!"}}}});
  // When the message is an object, its own fields take over: the chat id becomes the inner "9"
  // instead of the outer "1", and the inner type picks the pop-up.
  delegate.processOlChatNotific({{"type", "0"}, {"chatid", "1"}, {"message", {{"id", "9"}, {"type", "6"}}}});
  delegate.processOlChatNotific({{"type", "0"}, {"chatid", "1"}, {"message", {{"id", "9"}, {"type", "8"}}}});
  delegate.processOlChatNotific({{"type", "2"}, {"chatid", "1"}, {"message", "x"}});  // dropped
  delegate.processOlChatNotific({{"type", "0"}, {"chatid", "1"}});                    // no message
  delegate.processOlChatNotific("junk");
  // Seven pushes give four pop-ups. The unknown type, the missing message and the plain string
  // leave nothing behind, and the test stops here on a wrong count because the checks below index
  // the list.
  ASSERT_EQ(popups.size(), 4u);
  EXPECT_EQ(popups[0].first, "PopChat");
  EXPECT_EQ(popups[0].second.m_contentType, 2);
  // "/a.amr#3500" is split at the "#": the path goes behind the stored host and port, and 3500
  // comes out as a duration of 4.
  EXPECT_EQ(popups[0].second.m_strMessageBody, "http://10.0.0.5:8080/a.amr");
  EXPECT_EQ(popups[0].second.m_duration, 4);
  EXPECT_EQ(popups[1].second.m_chatType, 1);
  EXPECT_EQ(popups[1].second.m_strMessageBody, "你好");
  EXPECT_EQ(popups[2].first, "PopNoticeDetail");  // kind 6 is content type 7
  EXPECT_EQ(popups[2].second.m_chatId, "9");
  EXPECT_EQ(popups[2].second.m_chatType, 0);
  EXPECT_EQ(popups[3].first, "PopPAttendanceDetail");  // kind 8 is content type 9
}

}  // namespace
}  // namespace hl
