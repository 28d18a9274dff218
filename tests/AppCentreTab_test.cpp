// The application-centre tab against the stand-in, for a teacher and a parent: the
// installed strip, the banner, the recommended pages and their end, the tab's
// answers to a refusal and a transport failure, and the strip's geometry; the
// detail page a row opens, its screenshots and preview, and buying from it; the
// service purchase page's way back to the home-school pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/MainTabBarViewController.h"
#include "app/SideslipViewController.h"
#include "appcentre/GroupApplicationAuthorizationViewController.h"
#include "appcentre/HomeSchoolPurchaseWebViewController.h"
#include "appcentre/InternalApplicationDetailViewController.h"
#include "appcentre/InternalApplicationManageViewController.h"
#include "appcentre/InternalApplicationPurchaseViewController.h"
#include "appcentre/InternalApplicationViewController.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Paths.h"
#include "kit/image/ImageFetcher.h"
#include "kit/image/TestPictures.h"
#include "kit/render/Renderer.h"
#include "kit/services/AnalyticsService.h"
#include "kit/sim/ScriptRunner.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/SwipeGestureRecognizer.h"
#include "kit/ui/Application.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/Window.h"
#include "messages/PHomeworkListViewController.h"
#include "platform/Envelope.h"
#include "standin/AppCentreCommands.h"
#include "standin/Directory.h"
#include "ui/FontSizeUtil.h"
#include "store/LoginUserUtil.h"
#include "store/sqliteADO.h"
#include "ui/LumoImageView.h"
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
  // for place "2", with pictures on the content server; the first opens `firstAction`
  // when given, else a page of the content server.
  void answerAds(const std::string& firstAction = "") {
    platform.registerCommand(standin::Service::Terminal, "getRollAds", [firstAction](const standin::CommandRequest& r) {
      if (r.param("radsType") != "2") return standin::Reply(kit::Json{{"ret", 1}, {"msg", "广告位置错误"}});
      const std::string content = "http://127.0.0.1:" + std::to_string(standin::testPlatform().ports().content);
      kit::Json ads = kit::Json::array();
      for (int n = 1; n <= 2; ++n) {
        ads.push_back({{"id", std::to_string(n)},
                       {"title", "应用广告" + std::to_string(n)},
                       {"url", content + "/tab-ads/" + std::to_string(n) + ".png"},
                       {"action", n == 1 ? (firstAction.empty() ? content + "/tab-ads/page" : firstAction) : ""},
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

  // A finger pulls the tab's list up from its foot (the next page) or down from its
  // top (the first page again).
  bool pullUp() { return driver.pullUp(tab->tableView()); }
  bool pullDown() { return driver.pullDown(tab->tableView()); }

  template <class Screen>
  std::shared_ptr<Screen> topAs() const {
    return std::dynamic_pointer_cast<Screen>(navigation->topViewController());
  }

  // A finger's drag of `dx` points across the middle of `view`, through the window's
  // hit-testing, as the script runner's "drag" does (the driver's own drag moves a
  // scroll view directly).
  bool dragAcross(kit::View& view, double dx) {
    const kit::Rect b = view.bounds();
    const kit::Point centre = view.convertToWindow({b.midX(), b.midY()});
    kit::sim::ScriptRunner runner(kit::paths::join(kit::paths::tmp(), "shots"));
    const bool ok = runner.run("drag " + std::to_string(centre.x) + " " + std::to_string(centre.y) + " " +
                               std::to_string(dx) + " 0\n")
                        .ok;
    driver.settle();
    return ok;
  }

  // Taps recommended row `row` and waits for the detail page's first answer.
  std::shared_ptr<InternalApplicationDetailViewController> openDetail(int row) {
    EXPECT_TRUE(driver.tapRow(tab->tableView(), kit::IndexPath::forRow(row, 1)));
    driver.advance(kit::ViewController::kTransitionDuration + 0.1);
    auto detail = topAs<InternalApplicationDetailViewController>();
    if (!detail) return nullptr;
    EXPECT_TRUE(kit::RunLoop::main().runUntil([&] { return detail->detail != nullptr; }, 10.0));
    settleRequests();
    return detail;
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
  ASSERT_TRUE(pullUp());
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return tab->internalAppArr.size() == 20; }, 10.0));
  settleRequests();
  ASSERT_TRUE(pullUp());
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return tab->internalAppArr.size() == 25; }, 10.0));
  settleRequests();
  EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"2", "3"}));
  EXPECT_TRUE(tab->recommendAppNoMore);
  // Each page was followed by the installed walk.
  EXPECT_EQ(commands("getMyAppList").size(), 2u);
  EXPECT_EQ(tab->internalAppArr[24]->appName, "课外应用125");

  platform.clearReceived();
  ASSERT_TRUE(pullUp());
  ASSERT_TRUE(driver.findByText(InternalApplicationViewController::kNoMoreText));
  driver.advance(1.1);
  kit::testing::finishRequestsInFlight();
  EXPECT_TRUE(commands().empty()) << "the end sent a request";
  EXPECT_EQ(tab->internalAppArr.size(), 25u);

  // A pull-down starts again at page 1 and clears the end.
  ASSERT_TRUE(pullDown());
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
  auto banner = std::dynamic_pointer_cast<InstalledInternalApplicationTableCell>(
      tab->tableView()->cellForRowAtIndexPath(kit::IndexPath::forRow(0, 0)));
  ASSERT_TRUE(banner);
  // The second half shows the advertisement without an address: nothing opens.
  ASSERT_EQ(banner->adsArr.size(), 2u);
  ASSERT_TRUE(driver.tap(banner->adsBtnThree));
  driver.settle();
  EXPECT_EQ(navigation->topViewController(), tab) << "an empty action opened a page";
  // A banner of one advertisement: its second half opens nothing.
  const auto ads = banner->adsArr;
  banner->adsArr.resize(1);
  ASSERT_TRUE(driver.tap(banner->adsBtnThree));
  driver.settle();
  EXPECT_EQ(navigation->topViewController(), tab) << "a half without an advertisement opened a page";
  banner->adsArr = ads;
  ASSERT_TRUE(driver.tap(banner->adsBtnTwo));
  driver.advance(kit::ViewController::kTransitionDuration + 0.1);
  auto page = std::dynamic_pointer_cast<WebViewViewController>(navigation->topViewController());
  ASSERT_TRUE(page);
  settleRequests();
}

