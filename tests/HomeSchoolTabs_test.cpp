// The two home-school tabs against the stand-in platform over loopback: the
// teacher's grid and carousel, the parent's request chain, children and rows, the
// tourist's refusals, the roads out, and the advertisement pages that open (or not).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <typeinfo>
#include <string>
#include <vector>

#include "app/BaseViewController.h"
#include "app/VORDataTool.h"
#include "attendance/PCheckInViewController.h"
#include "attendance/RollCallDayViewController.h"
#include "attendance/RollCallMonthViewController.h"
#include "attendance/TCheckInViewController.h"
#include "classes/QRCodeViewController.h"
#include "classes/SendInvitationViewController.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/Date.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/image/ImageDownloadCache.h"
#include "kit/image/ImageFetcher.h"
#include "kit/image/TestPictures.h"
#include "kit/services/NetworkActivityIndicatorManager.h"
#include "kit/testing/RequestsInFlight.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/Application.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/RefreshHeader.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"
#include "messages/HomeAndeSchoolViewController.h"
#include "messages/HomeworkViewController.h"
#include "messages/ManageModeViewController.h"
#include "messages/PHomeAndeSchoolViewController.h"
#include "messages/PHomeworkListViewController.h"
#include "messages/SendCommentViewController.h"
#include "messages/SendNotificationViewController.h"
#include "messages/SendOfficeMessageViewController.h"
#include "scores/PScoreShowViewController.h"
#include "scores/ScoreShowViewController.h"
#include "standin/ContentPages.h"
#include "store/LoginUserUtil.h"
#include "tests/CommandTableSupport.h"
#include "ui/WebViewViewController.h"

namespace hl::catalogue_test {
namespace {

// Counts the side-menu requests of a tab page.
class HsTabsMenuRecorder : public BaseViewControllerDelegate {
 public:
  void onShowLeftView() override { ++opened; }
  // Running total of menu requests. A test compares it before and after a tap rather than with a
  // fixed number, so one recorder can serve two pages in turn, as it does for the tourist.
  int opened = 0;
};

// Advertisement picture number `n` on the stand-in's content server (answerAds serves it).
std::string hsTabsAdPicture(int n) {
  // The content port is known only from the running test platform, so the address is built at each
  // call. The "/hs-ads/" part must stay equal to the prefix that answerAds registers, or the
  // pictures are not found.
  return "http://127.0.0.1:" + std::to_string(standin::testPlatform().ports().content) + "/hs-ads/" +
         std::to_string(n) + ".png";
}

// Builds the "data" array of a getRollAds answer with ids, titles and pictures counted from 1, so
// the ad at index 0 is titled "广告1". A count of 0 gives an empty array, not null. With the default
// empty action an ad has nothing to open.
kit::Json hsTabsAds(int count, const std::string& action = "") {
  kit::Json ads = kit::Json::array();
  for (int i = 0; i < count; ++i) {
    ads.push_back({{"id", std::to_string(i + 1)},
                   {"title", "广告" + std::to_string(i + 1)},
                   {"url", hsTabsAdPicture(i + 1)},
                   {"action", action},
                   {"monitorParam", "1"}});
  }
  return ads;
}

// Shared ground for the tests: it stores a teacher's login, owns the key window, and offers
// helpers that script the platform's answers and put a page on screen. The usual order is to
// script the answers and sign in, then show the page, because its appearance already sends
// requests. The members window, navigation and menu hold whatever was shown last.
class HomeSchoolTabsTest : public CommandTableTest {
 protected:
  void SetUp() override {
    CommandTableTest::SetUp();
    // The tourist flag lives in shared defaults and outlasts a single test, so it is cleared both
    // here and in TearDown.
    kit::UserDefaults::standard().setBool("KEY_IS_TOURIST", false);
    // The login record has to be in place before a page is made. A failed write ends SetUp here,
    // before the window exists.
    ASSERT_TRUE(LoginUserUtil::writeDictionaryToPlist(
        kit::Json{{"userId", kUserId}, {"type", 2}, {"userName", "王老师"}, {"id", kUserId}}));
    window = std::make_shared<kit::Window>(kit::Screen::mainBounds());
    window->makeKeyAndVisible();
  }

  void TearDown() override {
    kit::UserDefaults::standard().setBool("KEY_IS_TOURIST", false);
    // The advertisement test narrows this list, so the usual two hosts are put back for whichever
    // test runs next.
    kit::Config::shared().set("platform.hosts", kit::Json{"127.0.0.1", "localhost"});
    // TearDown also runs when SetUp stopped at its assertion, and then there is no window yet.
    // Removing the root controller takes the page off screen before the remaining downloads are
    // waited for.
    if (window) window->setRootViewController(nullptr);
    // The pages' pictures finish downloading here: a download whose answer the next
    // test's reset of the run loop dropped would keep its place in the fetcher.
    driver.waitFor([] { return kit::image::ImageFetcher::shared().fetchCount() == 0; });
    CommandTableTest::TearDown();
  }

  // The stand-in answers "getRollAds" with these ads and serves their pictures.
  void answerAds(const kit::Json& ads) {
    // The ads are captured by value because the handler is called long after this function has
    // returned. Registering again replaces the previous answer, which lets a loop call this once
    // per case.
    platform.registerCommand(standin::Service::Terminal, "getRollAds", [ads](const standin::CommandRequest&) {
      return standin::Reply(kit::Json{{"ret", 0}, {"msg", ""}, {"data", ads}});
    });
    // The picture route gets explicit options with public access, while the commands above keep
    // the defaults. One handler answers for the whole prefix, so "/hs-ads/1.png" and
    // "/hs-ads/7.png" bring the same 32 by 14 picture, and the tests tell pictures apart by
    // address, not by content.
    standin::CommandOptions open;
    open.access = standin::Access::Public;
    platform.registerCommand(
        standin::Service::Content, "/hs-ads/",
        [](const standin::CommandRequest&) { return standin::Reply::raw(kit::image::testing::pngOf(32, 14), "image/png"); }, open);
  }

  // A transport failure for `command`.
  void failCommand(const std::string& command) {
    // Status 500 with a body that is not JSON makes the request itself fail, unlike a reply whose
    // "ret" is nonzero. Call this after answerAds when both concern getRollAds, since the later
    // registration wins.
    platform.registerCommand(standin::Service::Terminal, command, [](const standin::CommandRequest&) {
      return standin::Reply::raw("down", "text/plain", 500);
    });
  }

  // Lists the commands in the order they arrived, repeats included, so comparing with an expected
  // vector checks order and number at once. Requests without a "commandtype" field, such as
  // picture downloads, are left out.
  std::vector<std::string> commandsReceived() {
    std::vector<std::string> out;
    for (const auto& r : platform.received()) {
      if (auto command = r.field("commandtype")) out.push_back(*command);
    }
    return out;
  }

  // Signs in 1002 (李明家长) with the given children and the current one.
  void signInParent(const std::vector<std::pair<std::string, std::string>>& children, const std::string& current) {
    // The session is created on the platform and its token is then stored in the app's own
    // database, so that both sides agree on who is signed in. Saving a login without the matching
    // session would leave the app with a token the platform never issued.
    session = platform.store().createSession("1002");
    kit::UserDefaults::standard().setString("KEY_REMOTEID", "1002");
    LoginReturnInfoDTO login;
    login.userId = "1002";
    login.token = session.token;
    // Old rows for 1002 are removed first. Tests sign in repeatedly with different children, and
    // leftovers would show up in the next case's child list.
    sqliteADO::deleteLoginuserreturnInfo("1002");
    ASSERT_TRUE(sqliteADO::saveLoginUserReturnInfo(login));
    sqliteADO::deleteUserChildrenInfo("1002");
    for (const auto& [id, name] : children) {
      LoginUserChildrenInfoDTO child;
      child.childrenId = id;
      child.childrenName = name;
      child.parentId = "1002";
      // A fatal assertion in this helper returns from the helper alone. The calling test goes on,
      // so the first failure in the log is the one to read.
      ASSERT_TRUE(sqliteADO::saveUserChildrenInfo(child));
    }
    // The current child is stored without checking that it is in the list. One case relies on this
    // by passing "9" when only child "1" exists.
    kit::UserDefaults::standard().setString("KEY_CURRENT_CHILERENID", current);
  }

