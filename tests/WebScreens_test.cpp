// The web screens against the stand-in platform over loopback: the three request
// forms as the content server receives them, tokens kept from hosts outside the
// platform, the title and back rules, the points-rule page, and the activity page's
// sharing: into classes (with "分享成功" when the share screen reports success), to
// the messaging app through the sharing SDK, and by text message; and the web and
// scanning screens the developer menu opens, each left again by its back or 取消.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DeveloperScreens.h"
#include "app/BaseViewController.h"
#include "feed/ShareInformationDTO.h"
#include "feed/ShareToClassZoneViewController.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/image/Bitmap.h"
#include "kit/render/Renderer.h"
#include "kit/services/ShareService.h"
#include "kit/sim/ScreenRegistry.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "kit/ui/MessageComposeViewController.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Window.h"
#include "kit/web/WebDocument.h"
#include "platform/CipherSettings.h"
#include "platform/DES3Util.h"
#include "platform/HttpConnctionManager.h"
#include "platform/valueCheck.h"
#include "standin/ContentPages.h"
#include "standin/Platform.h"
#include "standin/StopTestServers.h"
#include "store/LoginUserUtil.h"
#include "store/sqliteADO.h"
#include "ui/ActivityWebViewController.h"
#include "ui/GatherParentViewController.h"
#include "ui/SidesViewWebViewController.h"
#include "ui/WebViewViewController.h"
#include "kit/testing/RequestsInFlight.h"

namespace hl {
namespace {

using standin::ReceivedRequest;
using standin::Service;

// Fixture for tests that push a web screen onto a 320 by 568 window and then compare two things:
// the requests the in-process platform recorded and the views the screen built. The platform, the
// application, the alerts, the share service and the run loop are shared by the whole process, so
// they are reset around each test, and user 1001 is signed in afresh.
class WebScreensTest : public ::testing::Test {
 protected:
  // Runs once for the suite. The database has to be set up here, because SetUp() already writes
  // the login answer into it through signIn().
  static void SetUpTestSuite() {
    standin::testPlatform();  // before the manager reads the addresses
    HttpConnctionManager::sharedInstance();
    sqliteADO::initDatabase();
  }

  void SetUp() override {
    kit::log::setSink([](const std::string&) {});
    kit::RunLoop::main().reset();
    kit::Application::shared().reset();
    kit::AlertView::removeAll();
    kit::ShareService::shared().reset();
    // Comes before platform.reset(), so that a request left over from the previous test is done
    // with before the record is emptied and cannot be taken for one of this test's.
    kit::testing::finishRequestsInFlight();
    platform.reset();
    // Follows platform.reset(), so the session is created in the store that the test is going to
    // use.
    signIn("1001");

    window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
    root = std::make_shared<BaseViewController>();
    navigation = std::make_shared<kit::NavigationController>(root);
    // The screens bring their own title label and back button, and the frames checked below count
    // from the top of the window, so the controller's own bar must take no room.
    navigation->setNavigationBarHidden(true);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
  }

  // Puts back the settings that single tests change: the platform's hosts and the two text message
  // switches. Doing it here rather than at the end of those tests means it also happens when an
  // ASSERT leaves a test early.
  void TearDown() override {
    kit::AlertView::removeAll();
    kit::ShareService::shared().reset();
    kit::Application::shared().reset();
    kit::Config::shared().set("platform.hosts", kit::Json{"127.0.0.1", "localhost"});
    kit::Config::shared().set("device.canSendText", true);
    kit::Config::shared().set("device.hasMessageComposer", true);
    kit::RunLoop::main().reset();
    kit::log::setSink({});
  }

  // A live session and the stored login answer of a teacher (user type "2").
  void signIn(const std::string& userId) {
    // The token of this session is stored in the login answer below, so what the app holds matches
    // what the platform knows.
    session = platform.store().createSession(userId);
    kit::UserDefaults::standard().setString("KEY_REMOTEID", userId);
    LoginReturnInfoDTO login;
    login.userId = userId;
    login.userType = "2";
    login.token = session.token;
    // The earlier tests saved an answer for the same user; it is removed first so that one answer,
    // with the new token, is left.
    sqliteADO::deleteLoginuserreturnInfo(userId);
    ASSERT_TRUE(sqliteADO::saveLoginUserReturnInfo(login));
    // A failure here ends signIn() and not SetUp(), but googletest then skips the test body, since
    // a fatal failure has been recorded.
    ASSERT_TRUE(LoginUserUtil::writeDictionaryToPlist(
        kit::Json{{"userId", userId}, {"type", 2}, {"userName", "王老师"}, {"id", userId}}));
  }

  static std::string contentURL(const std::string& path) {
    return "http://127.0.0.1:" + std::to_string(standin::testPlatform().ports().content) + path;
  }