// The side menu's delegate as the tab sees it.
class AppTabMenuRecorder : public BaseViewControllerDelegate {
 public:
  void onShowLeftView() override { ++left; }
  void onshowMainView() override { ++main; }
  int left = 0;
  int main = 0;
};

TEST_F(AppCentreTabTest, TheFirstBannerHalfTheSwipesAndTheUnusedMembersDoWhatTheySay) {
  signInAs(true);
  openTab();
  EXPECT_EQ(tab->internalNum, 20);
  ASSERT_EQ(tab->rollAdsArr.size(), 2u);

  // The banner's first half opens the first advertisement; with no advertisement it
  // opens nothing.
  auto banner = std::dynamic_pointer_cast<InstalledInternalApplicationTableCell>(
      tab->tableView()->cellForRowAtIndexPath(kit::IndexPath::forRow(0, 0)));
  ASSERT_TRUE(banner);
  const auto ads = banner->adsArr;
  banner->adsArr.clear();
  ASSERT_TRUE(driver.tap(banner->adsBtnTwo));
  driver.settle();
  EXPECT_EQ(navigation->topViewController(), tab);
  banner->adsArr = ads;
  ASSERT_TRUE(driver.tap(banner->adsBtnTwo));
  driver.advance(kit::ViewController::kTransitionDuration + 0.1);
  auto page = std::dynamic_pointer_cast<WebViewViewController>(navigation->topViewController());
  ASSERT_TRUE(page);
  settleRequests();
  navigation->popToViewController(tab, false);
  driver.settle();

  // The avatar's side menu goes to mDelegate, the main view to the base's m_delegate.
  auto menu = std::make_shared<AppTabMenuRecorder>();
  tab->mDelegate = menu;
  tab->m_delegate = menu;
  // A leftward swipe is nobody's: the main view is not asked for.
  ASSERT_TRUE(driver.swipe(tab->view(), kit::swipe::Left));
  EXPECT_EQ(menu->main, 0);
  EXPECT_EQ(menu->left, 0);
  // A rightward swipe across the page opens the side menu.
  ASSERT_TRUE(driver.swipe(tab->view(), kit::swipe::Right));
  EXPECT_EQ(menu->left, 1);
  EXPECT_EQ(menu->main, 0);

  // The sample list: 49 numbered records in place of the recommended ones.
  tab->createTestData();
  ASSERT_EQ(tab->internalAppArr.size(), 49u);
  EXPECT_EQ(tab->internalAppArr.front()->appName, "应用1");
  EXPECT_EQ(tab->internalAppArr.back()->appName, "应用49");
  // The picture views are made once; the fourth lies in the strip's scroll view.
  EXPECT_EQ(tab->scrollImageViewOne(), tab->scrollImageViewOne());
  EXPECT_NE(tab->scrollImageViewOne(), tab->scrollImageViewTwo());
  auto fourth = tab->scrollImageViewFour();
  ASSERT_TRUE(tab->topScrollView);
  EXPECT_EQ(fourth->superview(), tab->topScrollView);
  EXPECT_EQ(tab->scrollImageViewThree()->superview(), nullptr);

  // The list runs from under the bar to the tab bar, on old systems too.
  EXPECT_EQ(tab->tableView()->frame(), kit::Rect(0, 64, 320, 568 - 113));
  const kit::Json keptVersion = kit::Config::shared().value("device.systemVersion");
  kit::Config::shared().set("device.systemVersion", "6.1");
  auto old = std::make_shared<InternalApplicationViewController>();
  old->view();
  kit::Config::shared().set("device.systemVersion", keptVersion.is_null() ? kit::Json("8.0") : keptVersion);
  EXPECT_EQ(old->tableView()->frame(), kit::Rect(0, 64, 320, 568 - 133));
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
    ASSERT_TRUE(pullDown());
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
  ASSERT_TRUE(pullDown());
  ASSERT_TRUE(driver.waitFor([&] { return platform.received().size() > 0 && waitingViews() == 0; }));
  settleRequests();
  EXPECT_EQ(waitingViews(), 0);
  EXPECT_EQ(tab->installedAppArr.size(), 3u);
  kit::UserDefaults::standard().removeObjectForKey("KEY_IS_OUTDEATE_TOKEN");
}

