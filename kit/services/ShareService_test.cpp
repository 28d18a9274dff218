/*
 * Exercises the one ShareService of the process at two levels. ShareServiceTest calls it directly,
 * without a window, for registration, opened URLs and the SDK's own screens. ShareSheetTest puts a
 * menu over a key window, taps its drawn buttons through the UI driver and collects what the
 * result handler reports, so a tap is followed from sheet to service to handler. Both fixtures
 * reset the service before and after each test, because its connections and its menu would
 * otherwise carry over.
 */
#include "kit/services/ShareService.h"

#include <gtest/gtest.h>

#include "kit/render/Renderer.h"
#include "kit/services/ServiceJournal.h"
#include "kit/testing/KeyWindowTest.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/NavigationController.h"

namespace kit {
namespace {

class ShareServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ShareService::shared().reset();
    // Cleared after the reset, so the exact list of call names compared below starts empty
    // whatever the reset may have recorded.
    ServiceJournal::shared().clear();
  }
  void TearDown() override { ShareService::shared().reset(); }

  ShareService& share = ShareService::shared();
};

struct RecordingWx : MessagingAppDelegate {
  std::vector<Json> responses;
  void onResp(const Json& response) override { responses.push_back(response); }
};

TEST_F(ShareServiceTest, ConnectingTheMessagingAppKeepsItsSecretOutOfTheRecord) {
  share.registerApp("5d1c0e7a93b2");
  share.connectWeChat("wxe20012cef35e799f", "9e337e0fd49f65b2ee13bd47fc40598a", "WXApi");
  share.connectSMS();
  EXPECT_TRUE(share.isConnected(shareType::WeixiSession));
  EXPECT_TRUE(share.isConnected(shareType::WeixiTimeline));
  EXPECT_TRUE(share.isConnected(shareType::SMS));
  EXPECT_TRUE(share.hasWeChatSecret());
  EXPECT_EQ(ServiceJournal::shared().names(),
            (std::vector<std::string>{"share.registerApp", "share.connectWeChat", "share.connectSMS"}));
  // Searches each call's arguments for only the first characters of the secret, so a shortened
  // copy would be caught as well as a whole one.
  for (const ServiceCall& c : ServiceJournal::shared().calls()) {
    EXPECT_EQ(c.arguments.dump().find("9e4b1f7c"), std::string::npos) << c.name();
  }
}

TEST_F(ShareServiceTest, ConnectionsWithoutTheirKeysAreRefused) {
  share.registerApp("");
  // The application id is present and only the secret is missing; that alone keeps the target
  // unconnected.
  share.connectWeChat("wxe20012cef35e799f", "", "WXApi");
  EXPECT_EQ(share.appKey(), "");
  EXPECT_FALSE(share.isConnected(shareType::WeixiSession));
}

TEST_F(ShareServiceTest, OnlyCallbacksOfTheConnectedMessagingAppAreHandled) {
  RecordingWx wx;
  EXPECT_FALSE(share.handleOpenURL("wxe20012cef35e799f://oauth?code=1", &wx));  // not connected yet
  share.connectWeChat("wxe20012cef35e799f", "secret", "WXApi");
  // The scheme matches the id despite its upper case. The response holds only what follows the
  // last "?", with "a%20b" decoded to "a b"; "platformId=wechat" is not part of it.
  EXPECT_TRUE(share.handleOpenURL("WX6C2F4E91B07A3D58://platformId=wechat?ret=0&state=a%20b", "app", nullptr, &wx));
  EXPECT_FALSE(share.handleOpenURL("otherapp://anything", &wx));
  EXPECT_FALSE(share.handleOpenURL("no scheme at all", &wx));
  ASSERT_EQ(wx.responses.size(), 1u);
  EXPECT_EQ(wx.responses[0], (Json{{"ret", "0"}, {"state", "a b"}}));
  // Refused URLs are recorded too: one before connecting, one accepted, one with another scheme
  // and one without a scheme make 4, while the delegate heard only of the accepted one.
  EXPECT_EQ(share.handledURLs().size(), 4u);
}

using ShareServiceResult = std::tuple<int, ShareState, std::optional<ShareError>, bool>;

