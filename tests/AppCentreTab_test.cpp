// The application-centre tab against the stand-in, for a teacher and a parent: the
// installed strip, the banner, the recommended pages and their end, the tab's
// answers to a refusal and a transport failure, and the strip's geometry.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "appcentre/InternalApplicationDetailViewController.h"
#include "appcentre/InternalApplicationManageViewController.h"
#include "appcentre/InternalApplicationPurchaseViewController.h"
#include "appcentre/InternalApplicationViewController.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/image/ImageFetcher.h"
#include "kit/image/TestPictures.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/Application.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/Window.h"
#include "platform/Envelope.h"
#include "store/LoginUserUtil.h"
#include "store/sqliteADO.h"
#include "tests/CommandTableSupport.h"
#include "ui/WebViewViewController.h"

namespace hl::catalogue_test {
namespace {

constexpr const char* kAppTabAccount = "app-tab";

// The strip's geometry on a 320-point screen.
struct AppTabStripCase {
  std::size_t count;
  double headerHeight;
  kit::Rect lastTile;
  double contentWidth;
};

TEST(AppCentreTabStripTest, TilesFillPagesOfTwoRowsOfFour) {
  const std::vector<AppTabStripCase> cases = {
      {0, 0.01, kit::Rect(), 0},
      {4, 90, kit::Rect(240, 0, 80, 90), 320},
      {5, 180, kit::Rect(0, 90, 80, 90), 320},
      {8, 180, kit::Rect(240, 90, 80, 90), 320},
      {9, 180, kit::Rect(320, 0, 80, 90), 640},
      {17, 180, kit::Rect(640, 0, 80, 90), 960},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    EXPECT_DOUBLE_EQ(InternalApplicationViewController::installedHeaderHeight(c.count), c.headerHeight);
    EXPECT_DOUBLE_EQ(InternalApplicationViewController::stripContentWidth(c.count, 320), c.contentWidth);
    if (c.count == 0) continue;
    EXPECT_EQ(InternalApplicationViewController::tileFrame(c.count - 1, 320), c.lastTile);
  }
  // The twelfth tile is the last of the second page's first row.
  EXPECT_EQ(InternalApplicationViewController::tileFrame(11, 320), kit::Rect(560, 0, 80, 90));
}

class AppCentreTabTest : public CommandTableTest {
 protected:
  void SetUp() override {
    CommandTableTest::SetUp();
    for (const char* table : {"standin_app_purchases", "standin_app_grants", "standin_app_scores"}) {
      platform.store().execute(std::string("DELETE FROM ") + table);
    }
    kit::Application::shared().reset();
    kit::UserDefaults::standard().setString("account", kAppTabAccount);
    answerAds();
    window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
    window->makeKeyAndVisible();
    home = std::make_shared<kit::ViewController>();
    navigation = std::make_shared<kit::NavigationController>(home);
    navigation->setNavigationBarHidden(true);
    window->setRootViewController(navigation);
    driver.settle();
  }

  void TearDown() override {
    if (window) window->setRootViewController(nullptr);
    navigation.reset();
    home.reset();
    tab.reset();
    kit::UserDefaults::standard().removeObjectForKey(std::string("KEY_CURRENT_USER_TYPE_") + kAppTabAccount);
    platform.clearFaults();
    kit::testing::finishRequestsInFlight();
    driver.waitFor([] { return kit::image::ImageFetcher::shared().fetchCount() == 0; });
    kit::RunLoop::main().drain();
    kit::Application::shared().reset();
    window.reset();
    CommandTableTest::TearDown();
  }