// "管理" opens the management page, which deletes the user's real rows of the
// installed table, which the tab wrote after its walk; the page's list is a copy and
// the tab keeps its own.
TEST_F(AppCentreTabTest, ManagementDeletesTheTappedRowsAndLeavesTheMiddleOne) {
  signInAs(true);
  openTab();
  ASSERT_EQ(tab->installedAppArr.size(), 3u);
  // "管理" sits at the right end of the tab's bar.
  EXPECT_EQ(tab->manageBtn->frame(), kit::Rect(320 - 60, 30, 60, 23.5));
  ASSERT_TRUE(driver.tap(tab->manageBtn));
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

// --- The installed strip's tiles ------------------------------------------------------------------

// A tile opens its application by the tiles' road: no title, the points for an
// opening and never the usage event.
class AppCentreTileTest : public AppCentreTabTest {
 protected:
  void SetUp() override {
    AppCentreTabTest::SetUp();
    kit::AnalyticsService::shared().reset();
  }

  // The tile of the installed application `id`, as the strip shows it.
  std::shared_ptr<kit::View> tileOf(const std::string& id) {
    for (std::size_t i = 0; i < tab->installedAppArr.size(); ++i) {
      if (tab->installedAppArr[i]->lastDataId != id) continue;
      for (const auto& tile : tab->topScrollView->subviews())
        if (tile->tag() == static_cast<int>(i)) return tile;
    }
    return nullptr;
  }

  int openEvents() const {
    int n = 0;
    for (const auto& e : kit::AnalyticsService::shared().events()) n += e.eventId == "openAppClick";
    return n;
  }

  int points(const std::string& id) {
    kit::testing::finishRequestsInFlight();
    return standin::appCentreScoresOf(platform.store(), kUserId, id);
  }
};

TEST_F(AppCentreTileTest, DeviceAppTilesLaunchWithTheTokenOrOpenTheDownloadPage) {
  signInAs(false);
  openTab();
  auto& application = kit::Application::shared();
  // 班级书架 (106): its launcher is allowed and installed; it asks for its token.
  ASSERT_TRUE(driver.tap(tileOf("106")));
  ASSERT_EQ(application.openedURLs().size(), 1u);
  EXPECT_EQ(application.openedURLs().back(), std::string("hlclassbook://open?appToken=open-106-") + kUserId);
  EXPECT_EQ(points("106"), 1);
  // 作业本 (107) is not installed: its download page, without the token or points.
  ASSERT_TRUE(driver.tap(tileOf("107")));
  ASSERT_EQ(application.openedURLs().size(), 2u);
  EXPECT_EQ(application.openedURLs().back(), tab->installedAppArr[2]->appUrl.value_or("?"));
  EXPECT_NE(application.openedURLs().back().find("/apps/107/download"), std::string::npos);
  EXPECT_EQ(points("107"), 0);
  EXPECT_EQ(navigation->topViewController(), tab);
  EXPECT_EQ(openEvents(), 0) << "a tile logged the usage event";
}

TEST_F(AppCentreTileTest, AWebAppTileOpensItsPageWithTheToken) {
  signInAs(true);
  openTab();
  ASSERT_TRUE(driver.tap(tileOf("101")));
  driver.advance(kit::ViewController::kTransitionDuration + 0.1);
  auto page = topAs<WebViewViewController>();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->pageRequest().body, std::string("appToken=open-101-") + kUserId);
  EXPECT_EQ(points("101"), 1);
  EXPECT_EQ(openEvents(), 0);
  settleRequests();
}

