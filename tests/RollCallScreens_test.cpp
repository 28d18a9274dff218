// The teacher's roll call against the stand-in that keeps roll calls: from the
// home-school tab's entry through the daily page (grid, marks, search, photo,
// confirmation) to the monthly page and its class switches, the stale answers of a
// quick class switch, and the daily page's load rules and failure paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "DeveloperRollCallEntry.h"
#include "attendance/RollCallDayGridViewCell.h"
#include "attendance/RollCallDayPhotoViewController.h"
#include "attendance/RollCallDayViewController.h"
#include "attendance/RollCallMonthViewController.h"
#include "attendance/RollCallSearchViewController.h"
#include "kit/image/TestPictures.h"
#include "kit/render/Renderer.h"
#include "kit/services/NetworkActivityIndicatorManager.h"
#include "kit/testing/RequestsInFlight.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/Application.h"
#include "kit/ui/ImagePickerController.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"
#include "messages/HomeAndeSchoolViewController.h"
#include "standin/DemoSchool.h"
#include "standin/Directory.h"
#include "standin/RollCallStore.h"
#include "store/LoginUserUtil.h"
#include "tests/CommandTableSupport.h"

namespace hl::catalogue_test {
namespace {

constexpr const char* kRollCallNetworkText = "通讯失败，请检查网络是否正常！";

std::string rollCallToday() { return kit::DateFormatter("yyyyMMdd").format(kit::Date::now()); }

class RollCallScreensTest : public CommandTableTest {
 protected:
  void SetUp() override {
    CommandTableTest::SetUp();
    standin::StandinStore& store = platform.store();
    standin::demo::prepare(store);
    standin::rollcall::prepare(store);
    forgetToday();
    auto third = store.query("SELECT id FROM standin_classrooms WHERE name = '一年级三班'");
    ASSERT_FALSE(third.empty());
    thirdClass = standin::directory::text(third.front(), "id");
    kit::UserDefaults& defaults = kit::UserDefaults::standard();
    defaults.setBool("KEY_IS_TOURIST", false);
    defaults.removeObjectForKey("RollCallLastClassid1001");
    defaults.setBool(RollCallDayViewController::kMonthPushedKey, false);
    RollCallDayPhotoViewController::forgetStoredPhoto();
    ASSERT_TRUE(LoginUserUtil::writeDictionaryToPlist(
        kit::Json{{"userId", kUserId}, {"type", 2}, {"userName", "王老师"}, {"id", kUserId}}));
    kit::Application::shared().reset();
    kit::ImagePickerController::setCameraAvailableOverride(true);
    window = std::make_shared<kit::Window>(kit::Screen::mainBounds());
    window->makeKeyAndVisible();
  }

  void TearDown() override {
    kit::ImagePickerController::setCameraAvailableOverride(std::nullopt);
    if (window) window->setRootViewController(nullptr);
    navigation.reset();
    kit::testing::finishRequestsInFlight();
    kit::RunLoop::main().drain();
    kit::Application::shared().reset();
    window.reset();
    forgetToday();
    kit::UserDefaults::standard().setBool(RollCallDayViewController::kMonthPushedKey, false);
    RollCallDayPhotoViewController::forgetStoredPhoto();
    CommandTableTest::TearDown();
  }

  // Today is not taken yet, for every class.
  void forgetToday() {
    standin::StandinStore& store = platform.store();
    store.execute("DELETE FROM standin_rollcall_states WHERE rollcallId IN (SELECT id FROM standin_rollcalls WHERE "
                  "day = ?)",
                  {rollCallToday()});
    store.execute("DELETE FROM standin_rollcalls WHERE day = ?", {rollCallToday()});
  }

  template <class Page>
  std::shared_ptr<Page> top() {
    return navigation ? std::dynamic_pointer_cast<Page>(navigation->topViewController()) : nullptr;
  }

  // The home-school tab on screen, its roll-call entry taken.
  // Class 1's today taken, the roll call entered: the month page it opens, once it
  // shows that day's totals (null when it does not).
  std::shared_ptr<RollCallMonthViewController> openMonthWithTodayOfClassOneTaken() {
    platform.store().execute(
        "INSERT INTO standin_rollcalls (classroomId, day, takenBy, total, leave, absent, photo) VALUES ('1', ?, "
        "'1001', 20, 0, 0, '')",
        {rollCallToday()});
    enterRollCall();
    if (!driver.waitFor([&] { return top<RollCallMonthViewController>() != nullptr; })) return nullptr;
    auto month = top<RollCallMonthViewController>();
    if (!driver.waitFor([&] { return month->totalNum() == "20"; })) return nullptr;
    return month;
  }

  // No control of the home-school page leads to the roll call: the developer menu's
  // entry, the page that takes its roll-call entry once shown, stands in for it.
  std::shared_ptr<HomeAndeSchoolViewController> enterRollCall() {
    auto home = std::make_shared<DeveloperRollCallEntry>();
    navigation = std::make_shared<kit::NavigationController>(home);
    navigation->setNavigationBarHidden(true);
    window->setRootViewController(navigation);
    driver.settle();
    return home;
  }

  // The monthly page's title opens its class menu; a finger picks row `row`.
  bool pickMonthClass(RollCallMonthViewController& month, int row) {
    for (int taps = 0; taps < 2 && !(month.classMenu() && month.classMenu()->showList()); ++taps) {
      if (!driver.tapAt(month.classLabel)) return false;  // unfolds the menu, or folds one left open
      driver.settle();
    }
    if (!month.classMenu() || !month.classMenu()->showList()) return false;
    return driver.tapRow(month.classMenu()->tv(), kit::IndexPath::forRow(row, 0));
  }

