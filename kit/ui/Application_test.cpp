/*
 * These tests drive the shared Application through launch, background, push registration and
 * outgoing URLs, and read the results from a delegate that logs each event as a text. Later tests
 * change settings in the shared Config and check that screen size, system version and image lookup
 * follow them. Application, Config, the image cache and the image records outlive a single test,
 * so the fixture and the image test clear what they touch.
 */
#include "kit/ui/Application.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "kit/foundation/Config.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/ui/Device.h"
#include "kit/ui/Image.h"
#include "kit/ui/ImageRequests.h"
#include "kit/ui/MissingImages.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"

namespace kit {
namespace {

// One log entry per callback, with the URL, token or push type added where there is one, so a test
// can compare a whole sequence at once.
class Delegate : public ApplicationDelegate {
 public:
  bool didFinishLaunching(Application&, const Json& options) override {
    log.push_back("launch");
    launchOptions = options;
    return true;
  }
  void willResignActive(Application&) override { log.push_back("resign"); }
  void didEnterBackground(Application&) override { log.push_back("background"); }
  void willEnterForeground(Application&) override { log.push_back("foreground"); }
  void didBecomeActive(Application&) override { log.push_back("active"); }
  bool openURL(Application&, const std::string& url, const std::string&) override {
    log.push_back("open " + url);
    return true;
  }
  // Registers for pushes from inside the callback, so one call to
  // registerUserNotificationSettings() logs "settings" and then the token or "fail".
  void didRegisterUserNotificationSettings(Application& app, unsigned) override {
    log.push_back("settings");
    app.registerForRemoteNotifications();
  }
  void didRegisterForRemoteNotifications(Application&, const std::string& token) override {
    log.push_back("token " + token);
  }
  void didFailToRegisterForRemoteNotifications(Application&, const std::string&) override { log.push_back("fail"); }
  void didReceiveRemoteNotification(Application&, const Json& payload) override {
    log.push_back("push " + payload.value("type", ""));
  }
  std::vector<std::string> log;
  Json launchOptions;
};

class ApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RunLoop::main().reset();
    Application::shared().reset();
    delegate = std::make_shared<Delegate>();
    // Must follow the reset, which drops the delegate. The fixture keeps its own pointer, so the
    // log stays readable even after a test calls reset().
    Application::shared().setDelegate(delegate);
  }
  void TearDown() override {
    AlertView::removeAll();
    Application::shared().reset();
    // Application::reset() does not reset Config, so without this a changed screen height or
    // scheme list would reach the next test.
    Config::shared().reset();
  }
  std::shared_ptr<Delegate> delegate;
};

TEST_F(ApplicationTest, LifeCycleEventsReachTheDelegateInOrder) {
  auto& app = Application::shared();
  int notified = 0;
  // The callback holds a reference to the local counter, so the observer has to be removed before
  // the test ends.
  NotificationCenter::defaultCenter().addObserver(this, Application::DidEnterBackgroundNotification,
                                                  [&](const Notification&) { ++notified; });
  app.launch({{Application::LaunchOptionsRemoteNotificationKey, {{"type", "3"}}}});
  EXPECT_EQ(app.state(), ApplicationState::Active);
  EXPECT_EQ(delegate->launchOptions[Application::LaunchOptionsRemoteNotificationKey]["type"], "3");
  app.enterBackground();
  // The second call returns at once: there is one "background" in the log and the counter stays at
  // 1.
  app.enterBackground();  // already there
  // Called straight from Background, it logs "foreground" before "active".
  app.becomeActive();
  EXPECT_EQ(delegate->log,
            (std::vector<std::string>{"launch", "active", "resign", "background", "foreground", "active"}));
  EXPECT_EQ(notified, 1);
  NotificationCenter::defaultCenter().removeObserver(this);

  EXPECT_TRUE(app.openURLFromOtherApp("hl://open?x=OpenAppDetail"));
  app.receiveRemoteNotification({{"type", "7"}});
  EXPECT_EQ(delegate->log.back(), "push 7");
}

TEST_F(ApplicationTest, RemoteRegistrationAnswersWithTheTokenOrAFailure) {
  auto& app = Application::shared();
  // The three bits are 1, 2 and 4, which makes the mask 7. No token has been set since the reset,
  // so the registration made by the delegate fails.
  app.registerUserNotificationSettings(notificationType::Badge | notificationType::Sound | notificationType::Alert);
  EXPECT_EQ(delegate->log, (std::vector<std::string>{"settings", "fail"}));
  EXPECT_EQ(app.registeredNotificationTypes(), 7u);
  app.setDeviceToken("\x01\xab");
  // Registers directly, without the settings step, and now finds a token to hand over.
  app.registerForRemoteNotifications();
  EXPECT_EQ(delegate->log.back(), "token \x01\xab");
  EXPECT_TRUE(app.isRegisteredForRemoteNotifications());
}