// A company application's tile asks for a grant every time; a refused grant opens
// nothing, shows nothing and counts nothing, and the same tile opens once granted.
TEST_F(AppCentreTileTest, ACompanyTileOpensOnlyAfterItsGrant) {
  platform.store().execute("INSERT INTO standin_app_grants (userId, appId, accesstoken) VALUES (?, ?, ?)",
                           {std::string(kUserId), 105, std::string("")});
  signInAs(false);
  openTab();
  ASSERT_TRUE(tileOf("105"));
  platform.injectFault(standin::Service::Terminal, "companyAppGrant", standin::CommandFault::refuse(1, "暂停服务"));
  platform.clearReceived();
  ASSERT_TRUE(driver.tap(tileOf("105")));
  kit::testing::finishRequestsInFlight();
  driver.advance(kit::ViewController::kTransitionDuration + 0.1);
  EXPECT_EQ(commands("companyAppGrant").size(), 1u);
  EXPECT_EQ(navigation->topViewController(), tab) << "a refused grant opened a page";
  EXPECT_FALSE(driver.findByText("暂停服务"));
  EXPECT_EQ(points("105"), 0);

  platform.clearFaults();
  ASSERT_TRUE(driver.tap(tileOf("105")));
  ASSERT_TRUE(kit::RunLoop::main().runUntil(
      [&] { return topAs<GroupApplicationAuthorizationViewController>() != nullptr; }, 10.0));
  auto page = topAs<GroupApplicationAuthorizationViewController>();
  EXPECT_EQ(page->actionUrl(), tab->installedAppArr[1]->appLauncherUrl.value_or("?"));
  EXPECT_EQ(points("105"), 1);
  EXPECT_EQ(openEvents(), 0) << "a tile logged the usage event";
  driver.settle();
  settleRequests();
}

// --- The detail page ------------------------------------------------------------------------------

TEST_F(AppCentreTabTest, ARowOpensItsDetailWithThreeScreenshotsAndAScreenshotOpensThePreviewAtIt) {
  signInAs(false);
  openTab();
  // 同步课堂 (102), monthly, is the second row.
  auto detail = openDetail(1);
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->appid, "102");
  EXPECT_EQ(detail->price_type, "2");
  EXPECT_EQ(detail->title(), "学习详情");
  EXPECT_EQ(detail->appPrizeLabel->text(), "¥5/月");
  EXPECT_TRUE(driver.findByText("下载：714"));
  EXPECT_TRUE(driver.findByText("学习介绍"));
  EXPECT_TRUE(driver.findByText("学习信息"));
  EXPECT_EQ(detail->producerLabel->text(), "示范科技");
  EXPECT_EQ(detail->versionLabel->text(), "1.0.102");
  EXPECT_EQ(waitingViews(), 0);

  ASSERT_EQ(detail->previewImgs.size(), 3u);
  EXPECT_NE(detail->previewImgs[2].find("/apps/102/shot3.png"), std::string::npos);
  auto strip = detail->previewTabelView;
  EXPECT_FALSE(strip->leftFadeView()) << "the application-centre look has no fades";
  ASSERT_EQ(strip->pageViews().size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    ASSERT_TRUE(strip->pageViews()[i]) << i;
    EXPECT_EQ(strip->pageViews()[i]->frame().x(), 220.0 * static_cast<double>(i));
    EXPECT_EQ(strip->pageViews()[i]->frame().width(), 220);
  }
  EXPECT_EQ(strip->scrollView()->contentSize().width, 660);

  // The third screenshot, scrolled into view, opens the preview at the third page.
  ASSERT_TRUE(driver.scrollTo(strip->scrollView(), {340, 0}));
  driver.settle();
  std::shared_ptr<kit::View> third;
  for (const auto& sub : strip->pageViews()[2]->subviews())
    if (sub->accessibilityLabel() == "preview-2") third = sub;
  ASSERT_TRUE(third);
  ASSERT_TRUE(driver.tap(third));
  driver.advance(kit::ViewController::kTransitionDuration + 0.1);
  auto preview = topAs<InternalApplicationPreviewController>();
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->numberofPages, 3);
  EXPECT_EQ(preview->imageUrls, detail->previewImgs);
  EXPECT_EQ(preview->pageControl->numberOfPages(), 3);
  EXPECT_EQ(preview->pageControl->currentPage(), 2);
  EXPECT_EQ(preview->pagesView->contentOffset().x, 640);
  EXPECT_FALSE(preview->pageControl->isUserInteractionEnabled());
  ASSERT_TRUE(driver.drag(preview->pagesView, {320, 0}));  // back one page
  EXPECT_EQ(preview->pageControl->currentPage(), 1);

  // A tap on the picture goes back; the page fetches again as it comes back.
  platform.clearReceived();
  std::shared_ptr<kit::View> page;
  for (const auto& sub : preview->pagesView->subviews())
    if (sub->accessibilityLabel() == "preview-page-1") page = sub;
  ASSERT_TRUE(page);
  ASSERT_TRUE(driver.tap(page));
  driver.advance(kit::ViewController::kTransitionDuration + 0.1);
  EXPECT_EQ(navigation->topViewController(), detail);
  settleRequests();
  EXPECT_EQ(commands("getAppDetail").size(), 1u);
}