  // A daily page of (class 1, 一年级三班) pushed over a plain screen.
  std::shared_ptr<RollCallDayViewController> openDay(std::size_t index) {
    std::vector<MyClassListDTO> classes(2);
    classes[0].classroomIdStr = "1";
    classes[0].classNameStr = "一年级一班";
    classes[1].classroomIdStr = thirdClass;
    classes[1].classNameStr = "一年级三班";
    auto home = std::make_shared<kit::ViewController>();
    navigation = std::make_shared<kit::NavigationController>(home);
    navigation->setNavigationBarHidden(true);
    window->setRootViewController(navigation);
    auto day = std::make_shared<RollCallDayViewController>(classes, index, home, false);
    navigation->pushViewController(day, false);
    driver.settle();
    return day;
  }

  bool hudShows(const std::string& text) {
    return driver.waitFor([&] {
      for (const std::string& shown : driver.hudTexts()) {
        if (shown.find(text) != std::string::npos) return true;
      }
      return false;
    }, false);
  }

  // A tip or a spinner takes the touches of the page it covers until it is gone, as
  // a finger finds it: the test waits for them to go before it taps the page.
  bool hudsGone() {
    return driver.waitFor([&] {
      for (const auto& hud : driver.findAllOf<kit::ProgressHUD>()) {
        if (hud->isVisibleOnScreen()) return false;
      }
      return true;
    });
  }

  // A finger reaches only what the screen shows: every scrolling view around `view`
  // is dragged until the view lies inside its visible part.
  void scrollIntoView(const std::shared_ptr<kit::View>& view) {
    for (kit::View* v = view->superviewPtr(); v; v = v->superviewPtr()) {
      auto* scroll = dynamic_cast<kit::ScrollView*>(v);
      if (!scroll || !scroll->isScrollEnabled()) continue;
      const kit::Rect shown = scroll->bounds();
      const kit::Rect wanted = view->convertRect(view->bounds(), scroll);
      kit::Point offset = shown.origin;
      if (wanted.maxY() > shown.maxY()) offset.y += wanted.maxY() - shown.maxY();
      if (wanted.y() < offset.y) offset.y = wanted.y();
      if (wanted.maxX() > shown.maxX()) offset.x += wanted.maxX() - shown.maxX();
      if (wanted.x() < offset.x) offset.x = wanted.x();
      if (offset.x != shown.x() || offset.y != shown.y()) {
        ASSERT_TRUE(driver.scrollTo(std::static_pointer_cast<kit::ScrollView>(scroll->shared_from_this()), offset));
      }
    }
  }

  // Taps child `index` of the page's grid (scrolled into view) and the sheet's button
  // `title`.
  void mark(kit::GridView& grid, int index, const std::string& title) {
    SCOPED_TRACE(title);
    driver.settle();
    ASSERT_TRUE(hudsGone());
    auto cell = grid.cellAtIndex(index);
    ASSERT_TRUE(cell);
    scrollIntoView(cell);
    ASSERT_TRUE(driver.tap(cell));
    ASSERT_FALSE(driver.actionSheets().empty());
    ASSERT_TRUE(driver.tapSheetButton(title));
    driver.settle();
  }

  // The camera screen on top: a few frames of the viewfinder, then a finger on its
  // shutter.
  void takePicture() {
    ASSERT_TRUE(driver.waitFor([&] { return std::dynamic_pointer_cast<kit::ImagePickerController>(
                                                driver.topViewController()) != nullptr; }));
    auto picker = std::dynamic_pointer_cast<kit::ImagePickerController>(driver.topViewController());
    ASSERT_TRUE(driver.waitFor([&] { return picker->cameraPicture() && picker->shutterButton(); }))
        << "the viewfinder shows what the camera sees";
    ASSERT_TRUE(driver.tap(picker->shutterButton()));
    driver.settle();
  }

  // With everyone present the ring's slices are all clear: the ring still shows, as a
  // track round the totals, at the bottom and the top of its centre line.
  static void expectTheRingHasATrack(RollCallDayViewController& day) {
    kit::render::Renderer renderer;
    kit::render::Options options;
    options.scale = 1;
    const kit::render::Picture panel = renderer.drawView(*day.chartPanel, options);
    const kit::Rect ring = day.chartBg->frame();
    const int cx = static_cast<int>(ring.x() + ring.width() / 2), cy = static_cast<int>(ring.y() + ring.height() / 2);
    for (int dy : {-64, 64}) {
      const kit::Rgba track = panel.pixel(cx, cy + dy);
      EXPECT_GT(track.a, 200) << dy;
      EXPECT_LT(track.r, 245) << dy;
    }
    // A track, not a disc: inside the ring, above the totals, the panel's own ground.
    EXPECT_EQ(panel.pixel(cx + 30, cy - 45), panel.pixel(cx + 75, cy - 75));
  }