  // Wraps the page in a fresh navigation controller, makes it the window's root and lets the run
  // loop settle. Afterwards the member navigation refers to this stack, so when a test shows a
  // second page, later pushes and pops act on that one. The clock has moved by at least one second
  // on return, so a test that needs a tip to stay visible must not use it.
  template <class Page>
  std::shared_ptr<kit::NavigationController> show(const std::shared_ptr<Page>& page) {
    navigation = std::make_shared<kit::NavigationController>(page);
    navigation->setNavigationBarHidden(true);
    window->setRootViewController(navigation);
    driver.settle();
    // The waiting view of the first request hides by itself.
    driver.advance(1.0);
    return navigation;
  }

  // The parent page without its automatic first refresh, on screen.
  std::shared_ptr<PHomeAndeSchoolViewController> parentPage() {
    auto page = std::make_shared<PHomeAndeSchoolViewController>();
    // This must be switched off before show() loads the view, because loading is what starts the
    // automatic pull-down. The appearance still runs the request chain by itself.
    page->m_isNeedAutoReload = false;
    menu = std::make_shared<HsTabsMenuRecorder>();
    page->mDelegate = menu;
    show(page);
    return page;
  }

  std::shared_ptr<HomeAndeSchoolViewController> teacherPage() {
    auto page = std::make_shared<HomeAndeSchoolViewController>();
    // Each page made here gets a new recorder, so its count starts at 0.
    menu = std::make_shared<HsTabsMenuRecorder>();
    page->mDelegate = menu;
    show(page);
    return page;
  }

  // A finger swipes the carousel to the ad shown by `image` and taps it.
  bool tapAd(const std::shared_ptr<kit::ScrollView>& carousel, const std::shared_ptr<kit::View>& image) {
    // An ad's left edge is also the scroll offset that brings it into view: on a 320 wide screen
    // the second ad sits at x = 320, so the carousel is scrolled to 320. If it is already there
    // the swipe is skipped. The result is false when either the swipe or the tap fails.
    const double x = image->frame().x();
    if (carousel->contentOffset().x != x && !driver.scrollTo(carousel, {x, 0})) return false;
    return driver.tap(image);
  }