// The screenshot strip turns under a finger dragged across it, as the window's mouse
// and the scripted "drag" move it, and back again.
TEST_F(AppCentreTabTest, ADragAcrossTheScreenshotsTurnsTheStrip) {
  signInAs(false);
  openTab();
  auto detail = openDetail(1);
  ASSERT_TRUE(detail);
  auto strip = detail->previewTabelView;
  ASSERT_EQ(strip->pageViews().size(), 3u);
  const double tableOffset = detail->tableview->contentOffset().y;
  auto drag = [&](double dx) { return dragAcross(*strip, dx); };
  ASSERT_TRUE(drag(-220));
  EXPECT_EQ(strip->scrollView()->contentOffset().x, 220);
  EXPECT_EQ(strip->currentPageIndex(), 1u);
  EXPECT_EQ(detail->tableview->contentOffset().y, tableOffset) << "the page itself stays";
  ASSERT_TRUE(drag(-220));
  EXPECT_EQ(strip->scrollView()->contentOffset().x, 340) << "the last screenshot ends at the right edge";
  ASSERT_TRUE(drag(440));
  EXPECT_EQ(strip->scrollView()->contentOffset().x, 0);
}

// The strip as a person sees it turn, on the detail as the app opens it: the tab of
// the tab bar inside the side menu's frame, the detail pushed on the frame's own
// navigation, the finger's drag through the window; the screenshot at the left edge
// is another picture after the drag.
TEST_F(AppCentreTabTest, ADragInsideTheAppsFrameBringsTheNextScreenshotIntoView) {
  signInAs(false);
  auto tabs = std::make_shared<MainTabBarViewController>();
  auto frame = std::make_shared<SideslipViewController>(nullptr, tabs, nullptr, nullptr, kAppTabAccount);
  navigation->pushViewController(frame, false);
  driver.settle();
  auto inner = frame->mainNavigationController();
  ASSERT_TRUE(inner);
  tabs->selectWithIndex(3);
  driver.settle();
  tab = std::dynamic_pointer_cast<InternalApplicationViewController>(tabs->selectedViewController());
  ASSERT_TRUE(tab);
  ASSERT_TRUE(kit::RunLoop::main().runUntil(
      [&] { return tab->internalAppArr.size() == 10 && !tab->installedAppArr.empty(); }, 10.0));
  settleRequests();
  ASSERT_TRUE(driver.tapRow(tab->tableView(), kit::IndexPath::forRow(1, 1)));
  driver.advance(kit::ViewController::kTransitionDuration + 0.1);
  auto detail = std::dynamic_pointer_cast<InternalApplicationDetailViewController>(inner->topViewController());
  ASSERT_TRUE(detail);
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return detail->detail != nullptr; }, 10.0));
  // (Not settleRequests: it would drop the screenshots on their way.)
  ASSERT_TRUE(driver.waitFor([&] { return waitingViews() == 0; }));

  auto strip = detail->previewTabelView;
  ASSERT_EQ(strip->pageViews().size(), 3u);
  // The screenshot at the left edge shows its picture, not the placeholder.
  auto picturesShown = [&] {
    const auto& page = strip->pageViews().at(strip->currentPageIndex());
    if (!page) return false;
    for (const auto& sub : page->subviews()) {
      auto picture = std::dynamic_pointer_cast<LumoImageView>(sub);
      if (picture) return picture->image() && picture->image() != picture->placeholderImage();
    }
    return false;
  };
  ASSERT_TRUE(driver.waitFor(picturesShown));
  // The middle of the left-edge screenshot as drawn.
  kit::render::Renderer renderer;
  kit::render::Options options;
  options.scale = 1;
  auto leftEdgeColour = [&] {
    driver.settle();
    const kit::render::Picture drawn = renderer.drawView(*strip, options);
    return drawn.pixel(static_cast<int>(InternalApplicationDetailViewController::kColumnWidth / 2),
                       drawn.height() / 2);
  };
  const auto first = leftEdgeColour();

  const double tableOffset = detail->tableview->contentOffset().y;
  auto drag = [&](double dx) { return dragAcross(*strip, dx); };
  ASSERT_TRUE(drag(-InternalApplicationDetailViewController::kColumnWidth));
  EXPECT_EQ(strip->scrollView()->contentOffset().x, InternalApplicationDetailViewController::kColumnWidth);
  EXPECT_EQ(strip->currentPageIndex(), 1u);
  EXPECT_EQ(detail->tableview->contentOffset().y, tableOffset) << "the page itself stays";
  ASSERT_TRUE(driver.waitFor(picturesShown));
  const auto second = leftEdgeColour();
  EXPECT_NE(std::tie(second.r, second.g, second.b), std::tie(first.r, first.g, first.b))
      << "the second screenshot looks like the first";

  // And back: the first screenshot again, the detail still on top.
  ASSERT_TRUE(drag(InternalApplicationDetailViewController::kColumnWidth));
  EXPECT_EQ(strip->scrollView()->contentOffset().x, 0);
  EXPECT_EQ(inner->topViewController(), detail);
  ASSERT_TRUE(driver.waitFor(picturesShown));
  const auto again = leftEdgeColour();
  EXPECT_EQ(std::tie(again.r, again.g, again.b), std::tie(first.r, first.g, first.b));
  settleRequests();
}