  // A child's state mark stands in the cell's corner, clear of the name: the mark's
  // first column lies right of the name's last ink.
  static void expectTheMarkClearsTheName(kit::GridView& grid, int index) {
    auto cell = std::dynamic_pointer_cast<RollCallDayGridViewCell>(grid.cellAtIndex(index));
    ASSERT_TRUE(cell);
    ASSERT_FALSE(cell->nameLabel->text().empty());
    ASSERT_TRUE(cell->icon->image());
    kit::render::Renderer renderer;
    kit::render::Options options;
    options.scale = 2;
    const kit::render::Picture drawn = renderer.drawView(*cell, options);
    int nameRight = -1, markLeft = drawn.width();
    for (int y = 4; y < drawn.height() - 4; ++y) {
      for (int x = 4; x < drawn.width() - 4; ++x) {
        const kit::Rgba p = drawn.pixel(x, y);
        if (p.a < 128) continue;
        const bool grey = std::abs(p.r - p.g) < 12 && std::abs(p.g - p.b) < 12 && p.r < 200;
        const bool coloured = std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b}) > 60;
        if (grey) nameRight = std::max(nameRight, x);
        if (coloured) markLeft = std::min(markLeft, x);
      }
    }
    ASSERT_GE(nameRight, 0) << "the name is drawn";
    ASSERT_LT(markLeft, drawn.width()) << "the mark is drawn";
    EXPECT_GT(markLeft, nameRight + 2) << cell->nameLabel->text();
  }

  std::string thirdClass;
  std::shared_ptr<kit::Window> window;
  std::shared_ptr<kit::NavigationController> navigation;
  kit::UIDriver driver;
};

// --- The whole road ----------------------------------------------------------------------------