  // The application centre's two advertisements, as the demo school answers them
  // for place "2", with pictures on the content server.
  void answerAds() {
    platform.registerCommand(standin::Service::Terminal, "getRollAds", [](const standin::CommandRequest& r) {
      if (r.param("radsType") != "2") return standin::Reply(kit::Json{{"ret", 1}, {"msg", "广告位置错误"}});
      const std::string content = "http://127.0.0.1:" + std::to_string(standin::testPlatform().ports().content);
      kit::Json ads = kit::Json::array();
      for (int n = 1; n <= 2; ++n) {
        ads.push_back({{"id", std::to_string(n)},
                       {"title", "应用广告" + std::to_string(n)},
                       {"url", content + "/tab-ads/" + std::to_string(n) + ".png"},
                       {"action", n == 1 ? content + "/tab-ads/page" : ""},
                       {"monitorParam", n == 1 ? "1" : "0"}});
      }
      return standin::Reply(kit::Json{{"ret", 0}, {"msg", ""}, {"data", ads}});
    });
    standin::CommandOptions open;
    open.access = standin::Access::Public;
    platform.registerCommand(
        standin::Service::Content, "/tab-ads/",
        [](const standin::CommandRequest& r) {
          if (r.path.find(".png") != std::string::npos) {
            return standin::Reply::raw(kit::image::testing::pngOf(32, 10), "image/png");
          }
          return standin::Reply::raw("<html><body>ad</body></html>", "text/html");
        },
        open);
  }

  void signInAs(bool teacher) {
    kit::UserDefaults::standard().setString(std::string("KEY_CURRENT_USER_TYPE_") + kAppTabAccount,
                                            teacher ? "1" : "2");
  }

  // The commands the stand-in received, in order.
  std::vector<std::string> commands(const char* only = nullptr) {
    std::vector<std::string> out;
    for (const auto& r : platform.received()) {
      auto command = r.field("commandtype");
      if (command && (!only || *command == only)) out.push_back(*command);
    }
    return out;
  }

  std::vector<std::string> pagesAsked() {
    std::vector<std::string> out;
    for (const auto& r : platform.received()) {
      if (r.field("commandtype") == std::optional<std::string>("getAppList")) out.push_back(r.field("page").value_or(""));
    }
    return out;
  }

  int waitingViews() const {
    int count = 0;
    for (const auto& hud : driver.findAllOf<kit::ProgressHUD>()) count += hud->isWaitingView() && !hud->isHiding();
    return count;
  }

  // Waits until nothing is in flight and no waiting view is left.
  void settleRequests() {
    kit::testing::finishRequestsInFlight();
    ASSERT_TRUE(driver.waitFor([&] { return waitingViews() == 0; }));
    driver.settle();
  }

  void openTab() {
    tab = std::make_shared<InternalApplicationViewController>();
    navigation->pushViewController(tab, false);
    driver.settle();
    ASSERT_TRUE(kit::RunLoop::main().runUntil(
        [&] { return tab->internalAppArr.size() == 10 && !tab->installedAppArr.empty(); }, 10.0));
    settleRequests();
  }