  std::shared_ptr<kit::Window> window;
  std::shared_ptr<kit::NavigationController> navigation;
  std::shared_ptr<HsTabsMenuRecorder> menu;
  kit::UIDriver driver;
};

// --- The teacher's page ---------------------------------------------------------------------------------

TEST_F(HomeSchoolTabsTest, TheTeachersGridOnNarrowAndWideScreens) {
  struct Case {
    double width, height, side, margin;
  };
  // The six of the page and, seventh, the score statistics.
  const char* const labels[7] = {"发作业", "发通知", "发点评", "发办公短信", "模板管理", "查考勤", "成绩"};
  // Each margin is half of what three buttons leave over. At 320 the buttons take 3 × 92.5 =
  // 277.5, leaving 42.5, or 21.25 on each side. At 375 they take 360, leaving 15, or 7.5 on each
  // side.
  for (const Case& c : {Case{320, 568, 92.5, 21.25}, Case{375, 667, 120, 7.5}}) {
    SCOPED_TRACE(c.width);
    // The screen size has to be set before the page is built, since the frames checked below
    // follow from it.
    kit::Config::shared().set("device.screenWidth", c.width);
    kit::Config::shared().set("device.screenHeight", c.height);
    auto page = std::make_shared<HomeAndeSchoolViewController>();
    // Asking for the view loads the layout without putting the page on screen, so the frames can
    // be checked without a window.
    page->view();
    EXPECT_EQ(HomeAndeSchoolViewController::gridButtonSide(c.width), c.side);
    // Exact comparison of doubles works here because 92.5, 21.25, 120 and 7.5 are all exact in
    // binary. A new case with a side such as 106.1 could fail through rounding alone.
    EXPECT_EQ(2 * c.margin + 3 * c.side, c.width);
    auto grid = page->homeAndSchoolCellView();
    EXPECT_EQ(grid->frame(), kit::Rect(0, 0, c.width, c.height - 208));
    ASSERT_EQ(grid->subviews().size(), 7u);
    for (int i = 0; i < 7; ++i) {
      const auto& button = grid->subviews()[static_cast<std::size_t>(i)];
      // The first six buttons carry the tags 10000 to 10005 in order; the seventh has its own
      // constant. The page's tap action goes by the tag, so position and tag must stay in step.
      EXPECT_EQ(button->tag(), i < 6 ? 10000 + i : HomeAndeSchoolViewController::kScoreTag);
      // Buttons fill rows of three from the left, with 15 above each row. On the 320 screen button
      // 4 is in column 1 of row 1, so x = 21.25 + 92.5 = 113.75 and y = 15 + 92.5 + 15 = 122.5.
      EXPECT_EQ(button->frame(),
                kit::Rect(c.margin + (i % 3) * c.side, 15 + (i / 3) * (c.side + 15), c.side, c.side)) << i;
      // The icon and the label, after the button's own views.
      const auto& parts = button->subviews();
      // This guards the next line: with fewer than two subviews, size() - 2 would wrap round to a
      // huge unsigned index.
      ASSERT_GE(parts.size(), 2u);
      // The icon is centred across the button and its top is set by an 80 high block. For a side
      // of 92.5 that gives x = 18.75 and y = 6.25. The label then starts at 6.25 + 55 + 7 = 68.25
      // and is 20 high.
      EXPECT_EQ(parts[parts.size() - 2]->frame(), kit::Rect((c.side - 55) / 2, (c.side - 80) / 2, 55, 55));
      auto label = std::dynamic_pointer_cast<kit::Label>(parts.back());
      ASSERT_TRUE(label);
      EXPECT_EQ(label->text(), labels[i]);
      EXPECT_EQ(label->frame(), kit::Rect(0, (c.side - 80) / 2 + 55 + 7, c.side, 20));
    }
    EXPECT_EQ(page->homeworkHeadScrollView()->frame(), kit::Rect(0, 64, c.width, 140));
    // The list begins where the carousel ends, at 64 + 140 = 204, and stops 49 above the bottom
    // edge. On the 568 high screen its height is 568 - 204 - 49 = 315.
    EXPECT_EQ(page->tableView()->frame(), kit::Rect(0, 204, c.width, c.height - 204 - 49));
    EXPECT_EQ(page->titleLabel()->text(), "家校互动");
  }
  // The configuration is shared by the whole process, and the other tests expect frames measured
  // on a 320 by 568 screen.
  kit::Config::shared().set("device.screenWidth", 320);
  kit::Config::shared().set("device.screenHeight", 568);
}

TEST_F(HomeSchoolTabsTest, TheTeachersGridOpensTheComposersTemplatesAttendanceAndScores) {
  auto page = teacherPage();
  auto grid = page->homeAndSchoolCellView();
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(driver.tap(grid->subviews()[static_cast<std::size_t>(i)]));
    // The tapped screen slides in, so the clock is moved by the length of the transition before
    // the top of the stack is examined.
    driver.advance(kit::ViewController::kTransitionDuration);
    auto top = navigation->topViewController();
    ASSERT_TRUE(top);
    SCOPED_TRACE(typeid(*top).name());
    switch (i) {
      case 0:
        EXPECT_TRUE(std::dynamic_pointer_cast<HomeworkViewController>(top));
        break;
      case 1:
        EXPECT_TRUE(std::dynamic_pointer_cast<SendNotificationViewController>(top));
        break;
      case 2:
        EXPECT_TRUE(std::dynamic_pointer_cast<SendCommentViewController>(top));
        break;
      case 3: {
        auto office = std::dynamic_pointer_cast<SendOfficeMessageViewController>(top);
        ASSERT_TRUE(office);
        EXPECT_TRUE(office->isShowRecipientList);
        break;
      }
      case 4:
        EXPECT_TRUE(std::dynamic_pointer_cast<ManageModeViewController>(top));
        break;
      case 5:
        EXPECT_TRUE(std::dynamic_pointer_cast<TCheckInViewController>(top));
        break;
      default:
        EXPECT_TRUE(std::dynamic_pointer_cast<ScoreShowViewController>(top));
    }
    // Returning without animation puts the grid back at once, ready for the tap of the next round.
    navigation->popToRootViewController(false);
    // The page appears again and asks for its ads under a waiting view.
    driver.advance(1.0);
  }
  // A tag outside the grid's does nothing.
  kit::Button stray;
  stray.setTag(10009);
  page->sendHomeAndSchoolMessageBtnAction(stray);
  EXPECT_EQ(navigation->topViewController(), page);
}

TEST_F(HomeSchoolTabsTest, AdCountsFillTheImageViewsAndTheCarouselStepsThroughFive) {
  // The page has five image views, so the counts cover none, fewer than five, exactly five and
  // more than five.
  for (int count : {0, 2, 5, 7}) {
    SCOPED_TRACE(count);
    answerAds(hsTabsAds(count));
    auto page = teacherPage();  // each appearance asks for the ads
    // The answer sets the carousel's content height.
    ASSERT_TRUE(driver.waitFor([&] { return page->homeworkHeadScrollView()->contentSize().height == 140; }));
    // The page keeps the full list it received, even seven entries, while the number of image
    // views stays at five. Code that walks both arrays therefore has to bound its index by the
    // shorter one.
    ASSERT_EQ(static_cast<int>(page->rollAdsArr.size()), count);
    ASSERT_EQ(page->adsImageArr.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
      EXPECT_EQ(page->adsImageArr[i]->tag(), static_cast<int>(i));
      EXPECT_EQ(page->adsImageArr[i]->frame(), kit::Rect(320.0 * static_cast<double>(i), 0, 320, 140));
      if (static_cast<int>(i) < count) {
        // The picture arrives through the download cache in place of the placeholder.
        const std::string url = hsTabsAdPicture(static_cast<int>(i) + 1);
        EXPECT_TRUE(driver.waitFor([&] { return kit::image::ImageDownloadCache::shared().memoryImage(url) != nullptr; }))
            << i;
        // The picture reaching the cache and the view exchanging its placeholder are two separate
        // events, so each has its own wait. The placeholder is recognised by its image name.
        EXPECT_TRUE(driver.waitFor([&] {
          return page->adsImageArr[i]->image() && page->adsImageArr[i]->image()->name() != "ads_default_image";
        })) << i;
      } else {
        EXPECT_FALSE(page->adsImageArr[i]->image()) << i;  // never asked for a picture
      }
    }
    // The scrollable width follows the number of ads and not the number of views: two ads give
    // 640, none gives 0, and seven give 2240.
    EXPECT_EQ(page->homeworkHeadScrollView()->contentSize(), kit::Size(320.0 * count, 140));
    // Waiting moved the clock: the steps go on from where the carousel is.
    const int start = page->timeCount();
    // Five seconds make one step, and the count wraps at five whatever the number of ads. Six
    // steps are enough to pass the wrap: from a start of 3 the values are 4, 0, 1, 2, 3, 4.
    for (int i = 1; i <= 6; ++i) {
      kit::RunLoop::main().advance(5.0);
      EXPECT_EQ(page->timeCount(), (start + i) % 5) << i;
    }
  }
}

TEST_F(HomeSchoolTabsTest, TheParentsCarouselTooStepsThroughFiveWhateverTheAds) {
  signInParent({{"1", "李明"}}, "1");
  answerAds(hsTabsAds(2));
  auto page = parentPage();
  ASSERT_TRUE(driver.waitFor([&] { return page->rollAdsArr.size() == 2; }));
  EXPECT_EQ(page->homeworkHeadScrollView()->contentSize(), kit::Size(640, 140));
  EXPECT_TRUE(driver.waitFor([&] { return kit::image::ImageDownloadCache::shared().memoryImage(hsTabsAdPicture(2)) != nullptr; }));
  EXPECT_FALSE(page->adsImageArr[2]->image());
  // The starting step is read here and not assumed to be 0, since the waits above have already
  // moved the clock.
  const int start = page->timeCount();
  for (int i = 1; i <= 6; ++i) {
    kit::RunLoop::main().advance(5.0);
    EXPECT_EQ(page->timeCount(), (start + i) % 5) << i;
  }
}

TEST_F(HomeSchoolTabsTest, ObservationsOfTheLoadedPagesOutliveTheirFirstDisappearance) {
  MyClassListDTO a, b;
  a.classroomIdStr = "31";
  a.classNameStr = "一班";
  b.classroomIdStr = "32";
  b.classNameStr = "二班";
  sqliteADO::deleteMymanageClassTable();
  ASSERT_TRUE(sqliteADO::saveMyManageClassInfoToDB(a));
  ASSERT_TRUE(sqliteADO::saveMyManageClassInfoToDB(b));
  // The class chosen last is remembered by its id, in a key that ends with the user's id. It is
  // written before the page is made, so the page starts on "32", which is index 1 of the two
  // stored classes.
  kit::UserDefaults::standard().setString("RollCallLastClassid1001", "32");
  auto page = teacherPage();
  EXPECT_EQ(page->classNames(), (std::vector<std::string>{"一班", "二班"}));
  EXPECT_EQ(page->selectedClassIndex(), 1u);
  // Covering the page with another one makes it disappear for the first time. The notifications
  // below must still reach it, so an observer removed on disappearance would fail this test.
  navigation->pushViewController(std::make_shared<BaseViewController>(), false);
  driver.settle();

  auto& center = kit::NotificationCenter::defaultCenter();
  // The notification carries the index of the chosen class as its object. The page turns index 0
  // into the id "31" and stores that id, so the choice does not depend on the order of the list
  // later on.
  center.post("RollCallDaySelectClass", nullptr, kit::Json(0));
  EXPECT_EQ(page->selectedClassIndex(), 0u);
  EXPECT_EQ(kit::UserDefaults::standard().stringForKey("RollCallLastClassid1001"), "31");
  center.post("RollCallDaySelectClass", nullptr, kit::Json(2));  // past the classes: nothing
  EXPECT_EQ(page->selectedClassIndex(), 0u);

  signInParent({{"1", "李明"}}, "1");
  auto parent = parentPage();
  navigation->pushViewController(std::make_shared<BaseViewController>(), false);
  driver.settle();
  int hidden = 0;
  // The address of this variable serves as the observer's identity for adding and removing; its
  // value is not used.
  char observer = 0;
  center.addObserver(&observer, "HiddenRemindImage", [&](const kit::Notification&) { ++hidden; });
  center.post("PHomeSchoolShowAttendanceAction");
  // The page reacts to the attendance notification by posting "HiddenRemindImage". A count of
  // exactly 1 shows that it was still observing and was registered just once.
  EXPECT_EQ(hidden, 1);
  kit::UserDefaults::standard().setString("userHeadImageUrl", "http://127.0.0.1:1/me.png");
  center.post("UpdateUseImage");
  EXPECT_EQ(parent->showLeftViewBtn()->imageURL(), "http://127.0.0.1:1/me.png");
  // The callback refers to the local counter, so it has to be removed before the test returns and
  // the counter is gone.
  center.removeObserver(&observer);
  kit::UserDefaults::standard().removeObjectForKey("userHeadImageUrl");
  kit::UserDefaults::standard().removeObjectForKey("RollCallLastClassid1001");
  sqliteADO::deleteMymanageClassTable();
}

// --- The entries no control reaches -----------------------------------------------------------------

TEST_F(HomeSchoolTabsTest, TheRollCallEntryOpensTheDayOrTheMonthOfTheClassChosenLast) {
  struct Case {
    std::string name;
    kit::Json answer;  // of "getClassAttendanceByDate"; null: a transport failure
    const char* opens;  // "day", "month", or the tip shown
  };
  // The first two answers both have "ret" 0 and differ only in their message, so it is the text
  // that decides between the day and the month screen. In the other two cases nothing opens: a
  // refusal shows the platform's own message, a failed request a fixed one.
  const std::vector<Case> cases = {
      {"not called yet", {{"ret", 0}, {"msg", "查询成功,未考勤！"}}, "day"},
      {"called", {{"ret", 0}, {"msg", "查询成功"}}, "month"},
      {"refused", {{"ret", 1}, {"msg", "班级不存在"}}, "班级不存在"},
      {"failed", nullptr, "通讯失败，请检查网络是否正常！"},
  };
  // Without a remembered class the page falls back to the first of the downloaded ones, which is
  // why the request below is expected to ask for class "1".
  kit::UserDefaults::standard().removeObjectForKey("RollCallLastClassid1001");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Restores the platform's usual commands before this case puts its own answer in place. The
    // other order would overwrite the answer under test.
    standin::installCommands(platform);
    const kit::Json answer = c.answer;
    platform.registerCommand(standin::Service::Terminal, "getClassAttendanceByDate",
                             [answer](const standin::CommandRequest&) {
                               if (answer.is_null()) return standin::Reply::raw("down", "text/plain", 500);
                               return standin::Reply(answer);
                             });
    // A plain controller is enough in place of the tab bar, because the test only checks that the
    // same object is handed on to the opened screen.
    auto tabBar = std::make_shared<kit::ViewController>();
    auto page = teacherPage();
    page->maintabVc = tabBar;
    // Forgets the requests made by the page's appearance, so that what is examined later was
    // caused by the tap.
    platform.clearReceived();
    kit::Button entry;
    entry.setTag(HomeAndeSchoolViewController::kRollCallTag);
    page->sendHomeAndSchoolMessageBtnAction(entry);
    const std::string opens = c.opens;
    if (opens == "day" || opens == "month") {
      // The answer decides which screen is pushed, so the stack grows only after the request has
      // come back. The wait is for the second controller rather than for a fixed time.
      ASSERT_TRUE(driver.waitFor([&] { return navigation->viewControllers().size() == 2; }));
      auto top = navigation->topViewController();
      std::shared_ptr<kit::ViewController> home;
      std::vector<MyClassListDTO> classes;
      if (opens == "day") {
        auto day = std::dynamic_pointer_cast<RollCallDayViewController>(top);
        ASSERT_TRUE(day);
        home = day->homeSchoolVc();
        classes = day->classInfos();
        EXPECT_FALSE(day->fromRollCallMonth());
      } else {
        auto month = std::dynamic_pointer_cast<RollCallMonthViewController>(top);
        ASSERT_TRUE(month);
        home = month->homeSchoolVc();
        classes = month->classInfos();
      }
      EXPECT_EQ(home, tabBar);
      ASSERT_FALSE(classes.empty());
      EXPECT_EQ(classes.front().classroomIdStr, "1");  // 王老师's 一年级一班, downloaded afresh
    } else {
      // The second argument, false, keeps the clock still while waiting. A tip hides itself after
      // a while, and moving the clock could make it vanish before it is read.
      ASSERT_TRUE(driver.waitFor([&] {
        auto texts = driver.hudTexts();
        return std::find(texts.begin(), texts.end(), opens) != texts.end();
      }, false));
      EXPECT_EQ(navigation->viewControllers().size(), 1u);
    }
    std::optional<standin::ReceivedRequest> asked;
    for (const auto& r : platform.received()) {
      if (r.field("commandtype") == "getClassAttendanceByDate") asked = r;
    }
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->field("classid"), "1");
    // The roll call is asked for today, with the date written as eight digits without separators:
    // 15 December 2026 would be sent as 20261215.
    EXPECT_EQ(asked->field("date"), kit::DateFormatter("yyyyMMdd").format(kit::Date::now()));
    window->setRootViewController(nullptr);
  }
}