TEST_F(RollCallScreensTest, ATeacherTakesTheRollAndLandsOnTheMonth) {
  enterRollCall();
  ASSERT_TRUE(driver.waitFor([&] {
    auto day = top<RollCallDayViewController>();
    return day && day->studentInfos().size() == 20;
  }));
  auto day = top<RollCallDayViewController>();
  driver.settle();
  // 20 children: 7 rows of one sixth of the grid's first height; the grid grows and
  // the page scrolls over chart and grid.
  EXPECT_EQ(day->gridView->numberOfRowsPerPage(), 7);
  EXPECT_EQ(day->gridView->cells().size(), 21u);
  EXPECT_DOUBLE_EQ(day->gridView->frame().height(), 350);
  EXPECT_DOUBLE_EQ(day->outerScrollView->contentSize().height, day->chartPanel->frame().height() + 350);
  EXPECT_GT(day->outerScrollView->contentSize().height, day->outerScrollView->frame().height());
  EXPECT_EQ(day->totalsLabel->attributedText().string(), "总人数20人\n0人请假\n0人缺勤");
  expectTheRingHasATrack(*day);
  expectTheMarkClearsTheName(*day->gridView, 0);

  mark(*day->gridView, 0, "请假");
  mark(*day->gridView, 19, "缺勤");  // the child whose family left no number
  EXPECT_EQ(day->leaveNum(), 1);
  EXPECT_EQ(day->absenceNum(), 1);
  mark(*day->gridView, 0, "缺勤");  // the leave becomes an absence
  EXPECT_EQ(day->leaveNum(), 0);
  EXPECT_EQ(day->absenceNum(), 2);
  EXPECT_EQ(day->totalsLabel->attributedText().string(), "总人数20人\n0人请假\n2人缺勤");
  ASSERT_EQ(day->ringView->percentageColorArray().size(), 3u);
  EXPECT_FLOAT_EQ(day->ringView->percentageColorArray()[1].percentage, 0.1f);

  // The search finds the children with "小"; a mark there moves the daily counts.
  ASSERT_TRUE(driver.tap(day->searchPanel));
  ASSERT_TRUE(driver.waitFor([&] { return top<RollCallSearchViewController>() != nullptr; }));
  auto search = top<RollCallSearchViewController>();
  driver.settle();
  {
    // The placeholder keeps clear of the field's rounded border: its first ink stands
    // a few points in, not under the border.
    kit::render::Renderer renderer;
    kit::render::Options options;
    options.scale = 1;
    const kit::render::Picture field = renderer.drawView(*search->searchField, options);
    int firstInk = field.width();
    for (int y = 3; y < field.height() - 3; ++y)
      for (int x = 2; x < field.width() - 2; ++x)
        if (field.pixel(x, y).a > 0 && field.pixel(x, y).r < 230) firstInk = std::min(firstInk, x);
    EXPECT_GE(firstInk, static_cast<int>(RollCallSearchViewController::kSearchFieldInset) - 1);
    EXPECT_LT(firstInk, 20) << "the placeholder is drawn";
  }
  // An empty search and one that finds nobody each say so, the grid stays empty.
  struct Miss {
    const char* typed;
    const char* tip;
  };
  for (const Miss& miss : {Miss{"", RollCallSearchViewController::kEmptyText},
                           Miss{"无此学生", RollCallSearchViewController::kNothingFound}}) {
    SCOPED_TRACE(miss.tip);
    ASSERT_TRUE(driver.retype(search->searchField, miss.typed));
    ASSERT_TRUE(driver.tap(search->searchButton));
    EXPECT_TRUE(hudShows(miss.tip));
    EXPECT_TRUE(search->searchResult.empty());
    ASSERT_TRUE(hudsGone());
  }
  ASSERT_TRUE(driver.retype(search->searchField, "小"));
  ASSERT_TRUE(driver.tap(search->searchButton));
  driver.settle();
  ASSERT_FALSE(search->searchResult.empty());
  for (const auto& found : search->searchResult) EXPECT_NE(found->name.find("小"), std::string::npos);
  const std::string foundName = search->searchResult.front()->name;
  ASSERT_EQ(search->searchResult.front()->state, "1");
  mark(*search->gridView, 0, "请假");
  EXPECT_EQ(day->leaveNum(), 1);
  EXPECT_EQ(day->absenceNum(), 2);
  ASSERT_TRUE(hudsGone());
  ASSERT_TRUE(driver.tap(search->backBtn()));
  ASSERT_TRUE(driver.waitFor([&] { return top<RollCallDayViewController>() == day; }));
  driver.settle();

  // A photo, uploaded, then taken again on the photo page.
  ASSERT_TRUE(driver.tapText("添加图片"));
  takePicture();
  ASSERT_TRUE(driver.waitFor([&] { return !day->imageUrl().empty(); }));
  EXPECT_TRUE(hudShows("上传图片成功"));
  const std::string firstPhoto = day->imageUrl();
  ASSERT_TRUE(hudsGone());
  ASSERT_TRUE(driver.tapText("添加图片"));
  ASSERT_TRUE(driver.waitFor([&] { return top<RollCallDayPhotoViewController>() != nullptr; }));
  driver.settle();
  ASSERT_TRUE(driver.tap(top<RollCallDayPhotoViewController>()->retakePicBtn));
  takePicture();
  ASSERT_TRUE(driver.waitFor([&] { return top<RollCallDayViewController>() != nullptr && day->imageUrl() != firstPhoto; }));
  EXPECT_FALSE(day->imageUrl().empty());
  EXPECT_TRUE(RollCallDayPhotoViewController::storedPhoto());

  // Confirming: the stand-in keeps exactly what the page shows.
  ASSERT_TRUE(hudsGone());
  ASSERT_TRUE(driver.tap(day->confirmButton));
  ASSERT_TRUE(driver.topAlert());
  EXPECT_EQ(driver.topAlert()->title(), "确认要提交?");
  ASSERT_TRUE(driver.tapAlertButton("确认"));
  ASSERT_TRUE(hudShows("上传成功"));
  auto kept = standin::rollcall::rollCallOf(platform.store(), "1", rollCallToday());
  ASSERT_TRUE(kept);
  EXPECT_EQ((*kept)["displayKqCount"], "20");
  EXPECT_EQ((*kept)["displayKqQj"], "1");
  EXPECT_EQ((*kept)["displayKqQq"], "2");
  EXPECT_EQ((*kept)["displayKqPhoto"], day->imageUrl());
  ASSERT_EQ((*kept)["states"].size(), 20u);
  for (std::size_t i = 0; i < 20; ++i) {
    EXPECT_EQ((*kept)["states"][i]["id"], day->studentInfos()[i]->studentid);
    EXPECT_EQ((*kept)["states"][i]["state"], day->studentInfos()[i]->state);
  }

  // 1.0 s later: the month, with today's totals, photo and the children away.
  driver.advance(1.0);
  ASSERT_TRUE(driver.waitFor([&] {
    auto month = top<RollCallMonthViewController>();
    return month && month->dayRollcallInfo().size() == 3;
  }));
  auto month = top<RollCallMonthViewController>();
  driver.settle();
  EXPECT_TRUE(month->fromRollCallDay());
  EXPECT_TRUE(month->fromConfirmRecord());
  EXPECT_EQ(month->rollCallInfoLabel->attributedText().string(), "总人数20人，1人请假，2人缺勤");
  EXPECT_FALSE(month->imagePanel->isHidden());
  EXPECT_EQ(month->imageUrl(), day->imageUrl());
  std::vector<std::string> names;
  for (const auto& child : month->dayRollcallInfo()) names.push_back(child->name);
  EXPECT_NE(std::find(names.begin(), names.end(), foundName), names.end());
  // The call buttons: a number opens "tel://", the unknown one says so.
  auto table = month->checkInTableView();
  bool called = false;
  bool unknown = false;
  for (std::size_t i = 0; i < month->dayRollcallInfo().size(); ++i) {
    const auto& child = month->dayRollcallInfo()[i];
    // The row dragged into sight, then its call button tapped where it shows.
    const kit::IndexPath row = kit::IndexPath::forRow(static_cast<int>(i), 0);
    const double most = std::max(0.0, table->contentSize().height - table->bounds().height());
    const double wanted = std::clamp(table->rectForRowAtIndexPath(row).origin.y - 150, 0.0, most);
    if (std::abs(table->contentOffset().y - wanted) > 1) {
      ASSERT_TRUE(driver.scrollTo(table, {0, wanted}));
    }
    driver.settle();
    ASSERT_GT(month->cells().size(), i);
    ASSERT_EQ(table->cellForRowAtIndexPath(row), month->cells()[i]->cell) << "row " << i << " is not shown";
    ASSERT_TRUE(driver.tap(month->cells()[i]->callButton)) << i;
    if (child->phone == "null") {
      auto alert = driver.topAlert();
      ASSERT_TRUE(alert);
      EXPECT_TRUE(alert->title().find("号码未知") != std::string::npos ||
                  alert->message().find("号码未知") != std::string::npos);
      driver.tapAlertButton(alert->buttonTitleAtIndex(0));
      unknown = true;
    } else {
      const auto& opened = kit::Application::shared().openedURLs();
      ASSERT_FALSE(opened.empty());
      EXPECT_EQ(opened.back(), "tel://" + child->phone);
      // the phone asks before it dials: not now
      ASSERT_TRUE(driver.tapAlertButton("取消"));
      called = true;
    }
  }
  EXPECT_TRUE(called);
  EXPECT_TRUE(unknown);
}