  // Shows the screen and waits until its page has loaded.
  template <class Screen>
  void show(const std::shared_ptr<Screen>& screen) {
    // Pushed without animation, so there is no transition to wait for.
    navigation->pushViewController(screen, false);
    driver.settle();
    // The predicate checks for the web view first, because it may be asked before there is one.
    // After ten seconds without a finished page the ASSERT fails, which returns from show() but
    // not from the test that called it.
    ASSERT_TRUE(kit::RunLoop::main().runUntil(
        [&] { return screen->currentWebView() && !screen->currentWebView()->isLoading(); }, 10.0));
  }

  // The one request the content server received for `path`.
  std::optional<ReceivedRequest> received(const std::string& path) {
    std::optional<ReceivedRequest> found;
    for (const auto& r : platform.received()) {
      // A later match replaces an earlier one, so the latest request for the path is returned.
      // Tests that load a path again call clearReceived() first; otherwise an old request could
      // satisfy the check.
      if (r.service == Service::Content && r.path == path) found = r;
    }
    return found;
  }

  standin::Platform& platform = standin::testPlatform();
  standin::Session session;
  std::shared_ptr<kit::Window> window;
  // The screen at the bottom of the stack; the screens under test are pushed on top of it.
  std::shared_ptr<BaseViewController> root;
  std::shared_ptr<kit::NavigationController> navigation;
  kit::UIDriver driver;
};

// --- Request forms ------------------------------------------------------------------------

TEST(WebScreensEscaping, FormValuesAreEscapedAsThePlatformDid) {
  struct Case {
    std::string value;
    // No value means that the escape is expected to fail, which is different from the empty string
    // that an empty input gives.
    std::optional<std::string> escaped;
  };
  // Letters, digits and "-_.*" stay as they are, and every other byte of the UTF-8 text becomes a
  // percent sign with two upper-case hex digits. So "~" is escaped while "*" is not, a space
  // becomes "%20" and not "+", and "活", the bytes E6 B4 BB, becomes "%E6%B4%BB".
  const std::vector<Case> cases = {
      {"abcXYZ019-_.*", "abcXYZ019-_.*"},
      {"!'();:@&=+$,/?%#[]~", "%21%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D%7E"},
      {"a b\"<>", "a%20b%22%3C%3E"},
      {"活动", "%E6%B4%BB%E5%8A%A8"},
      {"", ""},
      {std::string("\xff\xfe"), std::nullopt},  // not UTF-8: the escape fails
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WebViewViewController::escapeFormValue(c.value), c.escaped) << c.value;
  }
}

TEST_F(WebScreensTest, ApplicationPageIsPostedWithItsTokenEscaped) {
  auto screen = std::make_shared<WebViewViewController>(contentURL(standin::kAppPagePath), "", false);
  // Sent raw, this token would break the form apart: "appToken=a&b=c+d/e f" reads as appToken "a"
  // and a second field b with "c d/e f".
  screen->setAppToken(std::string("a&b=c+d/e f"));
  screen->setAppName(std::string("成绩查询"));
  show(screen);

  auto r = received(standin::kAppPagePath);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->method, "POST");
  // "&", "=" and "+" survive the trip only when escaped.
  EXPECT_EQ(r->form, (kit::net::FormPairs{{"appToken", "a&b=c+d/e f"}}));
  EXPECT_EQ(screen->currentWebView()->pageText(), "应用\n已登录");
}

TEST_F(WebScreensTest, PageWithoutTokenIsStillPostedWithAnEmptyOne) {
  // A token never set and an empty one must give the same request, so both go through the same
  // checks.
  for (const std::optional<std::string>& token : {std::optional<std::string>(), std::optional<std::string>("")}) {
    platform.clearReceived();
    auto screen = std::make_shared<WebViewViewController>(contentURL(standin::kAppPagePath), "", false);
    screen->setAppToken(token);
    show(screen);
    auto r = received(standin::kAppPagePath);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->method, "POST");
    EXPECT_EQ(r->form, (kit::net::FormPairs{{"appToken", ""}}));
    // The getter gives an empty string even when the token was set to no value.
    EXPECT_EQ(screen->appToken(), "");
    EXPECT_EQ(screen->currentWebView()->pageText(), "应用\n未登录");
  }
}

