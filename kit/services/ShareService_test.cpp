#include "kit/services/ShareService.h"

#include <gtest/gtest.h>

#include "kit/services/ServiceJournal.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/NavigationController.h"

namespace kit {
namespace {

class ShareServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ShareService::shared().reset();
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
  share.connectWeChat("wx6c2f4e91b07a3d58", "9e4b1f7c2a6d3e80b5c19f2d7a4e6b31", "WXApi");
  share.connectSMS();
  EXPECT_TRUE(share.isConnected(shareType::WeixiSession));
  EXPECT_TRUE(share.isConnected(shareType::WeixiTimeline));
  EXPECT_TRUE(share.isConnected(shareType::SMS));
  EXPECT_TRUE(share.hasWeChatSecret());
  EXPECT_EQ(ServiceJournal::shared().names(),
            (std::vector<std::string>{"share.registerApp", "share.connectWeChat", "share.connectSMS"}));
  for (const ServiceCall& c : ServiceJournal::shared().calls()) {
    EXPECT_EQ(c.arguments.dump().find("9e4b1f7c"), std::string::npos) << c.name();
  }
}

TEST_F(ShareServiceTest, ConnectionsWithoutTheirKeysAreRefused) {
  share.registerApp("");
  share.connectWeChat("wx6c2f4e91b07a3d58", "", "WXApi");
  EXPECT_EQ(share.appKey(), "");
  EXPECT_FALSE(share.isConnected(shareType::WeixiSession));
}

TEST_F(ShareServiceTest, OnlyCallbacksOfTheConnectedMessagingAppAreHandled) {
  RecordingWx wx;
  EXPECT_FALSE(share.handleOpenURL("wx6c2f4e91b07a3d58://oauth?code=1", &wx));  // not connected yet
  share.connectWeChat("wx6c2f4e91b07a3d58", "secret", "WXApi");
  EXPECT_TRUE(share.handleOpenURL("WX6C2F4E91B07A3D58://platformId=wechat?ret=0&state=a%20b", "app", nullptr, &wx));
  EXPECT_FALSE(share.handleOpenURL("otherapp://anything", &wx));
  EXPECT_FALSE(share.handleOpenURL("no scheme at all", &wx));
  ASSERT_EQ(wx.responses.size(), 1u);
  EXPECT_EQ(wx.responses[0], (Json{{"ret", "0"}, {"state", "a b"}}));
  EXPECT_EQ(share.handledURLs().size(), 4u);
}

TEST_F(ShareServiceTest, AMenuRunsCustomItemsAndReportsTheSdksResult) {
  int smsTaps = 0;
  auto sms = std::make_shared<CustomShareItem>(CustomShareItem{"短信", "share_msg_image", [&] { ++smsTaps; }});
  std::vector<std::tuple<int, ShareState, std::optional<ShareError>, bool>> results;
  ShareContent content{"标题", "", "http://img", "标题", "http://page", "desc", publishContentMediaType::News};
  auto show = [&] {
    share.showShareActionSheet({}, {ShareListEntry::target(22), ShareListEntry::target(23), ShareListEntry::item(sms)},
                               content, true, {}, {},
                               [&](int type, ShareState state, const std::optional<ShareError>& error, bool end) {
                                 results.emplace_back(type, state, error, end);
                               });
  };
  show();
  ASSERT_TRUE(share.currentMenu());
  EXPECT_EQ(share.currentMenu()->titles(), (std::vector<std::string>{"微信好友", "微信朋友圈", "短信"}));
  EXPECT_FALSE(share.chooseEntry(3));
  EXPECT_FALSE(share.completeShare(ShareState::Success));  // nothing under way

  ASSERT_TRUE(share.chooseEntry(2));
  EXPECT_EQ(smsTaps, 1);
  EXPECT_FALSE(share.currentMenu());

  show();
  ASSERT_TRUE(share.chooseEntry(1));
  ASSERT_TRUE(share.completeShare(ShareState::Fail, ShareError{-22003, "未安装客户端"}));
  show();
  ASSERT_TRUE(share.chooseEntry(0));
  ASSERT_TRUE(share.completeShare(ShareState::Success, ShareError{1, "ignored"}));

  ASSERT_EQ(results.size(), 4u);
  EXPECT_EQ(std::get<1>(results[0]), ShareState::Begin);
  EXPECT_FALSE(std::get<3>(results[0]));
  EXPECT_EQ(std::get<0>(results[1]), 23);
  EXPECT_EQ(std::get<1>(results[1]), ShareState::Fail);
  ASSERT_TRUE(std::get<2>(results[1]));
  EXPECT_EQ(std::get<2>(results[1])->code, -22003);
  EXPECT_EQ(std::get<2>(results[1])->description, "未安装客户端");
  EXPECT_EQ(std::get<1>(results[3]), ShareState::Success);
  EXPECT_FALSE(std::get<2>(results[3]));  // a success carries no error
  EXPECT_TRUE(std::get<3>(results[3]));
  EXPECT_EQ(share.menusShown(), 3u);
}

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
  auth.viewDelegate = delegate;
  share.showShareActionSheet({}, {ShareListEntry::target(22)}, {}, true, auth, {}, {});
  auto nav = share.showShareScreen(22);
  ASSERT_NE(nav, nullptr);
  auto screen = nav->topViewController();
  ASSERT_TRUE(screen->navigationItem().leftBarButtonItem());
  EXPECT_NE(std::dynamic_pointer_cast<Button>(screen->navigationItem().rightBarButtonItem()->customView()), nullptr);
  share.rotateShareScreen(InterfaceOrientation::LandscapeLeft);
  EXPECT_EQ(delegate->seen, (std::vector<std::string>{"show:微信好友:22", "turn:微信好友:2:22"}));
}

}  // namespace
}  // namespace kit