TEST_F(HomeSchoolTabsTest, TheInvitationQRCodeAndClassMenuEntries) {
  auto page = teacherPage();
  kit::Button invitation;
  invitation.setTag(HomeAndeSchoolViewController::kInvitationTag);
  page->sendHomeAndSchoolMessageBtnAction(invitation);
  driver.advance(1.0);
  EXPECT_TRUE(std::dynamic_pointer_cast<SendInvitationViewController>(navigation->topViewController()));
  navigation->popToRootViewController(false);
  driver.advance(1.0);

  // "班级邀请" is made for a teacher but placed nowhere. Its screen shows the codes of
  // the teacher's stored classes (without one it closes itself).
  sqliteADO::deleteUserAllClassTable();
  MyClassListDTO room;
  room.classroomIdStr = "1";
  room.classNameStr = "一年级一班";
  ASSERT_TRUE(sqliteADO::saveUserAllClassInfoToDB(room));
  // The button object exists and has its frame, but it has no superview. It therefore cannot be
  // tapped, and its action is called directly below.
  ASSERT_TRUE(page->QRCBtn());
  EXPECT_FALSE(page->QRCBtn()->superview());
  EXPECT_EQ(page->QRCBtn()->frame(), kit::Rect(250, 32, 70, 20));
  page->QRCBtnClick();
  driver.advance(1.0);
  EXPECT_TRUE(std::dynamic_pointer_cast<QRCodeViewController>(navigation->topViewController()));
  navigation->popToRootViewController(false);
  driver.advance(1.0);

  // The class drop-down drops and rolls up in turn.
  page->switchClass();
  ASSERT_TRUE(page->classMenu());
  EXPECT_TRUE(page->classMenu()->showList());
  page->switchClass();
  EXPECT_FALSE(page->classMenu()->showList());
}

// --- The parent's page --------------------------------------------------------------------------------------