TEST_F(WebScreensTest, AdvertPageWithMonitorOneIsPostedWithTheSignedForm) {
  // Monitor "1" together with true as the third argument selects the signed form; the tests after
  // this one change the monitor or the host and get a plain GET.
  auto screen = std::make_shared<WebViewViewController>(contentURL(standin::kActivityPagePath), "1", true);
  show(screen);
  auto r = received(standin::kActivityPagePath);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->method, "POST");
  // Fatal, because the lines below index the three fields. Their order is checked too: extend,
  // origin, sig.
  ASSERT_EQ(r->form.size(), 3u);
  EXPECT_EQ(r->form[0].first, "extend");
  EXPECT_EQ(r->form[1], (std::pair<std::string, std::string>{"origin", "activitys"}));
  EXPECT_EQ(r->form[2].first, "sig");
  const std::string extend = r->form[0].second;
  // The signed identity: "userId,userType,time,random" under the advert key.
  auto identity = DES3Util::decryptWithKey(extend, CipherSettings::keyC());
  ASSERT_TRUE(identity);
  // Searching backwards from position 0 can match at the start alone, so this is a "starts with"
  // check. The time and the random part differ from run to run and are left out. 1001 is the
  // signed-in user and 2 the user type that signIn() stored.
  EXPECT_EQ(identity->rfind("1001,2,", 0), 0u) << *identity;
  // The expected signature cannot be written down, since extend changes with every run. It is
  // computed again from the extend that arrived, with the origin that belongs to it.
  kit::Json signedForm = valueCheck::addAdsSigdic(kit::Json{{"extend", extend}, {"origin", "activitys"}});
  EXPECT_EQ(signedForm["sig"], r->form[2].second);
  EXPECT_EQ(screen->currentWebView()->pageTitle(), "亲子阅读月");
}

TEST_F(WebScreensTest, AdvertPageWithAnotherMonitorIsAPlainGet) {
  // Neither "0" nor an empty monitor asks for signing: the page is fetched with no form and
  // nothing added to its address.
  for (const char* monitor : {"0", ""}) {
    platform.clearReceived();
    auto screen = std::make_shared<WebViewViewController>(contentURL(standin::kActivityPagePath), monitor, true);
    show(screen);
    auto r = received(standin::kActivityPagePath);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->method, "GET");
    EXPECT_TRUE(r->form.empty());
    EXPECT_TRUE(r->query.empty());
  }
}

// --- Drawn pages -------------------------------------------------------------------------------

// Pixels of a drawn screen (1 point a pixel) inside `r`, in window coordinates.
int countPixels(const kit::render::Picture& shot, const kit::Rect& r, bool (*wanted)(kit::Rgba)) {
  // The edges are cut to whole pixels, and the right and bottom ones are left out: a rectangle at
  // y 64 with height 504 covers rows 64 to 567. Nothing is clipped here, so the rectangle has to
  // lie inside the picture.
  int n = 0;
  for (int y = static_cast<int>(r.y()); y < static_cast<int>(r.maxY()); ++y)
    for (int x = static_cast<int>(r.x()); x < static_cast<int>(r.maxX()); ++x) n += wanted(shot.pixel(x, y));
  return n;
}
// Dark in all three channels. The two tests exclude each other, as ink needs blue below 110 and
// link blue needs it above 150, so link text is not counted as ink unless a pixel is really dark.
bool isInk(kit::Rgba p) { return p.r < 110 && p.g < 110 && p.b < 110; }
bool isLinkBlue(kit::Rgba p) { return p.b > 150 && p.r < 110 && p.g < 110; }