// The developer menu's entry stands in for the tab, with no tab bar: back from the
// roll call it closes, back to the screen it was opened over.
TEST_F(RollCallScreensTest, DraggingThePageFoldsTheClassMenu) {
  auto day = openDay(0);
  ASSERT_TRUE(driver.waitFor([&] { return day->studentInfos().size() == 20; }));
  driver.settle();
  ASSERT_GT(day->outerScrollView->contentSize().height, day->outerScrollView->frame().height());
  // The title opens the menu; a finger dragging the page up folds it.
  ASSERT_TRUE(driver.tapAt(day->classLabel));
  ASSERT_TRUE(day->classMenu());
  ASSERT_TRUE(day->classMenu()->showList());
  ASSERT_TRUE(driver.drag(day->outerScrollView, {0, -80}));
  EXPECT_FALSE(day->classMenu()->showList());
  EXPECT_DOUBLE_EQ(day->outerScrollView->contentOffset().y, 80);
  // Folded, it opens again from the title.
  ASSERT_TRUE(driver.tapAt(day->classLabel));
  EXPECT_TRUE(day->classMenu()->showList());
}

TEST_F(RollCallScreensTest, TheDeveloperEntryClosesWhenTheRollCallGoesBack) {
  auto below = std::make_shared<kit::ViewController>();
  window->setRootViewController(below);
  driver.settle();
  auto entry = std::make_shared<DeveloperRollCallEntry>();
  navigation = std::make_shared<kit::NavigationController>(entry);
  navigation->setNavigationBarHidden(true);
  below->presentViewController(navigation, false);
  driver.settle();
  ASSERT_TRUE(driver.waitFor([&] {
    auto day = top<RollCallDayViewController>();
    return day && day->studentInfos().size() == 20;
  }));
  auto day = top<RollCallDayViewController>();
  driver.settle();
  ASSERT_TRUE(hudsGone());
  ASSERT_TRUE(driver.tap(day->backBtn()));
  ASSERT_TRUE(driver.waitFor([&] { return below->presentedViewController() == nullptr; }));
  EXPECT_EQ(window->topViewController(), below);
}

TEST_F(RollCallScreensTest, ATakenDayOpensTheMonthWhoseClassSwitchLeadsToTheDailyPage) {
  // Today of class 1 is taken.
  auto pupils = standin::directory::classRoster(platform.store(), "1");
  standin::StandinStore& store = platform.store();
  store.execute("INSERT INTO standin_rollcalls (classroomId, day, takenBy, total, leave, absent, photo) VALUES ('1', ?, "
                "'1001', 20, 0, 0, '')",
                {rollCallToday()});
  enterRollCall();
  ASSERT_TRUE(driver.waitFor([&] { return top<RollCallMonthViewController>() != nullptr; }));
  auto month = top<RollCallMonthViewController>();
  driver.settle();
  EXPECT_FALSE(month->fromRollCallDay());
  ASSERT_TRUE(driver.waitFor([&] { return month->totalNum() == "20"; }));

  // From the home-school road: 一年级三班 (not taken), chosen in the title's menu,
  // pushes a daily page.
  ASSERT_TRUE(driver.tapAt(month->classLabel));
  ASSERT_TRUE(month->classMenu());
  ASSERT_TRUE(month->classMenu()->showList());
  const auto& classes = month->classInfos();
  auto third = std::find_if(classes.begin(), classes.end(),
                            [&](const MyClassListDTO& c) { return c.classroomIdStr == thirdClass; });
  ASSERT_NE(third, classes.end());
  const int row = static_cast<int>(third - classes.begin());
  ASSERT_TRUE(driver.tapRow(month->classMenu()->tv(), kit::IndexPath::forRow(row, 0)));
  ASSERT_TRUE(driver.waitFor([&] { return top<RollCallDayViewController>() != nullptr; }));
  auto day = top<RollCallDayViewController>();
  EXPECT_TRUE(day->fromRollCallMonth());
  EXPECT_EQ(day->classInfos()[day->selectedClassIndex()].classroomIdStr, thirdClass);
  EXPECT_FALSE(kit::UserDefaults::standard().boolForKey(RollCallDayViewController::kMonthPushedKey));

  // A daily page opened by the month goes back to it from its record button.
  ASSERT_TRUE(driver.waitFor([&] { return day->studentInfos().size() == 20; }));
  ASSERT_TRUE(hudsGone());
  ASSERT_TRUE(driver.tap(day->recordButton));
  ASSERT_TRUE(driver.waitFor([&] { return top<RollCallMonthViewController>() == month; }));

  // From the daily road: a daily page of 一年级一班 finds today taken and opens the
  // month above itself; that month's switch to 一年级三班 pops back to it.
  kit::UserDefaults::standard().setBool(RollCallDayViewController::kMonthPushedKey, false);
  auto below = openDay(0);
  ASSERT_TRUE(driver.waitFor([&] { return top<RollCallMonthViewController>() != nullptr; }));
  auto upper = top<RollCallMonthViewController>();
  EXPECT_TRUE(upper->fromRollCallDay());
  driver.settle();
  ASSERT_TRUE(driver.tapAt(upper->classLabel));
  ASSERT_TRUE(upper->classMenu());
  ASSERT_TRUE(driver.tapRow(upper->classMenu()->tv(), kit::IndexPath::forRow(1, 0)));
  ASSERT_TRUE(driver.waitFor([&] { return top<RollCallDayViewController>() == below; }));
  EXPECT_EQ(below->classInfos()[below->selectedClassIndex()].classroomIdStr, thirdClass);
}