TEST_F(HomeSchoolTabsTest, TheChainGoesOnPastAFailureAtEachStep) {
  signInParent({{"1", "李明"}}, "1");
  const std::vector<std::string> chain = {"getMessageList", "getTodayMessage", "getRollAds"};
  // The value -1 stands for the round in which nothing fails; 0 to 2 are positions in the chain
  // above.
  for (int failing = -1; failing < 3; ++failing) {
    SCOPED_TRACE(failing);
    standin::installCommands(platform);
    answerAds(hsTabsAds(1));
    // The failure is registered last so that it replaces the working answer, including the
    // getRollAds answer set one line earlier.
    if (failing >= 0) failCommand(chain[static_cast<std::size_t>(failing)]);
    // On screen without moving the clock, so that the tips stay up.
    auto page = std::make_shared<PHomeAndeSchoolViewController>();
    page->m_isNeedAutoReload = false;
    navigation = std::make_shared<kit::NavigationController>(page);
    window->setRootViewController(navigation);
    // The appearance ran the chain; its last step ends all waiting.
    if (failing == 2) {
      // When the last step fails no ads arrive that could mark the end. The wait is for the result
      // of the step before it together with a visible tip.
      ASSERT_TRUE(driver.waitFor([&] { return page->lastMessageDto.has_value() && !driver.hudTexts().empty(); },
                                 false));
      EXPECT_TRUE(page->rollAdsArr.empty());
    } else {
      ASSERT_TRUE(driver.waitFor([&] { return page->rollAdsArr.size() == 1; }, false));
      // The message stays unset only if its own request fails. A failure of the first step does
      // not stop the second, so the value is there for -1 and 0.
      EXPECT_EQ(page->lastMessageDto.has_value(), failing != 1);
    }
    // Whichever step fails, the three commands are sent once each and in this order; a failed step
    // is neither repeated nor does it end the chain.
    EXPECT_EQ(commandsReceived(), chain);
    if (failing >= 0) { EXPECT_EQ(driver.hudTexts(), std::vector<std::string>{"请求失败"}); }
    std::vector<standin::ReceivedRequest> received;
    for (const auto& r : platform.received()) {
      if (r.field("commandtype")) received.push_back(r);  // not the ads' pictures
    }
    // A fatal check, because the lines below index the second and third entry.
    ASSERT_EQ(received.size(), 3u);
    const auto& form = received.front();
    EXPECT_EQ(form.field("smsMessageType"), "2,3,10");
    EXPECT_EQ(form.field("studentid"), "1");
    EXPECT_EQ(form.field("type"), "1");
    EXPECT_EQ(form.field("pageSize"), "10");
    EXPECT_EQ(received[1].field("smsMessageType"), "14");
    EXPECT_EQ(received[2].field("radsType"), "1");
    window->setRootViewController(nullptr);
    // Lets the tips of this round run out, since the next round compares the list of visible tips
    // exactly.
    driver.advance(2.0);
    platform.clearReceived();
  }
}

TEST_F(HomeSchoolTabsTest, TodaysHomeworkIsTheHomeworkRowsDetail) {
  signInParent({{"1", "李明"}}, "1");
  struct Case {
    kit::Json data;
    std::string detail;
  };
  // An answer without content, with empty content and with null content must look the same to the
  // parent, each showing "今日暂无作业". In these cases the page still records that an answer came,
  // which is what the wait below relies on.
  const std::vector<Case> cases = {
      {{{"messageContent", "朗读课文"}, {"sendTime", "2026-12-15 08:00:00"}, {"smsMessageType", "14"}}, "朗读课文"},
      {kit::Json::object(), "今日暂无作业"},
      {{{"messageContent", ""}}, "今日暂无作业"},
      {{{"messageContent", nullptr}}, "今日暂无作业"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data.dump());
    platform.registerCommand(standin::Service::Terminal, "getTodayMessage", [c](const standin::CommandRequest&) {
      return standin::Reply(kit::Json{{"ret", 0}, {"msg", ""}, {"data", c.data}});
    });
    auto page = parentPage();
    ASSERT_TRUE(driver.waitFor([&] { return page->lastMessageDto.has_value(); }));
    // The index path takes the row first and the section second, so this is row 0 of section 1.
    // The cell is requested from the page directly, which builds it from the current data.
    auto cell = page->cellForRowAtIndexPath(*page->tableView(), kit::IndexPath::forRow(0, 1));
    // A driver limited to the cell searches for text in this row alone, so the same words
    // elsewhere on the page cannot satisfy the check.
    kit::UIDriver cellDriver(cell);
    EXPECT_TRUE(cellDriver.findByText("作业"));
    EXPECT_TRUE(cellDriver.findByText(c.detail));
    window->setRootViewController(nullptr);
  }
}

TEST_F(HomeSchoolTabsTest, ChildrenTitleSwitchAndDropDown) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> children;
    std::string current;
    std::string title;
    bool switchTitle;
    double listHeight;
  };
  std::vector<std::pair<std::string, std::string>> seven;
  for (int i = 1; i <= 7; ++i) seven.emplace_back(std::to_string(i), "孩子" + std::to_string(i));
  // Rows are 44 high and the list stops growing at six: two children give 88, while seven would
  // need 308 but get 264. The switch title appears only with more than one child. If the current
  // child is unknown, the title falls back to the page's own name.
  const std::vector<Case> cases = {
      {{{"1", "李明"}}, "1", "李明", false, 44},
      {{{"1", "李明"}, {"5", "李华"}}, "5", "李华", true, 88},
      {seven, "3", "孩子3", true, 264},
      {{{"1", "李明"}}, "9", "家校互动", false, 44},  // the current child is not among them
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    signInParent(c.children, c.current);
    // The page is a tab of the tab bar that hosts the drop-down and its shade.
    auto tabBar = std::make_shared<kit::TabBarController>();
    auto page = std::make_shared<PHomeAndeSchoolViewController>();
    page->m_isNeedAutoReload = false;
    // The drop-down and its shade are added to the view of this controller and not to the page's
    // own, as the superview checks below show. It has to be set before the button is tapped.
    page->parentVc = tabBar;
    navigation = std::make_shared<kit::NavigationController>(page);
    navigation->setNavigationBarHidden(true);
    tabBar->setViewControllers({navigation});
    window->setRootViewController(tabBar);
    driver.settle();
    driver.advance(1.0);
    EXPECT_EQ(page->titleLabel()->text(), c.title);
    EXPECT_EQ(page->m_rightBtn->title() == "切换", c.switchTitle);
    if (c.switchTitle) { EXPECT_EQ(page->m_rightBtn->frame(), kit::Rect(205, 20, 100, 44)); }
    ASSERT_TRUE(driver.tap(page->m_rightBtn));
    auto list = page->childrenListView();
    EXPECT_EQ(list->superview().get(), tabBar->view().get());
    EXPECT_FALSE(list->isHidden());
    EXPECT_EQ(list->frame(), kit::Rect(0, 64, 320, c.listHeight));
    ASSERT_TRUE(page->shadowView());
    EXPECT_EQ(page->shadowView()->superview().get(), tabBar->view().get());
    EXPECT_EQ(page->shadowView()->alpha(), 0.5);
    // A touch on the shade below the list closes the list.
    ASSERT_TRUE(driver.tapAt(page->shadowView(), kit::Point{160, 64 + c.listHeight + 40}));
    EXPECT_TRUE(list->isHidden());
    // Closing hides the list but drops the shade altogether, so shadowView() returns null
    // afterwards. Fetch it anew each time the list opens.
    EXPECT_FALSE(page->shadowView());
    EXPECT_FALSE(page->settingBtnSelected());
    window->setRootViewController(nullptr);
  }
}