TEST_F(WebScreensTest, AStandinPageIsDrawnWhereItsLayoutPutsItAndItsLinkFollowsATap) {
  auto screen = std::make_shared<WebViewViewController>(contentURL(standin::kOpenDayPagePath), "0", true);
  show(screen);
  auto web = screen->currentWebView();
  // The picture arrived and the page was laid out again with it.
  ASSERT_TRUE(kit::RunLoop::main().runUntil(
      [&] {
        // Until the document exists, and while an image is pending, the boxes are not final. The
        // width check also waits for the layout that follows the image's arrival.
        if (!web->document() || !web->document()->pendingImages().empty()) return false;
        auto arrived = web->document()->elementBox("img");
        return arrived && arrived->width() > 0;
      },
      10.0));
  // Brings the views up to date before boxes are read and the window is drawn, so that both
  // describe the same layout.
  window->layoutPass();
  // Used only up to the tap on the link below, which loads another page into this web view.
  kit::WebDocument& page = *web->document();
  auto heading = page.elementBox("h1"), paragraph = page.elementBox("p"), picture = page.elementBox("img");
  ASSERT_TRUE(heading && paragraph && picture);
  const auto links = page.links();
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0].text, standin::kOpenDayLinkText);
  ASSERT_EQ(links[0].boxes.size(), 1u);
  EXPECT_EQ(picture->size, kit::Size(standin::kOpenDayPictureWidth, standin::kOpenDayPictureHeight))
      << "the picture takes its own size once it arrived";
  EXPECT_GT(paragraph->height(), 40) << "the Chinese paragraph wraps onto several lines";

  // The page's boxes in the window: the scroll view's coordinates are the page's.
  auto onScreen = [&](const kit::Rect& r) {
    // Only the origin is converted and the size is kept, which holds as long as the page is shown
    // unzoomed.
    return kit::Rect(web->scrollView()->convertToWindow(r.origin), r.size);
  };
  kit::render::Renderer renderer;
  kit::render::Options options;
  // With one pixel to a point, window coordinates can be used directly as pixel positions in the
  // picture.
  options.scale = 1;
  options.drawStatusBar = false;
  const kit::render::Picture shot = renderer.drawScreen(options);
  // Text where the heading and the paragraph are, and nothing in the margin between.
  EXPECT_GT(countPixels(shot, onScreen(*heading), isInk), 100);
  EXPECT_GT(countPixels(shot, onScreen(*paragraph), isInk), 300);
  // One point is taken off at both ends to keep the edges of the glyphs out. A heading ending at
  // 50 and a paragraph starting at 66 leave the strip from 51 to 65.
  const double gapTop = heading->maxY() + 1, gapBottom = paragraph->y() - 1;
  // An empty strip would make the zero count below pass without having looked at anything.
  ASSERT_GT(gapBottom, gapTop);
  EXPECT_EQ(countPixels(shot, onScreen(kit::Rect(0, gapTop, 320, gapBottom - gapTop)), isInk), 0);
  // The link in its colour, and the picture's colour where <img> is.
  EXPECT_GT(countPixels(shot, onScreen(links[0].boxes[0]), isLinkBlue), 20);
  const kit::Rect pictureOnScreen = onScreen(*picture);
  const kit::Rgba centre = shot.pixel(static_cast<int>(pictureOnScreen.midX()), static_cast<int>(pictureOnScreen.midY()));
  // The colour is packed as 0xRRGGBB, and each cast keeps the lowest eight bits after the shift.
  // For 0x3366CC that gives 0x33, 0x66 and 0xCC.
  const unsigned colour = standin::kOpenDayPictureColour;
  EXPECT_EQ(centre, (kit::Rgba{static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 8),
                               static_cast<std::uint8_t>(colour), 255}));

  // A tap on the paragraph loads nothing; a tap on the link's box follows it.
  platform.clearReceived();
  ASSERT_TRUE(driver.tapAt(web->scrollView(), kit::Point{paragraph->midX(), paragraph->midY()}));
  EXPECT_FALSE(web->isLoading());
  const kit::Rect box = links[0].boxes[0];
  ASSERT_TRUE(driver.tapAt(web->scrollView(), kit::Point{box.midX(), box.midY()}));
  // The wait ends as soon as nothing is loading, so it counts on the tap having started the load
  // already. The title check after it shows that the new page really came.
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return !web->isLoading(); }, 10.0));
  EXPECT_EQ(web->pageTitle(), "亲子阅读月");
  auto r = received(standin::kActivityPagePath);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->method, "GET");
  // The record was cleared before the first tap and the link leads to a different path, so a
  // request for this page could have come only from the paragraph.
  EXPECT_FALSE(received(standin::kOpenDayPagePath)) << "the paragraph's tap sent nothing";
}

TEST_F(WebScreensTest, PagesOutsideThePlatformHostsGetNoTokenNorIdentity) {
  kit::Config::shared().set("platform.hosts", kit::Json{"school.example"});
  auto app = std::make_shared<WebViewViewController>(contentURL(standin::kAppPagePath), "", false);
  app->setAppToken(std::string("secret-app-token"));
  show(app);
  auto r = received(standin::kAppPagePath);
  ASSERT_TRUE(r);
  // The request is still a POST form with its appToken field; just the value is withheld.
  EXPECT_EQ(r->form, (kit::net::FormPairs{{"appToken", ""}}));
  EXPECT_EQ(app->currentWebView()->pageText(), "应用\n未登录");  // the page still opens

  // The same arguments give a signed POST when the host belongs to the platform. Here the screen
  // falls back to a plain GET, so the identity is not sent even in encrypted form.
  auto advert = std::make_shared<WebViewViewController>(contentURL(standin::kActivityPagePath), "1", true);
  show(advert);
  r = received(standin::kActivityPagePath);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->method, "GET");
  EXPECT_FALSE(r->field("extend"));
  EXPECT_FALSE(r->field("sig"));
  EXPECT_EQ(advert->currentWebView()->pageTitle(), "亲子阅读月");
}

// --- Title, back and the points rule --------------------------------------------------------