TEST_F(AppCentreTabTest, BuyingFromTheDetailPageShowsOpenThereAndTheApplicationInTheStrip) {
  constexpr const char* kPhone = "13800000002";
  signInAs(false);
  openTab();
  ASSERT_EQ(tab->installedAppArr.size(), 3u);
  auto detail = openDetail(1);
  ASSERT_TRUE(detail);
  ASSERT_TRUE(driver.tap(detail->downloadBtn));
  driver.advance(kit::ViewController::kTransitionDuration + 0.1);
  auto purchase = topAs<InternalApplicationPurchaseViewController>();
  ASSERT_TRUE(purchase);
  ASSERT_TRUE(driver.typeText(purchase->telNumField, ""));
  for (int i = 0; i < 40 && !purchase->telNumField->text().empty(); ++i) driver.deleteBackward(purchase->telNumField);
  ASSERT_TRUE(driver.typeText(purchase->telNumField, kPhone));
  ASSERT_TRUE(driver.tap(purchase->getCodeBtn));
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return purchase->isCountingDown(); }, 10.0));
  ASSERT_TRUE(driver.tapAlertButton("好"));
  const std::string code =
      standin::directory::currentSmsCode(platform.store(), std::string("appPay:") + kUserId + ":102:" + kPhone)
          .value_or("");
  ASSERT_EQ(code.size(), 6u);
  ASSERT_TRUE(driver.typeText(purchase->codeField, code));
  ASSERT_TRUE(driver.tap(purchase->immuneBtn));
  ASSERT_TRUE(driver.tap(purchase->confirmBtn));
  ASSERT_TRUE(kit::RunLoop::main().runUntil(
      [&] { return topAs<InternalApplicationPurchaseWebViewController>() != nullptr; }, 10.0));
  driver.settle();
  // The bought page's back returns to the detail page, which shows the bought state.
  ASSERT_TRUE(driver.tap(topAs<InternalApplicationPurchaseWebViewController>()->backBtn()));
  driver.advance(kit::ViewController::kTransitionDuration + 0.1);
  EXPECT_EQ(navigation->topViewController(), detail);
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return detail->appPrizeLabel->text() == "打开"; }, 10.0))
      << detail->appPrizeLabel->text();
  // The purchase reloaded the tab, whose strip now holds the application.
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return tab->installedAppArr.size() == 4; }, 10.0));
  settleRequests();
  bool inStrip = false;
  for (const auto& app : tab->installedAppArr) inStrip = inStrip || app->lastDataId == "102";
  EXPECT_TRUE(inStrip);
  navigation->popToViewController(tab, false);
  driver.settle();
  EXPECT_TRUE(driver.findByText("同步课堂"));
  EXPECT_EQ(tab->topScrollView->subviews().size(), 4u);
}

