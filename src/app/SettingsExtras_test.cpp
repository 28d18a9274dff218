// The frame's extra screens driven through a window: the start-up advertisement's
// countdown on the manual clock, the skin chooser reaching screens already open,
// the points pages and the pop-up of further functions.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/AdvPicViewController.h"
#include "app/BaseViewController.h"
#include "app/ChangeSkinViewController.h"
#include "app/IntegralRuleViewController.h"
#include "app/MyIntegralViewController.h"
#include "app/SelectMoreFunctionView.h"
#include "app/TabbarBaseViewController.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/services/AnalyticsService.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/web/WebView.h"
#include "kit/ui/Window.h"
#include "store/LoginUserUtil.h"
#include "store/SqliteDataManager.h"
#include "store/sqliteADO.h"

namespace hl {
namespace {

// Drives screens through a 320 by 568 window whose navigation stack starts with a plain root
// screen. SetUp signs in account 1001, hands the window to the application through this delegate
// and ties the advertisement's clock to the main run loop, so driver.advance moves timer ticks and
// the date together. Tests push a screen, tap or advance time, then read labels, frames, stored
// defaults and the top of the stack. The run loop, application, alerts, analytics and store are
// shared by the process, so SetUp resets them before anything is built.
class SettingsWindowDelegate : public kit::ApplicationDelegate {
 public:
  std::shared_ptr<kit::Window> window() const override { return m_window; }
  std::shared_ptr<kit::Window> m_window;
};

class SettingsExtrasTest : public ::testing::Test {
 protected:
  // Resetting comes before building, so timers, alerts and analytics events left by an earlier
  // test cannot reach this one. The database is opened only after the shared manager has been
  // dropped, and the user record is stored before a screen exists that could read it.
  void SetUp() override {
    kit::log::setSink([](const std::string&) {});
    kit::RunLoop::main().reset();
    kit::Application::shared().reset();
    kit::AlertView::removeAll();
    kit::View::resetAnimations();
    kit::AnalyticsService::shared().reset();
    SqliteDataManager::resetSharedInstance();
    sqliteADO::initDatabase();
    // Later tests lean on these values: userName prefixes the skin keys, and loadingImg2 is the
    // picture key for a screen 568 high. The picture's address points at the local machine, so no
    // test needs the network.
    ASSERT_TRUE(LoginUserUtil::writeDictionaryToPlist(kit::Json{{"userId", "1001"},
                                                                {"type", 1},
                                                                {"userName", "王老师"},
                                                                {"account", "13800000001"},
                                                                {"loadingImg2", "http://127.0.0.1:1/ad568.jpg"}}));
    // Repeats the record's userId; the points test saves its balance under the same 1001.
    kit::UserDefaults::standard().setString("KEY_REMOTEID", "1001");

    window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
    root = std::make_shared<BaseViewController>();
    navigation = std::make_shared<kit::NavigationController>(root);
    navigation->setNavigationBarHidden(true);
    window->setRootViewController(navigation);
    auto delegate = std::make_shared<SettingsWindowDelegate>();
    delegate->m_window = window;
    kit::Application::shared().setDelegate(delegate);
    window->makeKeyAndVisible();
    // The advertisement's "now" moves with the manual clock from a whole second.
    AdvPicViewController::setClock([] { return kit::Date{1700000000.0 + kit::RunLoop::main().now()}; });
  }

  // The advertisement's clock is static and its lambda reads the main run loop, so it would stay
  // in force for later tests unless it is taken out here.
  void TearDown() override {
    AdvPicViewController::setClock({});
    kit::AlertView::removeAll();
    kit::Application::shared().reset();
    kit::RunLoop::main().reset();
    SqliteDataManager::resetSharedInstance();
    kit::log::setSink({});
  }

  // Pushes without animation and lets pending work finish, so a test can read the screen's views
  // and timers right after the call.
  void push(const std::shared_ptr<kit::ViewController>& screen) {
    navigation->pushViewController(screen, false);
    driver.settle();
  }
  std::shared_ptr<kit::ViewController> top() const { return navigation->topViewController(); }