TEST_F(WebScreensTest, TitleAndBackRules) {
  auto named = std::make_shared<WebViewViewController>(contentURL(standin::kAppPagePath), "", false);
  named->setAppName(std::string("成绩查询"));
  named->setTitleText(std::string("不显示"));
  show(named);
  // Both a name and a title text were set, and the application's name wins.
  EXPECT_EQ(named->titleLabel()->text(), "成绩查询");
  EXPECT_FALSE(named->backBtn()->isHidden());
  // The page fills what is below the 64 point title area: 568 - 64 = 504.
  EXPECT_EQ(named->currentWebView()->frame(), kit::Rect(0, 64, 320, 504));
  EXPECT_EQ(named->ruleBtn(), nullptr);

  auto untitled = std::make_shared<WebViewViewController>(contentURL(standin::kPointsPagePath), "0", true);
  untitled->setTitleText(std::string("帮助"));
  show(untitled);
  EXPECT_EQ(untitled->titleLabel()->text(), "帮助");
  EXPECT_TRUE(untitled->backBtn()->isHidden());
  // Its own back button leaves the screen.
  auto back = driver.find([](kit::View& v) {
    // backBtn() is hidden on this screen, so the button that leaves it is looked up by its frame
    // and image name instead.
    auto* b = dynamic_cast<kit::Button*>(&v);
    return b && v.frame() == kit::Rect(0, 0, 70, 64) && b->image() && b->image()->name() == "back";
  });
  ASSERT_NE(back, nullptr);
  ASSERT_TRUE(driver.tap(back));
  // The screen leaves with an animation, so the clock is moved past it before the stack is
  // checked.
  driver.advance(kit::ViewController::kTransitionDuration);
  EXPECT_EQ(navigation->topViewController(), named);
}

TEST_F(WebScreensTest, PointsPageOffersTheRulePageWithTheSignedForm) {
  // The rule page's address is built from this base, which therefore has to point at the content
  // server's current port.
  kit::Config::shared().set("webScreens.webBase", contentURL("/marlipo/"));
  auto points = std::make_shared<WebViewViewController>(contentURL(standin::kPointsPagePath), "0", true);
  points->setTitleText(std::string("我的Kirot"));
  show(points);
  ASSERT_NE(points->ruleBtn(), nullptr);
  EXPECT_EQ(points->ruleBtn()->frame(), kit::Rect(250, 32, 70, 20));
  platform.clearReceived();
  // The page itself also shows a link of that name: tap the button.
  ASSERT_TRUE(driver.tap(points->ruleBtn()));
  auto rule = std::dynamic_pointer_cast<WebViewViewController>(navigation->topViewController());
  ASSERT_NE(rule, nullptr);
  EXPECT_EQ(rule->actionUrl(), contentURL(standin::kPointsRulePagePath));
  EXPECT_EQ(rule->titleText(), "Kirot规则");
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return !rule->currentWebView()->isLoading(); }, 10.0));
  auto r = received(standin::kPointsRulePagePath);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->method, "POST");
  // The points page was opened with monitor "0", yet the rule page it opens is posted with the
  // signed form.
  EXPECT_TRUE(r->field("sig"));
  EXPECT_EQ(rule->currentWebView()->pageTitle(), "Kirot规则");
  // TearDown() does not cover this setting, so it is emptied here for the tests that follow.
  kit::Config::shared().set("webScreens.webBase", "");
}

TEST_F(WebScreensTest, SidesAndParentsPagesAreFetchedWithAGet) {
  // This base has no slash at its end, unlike the one in the points page test. The rule page is
  // still requested at kPointsRulePagePath, so both spellings have to be joined correctly.
  kit::Config::shared().set("webScreens.webBase", contentURL("/marlipo"));
  auto sides = std::make_shared<SidesViewWebViewController>(contentURL(standin::kPointsPagePath));
  sides->setTitleText(std::string("我的Kirot"));
  show(sides);
  EXPECT_EQ(sides->titleLabel()->text(), "我的Kirot");
  EXPECT_EQ(sides->currentWebView()->frame(), kit::Rect(0, 64, 320, 504));
  EXPECT_EQ(received(standin::kPointsPagePath)->method, "GET");
  ASSERT_NE(sides->ruleBtn(), nullptr);
  ASSERT_TRUE(driver.tap(sides->ruleBtn()));
  auto rule = std::dynamic_pointer_cast<SidesViewWebViewController>(navigation->topViewController());
  ASSERT_NE(rule, nullptr);
  driver.settle();
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return !rule->currentWebView()->isLoading(); }, 10.0));
  EXPECT_EQ(received(standin::kPointsRulePagePath)->method, "GET");
  // The rule page has no rule button of its own, so it cannot open itself again and again.
  EXPECT_EQ(rule->ruleBtn(), nullptr);
  kit::Config::shared().set("webScreens.webBase", "");

  auto parents = std::make_shared<GatherParentViewController>();
  // Pushed directly, because show() would wait for the page and the loading message would be gone
  // before it could be checked.
  navigation->pushViewController(parents, false);
  // Before the page's answer can arrive.
  EXPECT_EQ(driver.hudTexts(), std::vector<std::string>{"正在加载..."});
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return !parents->currentWebView()->isLoading(); }, 10.0));
  EXPECT_TRUE(driver.hudTexts().empty());
  EXPECT_EQ(received(standin::kParentsSitePath)->method, "GET");
  EXPECT_EQ(parents->titleLabel()->text(), "Farlow");
  // 435 points high: 64 are kept free at the top and 69 at the bottom.
  EXPECT_EQ(parents->currentWebView()->frame(), kit::Rect(0, 64, 320, 568 - 64 - 69));
  EXPECT_EQ(parents->currentWebView()->pageTitle(), "Farlow");
}