TEST_F(AppCentreTabTest, DetailPageFailuresEndTheSpinnerAndKeepWhatIsShown) {
  signInAs(true);
  openTab();
  auto detail = openDetail(1);
  ASSERT_TRUE(detail);
  struct Case {
    const char* name;
    standin::CommandFault fault;
    std::string tip;
  };
  const std::vector<Case> cases = {
      {"refused", standin::CommandFault::refuse(3, "应用已下架"), "应用已下架"},
      {"transport failure", standin::CommandFault::fail(), "通讯失败，请检查网络是否正常！"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform.injectFault(standin::Service::Terminal, "getAppDetail", c.fault);
    detail->loadData();
    ASSERT_TRUE(driver.waitFor([&] { return driver.findByText(c.tip) != nullptr; })) << "no tip " << c.tip;
    settleRequests();
    EXPECT_EQ(waitingViews(), 0);
    EXPECT_EQ(detail->appPrizeLabel->text(), "¥5/月");
    EXPECT_EQ(detail->previewImgs.size(), 3u);
    platform.clearFaults();
    driver.advance(2.0);
  }
  // An expired session also ends the spinner.
  platform.store().expireSession(session.token);
  platform.clearReceived();
  detail->loadData();
  ASSERT_TRUE(driver.waitFor([&] { return platform.received().size() > 0 && waitingViews() == 0; }));
  settleRequests();
  EXPECT_EQ(waitingViews(), 0);
  kit::UserDefaults::standard().removeObjectForKey("KEY_IS_OUTDEATE_TOKEN");
}

// Before the first answer the page has no record: a tap on its button opens nothing.
TEST_F(AppCentreTabTest, TheDetailButtonWaitsForTheFirstAnswer) {
  signInAs(false);
  auto detail = std::make_shared<InternalApplicationDetailViewController>("102", "2");
  navigation->pushViewController(detail, false);
  ASSERT_FALSE(detail->detail);
  detail->downLoad();
  EXPECT_EQ(navigation->topViewController(), detail);
  EXPECT_EQ(detail->previewTabelView->pageViews().size(), 0u) << "no columns before the answer";
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return detail->detail != nullptr; }, 10.0));
  settleRequests();
  driver.advance(kit::ViewController::kTransitionDuration + 0.1);
  EXPECT_EQ(navigation->topViewController(), detail);
}

TEST_F(AppCentreTabTest, TheDetailPageFollowsRefreshApplicationDetail) {
  signInAs(false);
  auto detail = std::make_shared<InternalApplicationDetailViewController>("102", "2");
  navigation->pushViewController(detail, false);
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return detail->detail != nullptr; }, 10.0));
  settleRequests();
  kit::NotificationCenter::defaultCenter().post(RefreshApplicationDetail, nullptr,
                                                kit::Json{{"appid", "104"}, {"priceType", "1"}});
  EXPECT_EQ(detail->appid, "104");
  EXPECT_EQ(detail->price_type, "1");
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return detail->detail->lastDataId == "104"; }, 10.0));
  settleRequests();
  EXPECT_EQ(detail->appName->text(), "家校日历");
  EXPECT_EQ(detail->appPrizeLabel->text(), "¥0");
}

// How "appImg" becomes screenshot columns.
TEST_F(AppCentreTabTest, ScreenshotAddressesSplitAtSemicolons) {
  auto shots = std::make_shared<std::string>();
  platform.registerCommand(standin::Service::Terminal, "getAppDetail", [shots](const standin::CommandRequest& r) {
    kit::Json data = {{"id", r.param("id")}, {"appName", "截图"}, {"appImg", *shots}, {"openid", ""}};
    return standin::Reply(kit::Json{{"ret", "0"}, {"msg", ""}, {"data", data}});
  });
  struct Case {
    const char* appImg;
    std::vector<std::string> columns;
  };
  const std::vector<Case> cases = {
      {"a;b;c", {"a", "b", "c"}},
      {"a;b;c;", {"a", "b", "c"}},
      {"", {""}},
  };
  auto detail = std::make_shared<InternalApplicationDetailViewController>("102", "1");
  navigation->pushViewController(detail, false);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.appImg);
    *shots = c.appImg;
    detail->detail.reset();
    detail->loadData();
    ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return detail->detail != nullptr; }, 10.0));
    settleRequests();
    EXPECT_EQ(detail->previewImgs, c.columns);
    EXPECT_EQ(detail->previewTabelView->pageViews().size(), c.columns.size());
  }
}