TEST_F(HomeSchoolTabsTest, ChoosingAChildSelectsThatChildOnlyAndRunsTheChainOnce) {
  // Two children of one name: the row chosen is the child chosen.
  signInParent({{"1", "李明"}, {"6", "李明"}, {"7", "李华"}}, "7");
  auto page = parentPage();
  ASSERT_TRUE(driver.waitFor([&] { return !page->rollAdsArr.empty(); }));
  platform.clearReceived();
  ASSERT_TRUE(driver.tap(page->m_rightBtn));
  auto list = page->childrenListView();
  ASSERT_TRUE(driver.tapRow(list->searchRecord(), kit::IndexPath::forRow(0, 0)));
  EXPECT_EQ(kit::UserDefaults::standard().stringForKey("KEY_CURRENT_CHILERENID"), "1");
  EXPECT_EQ(page->titleLabel()->text(), "李明");
  EXPECT_TRUE(list->isHidden());
  EXPECT_FALSE(page->shadowView());
  // Emptied by hand so that the next wait ends only when the chain's last answer fills it again.
  page->rollAdsArr.clear();
  ASSERT_TRUE(driver.waitFor([&] { return !page->rollAdsArr.empty(); }));
  std::vector<std::string> students;
  for (const auto& r : platform.received()) {
    if (r.field("commandtype") == "getTodayMessage") students.push_back(r.field("studentid").value_or(""));
  }
  // A single entry shows two things: the chain ran once, and it asked for the chosen child "1",
  // not for the former one "7".
  EXPECT_EQ(students, std::vector<std::string>{"1"});

  platform.clearReceived();
  ASSERT_TRUE(driver.tap(page->m_rightBtn));
  // The second row shows the same name as the first, yet the stored id must become "6". A lookup
  // by name would find "1" again.
  ASSERT_TRUE(driver.tapRow(list->searchRecord(), kit::IndexPath::forRow(1, 0)));
  EXPECT_EQ(kit::UserDefaults::standard().stringForKey("KEY_CURRENT_CHILERENID"), "6");
}

TEST_F(HomeSchoolTabsTest, TheFirstDisplayRunsOneChainWithTheAutomaticRefreshOn) {
  signInParent({{"1", "李明"}}, "1");
  answerAds(hsTabsAds(1));
  const std::vector<std::string> chain = {"getMessageList", "getTodayMessage", "getRollAds"};
  // The chain can be started by the automatic pull-down or by the appearance, and either may come
  // first. Both orders must end in one chain, not two.
  for (const bool loadedFirst : {false, true}) {
    SCOPED_TRACE(loadedFirst ? "the pull-down first" : "the appearance first");
    platform.clearReceived();
    auto page = std::make_shared<PHomeAndeSchoolViewController>();
    ASSERT_TRUE(page->m_isNeedAutoReload);
    if (loadedFirst) {
      // Loaded off screen: the automatic pull-down starts the chain before the page appears.
      platform.holdRequests(
          [](const standin::ReceivedRequest& r) { return r.field("commandtype") == "getMessageList"; });
      page->view();
      // One held request proves that the chain has started and is stuck at its first step, so the
      // appearance that follows meets a chain still under way.
      ASSERT_TRUE(driver.waitFor([&] { return platform.heldCount() == 1; }));
      show(page);
      // Holding is ended before the waiting request is released. That way the remaining steps, and
      // the later refresh, pass straight through.
      platform.holdRequests({});
      platform.releaseAllHeld();
    } else {
      show(page);
    }
    ASSERT_TRUE(driver.waitFor([&] { return page->rollAdsArr.size() == 1; }));
    // Every answer the app could still be waiting for has come and been taken in.
    ASSERT_TRUE(kit::testing::settleRequestsInFlight());
    driver.settle();
    EXPECT_EQ(commandsReceived(), chain);
    // The refresh header has to be closed even when the pull-down and the appearance shared one
    // chain; otherwise it would keep spinning.
    EXPECT_FALSE(page->tableView()->_header()->isRefreshing());

    // Later pull-downs and appearances each run the chain again.
    platform.clearReceived();
    page->rollAdsArr.clear();
    // A finger pulls the list down past its header and lets go.
    ASSERT_TRUE(driver.scrollTo(page->tableView(), {0, -(kit::RefreshBaseView::kHeight + 10)}));
    ASSERT_TRUE(driver.waitFor([&] { return page->rollAdsArr.size() == 1; }));
    EXPECT_EQ(commandsReceived(), chain);
    EXPECT_FALSE(page->tableView()->_header()->isRefreshing());
    window->setRootViewController(nullptr);
    driver.advance(2.0);
  }
}

TEST_F(HomeSchoolTabsTest, TheDropDownChoosesTheChildItListedWhateverTheStoreSaysSince) {
  signInParent({{"1", "李明"}, {"6", "李华"}}, "6");
  auto page = parentPage();
  ASSERT_TRUE(driver.waitFor([&] { return !page->rollAdsArr.empty(); }));
  ASSERT_TRUE(driver.tap(page->m_rightBtn));
  auto list = page->childrenListView();
  page->rollAdsArr.clear();
  // The store changes under the open list: a new child of the same name comes first
  // and 李华 is gone.
  sqliteADO::deleteUserChildrenInfo("1002");
  // Child "9" now comes first and has the same name as the row already on screen. Neither the row
  // number looked up in the new store nor the name would lead to the right child.
  for (const auto& [id, name] : std::vector<std::pair<std::string, std::string>>{{"9", "李明"}, {"1", "李明"}}) {
    LoginUserChildrenInfoDTO child;
    child.childrenId = id;
    child.childrenName = name;
    child.parentId = "1002";
    ASSERT_TRUE(sqliteADO::saveUserChildrenInfo(child));
  }
  // Row 0 was child "1" when the list was opened, so "1" must be chosen although the store now
  // begins with "9".
  ASSERT_TRUE(driver.tapRow(list->searchRecord(), kit::IndexPath::forRow(0, 0)));
  EXPECT_EQ(kit::UserDefaults::standard().stringForKey("KEY_CURRENT_CHILERENID"), "1");
  EXPECT_EQ(page->titleLabel()->text(), "李明");
  ASSERT_TRUE(driver.waitFor([&] { return !page->rollAdsArr.empty(); }));  // the chain for the child

  // The row of a child no longer stored chooses nobody.
  ASSERT_TRUE(driver.tap(page->m_rightBtn));
  ASSERT_TRUE(driver.tapRow(list->searchRecord(), kit::IndexPath::forRow(1, 0)));
  EXPECT_EQ(kit::UserDefaults::standard().stringForKey("KEY_CURRENT_CHILERENID"), "1");
  EXPECT_EQ(page->titleLabel()->text(), "李明");
  EXPECT_TRUE(list->isHidden());
}

TEST_F(HomeSchoolTabsTest, TheSelectorOpensEachRowsScreenWithTheTabBar) {
  signInParent({{"1", "李明"}}, "1");
  auto page = parentPage();
  struct Case {
    int section, row;
    const char* what;
  };
  // Sections 1 and 2 hold the rows that open something; section 0 is the carousel and section 3
  // does not exist, and for both the page must stay on top.
  for (const Case& c : {Case{1, 0, "homework"}, Case{1, 1, "2,10"}, Case{1, 2, "3"}, Case{2, 0, "scores"},
                        Case{2, 1, "attendance"}, Case{0, 0, "none"}, Case{3, 0, "none"}}) {
    SCOPED_TRACE(std::to_string(c.section) + "." + std::to_string(c.row));
    PHomeAndeSchoolSelector::selectHomeSchoolIndexPath(kit::IndexPath::forRow(c.row, c.section), page);
    driver.settle();
    auto top = navigation->topViewController();
    const std::string what = c.what;
    if (what == "none") {
      EXPECT_EQ(top, page);
      // Nothing was pushed in this case, so the pop at the end of the loop is skipped.
      continue;
    }
    if (what == "homework") {
      auto list = std::dynamic_pointer_cast<PHomeworkListViewController>(top);
      ASSERT_TRUE(list);
      EXPECT_FALSE(std::dynamic_pointer_cast<PNotificationListViewController>(top));
    } else if (what == "scores") {
      EXPECT_TRUE(std::dynamic_pointer_cast<PScoreShowViewController>(top));
    } else if (what == "attendance") {
      EXPECT_TRUE(std::dynamic_pointer_cast<PCheckInViewController>(top));
    } else {
      auto list = std::dynamic_pointer_cast<PNotificationListViewController>(top);
      ASSERT_TRUE(list);
      // Two rows open the same class of screen and differ only in the message types handed over:
      // "2,10" for one and "3" for the other.
      EXPECT_EQ(list->smsMessageTypeStr, what);
    }
    navigation->popToRootViewController(false);
    driver.settle();
  }
}