// --- Sharing from an activity page ------------------------------------------------------------

ShareInformationDTO activityItem(bool fromClassFeed) {
  // The sharing tests compare these texts and addresses literally, so a change here has to be made
  // there as well. The argument sets nothing but the mark for items from the class feed.
  ShareInformationDTO item;
  item.shareId = "501";
  item.studentId = "0";
  item.picurl = "http://127.0.0.1/pic/501.png";
  item.title = "亲子阅读月";
  item.sub_title = "和孩子一起读书";
  item.url = "http://127.0.0.1/activity/501.html";
  item.type = "2";
  item.isFromClassroomPlus = fromClassFeed;
  return item;
}

TEST_F(WebScreensTest, SharingIntoClassesShowsSuccessOnTheActivityPage) {
  // The user's one class, as the sign-in keeps it.
  sqliteADO::deleteUserAllClassTable();
  MyClassListDTO own;
  own.classroomIdStr = "1";
  own.classNameStr = "一年级一班";
  ASSERT_TRUE(sqliteADO::saveUserAllClassInfoToDB(own));
  // The ASSERTs below can return from the middle of the test. A destructor runs on those paths
  // too, so the class does not stay in the table for later tests.
  struct WebScreensClassesCleanup {
    ~WebScreensClassesCleanup() { sqliteADO::deleteUserAllClassTable(); }
  } cleanup;
  auto activity = std::make_shared<ActivityWebViewController>(contentURL(standin::kActivityPagePath), "1", true,
                                                              activityItem(false));
  show(activity);
  EXPECT_EQ(activity->m_rightBtn->frame(), kit::Rect(260, 27, 60, 30));
  ASSERT_TRUE(driver.tapText("分享"));

  kit::ShareService& sdk = kit::ShareService::shared();
  ASSERT_TRUE(sdk.currentMenu());
  // Read while the sheet is still up; the tap on "班级+" further down closes it.
  const kit::ShareMenu& menu = *sdk.currentMenu();
  // The two entries of the messaging app are told apart by the SDK's share type, while the last
  // two are the app's own and carry a title in custom.
  ASSERT_EQ(menu.list.size(), 4u);
  EXPECT_EQ(menu.list[0].shareType, kit::shareType::WeixiSession);
  EXPECT_EQ(menu.list[1].shareType, kit::shareType::WeixiTimeline);
  EXPECT_EQ(menu.list[2].custom->title, "短信");
  EXPECT_EQ(menu.list[2].custom->iconName, "share_msg_image");
  EXPECT_EQ(menu.list[3].custom->title, "班级+");
  EXPECT_EQ(menu.content.title, "亲子阅读月");
  // The item's title fills both title and content; its sub_title goes to defaultContent.
  EXPECT_EQ(menu.content.content, "亲子阅读月");
  EXPECT_EQ(menu.content.defaultContent, "和孩子一起读书");
  EXPECT_EQ(menu.content.imageUrl, "http://127.0.0.1/pic/501.png");
  EXPECT_EQ(menu.content.url, "http://127.0.0.1/activity/501.html");
  EXPECT_EQ(menu.content.description, "这是来自Pelmora的一条分享");
  EXPECT_EQ(menu.content.mediaType, kit::publishContentMediaType::News);
  EXPECT_TRUE(menu.statusBarTips);
  // The anchor is a weak reference, so it is locked to compare it with the button that opened the
  // menu.
  EXPECT_EQ(menu.anchor.lock(), activity->m_rightBtn);

  ASSERT_TRUE(driver.tapSheetButton("班级+"));
  driver.settle();
  EXPECT_TRUE(driver.actionSheets().empty());
  auto share = std::dynamic_pointer_cast<ShareToClassZoneViewController>(navigation->topViewController());
  ASSERT_NE(share, nullptr);
  EXPECT_EQ(share->shareSendInfo().shareId, "501");
  EXPECT_EQ(share->shareTitleLabel->text(), "亲子阅读月");
  EXPECT_EQ(share->inputTextNumberRemindLabel->text(), "您还可以输入250个字");
  // Words over the limit are cut to it; the counter shows none left.
  ASSERT_TRUE(driver.typeText(share->shareContentInputText, std::string(251, 'a')));
  EXPECT_EQ(share->shareContent, std::string(250, 'a'));
  EXPECT_EQ(share->inputTextNumberRemindLabel->text(), "您还可以输入0个字");
  // Leaves the field empty again, so the share below goes out with no words of the user's, which
  // the screen has to accept.
  ASSERT_TRUE(driver.deleteBackward(share->shareContentInputText, 250));
  EXPECT_EQ(share->shareContent, "");
  EXPECT_EQ(share->inputTextNumberRemindLabel->text(), "您还可以输入250个字");
  EXPECT_EQ(share->classroomIds, "1") << "every class of the user, the one";
  ASSERT_TRUE(driver.tap(share->m_rightBtn));
  // The share screen leaves by itself once the platform has answered, so the test waits for the
  // activity page to be on top again rather than for the request.
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return navigation->topViewController() == activity; }, 10.0));
  driver.advance(kit::ViewController::kTransitionDuration);

  // Takes the last request on record, so nothing else may be sent between the share and this line.
  auto sent = platform.received().back();
  EXPECT_EQ(sent.command, "shareToClass");
  EXPECT_EQ(sent.field("classIds"), "1");
  EXPECT_EQ(sent.field("id"), "501");
  EXPECT_NE(driver.findByText("分享成功"), nullptr);
  // One second on the screen, and a further 0.3 for the message to go away.
  driver.advance(1.0 + 0.3);
  EXPECT_EQ(driver.findByText("分享成功"), nullptr);
}