// --- Stale answers -------------------------------------------------------------------------------

TEST_F(RollCallScreensTest, AnAnswerForAClassNoLongerChosenIsDropped) {
  platform.holdRequests([](const standin::ReceivedRequest& r) {
    return r.field("commandtype") == "getAttendanceMembers" && r.field("classid") == "1";
  });
  auto day = openDay(0);
  ASSERT_TRUE(platform.waitForHeld(1));
  // The waiting view covers the page while the pupils load: no finger reaches the
  // title's menu then, so the switch is made as the menu's choice would make it.
  driver.tapAt(day->classLabel);
  EXPECT_FALSE(day->classMenu() && day->classMenu()->showList()) << "the title's menu opened under the waiting view";
  day->selectClass(1);
  ASSERT_TRUE(driver.waitFor([&] { return day->studentInfos().size() == 20; }));
  const auto third = standin::directory::classRoster(platform.store(), thirdClass);
  EXPECT_EQ(day->studentInfos().front()->studentid, third.front().id);
  platform.holdRequests({});
  platform.releaseAllHeld();
  kit::testing::finishRequestsInFlight();
  driver.settle();
  EXPECT_EQ(day->studentInfos().front()->studentid, third.front().id);
  EXPECT_EQ(day->classLabel->text(), "一年级三班");

  ASSERT_TRUE(driver.tap(day->confirmButton));
  ASSERT_TRUE(driver.tapAlertButton("确认"));
  ASSERT_TRUE(hudShows("上传成功"));
  EXPECT_FALSE(standin::rollcall::rollCallOf(platform.store(), "1", rollCallToday()));
  auto kept = standin::rollcall::rollCallOf(platform.store(), thirdClass, rollCallToday());
  ASSERT_TRUE(kept);
  ASSERT_EQ((*kept)["states"].size(), third.size());
  EXPECT_EQ((*kept)["states"][0]["id"], third.front().id);
}

// On the monthly page a day answer of the class switched from comes after the switch:
// it neither fills the page under the new class's name nor ends the switch, so the new
// class's day, not taken, still leads to the daily page.
TEST_F(RollCallScreensTest, TheMonthDropsALateDayAnswerOfTheClassItSwitchedFrom) {
  auto month = openMonthWithTodayOfClassOneTaken();
  ASSERT_TRUE(month);
  const auto& classes = month->classInfos();
  auto third = std::find_if(classes.begin(), classes.end(),
                            [&](const MyClassListDTO& c) { return c.classroomIdStr == thirdClass; });
  ASSERT_NE(third, classes.end());

  // Class 1's today asked again and held; then 一年级三班 from the menu, whose month goes
  // out at once and whose day, held in its turn, comes after class 1's late answer.
  const auto dayAsked = [](const standin::ReceivedRequest& r) {
    return r.field("commandtype") == "getClassAttendanceByDate";
  };
  // Another day of the month first, answered, so that a tap on today asks for it again.
  const kit::Date today = month->calendar()->today();
  kit::Date other = month->calendar()->currentPage();
  if (kit::calendar::isSameDay(other, today)) other = kit::Date{today.sinceEpoch + 24 * 60 * 60};
  const std::size_t asked = platform.received().size();
  ASSERT_TRUE(driver.tap(month->calendar()->cellForDate(other)));
  ASSERT_TRUE(driver.waitFor([&] { return platform.received().size() > asked; }));
  ASSERT_TRUE(kit::testing::finishRequestsInFlight());
  driver.settle();
  platform.holdRequests(dayAsked);
  ASSERT_TRUE(driver.tap(month->calendar()->cellForDate(today)));
  ASSERT_TRUE(platform.waitForHeld(1));
  ASSERT_TRUE(pickMonthClass(*month, static_cast<int>(third - classes.begin())));
  platform.releaseHeld(1);  // class 1's, held first, even when 一年级三班's day is held by now
  auto& activity = kit::NetworkActivityIndicatorManager::sharedManager();
  ASSERT_TRUE(driver.waitFor([&] {
    const auto asked = platform.received();
    const bool thirdsDayHeld = std::any_of(asked.begin(), asked.end(), [&](const standin::ReceivedRequest& r) {
      return r.field("commandtype") == "getClassAttendanceByDate" && r.field("classid") == thirdClass;
    });
    return thirdsDayHeld && platform.heldCount() == 1 && activity.activityCount() == 1;
  }));
  ASSERT_TRUE(kit::testing::runNetworkHandOffs(10.0));
  EXPECT_EQ(top<RollCallMonthViewController>(), month);
  EXPECT_EQ(month->classLabel->text(), "一年级三班");
  EXPECT_EQ(month->totalNum().value_or(""), "0") << "class 1's totals under 一年级三班";

  platform.holdRequests({});
  platform.releaseAllHeld();
  ASSERT_TRUE(driver.waitFor([&] { return top<RollCallDayViewController>() != nullptr; }));
  auto day = top<RollCallDayViewController>();
  EXPECT_EQ(day->classInfos()[day->selectedClassIndex()].classroomIdStr, thirdClass);
}