TEST_F(HomeSchoolTabsTest, ARowTapClearsItsMarkAndTheCarouselRowOpensNothing) {
  signInParent({{"1", "李明"}}, "1");
  answerAds(hsTabsAds(1));  // an ad with nothing to open
  auto page = parentPage();
  auto& marks = VORDataTool::sharedVORDataTool();
  ASSERT_TRUE(driver.waitFor([&] { return !page->rollAdsArr.empty(); }));
  page->rollAdsArr.clear();
  // A push of type "3" with sub-type "14" sets the mark that checkInteractZY reports. The marks
  // are held by a shared object, so a test that sets one also has to see it cleared.
  marks.checkBPushInput(kit::Json{{"type", "3"}, {"sub_type", "14"}, {"src_id", "900"}, {"content", "作业"}});
  ASSERT_TRUE(marks.checkInteractZY());
  // The mark runs the chain on screen; its waiting view goes with the last answer.
  ASSERT_TRUE(driver.waitFor([&] { return !page->rollAdsArr.empty(); }));
  driver.advance(1.0);
  auto homework = page->cellForRowAtIndexPath(*page->tableView(), kit::IndexPath::forRow(0, 1));
  // Finds the dot by its exact frame, as it has no tag or name here. The result is null if no view
  // matches, so it is asserted before use, and a change to the dot's layout must be repeated here
  // and in the next test.
  auto dot = [](const std::shared_ptr<kit::TableViewCell>& cell) {
    for (const auto& v : cell->contentView()->subviews()) {
      if (v->frame() == kit::Rect(47, 11, 8, 8)) return v;
    }
    return std::shared_ptr<kit::View>();
  };
  ASSERT_TRUE(dot(homework));
  EXPECT_FALSE(dot(homework)->isHidden());

  // A finger on the carousel row lands on its picture: an ad with nothing to open
  // opens nothing, and no mark is cleared.
  ASSERT_TRUE(driver.tapRow(page->tableView(), kit::IndexPath::forRow(0, 0)));
  driver.settle();
  EXPECT_EQ(navigation->topViewController(), page);
  EXPECT_TRUE(marks.checkInteractZY());

  ASSERT_TRUE(driver.tapRow(page->tableView(), kit::IndexPath::forRow(0, 1)));
  EXPECT_TRUE(std::dynamic_pointer_cast<PHomeworkListViewController>(navigation->topViewController()));
  // The mark is taken away some time after the tap, hence the wait. The cell is then fetched
  // again, because the one fetched earlier reflects the state before the tap.
  ASSERT_TRUE(driver.waitFor([&] { return !marks.checkInteractZY(); }));
  homework = page->cellForRowAtIndexPath(*page->tableView(), kit::IndexPath::forRow(0, 1));
  EXPECT_TRUE(dot(homework)->isHidden());
}

TEST_F(HomeSchoolTabsTest, APushMarkWhileOnScreenRunsTheChainAndShowsTheDot) {
  signInParent({{"1", "李明"}}, "1");
  answerAds(hsTabsAds(1));
  auto page = parentPage();
  ASSERT_TRUE(driver.waitFor([&] { return page->rollAdsArr.size() == 1; }));
  // With the ads and the recorded requests cleared, whatever appears next must come from the push
  // mark and not from the first appearance.
  page->rollAdsArr.clear();
  platform.clearReceived();
  VORDataTool::sharedVORDataTool().checkBPushInput(
      kit::Json{{"type", "3"}, {"sub_type", "2"}, {"src_id", "901"}, {"content", "通知"}});
  // The chain's last step fills the ads again.
  ASSERT_TRUE(driver.waitFor([&] { return page->rollAdsArr.size() == 1; }));
  EXPECT_EQ(commandsReceived(), (std::vector<std::string>{"getMessageList", "getTodayMessage", "getRollAds"}));
  auto notices = page->cellForRowAtIndexPath(*page->tableView(), kit::IndexPath::forRow(1, 1));
  bool dotShown = false;
  for (const auto& v : notices->contentView()->subviews()) {
    if (v->frame() == kit::Rect(47, 11, 8, 8)) dotShown = !v->isHidden();
  }
  EXPECT_TRUE(dotShown);
  // A mark is removed by naming its row, here section 1, row 1, which is the notice row checked
  // above. It must be gone before the second half, which sets the same kind of mark again.
  VORDataTool::sharedVORDataTool().checkBPushMinus(kit::Json{{"type", "3"}, {"section", 1}, {"row", 1}});
  ASSERT_TRUE(driver.waitFor([&] { return !VORDataTool::sharedVORDataTool().checkInteractTZ(); }));

  // Off screen the page does not follow the marks.
  navigation->pushViewController(std::make_shared<BaseViewController>(), false);
  driver.settle();
  platform.clearReceived();
  page->rollAdsArr.clear();
  VORDataTool::sharedVORDataTool().checkBPushInput(
      kit::Json{{"type", "3"}, {"sub_type", "2"}, {"src_id", "902"}, {"content", "通知"}});
  // Proving that nothing happens needs some time to pass. One second gives a chain started by
  // mistake the chance to fill the emptied ads.
  driver.advance(1.0);
  EXPECT_TRUE(page->rollAdsArr.empty());
  VORDataTool::sharedVORDataTool().checkBPushMinus(kit::Json{{"type", "3"}, {"section", 1}, {"row", 1}});
  ASSERT_TRUE(driver.waitFor([&] { return !VORDataTool::sharedVORDataTool().checkInteractTZ(); }));
}

// --- The tourist -----------------------------------------------------------------------------------------------