TEST_F(WebScreensTest, SdkResultsAreShownForOneSecond) {
  auto activity = std::make_shared<ActivityWebViewController>(contentURL(standin::kActivityPagePath), "0", true,
                                                              activityItem(false));
  show(activity);
  kit::ShareService& sdk = kit::ShareService::shared();
  sdk.connectWeChat("wxe20012cef35e799f", "secret", "WXApi");

  // No messaging app on this machine: the SDK's failure as a phone without it gives.
  ASSERT_TRUE(driver.tapText("分享"));
  ASSERT_TRUE(driver.tapSheetButton("微信好友"));
  // The failure is there right after the tap, with no wait. The text joins the SDK's error code
  // and its description.
  EXPECT_EQ(driver.hudTexts(), std::vector<std::string>{"分享失败,错误码:" + std::to_string(kit::kErrorAppNotInstalled) +
                                                        ",错误描述:" + kit::kErrorAppNotInstalledText});
  driver.advance(1.3);
  EXPECT_TRUE(driver.hudTexts().empty());

  // With the app installed, its verdict.
  kit::Application::shared().setInstalledURLSchemes({kit::kMessagingAppScheme});
  ASSERT_TRUE(driver.tapText("分享"));
  ASSERT_TRUE(driver.tapSheetButton("微信朋友圈"));
  EXPECT_TRUE(driver.hudTexts().empty()) << "the share is under way";
  ASSERT_TRUE(sdk.completeShare(kit::ShareState::Success));
  EXPECT_EQ(driver.hudTexts(), std::vector<std::string>{"分享成功"});
  driver.advance(1.3);

  ASSERT_TRUE(driver.tapText("分享"));
  ASSERT_TRUE(driver.tapSheetButton("微信好友"));
  // The code 20 and its text have to appear unchanged in the message, which shows that the app
  // passes on the SDK's error instead of a fixed text.
  ASSERT_TRUE(sdk.completeShare(kit::ShareState::Fail, kit::ShareError{20, "网络错误"}));
  EXPECT_EQ(driver.hudTexts(), std::vector<std::string>{"分享失败,错误码:20,错误描述:网络错误"});
  driver.advance(1.3);
  EXPECT_TRUE(driver.hudTexts().empty());

  // "取消" closes the menu and shows nothing.
  ASSERT_TRUE(driver.tapText("分享"));
  ASSERT_TRUE(driver.tapSheetButton("取消"));
  EXPECT_TRUE(driver.actionSheets().empty());
  EXPECT_TRUE(driver.hudTexts().empty());
  EXPECT_FALSE(sdk.currentMenu());
}