TEST_F(ApplicationTest, KeyWindowStatusBarAndOutgoingURLs) {
  auto& app = Application::shared();
  auto window = std::make_shared<Window>();
  EXPECT_EQ(app.keyWindow(), nullptr);
  window->makeKeyAndVisible();
  EXPECT_TRUE(window->isKeyWindow());
  app.setStatusBarStyle(StatusBarStyle::LightContent);
  app.setStatusBarHidden(true);
  EXPECT_EQ(app.statusBarStyle(), StatusBarStyle::LightContent);
  EXPECT_TRUE(app.isStatusBarHidden());
  EXPECT_TRUE(app.openURL("tel://13800138000"));
  EXPECT_FALSE(app.openURL("no scheme"));
  EXPECT_EQ(app.openedURLs(), (std::vector<std::string>{"tel://13800138000"}));
  // A telephone address shows the call sheet: the number, "取消" and "呼叫".
  auto sheets = AlertView::visibleAlerts();
  // ASSERT, because sheets[0] is read next.
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_EQ(sheets[0]->title(), "13800138000");
  EXPECT_EQ(sheets[0]->buttonTitleAtIndex(sheets[0]->cancelButtonIndex()), "取消");
  EXPECT_EQ(sheets[0]->buttonTitleAtIndex(sheets[0]->firstOtherButtonIndex()), "呼叫");
  // Answering the prompt takes it off the list of visible alerts at once, without running the
  // loop.
  EXPECT_TRUE(sheets[0]->tapButton("呼叫"));
  EXPECT_TRUE(AlertView::visibleAlerts().empty());
  // Other addresses show nothing.
  EXPECT_TRUE(app.openURL("http://example.invalid/"));
  EXPECT_TRUE(AlertView::visibleAlerts().empty());
}

// Only schemes the system handles or an installed app registered can be opened, so
// a caller can tell an installed app from one to download.
TEST_F(ApplicationTest, OpensOnlySchemesTheSystemOrAnInstalledAppHandles) {
  auto& app = Application::shared();
  // The mixed case is deliberate: the "listedapp" URL below matches only if both sides are
  // lowered.
  Config::shared().set("device.installedURLSchemes", Json::array({"listedApp"}));
  struct Case {
    const char* url;
    bool opens;
  } cases[] = {{"http://example.org/", true}, {"HTTPS://example.org/", true}, {"tel://1", true},
               {"sms:1", true},               {"listedapp://open?", true},  {"otherapp://open", false},
               {"1app://x", false},           {"no scheme", false},         {":x", false}};
  // Both functions must agree on each URL, since openURL() asks canOpenURL() first. In the refused
  // cases "otherapp" is not listed, "1app" starts with a digit, "no scheme" has no colon and ":x"
  // has nothing before it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(app.canOpenURL(c.url), c.opens);
    EXPECT_EQ(app.openURL(c.url), c.opens);
  }
  // A test's own list replaces the setting until reset.
  app.setInstalledURLSchemes({"otherapp"});
  EXPECT_TRUE(app.canOpenURL("otherapp://open"));
  // The list set in code replaces the setting rather than adding to it, so the listed scheme is
  // now refused.
  EXPECT_FALSE(app.canOpenURL("listedapp://open"));
  app.reset();
  EXPECT_TRUE(app.canOpenURL("listedapp://open"));
  Config::shared().set("device.installedURLSchemes", Json::array());
}

TEST_F(ApplicationTest, ScreenAndVersionAreSettings) {
  // Without settings the screen is 320 by 568 and the system version is "8.0"; the changes below
  // take effect without a restart.
  EXPECT_EQ(Screen::mainBounds(), Rect(0, 0, 320, 568));
  EXPECT_EQ(Device::systemVersion(), "8.0");
  Config::shared().set("device.screenHeight", 480);
  Config::shared().set("device.systemVersion", "7.1.2");
  EXPECT_EQ(Screen::mainBounds().height(), 480);
  // The number keeps the first two parts of "7.1.2" and drops the third.
  EXPECT_DOUBLE_EQ(Device::systemVersionNumber(), 7.1);
  // A window made without a frame takes its height from the current screen setting.
  EXPECT_EQ(Window().frame().height(), 480);
  EXPECT_LT(Device::compareVersions("6.1", "7.0"), 0);
  // A missing part counts as zero, so "7.0" equals "7".
  EXPECT_EQ(Device::compareVersions("7.0", "7"), 0);
  // Parts compare as numbers. As plain text "10.0" would come before "9.3", because '1' sorts
  // before '9'.
  EXPECT_GT(Device::compareVersions("10.0", "9.3"), 0);
}