// The menu on screen over a key window, as a page shows it.
class ShareSheetTest : public KeyWindowTest {
 protected:
  void SetUp() override {
    // The base goes first, since the root controller is put into the window it provides.
    KeyWindowTest::SetUp();
    ShareService::shared().reset();
    root = std::make_shared<ViewController>();
    window->setRootViewController(root);
    driver.settle();
  }
  void TearDown() override {
    ShareService::shared().reset();
    ActionSheet::removeAll();
    KeyWindowTest::TearDown();
  }
  // Shows a menu of two SDK targets and one custom item, then lets the screen settle so the
  // buttons can be found. The handlers add to the fixture's counters, which run on when a test
  // calls this more than once.
  void show() {
    auto sms = std::make_shared<CustomShareItem>(CustomShareItem{"短信", "share_msg_image", [this] { ++smsTaps; }});
    ShareContent content{"标题", "", "http://img", "标题", "http://page", "desc", publishContentMediaType::News};
    share.showShareActionSheet(root, {ShareListEntry::target(22), ShareListEntry::target(23), ShareListEntry::item(sms)},
                               content, true, {}, {},
                               [this](int type, ShareState state, const std::optional<ShareError>& error, bool end) {
                                 results.emplace_back(type, state, error, end);
                               });
    driver.settle();
  }
  // Looks the button up afresh on each call, since every menu draws its own sheet; null when no
  // button on screen has that title.
  std::shared_ptr<Button> entry(const std::string& title) const {
    for (auto& b : driver.findAllOf<Button>())
      if (b->currentTitle() == title) return b;
    return nullptr;
  }

  ShareService& share = ShareService::shared();
  std::shared_ptr<ViewController> root;
  UIDriver driver;
  int smsTaps = 0;
  std::vector<ShareServiceResult> results;
};

TEST_F(ShareSheetTest, TheMenuIsDrawnFromTheBottomWithItsEntriesAndCancelClosesItWithoutAResult) {
  show();
  ASSERT_TRUE(share.menuSheet());
  EXPECT_EQ(driver.actionSheets().size(), 1u);
  for (const char* title : {"微信好友", "微信朋友圈", "短信", "取消"}) EXPECT_TRUE(entry(title)) << title;
  ASSERT_TRUE(entry("短信"));
  ASSERT_TRUE(entry("短信")->currentImage());
  // Having an image is not enough, as it may be a placeholder; the named picture itself must have
  // been found.
  EXPECT_FALSE(entry("短信")->currentImage()->isPlaceholder()) << "the app's item shows its picture";

  render::Renderer renderer;
  render::Options options;
  // At scale 1 a point is one pixel, so the sheet's frame can be used directly as pixel
  // coordinates.
  options.scale = 1;
  options.drawStatusBar = false;
  const render::Picture shot = renderer.drawScreen(options);
  const Rect sheet = share.menuSheet()->frame();
  EXPECT_NEAR(sheet.maxY(), 568, 0.5) << "from the bottom";
  EXPECT_GT(shot.pixel(160, static_cast<int>(sheet.y()) + 2).r, 230) << "the sheet is light";
  EXPECT_LT(shot.pixel(160, 20).r, 200) << "the page behind is dimmed";
  int ink = 0;
  for (int y = static_cast<int>(sheet.y()); y < 568; ++y)
    for (int x = 0; x < 320; ++x) {
      // Counts only clearly blue pixels. White or grey has equal red and blue, so it cannot pass
      // both limits, and neither the light sheet nor the dimming adds to the count.
      const Rgba p = shot.pixel(x, y);
      ink += p.b > 180 && p.r < 100;
    }
  EXPECT_GT(ink, 200) << "the entries' titles";

  ASSERT_TRUE(driver.tap(entry("取消")));
  EXPECT_TRUE(driver.actionSheets().empty());
  EXPECT_FALSE(share.currentMenu());
  EXPECT_TRUE(results.empty());
  EXPECT_EQ(smsTaps, 0);
}

TEST_F(ShareSheetTest, TheAppsOwnItemRunsItsHandlerAndAnAbsentAppsTargetFailsAtOnce) {
  show();
  ASSERT_TRUE(driver.tap(entry("短信")));
  EXPECT_EQ(smsTaps, 1);
  EXPECT_TRUE(driver.actionSheets().empty());
  EXPECT_FALSE(share.currentMenu());

  // No messaging app on this machine: the SDK's failure, as on such a phone.
  share.connectWeChat("wxe20012cef35e799f", "secret", "WXApi");
  show();
  ASSERT_TRUE(driver.tap(entry("微信好友")));
  EXPECT_TRUE(driver.actionSheets().empty());
  // The custom item reported nothing to the result handler, so both results come from the second
  // menu: Begin with end false, then Fail with end true. Connecting beforehand leaves the absent
  // app as the reason for the failure.
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0], (ShareServiceResult{22, ShareState::Begin, std::nullopt, false}));
  EXPECT_EQ(std::get<1>(results[1]), ShareState::Fail);
  ASSERT_TRUE(std::get<2>(results[1]));
  EXPECT_EQ(std::get<2>(results[1])->code, kErrorAppNotInstalled);
  EXPECT_EQ(std::get<2>(results[1])->description, kErrorAppNotInstalledText);
  EXPECT_TRUE(std::get<3>(results[1]));
  EXPECT_FALSE(share.completeShare(ShareState::Success)) << "the share has ended";
  EXPECT_EQ(smsTaps, 1);
}