  std::shared_ptr<kit::Window> window;
  std::shared_ptr<BaseViewController> root;
  std::shared_ptr<kit::NavigationController> navigation;
  kit::UIDriver driver;
};

// --- Start-up advertisement ------------------------------------------------------------------

TEST_F(SettingsExtrasTest, AdvertCountsDownFiveSecondsAndCloses) {
  auto advert = std::make_shared<AdvPicViewController>();
  push(advert);
  ASSERT_TRUE(advert->isTimerRunning());
  EXPECT_NE(driver.findByText(AdvPicViewController::kSkipTitle), nullptr);
  // Both frames end 10 short of the window's right edge: 230 + 80 and 200 + 110 give 310 of 320.
  // The label also ends 10 above the bottom, 538 + 20 = 558 of 568.
  EXPECT_EQ(advert->skipButton()->frame(), kit::Rect(230, 30, 80, 30));
  EXPECT_EQ(advert->timelbl()->frame(), kit::Rect(200, 538, 110, 20));

  // The first tick fixes the end five seconds on; each tick shows what is left.
  const std::vector<std::string> expected = {" 05秒后自动关闭", " 04秒后自动关闭", " 03秒后自动关闭",
                                             " 02秒后自动关闭", " 01秒后自动关闭"};
  // Ticks come once a second, so half a second in the label is still empty; the next half reaches
  // the first tick, which shows 05.
  driver.advance(0.5);
  EXPECT_TRUE(advert->timelbl()->text().empty());
  driver.advance(0.5);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(advert->timelbl()->text(), expected[i]) << i;
    EXPECT_EQ(top(), advert);
    // The last pass does not advance, so the loop ends at second 5 with 01 showing. The end was
    // fixed at second 1 + 5 = 6, which the advance after the loop reaches.
    if (i + 1 < expected.size()) driver.advance(1.0);
  }
  driver.advance(1.0);  // nothing left: the screen closes and its timer ends
  EXPECT_EQ(top(), root);
  EXPECT_FALSE(advert->isTimerRunning());
}

TEST_F(SettingsExtrasTest, TappedAdvertStaysUntilSkipped) {
  auto advert = std::make_shared<AdvPicViewController>();
  push(advert);
  driver.advance(2.0);  // 4 s left
  ASSERT_TRUE(driver.tap(advert->adButton()));
  const auto events = kit::AnalyticsService::shared().events();
  ASSERT_FALSE(events.empty());
  // Compares the newest event alone, so events logged before the tap do not matter.
  EXPECT_EQ(events.back().eventId, AdvPicViewController::kClickEvent);

  driver.advance(1.0);  // the next tick stops the countdown
  EXPECT_FALSE(advert->isTimerRunning());
  // Far beyond the four seconds that were left, so a screen still on top shows that the tap
  // cancelled the automatic closing and did not just delay it.
  driver.advance(30.0);
  EXPECT_EQ(top(), advert);
  ASSERT_TRUE(driver.tapText(AdvPicViewController::kSkipTitle));
  driver.advance(1.0);
  EXPECT_EQ(top(), root);
}

TEST_F(SettingsExtrasTest, AdvertAppearingAgainStartsOneFreshCountdown) {
  auto advert = std::make_shared<AdvPicViewController>();
  push(advert);
  // Three ticks leave 03 on the label before another screen covers the advertisement.
  driver.advance(3.0);
  push(std::make_shared<BaseViewController>());
  EXPECT_FALSE(advert->isTimerRunning());  // gone from the screen, timer stopped
  navigation->popViewController(false);
  driver.settle();
  ASSERT_TRUE(advert->isTimerRunning());
  driver.advance(1.0);
  // One second after the return is a first tick again, so the full five seconds show. A countdown
  // resumed from 03 would show a smaller number.
  EXPECT_EQ(advert->timelbl()->text(), " 05秒后自动关闭");
}

TEST_F(SettingsExtrasTest, AdvertPictureFollowsTheScreenHeight) {
  // Heights 667 and 736 share the third picture. A height without a picture, such as 812, gives an
  // empty key and not the nearest match.
  EXPECT_EQ(AdvPicViewController::pictureKeyForScreenHeight(480), "loadingImg1");
  EXPECT_EQ(AdvPicViewController::pictureKeyForScreenHeight(568), "loadingImg2");
  EXPECT_EQ(AdvPicViewController::pictureKeyForScreenHeight(667), "loadingImg3");
  EXPECT_EQ(AdvPicViewController::pictureKeyForScreenHeight(736), "loadingImg3");
  EXPECT_EQ(AdvPicViewController::pictureKeyForScreenHeight(812), "");
}

// --- Skins -----------------------------------------------------------------------------------

TEST_F(SettingsExtrasTest, ChosenSkinIsStoredPerAccountAndReachesOpenScreens) {
  // The two screens cover the two pictures of a skin: this one is checked for the navigation bar,
  // the tab screen for the page background. Both are pushed first so that they lie under the
  // chooser when the skin changes.
  auto open = std::make_shared<BaseViewController>();
  auto tab = std::make_shared<TabbarBaseViewController>();
  push(open);
  push(tab);
  auto chooser = std::make_shared<ChangeSkinViewController>();
  push(chooser);
  EXPECT_NE(driver.findByText(ChangeSkinViewController::kTitle), nullptr);
  ASSERT_EQ(chooser->skinButtons().size(), 4u);
  EXPECT_EQ(chooser->skinButtons()[0]->frame(), kit::Rect(50, 40, 60, 60));
  // The fourth button is back at x 50 and 100 lower, so a row holds three buttons, and the rows
  // are 40 apart below their 60 of height.
  EXPECT_EQ(chooser->skinButtons()[3]->frame(), kit::Rect(50, 140, 60, 60));

  EXPECT_NE(driver.findByText("橘子橙"), nullptr);
  ASSERT_TRUE(driver.tap(chooser->skinButtons()[1]));
  kit::UserDefaults& defaults = kit::UserDefaults::standard();
  // The key begins with the signed-in user's name, which keeps one account's choice apart from
  // another's on the same device.
  EXPECT_EQ(defaults.stringForKey("王老师KEY_IMAGE_FOR_NAVIGATION_BACKGROUND"), "main_title_bg_orange");
  EXPECT_EQ(defaults.stringForKey("王老师KEY_IMAGE_FOR_VC_BACKGROUND"), "app_page_bg_orange");
  // Screens below the chooser, not on screen, take it.
  ASSERT_NE(open->navigationBG->image(), nullptr);
  EXPECT_EQ(open->navigationBG->image()->name(), "main_title_bg_orange");
  ASSERT_NE(tab->m_bgView->image(), nullptr);
  EXPECT_EQ(tab->m_bgView->image()->name(), "app_page_bg_orange");
  EXPECT_EQ(chooser->m_bgView->image()->name(), "app_page_bg_orange");
  // The chooser's own navigation bar takes the chosen bar picture.
  ASSERT_NE(chooser->navigationBG->image(), nullptr);
  EXPECT_EQ(chooser->navigationBG->image()->name(), "main_title_bg_orange");

  // The fourth button has no skin of its own and keeps tag 0: blue.
  ASSERT_TRUE(driver.tap(chooser->skinButtons()[3]));
  EXPECT_EQ(defaults.stringForKey("王老师KEY_IMAGE_FOR_NAVIGATION_BACKGROUND"), "main_title_bg");
  // A second choice has to replace pictures that are already set, so the same open screens are
  // read again.
  EXPECT_EQ(open->navigationBG->image()->name(), "main_title_bg");
  EXPECT_EQ(tab->m_bgView->image()->name(), "app_page_bg");
  EXPECT_EQ(chooser->navigationBG->image()->name(), "main_title_bg");
}

// --- Points ----------------------------------------------------------------------------------

TEST_F(SettingsExtrasTest, PointsPageShowsTheStoredBalanceAndOpensTheRules) {
  // Saved before the page is built, under the id that SetUp stored as KEY_REMOTEID, so the balance
  // is there when the page appears.
  LoginReturnInfoDTO info;
  info.userId = "1001";
  info.creditScore = "320";
  info.creditScoreEndtime = "2025-12-31";
  ASSERT_TRUE(sqliteADO::saveLoginUserReturnInfo(info));
  auto points = std::make_shared<MyIntegralViewController>();
  push(points);
  EXPECT_EQ(points->scoreLabel()->text(), "我的积分:320");
  EXPECT_EQ(points->endTimeLabel()->text(), "有效期至:2025-12-31");
  EXPECT_NE(driver.findByText(MyIntegralViewController::kComingSoon), nullptr);

  ASSERT_TRUE(driver.tapText(MyIntegralViewController::kExchangeTitle));  // does nothing
  // Leaves a second for a page to open before concluding that the tap opened none.
  driver.advance(1.0);
  EXPECT_EQ(top(), points);
  ASSERT_TRUE(driver.tapText(MyIntegralViewController::kRuleTitle));
  driver.advance(1.0);
  auto rules = std::dynamic_pointer_cast<IntegralRuleViewController>(top());
  ASSERT_NE(rules, nullptr);
  // The web view takes everything below the top 64: 64 + 504 = 568.
  EXPECT_EQ(rules->ruleWenView()->frame(), kit::Rect(0, 64, 320, 504));
  // Looks for the path alone, so the host in front of it may differ between set-ups.
  EXPECT_NE(IntegralRuleViewController::ruleURL().find("/activity/jfgz/jfgz.html"), std::string::npos);
}

// --- More functions --------------------------------------------------------------------------

struct FunctionPicker : SelectMoreFunctionViewDelegate {
  // Keeps the tags in the order they arrive; comparing with {2} therefore also proves that the
  // delegate was told once.
  std::vector<int> chosen;
  void onSelectFun(int tag) override { chosen.push_back(tag); }
};

TEST_F(SettingsExtrasTest, MoreFunctionsTellTheTagAndSlideAway) {
  auto picker = std::make_shared<FunctionPicker>();
  auto popUp = std::make_shared<SelectMoreFunctionView>(kit::Rect(0, 0, 320, 568));
  popUp->m_delegate = picker;
  window->addSubview(popUp);
  driver.settle();
  ASSERT_EQ(popUp->shortcutButtons().size(), 5u);
  // m = (320 − 150) / 4 = 42
  EXPECT_EQ(popUp->shortcutButtons()[1]->frame(), kit::Rect(134, 100, 50, 50));
  EXPECT_EQ(popUp->shortcutButtons()[4]->frame(), kit::Rect(134, 200, 50, 50));
  // Centred, (320 − 40) / 2 = 140, and ending 20 above the bottom edge: 508 + 40 = 548.
  EXPECT_EQ(popUp->closeButton()->frame(), kit::Rect(140, 508, 40, 40));
  EXPECT_EQ(popUp->image()->name(), "moreFunBg2");

  EXPECT_NE(driver.findByText("扫一扫"), nullptr);
  ASSERT_TRUE(driver.tap(popUp->shortcutButtons()[2]));
  EXPECT_EQ(picker->chosen, (std::vector<int>{2}));
  // The centre takes its final value as soon as the slide starts. With a height of 568 its top is
  // then at 1136 − 284 = 852, below the window, while the view stays attached until the slide's
  // duration has passed.
  EXPECT_EQ(popUp->center(), (kit::Point{160, 1136}));
  EXPECT_NE(popUp->superviewPtr(), nullptr);
  driver.advance(SelectMoreFunctionView::kSlideDuration);
  EXPECT_EQ(popUp->superviewPtr(), nullptr);
}

}  // namespace
}  // namespace hl