// A month answer of the class switched from that comes after the new class's month
// does not mark the new class's calendar with the old class's days.
TEST_F(RollCallScreensTest, TheMonthDropsALateMonthAnswerOfTheClassItSwitchedFrom) {
  auto month = openMonthWithTodayOfClassOneTaken();
  ASSERT_TRUE(month);
  ASSERT_FALSE(month->calendar()->calendarListDic().empty()) << "class 1's month marks its taken day";
  const auto& classes = month->classInfos();
  auto third = std::find_if(classes.begin(), classes.end(),
                            [&](const MyClassListDTO& c) { return c.classroomIdStr == thirdClass; });
  ASSERT_NE(third, classes.end());

  // Class 1's month asked again and held; then 一年级三班, whose month (no day taken)
  // and day are answered first.
  platform.holdRequests([](const standin::ReceivedRequest& r) {
    return r.field("commandtype") == "getClassAttendanceByMonth" && r.field("classid") == "1";
  });
  const int first = static_cast<int>(std::find_if(classes.begin(), classes.end(), [](const MyClassListDTO& c) {
                                        return c.classroomIdStr == "1";
                                      }) - classes.begin());
  ASSERT_TRUE(pickMonthClass(*month, first));  // the same class again: its month asked again
  ASSERT_TRUE(platform.waitForHeld(1));
  ASSERT_TRUE(pickMonthClass(*month, static_cast<int>(third - classes.begin())));
  auto& activity = kit::NetworkActivityIndicatorManager::sharedManager();
  ASSERT_TRUE(driver.waitFor([&] {
    const auto asked = platform.received();
    const bool thirdsDayAsked = std::any_of(asked.begin(), asked.end(), [&](const standin::ReceivedRequest& r) {
      return r.field("commandtype") == "getClassAttendanceByDate" && r.field("classid") == thirdClass;
    });
    return thirdsDayAsked && activity.activityCount() == 1;
  }));
  ASSERT_TRUE(kit::testing::runNetworkHandOffs(10.0));
  EXPECT_TRUE(month->calendar()->calendarListDic().empty());

  platform.holdRequests({});
  platform.releaseAllHeld();
  ASSERT_TRUE(kit::testing::finishRequestsInFlight());
  driver.settle();
  EXPECT_EQ(month->classLabel->text(), "一年级三班");
  EXPECT_TRUE(month->calendar()->calendarListDic().empty()) << "class 1's days under 一年级三班";
  // The menu's switch to a class whose day is not taken leads to its daily page.
  ASSERT_TRUE(driver.waitFor([&] { return top<RollCallDayViewController>() != nullptr; }));
  auto day = top<RollCallDayViewController>();
  EXPECT_EQ(day->classInfos()[day->selectedClassIndex()].classroomIdStr, thirdClass);
}

TEST_F(RollCallScreensTest, UntilTheChosenClassArrivesTheGridIsEmptyAndNothingIsSent) {
  // While the pupils load, the spinner covers the page: "确认" is out of reach.
  platform.holdRequests([](const standin::ReceivedRequest& r) {
    return r.field("commandtype") == "getAttendanceMembers";
  });
  auto day = openDay(0);
  ASSERT_TRUE(platform.waitForHeld(1));
  EXPECT_TRUE(day->studentInfos().empty());
  EXPECT_FALSE(driver.tap(day->confirmButton)) << "the spinner takes the finger";
  EXPECT_FALSE(driver.topAlert());
  platform.holdRequests({});
  platform.releaseAllHeld();
  ASSERT_TRUE(driver.waitFor([&] { return day->studentInfos().size() == 20; }));
  window->setRootViewController(nullptr);

  // The pupils never arrive: the grid stays empty, and "确认" sends nothing.
  platform.injectFault(standin::Service::Terminal, "getAttendanceMembers", standin::CommandFault::fail());
  day = openDay(0);
  EXPECT_TRUE(hudShows(kRollCallNetworkText));
  platform.clearFaults();
  EXPECT_TRUE(day->studentInfos().empty());
  ASSERT_TRUE(hudsGone());
  platform.clearReceived();
  ASSERT_TRUE(driver.tap(day->confirmButton));
  ASSERT_TRUE(driver.tapAlertButton("确认"));
  EXPECT_TRUE(hudShows("列表为空"));
  for (const auto& r : platform.received()) EXPECT_NE(r.field("commandtype"), "comfirmAttendance");
}

// --- Load rules ---------------------------------------------------------------------------------