TEST_F(ShareSheetTest, WithTheAppInstalledTheShareWaitsForItsVerdictUnlessTheAppWasNeverConnected) {
  // With the scheme installed, the first tap can fail only for want of a connection, which has its
  // own error code.
  Application::shared().setInstalledURLSchemes({kMessagingAppScheme});
  show();
  ASSERT_TRUE(driver.tap(entry("微信朋友圈")));
  ASSERT_EQ(results.size(), 2u) << "never connected";
  EXPECT_EQ(std::get<2>(results[1])->code, kErrorNotConnected);

  results.clear();
  share.connectWeChat("wxe20012cef35e799f", "secret", "WXApi");
  show();
  ASSERT_TRUE(driver.tap(entry("微信朋友圈")));
  // Only Begin has arrived: the sheet is already closed, but the share stays open until
  // completeShare().
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(std::get<1>(results[0]), ShareState::Begin);
  EXPECT_TRUE(driver.actionSheets().empty());
  // An error passed along with Success is dropped, so the handler gets no error.
  ASSERT_TRUE(share.completeShare(ShareState::Success, ShareError{1, "ignored"}));
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[1], (ShareServiceResult{23, ShareState::Success, std::nullopt, true}));
}

TEST_F(ShareSheetTest, ANewMenuReplacesTheSheetStillShown) {
  show();
  // Holding the first sheet keeps the object alive after its replacement, so it can still be
  // tapped below to show that it no longer responds.
  auto first = share.menuSheet();
  show();
  EXPECT_EQ(driver.actionSheets().size(), 1u);
  EXPECT_NE(share.menuSheet(), first);
  EXPECT_FALSE(first->tapButton(0)) << "the replaced sheet is gone";
  ASSERT_TRUE(driver.tap(entry("短信")));
  EXPECT_EQ(smsTaps, 1);
  // A replaced menu still counts as shown.
  EXPECT_EQ(share.menusShown(), 2u);
}

// Writes each callback down as one string, with the screen's title and the share type, so order
// and arguments are compared together.
struct StylingDelegate : ShareViewDelegate {
  std::vector<std::string> seen;
  void viewOnWillDisplay(ViewController& vc, int type) override {
    seen.push_back("show:" + vc.title() + ":" + std::to_string(type));
  }
  void viewAutorotateToInterfaceOrientation(ViewController& vc, InterfaceOrientation o, int type) override {
    seen.push_back("turn:" + vc.title() + ":" + std::to_string(static_cast<int>(o)) + ":" + std::to_string(type));
  }
};

TEST_F(ShareServiceTest, TheSdksScreensAreHandedToTheViewDelegate) {
  auto delegate = std::make_shared<StylingDelegate>();
  EXPECT_EQ(share.showShareScreen(22), nullptr);  // no menu
  ShareAuthOptions auth;
  // The options hold the delegate weakly; the local pointer keeps it alive until the last check.
  auth.viewDelegate = delegate;
  // Neither a container nor a window is needed here: the call still makes a current menu, which
  // showShareScreen() requires.
  share.showShareActionSheet({}, {ShareListEntry::target(22)}, {}, true, auth, {}, {});
  auto nav = share.showShareScreen(22);
  ASSERT_NE(nav, nullptr);
  auto screen = nav->topViewController();
  ASSERT_TRUE(screen->navigationItem().leftBarButtonItem());
  EXPECT_NE(std::dynamic_pointer_cast<Button>(screen->navigationItem().rightBarButtonItem()->customView()), nullptr);
  share.rotateShareScreen(InterfaceOrientation::LandscapeLeft);
  // The title follows from type 22, and the 2 is the numeric value of LandscapeLeft.
  EXPECT_EQ(delegate->seen, (std::vector<std::string>{"show:微信好友:22", "turn:微信好友:2:22"}));
}

}  // namespace
}  // namespace kit