TEST(AppCentreDetailTest, TheIntroductionRowIsMeasuredAndAtLeastSeventyPoints) {
  EXPECT_DOUBLE_EQ(InternalApplicationDetailViewController::introductionHeight("一行介绍", 320), 70);
  EXPECT_DOUBLE_EQ(InternalApplicationDetailViewController::introductionHeight("", 320), 70);
  std::string longText;
  for (int i = 0; i < 12; ++i) longText += "同步课堂按教材章节安排每日练习，";
  const double measured =
      std::floor(FontSizeUtil::sizeOfString(longText, kit::Font::system(15), 320 - 81).height);
  EXPECT_GT(measured, 70);
  EXPECT_DOUBLE_EQ(InternalApplicationDetailViewController::introductionHeight(longText, 320), measured);
}

// The advertisement's signed body goes only to the platform's own hosts.
TEST_F(AppCentreTabTest, AnAdvertisementSignsItsPageOnlyOnThePlatformsHosts) {
  signInAs(true);
  openTab();
  ASSERT_EQ(tab->rollAdsArr.size(), 2u);
  ASSERT_EQ(tab->rollAdsArr[0].monitorParam, "1");
  auto banner = std::dynamic_pointer_cast<InstalledInternalApplicationTableCell>(
      tab->tableView()->cellForRowAtIndexPath(kit::IndexPath::forRow(0, 0)));
  ASSERT_TRUE(banner);
  ASSERT_FALSE(banner->adsArr.empty());
  ASSERT_TRUE(driver.tap(banner->adsBtnTwo));
  driver.advance(kit::ViewController::kTransitionDuration + 0.1);
  auto page = topAs<WebViewViewController>();
  ASSERT_TRUE(page);
  kit::net::HttpRequest request = page->pageRequest();
  EXPECT_EQ(request.method, "POST");
  EXPECT_NE(request.body.find("sig="), std::string::npos) << request.body;
  settleRequests();

  // Back on the tab, the advertisements come again, the first now leading elsewhere.
  const std::string elsewhere = "http://ads.example.invalid/page";
  answerAds(elsewhere);
  navigation->popViewController(false);
  ASSERT_TRUE(driver.waitFor([&] { return tab->rollAdsArr.size() == 2 && tab->rollAdsArr[0].adsAction == elsewhere; }));
  settleRequests();
  driver.settle();
  banner = std::dynamic_pointer_cast<InstalledInternalApplicationTableCell>(
      tab->tableView()->cellForRowAtIndexPath(kit::IndexPath::forRow(0, 0)));
  ASSERT_TRUE(banner);
  ASSERT_FALSE(banner->adsArr.empty());
  ASSERT_EQ(banner->adsArr[0].adsAction, elsewhere);
  ASSERT_TRUE(driver.tap(banner->adsBtnTwo));
  driver.advance(kit::ViewController::kTransitionDuration + 0.1);
  page = topAs<WebViewViewController>();
  ASSERT_TRUE(page);
  request = page->pageRequest();
  EXPECT_EQ(request.method, "GET");
  EXPECT_TRUE(request.body.empty());
  settleRequests();
}

// --- The service purchase page's way back ---------------------------------------------------------

TEST_F(AppCentreTabTest, ServicePurchaseBackOpensTheParentPageOfItsIndexPath) {
  signInAs(false);
  const std::string content = "http://127.0.0.1:" + std::to_string(standin::testPlatform().ports().content);
  auto page = std::make_shared<HomeSchoolPurchaseWebViewController>(content + "/tab-ads/page", "tok");
  page->indexPath = kit::IndexPath::forRow(0, 3);
  navigation->pushViewController(page, false);
  driver.settle();
  EXPECT_EQ(page->title(), "开通服务");
  ASSERT_TRUE(driver.tap(page->backBtn()));
  driver.advance(kit::ViewController::kTransitionDuration + 0.1);
  EXPECT_EQ(navigation->topViewController(), page) << "section 3 designates no page";

  page->indexPath = kit::IndexPath::forRow(0, 1);
  ASSERT_TRUE(driver.tap(page->backBtn()));
  driver.advance(kit::ViewController::kTransitionDuration + 0.1);
  EXPECT_TRUE(topAs<PHomeworkListViewController>());
  const auto stack = navigation->viewControllers();
  ASSERT_GE(stack.size(), 2u);
  EXPECT_EQ(stack[stack.size() - 2], page) << "the purchase page stays below";
  settleRequests();
}

}  // namespace
}  // namespace hl::catalogue_test