TEST_F(WebScreensTest, TextMessageShareAndItsRefusals) {
  auto activity = std::make_shared<ActivityWebViewController>(contentURL(standin::kActivityPagePath), "0", true,
                                                              activityItem(false));
  show(activity);

  // Called directly rather than through the "短信" entry of the menu, so no sheet is open while the
  // composer is shown.
  activity->shareBySms();
  auto composer = std::dynamic_pointer_cast<kit::MessageComposeViewController>(driver.topViewController());
  ASSERT_NE(composer, nullptr);
  EXPECT_EQ(composer->body(), "我在Pelmora客户端看到一个很好的文章推荐给你：http://127.0.0.1/activity/501.html");
  // Plays the part of the user's composer closing with a failure. The composer has to be gone
  // before the alert is looked at, hence the advance past the transition.
  composer->finish(kit::MessageComposeResult::Failed);
  driver.advance(kit::ViewController::kTransitionDuration);
  EXPECT_EQ(driver.topViewController(), navigation);
  ASSERT_NE(driver.topAlert(), nullptr);
  EXPECT_EQ(driver.topAlert()->message(), "短信发送失败");
  EXPECT_TRUE(driver.tapAlertButton("关闭"));

  struct Case {
    const char* setting;
    const char* message;
  };
  // The order matters, because a switch turned off in one pass stays off in the next. In the
  // second pass both are off and the message about the composer is expected, so the app has to
  // check for the composer before it checks whether the device can send text.
  for (const Case& c : {Case{"device.canSendText", "设备没有短信功能"},
                        Case{"device.hasMessageComposer", "iOS版本过低,iOS4.0以上才支持程序内发送短信"}}) {
    kit::Config::shared().set(c.setting, false);
    activity->shareBySms();
    EXPECT_EQ(driver.topViewController(), navigation);
    ASSERT_NE(driver.topAlert(), nullptr);
    EXPECT_EQ(driver.topAlert()->title(), "提示");
    EXPECT_EQ(driver.topAlert()->message(), c.message);
    // Closed before the next pass, so that topAlert() then finds the new alert and not this one.
    EXPECT_TRUE(driver.tapAlertButton("关闭"));
  }
}

TEST_F(WebScreensTest, PageFromTheClassFeedHasNoShareButtonNorObservation) {
  auto activity = ActivityWebViewController::initWithParameterForClassroomPlus(contentURL(standin::kActivityPagePath),
                                                                               "1", true, activityItem(true));
  show(activity);
  EXPECT_EQ(driver.findByText("分享"), nullptr);
  // Posted by hand, as if a share had succeeded. A screen listening for it would show a message;
  // this one must stay silent.
  kit::NotificationCenter::defaultCenter().post("SendShareSuccess");
  EXPECT_TRUE(driver.hudTexts().empty());
}

// --- Screens of the developer menu ------------------------------------------------------------

// The developer menu opens a screen as the first of a navigation stack of its own,
// presented over the app; its back button (the scanners: 取消) takes the stack down
// again, back to the screen the menu was opened over.
TEST_F(WebScreensTest, ScreensOpenedFromTheDeveloperMenuAreLeftByTheirBackOrCancel) {
  kit::Config::shared().set("webScreens.webBase", contentURL("/marlipo/"));
  // Emptied first, so that the names opened below come from registerDeveloperScreens() and not
  // from an earlier registration.
  kit::sim::ScreenRegistry::shared().clear();
  registerDeveloperScreens();
  auto settle = [&] {
    // Ending one transition can start the next, as a screen presented over the app also loads its
    // own content, so a single round may not be enough. Four rounds are a fixed bound instead of
    // an open wait.
    for (int i = 0; i < 4; ++i) {
      kit::ViewController::finishPendingTransitions();
      driver.advance(kit::ViewController::kTransitionDuration);
      driver.settle();
    }
  };
  struct Case {
    const char* screen;
    const char* leave;  // the text of the control that leaves; none: the back button
  };
  for (const Case& c : {Case{"WebViewViewController", nullptr}, Case{"ActivityWebViewController", nullptr},
                        Case{"SidesViewWebViewController", nullptr}, Case{"ScanRootViewController", "取消"},
                        Case{"ScanViewController", "取消"}}) {
    // Adds the screen's name to every failure in this pass, since all five share the same checks.
    SCOPED_TRACE(c.screen);
    ASSERT_TRUE(kit::sim::ScreenRegistry::shared().open(c.screen));
    settle();
    // The menu presents the new stack from the app's navigation controller and does not push onto
    // it, so this is where it shows up.
    ASSERT_NE(navigation->presentedViewController(), nullptr);
    if (c.leave) {
      ASSERT_TRUE(driver.tapText(c.leave));
    } else {
      auto back = driver.find([](kit::View& v) {
        auto* b = dynamic_cast<kit::Button*>(&v);
        // Found by its image alone, without the frame, because the same search serves three
        // different screens.
        return b && b->image() && b->image()->name() == "back";
      });
      ASSERT_NE(back, nullptr);
      ASSERT_TRUE(driver.tap(back));
    }
    settle();
    EXPECT_EQ(navigation->presentedViewController(), nullptr) << "the screen is still shown";
    // With the stack gone, the app's own navigation controller is on top again, and the next pass
    // can open its screen from the same state.
    EXPECT_EQ(driver.topViewController(), navigation);
  }
  kit::sim::ScreenRegistry::shared().clear();
}

}  // namespace
}  // namespace hl