  std::shared_ptr<kit::Window> window;
  std::shared_ptr<kit::ViewController> home;
  std::shared_ptr<kit::NavigationController> navigation;
  std::shared_ptr<InternalApplicationViewController> tab;
  kit::UIDriver driver;
};

TEST_F(AppCentreTabTest, TeacherAndParentSeeTheirTitleStripBannerAndFirstPage) {
  for (bool teacher : {true, false}) {
    SCOPED_TRACE(teacher ? "teacher" : "parent");
    signInAs(teacher);
    platform.clearReceived();
    openTab();
    EXPECT_EQ(tab->title(), teacher ? "教学" : "学习");
    // Every user holds 101, 106 and 107: one row of three tiles.
    ASSERT_EQ(tab->installedAppArr.size(), 3u);
    ASSERT_TRUE(tab->topScrollView);
    EXPECT_EQ(tab->topScrollView->subviews().size(), 3u);
    EXPECT_TRUE(driver.findByText("成长档案"));
    EXPECT_DOUBLE_EQ(tab->heightForHeaderInSection(*tab->tableView(), 0), 90);
    // The banner has both advertisements, asked for at place "2".
    ASSERT_EQ(tab->rollAdsArr.size(), 2u);
    for (const auto& r : platform.received()) {
      if (r.field("commandtype") == std::optional<std::string>("getRollAds")) {
        EXPECT_EQ(r.field("radsType"), "2");
      }
    }
    // Ten rows, each with its introduction from `appDesc`, the paging at page 2.
    EXPECT_EQ(tab->tableView()->numberOfRowsInSection(1), 10);
    EXPECT_EQ(tab->internalAppArr[0]->appIntroduce, tab->internalAppArr[0]->appDesc);
    EXPECT_EQ(tab->recommendAppPage, 2);
    EXPECT_FALSE(tab->recommendAppNoMore);
    EXPECT_TRUE(driver.findByText("新的学习"));
    // The installed table now holds the walked list.
    EXPECT_EQ(sqliteADO::queryInstalledInternalApplication().size(), 3u);
    navigation->popToRootViewController(false);
    settleRequests();
  }
}

TEST_F(AppCentreTabTest, PullUpsBringPageTwoAShortPageThreeThenTheEndWithoutARequest) {
  signInAs(false);
  openTab();
  platform.clearReceived();
  tab->requestData(false);
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return tab->internalAppArr.size() == 20; }, 10.0));
  settleRequests();
  tab->requestData(false);
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return tab->internalAppArr.size() == 25; }, 10.0));
  settleRequests();
  EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"2", "3"}));
  EXPECT_TRUE(tab->recommendAppNoMore);
  // Each page was followed by the installed walk.
  EXPECT_EQ(commands("getMyAppList").size(), 2u);
  EXPECT_EQ(tab->internalAppArr[24]->appName, "课外应用125");

  platform.clearReceived();
  tab->requestData(false);
  ASSERT_TRUE(driver.findByText(InternalApplicationViewController::kNoMoreText));
  driver.advance(1.1);
  kit::testing::finishRequestsInFlight();
  EXPECT_TRUE(commands().empty()) << "the end sent a request";
  EXPECT_EQ(tab->internalAppArr.size(), 25u);

  // A pull-down starts again at page 1 and clears the end.
  tab->requestData(true);
  EXPECT_FALSE(tab->recommendAppNoMore);
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return tab->internalAppArr.size() == 10; }, 10.0));
  settleRequests();
  EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"1"}));
  EXPECT_EQ(tab->recommendAppPage, 2);
}

// Only teachers ("1") and parents ("2") are shown advertisements.
TEST_F(AppCentreTabTest, OtherSelectTypesAskForNoAdvertisement) {
  for (const char* type : {"3", "", "0"}) {
    SCOPED_TRACE(type);
    kit::UserDefaults::standard().setString(std::string("KEY_CURRENT_USER_TYPE_") + kAppTabAccount, type);
    platform.clearReceived();
    openTab();
    EXPECT_TRUE(commands("getRollAds").empty());
    EXPECT_TRUE(tab->rollAdsArr.empty());
    EXPECT_EQ(tab->title(), "学习");
    navigation->popToRootViewController(false);
    settleRequests();
  }
}

TEST_F(AppCentreTabTest, AnAdvertisementOpensItsPageAndOneWithoutAnAddressDoesNothing) {
  signInAs(true);
  openTab();
  ASSERT_EQ(tab->rollAdsArr.size(), 2u);
  tab->adsBtnThreeActionInstalledInternalApplicationDelegate(tab->rollAdsArr[1]);
  tab->adsBtnThreeActionInstalledInternalApplicationDelegate(std::nullopt);
  driver.settle();
  EXPECT_EQ(navigation->topViewController(), tab) << "an empty action opened a page";
  auto banner = std::dynamic_pointer_cast<InstalledInternalApplicationTableCell>(
      tab->tableView()->cellForRowAtIndexPath(kit::IndexPath::forRow(0, 0)));
  ASSERT_TRUE(banner);
  ASSERT_TRUE(driver.tap(banner->adsBtnTwo));
  driver.advance(kit::ViewController::kTransitionDuration + 0.1);
  auto page = std::dynamic_pointer_cast<WebViewViewController>(navigation->topViewController());
  ASSERT_TRUE(page);
  settleRequests();
}

TEST_F(AppCentreTabTest, APurchaseElsewhereReloadsTheTabAndItsStrip) {
  signInAs(false);
  openTab();
  ASSERT_EQ(tab->installedAppArr.size(), 3u);
  // The stand-in records 102 as bought, as its purchase does.
  platform.store().execute("INSERT INTO standin_app_purchases (userId, appId, openid) VALUES (?, ?, ?)",
                           {std::string(kUserId), 102, std::string("open-102-bought")});
  platform.clearReceived();
  kit::NotificationCenter::defaultCenter().post(InternalApplicationPurchaseSuccess);
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return tab->installedAppArr.size() == 4; }, 10.0));
  settleRequests();
  EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"1"}));
  EXPECT_EQ(tab->installedAppArr[1]->appName, "同步课堂");
  EXPECT_EQ(tab->topScrollView->subviews().size(), 4u);
}