TEST_F(ApplicationTest, ImagesByNameComeFromResourcesOrArePlaceholders) {
  std::string dir = paths::join(paths::tmp(), "resources");
  std::filesystem::create_directories(dir);
  Config::shared().set("resources.dir", dir);
  // Images and missing names recorded earlier would otherwise answer for the new resource
  // directory.
  Image::clearCache();
  missingImages::clear();
  // A 40 x 60 PNG at scale 2 (only the header matters).
  std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x28\0\0\0\x3c\x08\x06\0\0\0", 29);
  // The temporary stream closes at the end of this statement, so the file is fully written before
  // the first lookup.
  std::ofstream(paths::join(dir, "back@2x.png"), std::ios::binary) << png;

  auto back = Image::named("back");
  ASSERT_NE(back, nullptr);
  EXPECT_FALSE(back->isPlaceholder());
  // The size is in points: 40 x 60 pixels divided by the scale 2 gives 20 x 30.
  EXPECT_EQ(back->size(), (Size{20, 30}));
  EXPECT_EQ(back->scale(), 2);
  EXPECT_EQ(Image::named("back"), back);  // cached
  // A name with its extension finds the scaled file too.
  auto withExtension = Image::named("back.png");
  EXPECT_FALSE(withExtension->isPlaceholder());
  EXPECT_EQ(withExtension->size(), (Size{20, 30}));
  // The extension asked for counts: the PNG does not stand in for a JPG.
  EXPECT_TRUE(Image::named("back.jpg")->isPlaceholder());

  auto missing = Image::named("setting");
  EXPECT_TRUE(missing->isPlaceholder());
  EXPECT_EQ(missing->name(), "setting");
  EXPECT_EQ(missing->size(), Image::kPlaceholderSize);
  // An empty name gives null, while a name without a file gives a placeholder that keeps the name.
  // Callers therefore need a null check only for the empty name and, below, for data that is not
  // an image.
  EXPECT_EQ(Image::named(""), nullptr);
  EXPECT_TRUE(Image::named("../secret")->isPlaceholder());
  EXPECT_EQ(Image::fromData("not an image"), nullptr);

  // Each name that found no file is remembered once, in the order first asked for,
  // cached or not; the empty name is no picture asked for.
  Image::named("setting");
  // "setting" was asked for twice and is listed once. "back" was found and the empty name is
  // ignored, so neither appears.
  EXPECT_EQ(missingImages::names(), (std::vector<std::string>{"back.jpg", "setting", "../secret"}));
  missingImages::clear();
  EXPECT_TRUE(missingImages::names().empty());
  // After the clear, a name already asked for is recorded again, even though its earlier lookup
  // may still be cached.
  Image::named("setting");
  Image::named("back");
  EXPECT_EQ(missingImages::names(), std::vector<std::string>{"setting"});
  missingImages::clear();

  // A recording keeps every name asked for once, cached or not, found or not, and
  // nothing outside a recording.
  imageRequests::start();
  // Of these five requests three are kept: the empty name is ignored and the second "back" is a
  // repeat. Unlike missingImages, the recording also keeps names that were found.
  Image::named("back");
  Image::named("");
  Image::named("setting");
  Image::named("back");
  Image::named("front");
  const std::vector<imageRequests::Request> requests = imageRequests::stop();
  std::vector<std::pair<std::string, bool>> kept;
  for (const auto& request : requests) kept.emplace_back(request.name, request.found);
  EXPECT_EQ(kept, (std::vector<std::pair<std::string, bool>>{{"back", true}, {"setting", false}, {"front", false}}));
  // Asked for after stop(), so it is not recorded, and a stop() without a start() returns an empty
  // list.
  Image::named("back");
  EXPECT_TRUE(imageRequests::stop().empty());
  imageRequests::start();
  EXPECT_TRUE(imageRequests::stop().empty()) << "a new recording starts empty";
  // The fixture's TearDown does not clear these two, so the test does it itself.
  missingImages::clear();
  Image::clearCache();
}

}  // namespace
}  // namespace kit