TEST_F(RollCallScreensTest, TheMembersAnswerDecidesWhatThePageShows) {
  const kit::Json children = kit::Json::array({{{"id", "5"}, {"name", "甲"}, {"state", "2"}, {"phone", "1"}},
                                               {{"id", "6"}, {"name", "乙"}, {"state", "3"}, {"phone", "2"}},
                                               {{"id", "7"}, {"name", "丙"}, {"state", "1"}, {"phone", "3"}}});
  struct Case {
    const char* name;
    kit::Json answer;  // null: a transport failure
    bool monthPushed;
    const char* expect;  // "month", "grid", or the text shown
  };
  const Case cases[] = {
      {"no pupils", {{"ret", -1}, {"msg", "班级下无学生"}}, false, "班级下无学生"},
      {"taken, flag false, ret 1", {{"ret", 1}, {"msg", "今天已考勤"}}, false, "month"},
      {"taken, flag false, ret 0", {{"ret", 0}, {"msg", "今天已考勤"}, {"data", children}}, false, "month"},
      {"taken, flag true, ret 1", {{"ret", 1}, {"msg", "今天已考勤了"}}, true, "今天已考勤了"},
      {"taken, flag true, ret 0", {{"ret", 0}, {"msg", "今天已考勤"}, {"data", children}}, true, "grid"},
      {"ret 0", {{"ret", 0}, {"msg", "成功"}, {"data", children}}, false, "grid"},
      {"refused", {{"ret", 2}, {"msg", "班级不存在"}}, false, "班级不存在"},
      {"transport failure", nullptr, false, kRollCallNetworkText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const kit::Json answer = c.answer;
    platform.registerCommand(standin::Service::Terminal, "getAttendanceMembers",
                             [answer](const standin::CommandRequest&) {
                               if (answer.is_null()) return standin::Reply::raw("down", "text/plain", 500);
                               return standin::Reply(answer);
                             });
    kit::UserDefaults::standard().setBool(RollCallDayViewController::kMonthPushedKey, c.monthPushed);
    auto day = openDay(0);
    const std::string expect = c.expect;
    if (expect == "month") {
      ASSERT_TRUE(driver.waitFor([&] { return top<RollCallMonthViewController>() != nullptr; }));
      EXPECT_TRUE(kit::UserDefaults::standard().boolForKey(RollCallDayViewController::kMonthPushedKey));
      EXPECT_TRUE(top<RollCallMonthViewController>()->fromConfirmRecord());
    } else if (expect == "grid") {
      ASSERT_TRUE(driver.waitFor([&] { return day->studentInfos().size() == 3; }));
      EXPECT_EQ(day->leaveNum(), 1);
      EXPECT_EQ(day->absenceNum(), 1);
      EXPECT_EQ(day->totalNum(), "3");
      driver.settle();
      EXPECT_EQ(day->gridView->cells().size(), 3u);
    } else {
      EXPECT_TRUE(hudShows(expect));
      EXPECT_TRUE(day->studentInfos().empty());
      EXPECT_EQ(day->totalNum(), "0");
      EXPECT_EQ(top<RollCallDayViewController>(), day);
    }
    // Every road ends the spinner.
    driver.settle();
    int spinners = 0;
    for (const auto& hud : driver.findAllOf<kit::ProgressHUD>()) spinners += hud->isWaitingView() && !hud->isHiding();
    EXPECT_EQ(spinners, 0);
    window->setRootViewController(nullptr);
    standin::installCommands(platform);
  }
}

// --- Photo page --------------------------------------------------------------------------------------------

TEST_F(RollCallScreensTest, ThePhotoPageDeletesItsPictureAndSaysWhenThereIsNoCamera) {
  auto day = openDay(0);
  ASSERT_TRUE(driver.waitFor([&] { return day->studentInfos().size() == 20; }));
  kit::ImagePickerController::setCameraAvailableOverride(false);
  ASSERT_TRUE(driver.tapText("添加图片"));
  ASSERT_TRUE(driver.topAlert());
  EXPECT_EQ(driver.topAlert()->message(), "该设备没有拍照功能");
  ASSERT_TRUE(driver.tapAlertButton("知道了"));

  kit::ImagePickerController::setCameraAvailableOverride(true);
  ASSERT_TRUE(driver.tapText("添加图片"));
  takePicture();
  ASSERT_TRUE(driver.waitFor([&] { return !day->imageUrl().empty(); }));
  // A refused retake keeps the photo.
  ASSERT_TRUE(hudsGone());
  ASSERT_TRUE(driver.tapText("添加图片"));
  ASSERT_TRUE(driver.waitFor([&] { return top<RollCallDayPhotoViewController>() != nullptr; }));
  auto photo = top<RollCallDayPhotoViewController>();
  driver.settle();
  platform.injectFault(standin::Service::Terminal, "sendMessageAttachment",
                       standin::CommandFault::refuse(1, "图片太大"));
  const std::string before = day->imageUrl();
  ASSERT_TRUE(driver.tap(photo->retakePicBtn));
  takePicture();
  EXPECT_TRUE(hudShows("图片太大"));
  EXPECT_EQ(top<RollCallDayPhotoViewController>(), photo);
  EXPECT_EQ(day->imageUrl(), before);
  platform.injectFault(standin::Service::Terminal, "sendMessageAttachment", standin::CommandFault::fail());
  ASSERT_TRUE(hudsGone());
  ASSERT_TRUE(driver.tap(photo->retakePicBtn));
  takePicture();
  EXPECT_TRUE(hudShows(kRollCallNetworkText));
  platform.clearFaults();
  ASSERT_TRUE(hudsGone());

  // Deleting: the alert, "照片已删除", the page closes 1.0 s later, and the kept
  // picture leaves the sandbox; the next confirmation sends no photo.
  ASSERT_TRUE(driver.tap(photo->removePicBtn));
  ASSERT_TRUE(driver.tapAlertButton("确认"));
  EXPECT_TRUE(hudShows("照片已删除"));
  EXPECT_EQ(day->imageUrl(), "");
  EXPECT_FALSE(kit::UserDefaults::standard().hasKey("RollCallPhoto"));
  EXPECT_EQ(top<RollCallDayPhotoViewController>(), photo);
  driver.advance(1.0);
  ASSERT_TRUE(driver.waitFor([&] { return top<RollCallDayViewController>() == day; }));
  ASSERT_TRUE(hudsGone());
  ASSERT_TRUE(driver.tap(day->confirmButton));
  ASSERT_TRUE(driver.tapAlertButton("确认"));
  ASSERT_TRUE(hudShows("上传成功"));
  auto kept = standin::rollcall::rollCallOf(platform.store(), "1", rollCallToday());
  ASSERT_TRUE(kept);
  EXPECT_EQ((*kept)["displayKqPhoto"], "");
}

}  // namespace
}  // namespace hl::catalogue_test