// Every request of the tab ends its waiting view; the list keeps what it had and a
// pull-down afterwards loads again.
TEST_F(AppCentreTabTest, FailedLoadsEndTheirSpinnersKeepTheListAndShowTheirTip) {
  struct Case {
    const char* name;
    const char* command;
    standin::CommandFault fault;
    std::string tip;
  };
  const std::vector<Case> cases = {
      {"list refused", "getAppList", standin::CommandFault::refuse(3, "列表暂停"), "列表暂停"},
      {"list transport failure", "getAppList", standin::CommandFault::fail(), "请求失败"},
      {"installed refused", "getMyAppList", standin::CommandFault::refuse(3, "应用暂停"), "应用暂停"},
      {"installed transport failure", "getMyAppList", standin::CommandFault::fail(), "通讯失败，请检查网络是否正常！"},
  };
  signInAs(true);
  openTab();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform.injectFault(standin::Service::Terminal, c.command, c.fault);
    tab->requestData(true);
    ASSERT_TRUE(driver.waitFor([&] { return driver.findByText(c.tip) != nullptr; })) << "no tip " << c.tip;
    settleRequests();
    EXPECT_EQ(waitingViews(), 0);
    EXPECT_EQ(tab->internalAppArr.size(), 10u);
    EXPECT_EQ(tab->installedAppArr.size(), 3u);
    platform.clearFaults();
    driver.advance(2.0);
  }
}

// An expired session reaches the installed walk (the list itself carries no token):
// the spinner ends and the frame returns to its root.
TEST_F(AppCentreTabTest, AnExpiredSessionEndsTheSpinner) {
  signInAs(true);
  openTab();
  platform.store().expireSession(session.token);
  tab->requestData(true);
  ASSERT_TRUE(driver.waitFor([&] { return platform.received().size() > 0 && waitingViews() == 0; }));
  settleRequests();
  EXPECT_EQ(waitingViews(), 0);
  EXPECT_EQ(tab->installedAppArr.size(), 3u);
  kit::UserDefaults::standard().removeObjectForKey("KEY_IS_OUTDEATE_TOKEN");
}

// The management page deletes the user's real rows of the installed table, which the
// tab wrote after its walk; the page's list is a copy and the tab keeps its own.
TEST_F(AppCentreTabTest, ManagementDeletesTheTappedRowsAndLeavesTheMiddleOne) {
  signInAs(true);
  openTab();
  ASSERT_EQ(tab->installedAppArr.size(), 3u);
  tab->manageBtnAction();
  driver.advance(kit::ViewController::kTransitionDuration + 0.1);
  auto manage = std::dynamic_pointer_cast<InternalApplicationManageViewController>(navigation->topViewController());
  ASSERT_TRUE(manage);
  driver.settle();
  auto tapDelete = [&](int row) {
    auto cell = std::dynamic_pointer_cast<InternalApplicationManageTableViewCell>(
        manage->applicationManageTableview->cellForRowAtIndexPath(kit::IndexPath::forRow(row, 0)));
    ASSERT_TRUE(cell);
    ASSERT_TRUE(driver.tap(cell->deleteBtn));
    driver.advance(0.5);
  };
  tapDelete(0);  // 成长档案 (101)
  tapDelete(1);  // the last of the three, now second: 作业本 (107)
  ASSERT_EQ(manage->manageArr.size(), 1u);
  EXPECT_EQ(manage->manageArr[0]->lastDataId, "106");
  EXPECT_EQ(manage->applicationManageTableview->numberOfRowsInSection(0), 1);
  const auto left = sqliteADO::queryInstalledInternalApplication();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].lastDataId, "106");
  EXPECT_EQ(tab->installedAppArr.size(), 3u) << "the tab's own list changed";
}

}  // namespace
}  // namespace hl::catalogue_test