TEST_F(HomeSchoolTabsTest, ATouristIsToldAtEveryTapAndNothingOpensOrIsAsked) {
  const std::string tip = "尊敬的游客，完整功能需成为Pelmora用户后才能使用";
  // These ads do have an address to open. If nothing opens later, it is the tourist flag that
  // prevents it and not an empty action.
  answerAds(hsTabsAds(2, "http://127.0.0.1/page.html"));
  auto teacher = teacherPage();
  ASSERT_TRUE(driver.waitFor([&] { return teacher->rollAdsArr.size() == 2; }));
  signInParent({{"1", "李明"}}, "1");
  // The flag is set only after the teacher's page has its ads, so that there are pictures to tap.
  kit::UserDefaults::standard().setBool("KEY_IS_TOURIST", true);

  struct Tap {
    std::string name;
    std::function<void()> tap;
    bool sideMenu = false;
  };
  // Declared before the list of taps because the closures hold a reference to it. It stays null
  // until the loop reaches the first tap meant for the parent's page.
  std::shared_ptr<PHomeAndeSchoolViewController> parent;
  std::vector<Tap> taps;
  for (int i = 0; i < 6; ++i) {
    taps.push_back({"grid " + std::to_string(i), [&, i] {
                      driver.tap(teacher->homeAndSchoolCellView()->subviews()[static_cast<std::size_t>(i)]);
                    }});
  }
  for (int i = 0; i < 2; ++i) {
    taps.push_back({"teacher ad " + std::to_string(i), [&, i] {
                      ASSERT_TRUE(tapAd(teacher->homeworkHeadScrollView(), teacher->adsImageArr[i]));
                    }});
  }
  // The side menu opens through the invisible back button over the avatar.
  taps.push_back({"teacher side menu", [&] { driver.tap(teacher->backBtn()); }, true});
  for (int i = 0; i < 2; ++i) {
    taps.push_back({"parent ad " + std::to_string(i), [&, i] {
                      ASSERT_TRUE(tapAd(parent->homeworkHeadScrollView(), parent->adsImageArr[i]));
                    }});
  }
  for (auto [section, row] : {std::pair{0, 0}, {1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}}) {
    taps.push_back({"row " + std::to_string(section) + "." + std::to_string(row), [&, section, row] {
                      ASSERT_TRUE(driver.tapRow(parent->tableView(), kit::IndexPath::forRow(row, section)));
                    }});
  }
  taps.push_back({"parent side menu", [&] { ASSERT_TRUE(driver.tap(parent->showLeftViewBtn())); }, true});

  for (const Tap& t : taps) {
    SCOPED_TRACE(t.name);
    // The name's beginning decides which page a tap belongs to. The teacher's taps must stay ahead
    // of the parent's in the list, because showing the parent's page replaces the teacher's in the
    // window and there is no way back.
    const bool onTeacher = t.name.rfind("grid", 0) == 0 || t.name.rfind("teacher", 0) == 0;
    if (!onTeacher && !parent) {
      // Shown once: its appearance's chain is over when its ads are in.
      parent = std::make_shared<PHomeAndeSchoolViewController>();
      parent->m_isNeedAutoReload = false;
      parent->mDelegate = menu;
      show(parent);
      ASSERT_TRUE(driver.waitFor([&] { return parent->rollAdsArr.size() == 2; }));
    }
    driver.advance(2.0);  // earlier tips are gone
    platform.clearReceived();
    // The same recorder serves both pages and is not reset, so the count is compared with its
    // value just before the tap.
    const int opened = menu->opened;
    t.tap();
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    if (t.sideMenu) {
      EXPECT_EQ(menu->opened, opened + 1);
      // The side menu stays open to a tourist: it is requested once and no tip appears.
      EXPECT_TRUE(driver.hudTexts().empty());
    } else {
      EXPECT_EQ(menu->opened, opened);
      // The tip is read straight after the tap, before anything moves the clock. Comparing the
      // whole list also rules out a second tip.
      EXPECT_EQ(driver.hudTexts(), std::vector<std::string>{tip});
    }
    // A request started by the tap would need the run loop to reach the platform, so the loop is
    // settled before the log is declared empty.
    driver.settle();
    EXPECT_TRUE(platform.received().empty());
  }
  // The tourist's rows show no dots and no homework.
  auto homework = parent->cellForRowAtIndexPath(*parent->tableView(), kit::IndexPath::forRow(0, 1));
  EXPECT_TRUE(kit::UIDriver(homework).findByText("今日暂无作业"));
  // A child is signed in and set as current, yet the tourist sees the page's own name as title
  // instead of the child's.
  EXPECT_EQ(parent->titleLabel()->text(), "家校互动");
}

// --- Advertisement pages ------------------------------------------------------------------------------------------------

TEST_F(HomeSchoolTabsTest, AnAdOpensOnlyAWebAddressAndItsIdentityOnlyOnThePlatformsHosts) {
  const std::string page =
      "http://127.0.0.1:" + std::to_string(standin::testPlatform().ports().content) + standin::kActivityPagePath;
  struct Case {
    std::string action;
    kit::Json hosts;
    const char* expected;  // "POST", "GET" or "" for nothing opened
  };
  // The first two cases use the same address and differ only in the host list, so it is the list
  // that turns the POST into a plain GET. The last four show that other schemes and an empty
  // action open nothing, even with the host listed.
  const std::vector<Case> cases = {
      {page, kit::Json{"127.0.0.1"}, "POST"},
      {page, kit::Json{"school.example"}, "GET"},
      {"javascript:alert(1)", kit::Json{"127.0.0.1"}, ""},
      {"file:///etc/passwd", kit::Json{"127.0.0.1"}, ""},
      {"ftp://127.0.0.1/ads.html", kit::Json{"127.0.0.1"}, ""},
      {"", kit::Json{"127.0.0.1"}, ""},
  };
  for (bool parentSide : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE((parentSide ? "parent " : "teacher ") + c.action);
      // The usual hosts are in force while the tab loads its ads; the case's own list takes over
      // just before the tap.
      kit::Config::shared().set("platform.hosts", kit::Json{"127.0.0.1", "localhost"});
      answerAds(hsTabsAds(1, c.action));
      std::shared_ptr<SpeRefreshAndLoadViewController> tab;
      // The two pages are of different classes, so their ad count and their tap are wrapped in
      // functions and the checks below are written once. The closures hold the page by value and
      // keep it alive.
      std::function<std::size_t()> ads;
      std::function<void()> tap;
      if (parentSide) {
        signInParent({{"1", "李明"}}, "1");
        auto p = parentPage();
        ads = [p] { return p->rollAdsArr.size(); };
        tap = [this, p] { ASSERT_TRUE(tapAd(p->homeworkHeadScrollView(), p->adsImageArr[0])); };
      } else {
        auto t = teacherPage();
        ads = [t] { return t->rollAdsArr.size(); };
        tap = [this, t] { ASSERT_TRUE(tapAd(t->homeworkHeadScrollView(), t->adsImageArr[0])); };
      }
      ASSERT_TRUE(driver.waitFor([&] { return ads() == 1; }));
      kit::Config::shared().set("platform.hosts", c.hosts);
      platform.clearReceived();
      tap();
      driver.settle();
      // The cast yields null while the tab itself is still on top, which is the expected result
      // for an address that is refused.
      auto web = std::dynamic_pointer_cast<WebViewViewController>(navigation->topViewController());
      if (std::string(c.expected).empty()) {
        EXPECT_FALSE(web);
        EXPECT_TRUE(platform.received().empty());
        continue;
      }
      ASSERT_TRUE(web);
      if (!parentSide) { EXPECT_EQ(web->titleText(), "广告1"); }
      // The web view may be created later than its controller, so the wait covers both its
      // existence and the end of loading before the log is searched.
      ASSERT_TRUE(driver.waitFor([&] { return web->currentWebView() && !web->currentWebView()->isLoading(); }));
      std::optional<standin::ReceivedRequest> received;
      for (const auto& r : platform.received()) {
        // Picture downloads reach the same content service, so the path is compared too.
        if (r.service == standin::Service::Content && r.path == standin::kActivityPagePath) received = r;
      }
      ASSERT_TRUE(received);
      EXPECT_EQ(received->method, c.expected);
      // The identity travels in the fields "extend" and "sig". They must both be present with the
      // POST and both be missing from the GET, so a host outside the list learns neither.
      EXPECT_EQ(received->field("extend").has_value(), std::string(c.expected) == "POST");
      EXPECT_EQ(received->field("sig").has_value(), std::string(c.expected) == "POST");
    }
  }
}

}  // namespace
}  // namespace hl::catalogue_test
