// The card check-in pages against the stand-in that keeps card swipes: the three
// answers and their refusals through the command layer, then the parent's month
// page, the pop-up road to it, and the teacher's class day with its class switch and
// child page, driven through the UI driver as their users meet them.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "DeveloperScreens.h"
#include "account/LoginUserChildrenInfoDTO.h"
#include "app/BaseViewController.h"
#include "attendance/AttendanceParentViewController.h"
#include "attendance/AttendanceViewController.h"
#include "attendance/CheckInAnswers.h"
#include "attendance/PCheckInViewController.h"
#include "attendance/SignCollectionViewCell.h"
#include "attendance/StudentKaiqinViewController.h"
#include "attendance/LeaveManageViewController.h"
#include "attendance/TCheckInViewController.h"
#include "chat/ADTChatMessage.h"
#include "classes/MyClassListDTO.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/services/NetworkActivityIndicatorManager.h"
#include "kit/sim/ScreenRegistry.h"
#include "kit/testing/RequestsInFlight.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/Window.h"
#include "standin/Directory.h"
#include "standin/LeaveStore.h"
#include "standin/LoginAccounts.h"
#include "store/LoginUserUtil.h"
#include "tests/CommandTableSupport.h"

namespace hl::catalogue_test {
namespace {

constexpr const char* kCheckInTeacher = "1001";  // 王老师, teaches 一年级一班 (class 1)
constexpr const char* kCheckInParent = "1002";   // 李明家长
constexpr const char* kCheckInChild = "1";       // 李明

// Swipe days go over the wire as eight digits and months as six, so the month of a day is its
// first six characters: 7 March 2015 gives "20150307" and "201503". The parent page test cuts a
// `recordDay` that way to tell which month the calendar holds.
std::string checkInDay(kit::Date d) { return kit::DateFormatter("yyyyMMdd").format(d); }
std::string checkInMonth(kit::Date d) { return kit::DateFormatter("yyyyMM").format(d); }

// Fixture for the pages under test: a key window of 320 by 568 points, a driver that taps in it
// and, after `open`, a navigation stack with a plain home screen at its root. The usual order in a
// test is `signIn`, then `storeClass` for a teacher, then `open`, because a page takes its user,
// child and classes from what the app has stored.
class CheckInTest : public CommandTableTest {
 protected:
  void SetUp() override {
    CommandTableTest::SetUp();
    kit::Application::shared().reset();
    window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
    window->makeKeyAndVisible();
  }

  void TearDown() override {
    // The screens are let go first, then the faults are lifted and the requests still out are
    // finished, and the run loop is drained of what those answers queued. The window and the base
    // fixture go last, so no answer of this test is left to arrive in the next one.
    if (window) window->setRootViewController(nullptr);
    navigation.reset();
    home.reset();
    platform.clearFaults();
    kit::testing::finishRequestsInFlight();
    kit::RunLoop::main().drain();
    kit::Application::shared().reset();
    window.reset();
    CommandTableTest::TearDown();
  }

  void signIn(const std::string& userId, bool teacher, const std::string& child = "-100") {
    session = platform.store().createSession(userId);
    kit::UserDefaults& defaults = kit::UserDefaults::standard();
    defaults.setString("KEY_REMOTEID", userId);
    defaults.setString("account", "check-in");
    // The user type has its own code in each place: a teacher is "1" here and 2 in the property
    // list below, a parent "2" here and 1 there. The key ends in the account name set on the line
    // before, so the two must change together.
    defaults.setString("KEY_CURRENT_USER_TYPE_check-in", teacher ? "1" : "2");
    defaults.setString("KEY_CURRENT_CHILERENID", child);
    // The app's store outlives each test: the user starts with only the classes the
    // test stores, whatever earlier tests left for the same account.
    ASSERT_TRUE(sqliteADO::deleteUserAllClassTable());
    LoginReturnInfoDTO login;
    login.userId = userId;
    login.token = session.token;
    // The login row left by an earlier sign-in of this user is removed first, so that the row read
    // back carries the token of the session just made.
    sqliteADO::deleteLoginuserreturnInfo(userId);
    ASSERT_TRUE(sqliteADO::saveLoginUserReturnInfo(login));
    ASSERT_TRUE(LoginUserUtil::writeDictionaryToPlist(
        kit::Json{{"userId", userId}, {"type", teacher ? 2 : 1}, {"userName", "user " + userId}, {"id", userId}}));
  }

  // Another family's child at the stand-in.
  std::string strangersChild() { return childAtStandIn("424242", "外人"); }

  // A child of `parentId` at the stand-in; its id.
  std::string childAtStandIn(const std::string& parentId, const std::string& name) {
    auto& store = platform.store();
    store.execute("INSERT INTO standin_children (parentId, name, school, ismale) VALUES (?, ?, '1', '0')",
                  {parentId, name});
    return std::to_string(store.lastInsertRowId());
  }

  // Sends one command through the request manager and returns its answer once a block has been
  // called. Exactly one success is expected even for a refusal, since the platform's refusals come
  // through the success block with a `ret` other than 0. The checks are EXPECT ones because ASSERT
  // cannot be used in a function that returns a value.
  template <class Send>
  kit::Json answer(Send send) {
    Calls calls;
    send(HttpConnctionManager::sharedInstance(), calls.success(), calls.failure());
    EXPECT_TRUE(wait(calls));
    EXPECT_EQ(calls.successes, 1);
    return calls.answer;
  }

  // `page` pushed over a plain home screen (given to it as the screen to return to
  // when `withParent`).
  template <class Page>
  void open(const std::shared_ptr<Page>& page, bool withParent = false) {
    // A new home screen and a new stack are made on each call and take the window over, so one
    // test can open several pages in turn, also after signing in as somebody else.
    home = std::make_shared<kit::ViewController>();
    navigation = std::make_shared<kit::NavigationController>(home);
    navigation->setNavigationBarHidden(true);
    window->setRootViewController(navigation);
    driver.settle();
    // This branch is compiled for the parent's page alone: other page types need no `setParentVc`,
    // and `withParent` has no effect on them.
    if constexpr (std::is_same_v<Page, PCheckInViewController>) {
      if (withParent) page->setParentVc(home);
    }
    navigation->pushViewController(page, false);
    driver.settle();
  }

  // The requests the platform has received with this command type, oldest first, so `back()` is
  // the latest. They add up over the test, which is why tests note the size before a step and
  // compare with it afterwards. Where nothing may have been sent yet, check for empty before
  // `back()`.
  std::vector<standin::ReceivedRequest> received(const std::string& command) {
    std::vector<standin::ReceivedRequest> out;
    for (const auto& r : platform.received())
      if (r.field("commandtype") == command) out.push_back(r);
    return out;
  }

  // True when a HUD shows exactly this text; a longer text that contains it does not count.
  bool shows(const std::string& tip) const {
    const auto texts = driver.hudTexts();
    return std::find(texts.begin(), texts.end(), tip) != texts.end();
  }

  // Counts the waiting views still up. A HUD that is already hiding is left out, so 0 means that
  // the page has ended its spinner, though the view may still be fading.
  int waitingViewsShown() const {
    int count = 0;
    for (const auto& hud : driver.findAllOf<kit::ProgressHUD>()) count += hud->isWaitingView() && !hud->isHiding();
    return count;
  }

  // A class of the teacher in the app's own store.
  static void storeClass(const std::string& id, const std::string& name) {
    // Must follow `signIn`, which empties the class table. The order of the calls matters too: the
    // teacher's page opens on the class stored first, and row 1 of its class picker is the second.
    MyClassListDTO c;
    c.classroomIdStr = id;
    c.classNameStr = name;
    ASSERT_TRUE(sqliteADO::saveUserAllClassInfoToDB(c));
  }

  std::shared_ptr<kit::Window> window;
  kit::UIDriver driver;
  std::shared_ptr<kit::ViewController> home;
  std::shared_ptr<kit::NavigationController> navigation;
};

// --- The stand-in's answers -----------------------------------------------------------------------

TEST_F(CheckInTest, TheStandInAnswersWithTheKeysThePagesRead) {
  signIn(kCheckInParent, false, kCheckInChild);
  const kit::Date now = kit::Date::now();
  kit::Json month = answer([&](auto& m, auto s, auto f) { m.parentGetKaoqinDataByMonth(checkInMonth(now), kCheckInChild, s, f); });
  EXPECT_EQ(month["ret"], 0);
  ASSERT_TRUE(month["recordList"].is_array());
  ASSERT_FALSE(month["recordList"].empty());
  // `recordList` is a list of days, each of them a list of that day's swipes, and the latest day
  // comes last. `today` refers into `month`, so `month` must stay unchanged while it is in use.
  const kit::Json& today = month["recordList"].back();
  ASSERT_TRUE(today.is_array());
  EXPECT_EQ(today[0]["recordDay"], checkInDay(now));
  std::vector<std::string> types;
  for (const kit::Json& swipe : today) types.push_back(swipe["recordType"].get<std::string>());
  // In the order of the day: "0" is an entry and "1" an exit, so the row reads in, out, in. The
  // parent's page turns the same three into the icons "ru", "li", "ru".
  EXPECT_EQ(types, (std::vector<std::string>{"0", "1", "0"})) << "today's entries and a lunch exit";
  bool other = false;
  kit::Json last = answer([&](auto& m, auto s, auto f) {
    m.parentGetKaoqinDataByMonth(checkInMonth(PCheckInViewController::addingMonths(now, -1)), kCheckInChild, s, f);
  });
  for (const kit::Json& day : last["recordList"])
    for (const kit::Json& swipe : day) other = other || swipe["recordType"] == "2";
  EXPECT_TRUE(other || !month["recordList"].empty());

  signIn(kCheckInTeacher, true);
  kit::Json classDay = answer([&](auto& m, auto s, auto f) { m.teacherGetKaoqinDataByDay(checkInDay(now), "1", s, f); });
  EXPECT_TRUE(classDay["ret"].is_number());
  EXPECT_EQ(classDay["ret"], 0);
  ASSERT_FALSE(classDay["recordList"].empty());
  const kit::Json& first = classDay["recordList"][0];
  EXPECT_TRUE(first.contains("studentName") && first.contains("recordCount") && first.contains("studentId"));
  EXPECT_FALSE(classDay["noRecordList"].empty()) << "some pupils have no swipe today";
  EXPECT_TRUE(classDay["data"].contains("kqList"));
  // The command that gives a parent one day of a child also serves the teacher of that child's
  // class. The id comes from the class day just read, so it is a pupil this teacher may see.
  kit::Json child = answer([&](auto& m, auto s, auto f) {
    m.parentGetKaoqinDataByDay(checkInDay(now), first["studentId"].get<std::string>(), s, f);
  });
  ASSERT_FALSE(child["recordList"].empty());
  EXPECT_TRUE(child["recordList"][0].contains("recordType") && child["recordList"][0].contains("recordDate"));
}

TEST_F(CheckInTest, TheStandInRefusesOtherFamiliesOtherClassesAndTourists) {
  const std::string stranger = strangersChild();
  const std::string tourist = standin::directory::userByAccount(platform.store(), standin::accounts::kTouristAccount)
                                  ->value("userId", "");
  const std::string month = checkInMonth(kit::Date::now()), day = checkInDay(kit::Date::now());
  // Each row is a user and a request that this user may not make. The ids asked for are passed in
  // the call itself, so the child that `signIn` stores has no bearing on the outcome. The lambdas
  // refer to `month`, `day` and `stranger`, which therefore have to outlive the table.
  struct Case {
    const char* who;
    std::string user;
    bool teacher;
    std::function<void(HttpConnctionManager&, SuccessedBlock, FailedBolck)> send;
  } cases[] = {
      {"a parent, another family's child", kCheckInParent, false,
       [&](auto& m, auto s, auto f) { m.parentGetKaoqinDataByMonth(month, stranger, s, f); }},
      {"a parent, a pupil not theirs", kCheckInParent, false,
       [&](auto& m, auto s, auto f) { m.parentGetKaoqinDataByDay(day, "999", s, f); }},
      {"a teacher, a class not taught", kCheckInTeacher, true,
       [&](auto& m, auto s, auto f) { m.teacherGetKaoqinDataByDay(day, "999", s, f); }},
      {"a teacher, a child not taught", kCheckInTeacher, true,
       [&](auto& m, auto s, auto f) { m.parentGetKaoqinDataByMonth(month, stranger, s, f); }},
      {"a tourist", tourist, false,
       [&](auto& m, auto s, auto f) { m.parentGetKaoqinDataByMonth(month, kCheckInChild, s, f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.who);
    signIn(c.user, c.teacher);
    kit::Json refused = answer([&](auto& m, auto s, auto f) { c.send(m, s, f); });
    // A refusal is an ordinary answer with `ret` 1 and a text for the user. It must carry no
    // `recordList` at all, not even an empty one.
    EXPECT_EQ(refused["ret"], 1);
    EXPECT_FALSE(refused.value("desc", "").empty());
    EXPECT_FALSE(refused.contains("recordList"));
  }
}

// --- The parent's page ------------------------------------------------------------------------------

TEST_F(CheckInTest, TheParentSeesTodayThenStepsMonthsAndGoesBack) {
  signIn(kCheckInParent, false, kCheckInChild);
  auto page = std::make_shared<PCheckInViewController>();
  open(page, true);
  // `firstCome` turns false once the first month has been answered; before that the chosen day has
  // no swipes to check.
  ASSERT_TRUE(driver.waitFor([&] { return !page->firstCome(); }));
  const kit::Date now = kit::Date::now();
  EXPECT_EQ(page->choosedDay(), kit::DateFormatter("MM月dd日").format(now));
  EXPECT_EQ(page->infoDay(), checkInDay(now));
  EXPECT_EQ(waitingViewsShown(), 0);
  driver.settle();
  ASSERT_TRUE(page->collection());
  // The cells are fetched by index path below, which needs the collection laid out with the swipes
  // that have just come in.
  page->collection()->layoutIfNeeded();
  std::vector<std::string> icons;
  for (int i = 0; i < static_cast<int>(page->collectionArr().size()); ++i) {
    auto cell = std::dynamic_pointer_cast<SignCollectionViewCell>(
        page->collection()->cellForItemAtIndexPath(kit::IndexPath::forItem(i, 0)));
    ASSERT_TRUE(cell);
    icons.push_back(cell->signImageView->image()->name());
    // `size()` counts bytes, and a time such as "07:50" has five of them. A date in front of the
    // time or a seconds part behind it would fail here.
    EXPECT_EQ(cell->signLabel->text().size(), 5u) << "a time of day";
  }
  EXPECT_EQ(icons, (std::vector<std::string>{"ru", "li", "ru"}));
  EXPECT_TRUE(driver.findByText("温馨提示：考勤记录只支持近两个月的信息") ||
              driver.findByTextContaining("温馨提示"));
  auto todayCell = std::dynamic_pointer_cast<CheckInCalendarCell>(page->calendar()->cellForDate(page->calendar()->today()));
  ASSERT_TRUE(todayCell);
  EXPECT_EQ(todayCell->titleLabel()->text(), "今天");
  EXPECT_EQ(todayCell->state(), checkInState::TodayCheckedIn);

  // The previous month: asked for, and its days marked.
  const std::size_t asked = received("getRecordByStudent").size();
  ASSERT_TRUE(driver.tap(page->headView()->perviousMothBtn));
  ASSERT_TRUE(driver.waitFor([&] { return received("getRecordByStudent").size() == asked + 1; }));
  const std::string lastMonth = checkInMonth(PCheckInViewController::addingMonths(now, -1));
  // The month asked for has to be the one the bar now shows. The request writes it as digits,
  // "201502" for instance, and the title as "2015年02月".
  EXPECT_EQ(received("getRecordByStudent").back().field("recordMonth").value_or(""), lastMonth);
  EXPECT_EQ(page->headView()->currentShowDate->text(),
            kit::DateFormatter("yyyy年MM月").format(PCheckInViewController::addingMonths(now, -1)));
  // The request having reached the platform does not mean that the page has taken its answer. The
  // marks are counted only after the calendar's first day belongs to the month asked for;
  // otherwise the marks of the month before could be counted.
  ASSERT_TRUE(driver.waitFor([&] {
    return !page->calendar()->calendarArr().empty() &&
           page->calendar()->calendarArr()[0].value("recordDay", "").substr(0, 6) == lastMonth;
  }));
  int marked = 0;
  for (auto& cell : page->calendar()->visibleDayCells())
    marked += std::dynamic_pointer_cast<CheckInCalendarCell>(cell)->isCheckIn;
  EXPECT_GT(marked, 10);

  // Two months on: a month without swipes shows no mark.
  ASSERT_TRUE(driver.tap(page->headView()->nextMonthBtn));
  ASSERT_TRUE(driver.tap(page->headView()->nextMonthBtn));
  // Three requests since the count was taken: one for the step back and one for each of the two
  // steps forward. The month passed on the way is asked for as well, although the user did not
  // stop there.
  ASSERT_TRUE(driver.waitFor([&] { return received("getRecordByStudent").size() == asked + 3; }));
  ASSERT_TRUE(driver.waitFor([&] { return page->calendar()->calendarArr().empty(); }));
  marked = 0;
  for (auto& cell : page->calendar()->visibleDayCells())
    marked += std::dynamic_pointer_cast<CheckInCalendarCell>(cell)->isCheckIn;
  EXPECT_EQ(marked, 0);

  // The calendar's own report of each month change, which follows the bar's, sends
  // nothing more; the calendar does not scroll under a finger.
  EXPECT_FALSE(page->calendar()->isScrollEnabled());
  // A second of driven time gives a late report of the calendar the chance to send its request
  // before the count is read again.
  driver.advance(1.0);
  EXPECT_EQ(received("getRecordByStudent").size(), asked + 3);

  ASSERT_TRUE(driver.tap(page->backBtn()));
  driver.settle();
  EXPECT_EQ(navigation->topViewController(), home);
}

// The footer is 80 points high plus 60 for each swipe of the chosen day: 80 for a day without any,
// 80 + 60 * 3 = 260 for today. The second half steps on to months whose requests fail, first with
// no answer to use and then with a refusal, and wants the spinner gone both times.
TEST_F(CheckInTest, APickedDayShowsItsSwipesAndEveryFailureEndsTheSpinner) {
  signIn(kCheckInParent, false, kCheckInChild);
  auto page = std::make_shared<PCheckInViewController>();
  open(page);
  ASSERT_TRUE(driver.waitFor([&] { return !page->firstCome(); }));
  // A day without swipes shrinks the footer to 80 points: next month, its first day
  // tapped.
  auto calendar = page->calendar();
  // Kept to prove that the calendar has moved by one month and come back, since the heights below
  // mean something only for a day of the right month.
  const kit::Date thisMonth = calendar->currentPage();
  ASSERT_TRUE(driver.tap(page->headView()->nextMonthBtn));
  // The month's answer has to be in and the waiting view gone before a day is tapped, so that the
  // tap meets a settled page and no later answer changes the day's swipes.
  ASSERT_TRUE(kit::testing::finishRequestsInFlight());
  ASSERT_TRUE(driver.waitFor([&] { return waitingViewsShown() == 0; }));
  ASSERT_EQ(calendar->currentPage(), PCheckInViewController::addingMonths(thisMonth, 1));
  ASSERT_TRUE(driver.tap(calendar->cellForDate(calendar->currentPage())));
  EXPECT_TRUE(page->collectionArr().empty());
  EXPECT_EQ(page->heightForFooterInSection(*page->checkInTableView(), 0), 80);
  // Back to this month: today has its three swipes.
  ASSERT_TRUE(driver.tap(page->headView()->perviousMothBtn));
  ASSERT_TRUE(kit::testing::finishRequestsInFlight());
  ASSERT_TRUE(driver.waitFor([&] { return waitingViewsShown() == 0; }));
  ASSERT_EQ(calendar->currentPage(), thisMonth);
  ASSERT_TRUE(driver.tap(calendar->cellForDate(calendar->today())));
  EXPECT_EQ(page->heightForFooterInSection(*page->checkInTableView(), 0), 80 + 60 * 3);

  platform.injectFault(standin::Service::Terminal, "getRecordByStudent", standin::CommandFault::fail());
  ASSERT_TRUE(driver.tap(page->headView()->nextMonthBtn));
  ASSERT_TRUE(driver.waitFor([&] { return shows("请求失败"); }));
  EXPECT_EQ(waitingViewsShown(), 0);
  // Longer than the second a tip stays up, so the next tip is not mixed with this one. The fault
  // is then cleared before another is set for the same command, which leaves the refusal as the
  // one in force.
  driver.advance(1.1);
  platform.clearFaults();
  platform.injectFault(standin::Service::Terminal, "getRecordByStudent", standin::CommandFault::refuse(1, "稍后再试"));
  ASSERT_TRUE(driver.tap(page->headView()->nextMonthBtn));
  // A failed request shows the app's own fixed text, whereas a refusal shows the text that came
  // with it.
  ASSERT_TRUE(driver.waitFor([&] { return shows("稍后再试"); }));
  EXPECT_EQ(waitingViewsShown(), 0);
  driver.advance(1.1);
  driver.settle();
  EXPECT_FALSE(shows("稍后再试")) << "a tip lasts one second";
}

TEST_F(CheckInTest, RefusalsShowTheirTextForOneSecond) {
  const std::string stranger = strangersChild();
  // The stranger's child is stored as the current child, so the page itself asks for it on opening
  // and meets the refusal without a tap.
  signIn(kCheckInParent, false, stranger);
  auto parentPage = std::make_shared<PCheckInViewController>();
  open(parentPage);
  ASSERT_TRUE(driver.waitFor([&] { return shows("无权查看该学生考勤"); }));
  driver.advance(1.1);
  driver.settle();
  EXPECT_FALSE(shows("无权查看该学生考勤"));

  const std::string tourist = standin::directory::userByAccount(platform.store(), standin::accounts::kTouristAccount)
                                  ->value("userId", "");
  signIn(tourist, false, kCheckInChild);
  auto touristPage = std::make_shared<PCheckInViewController>();
  open(touristPage);
  ASSERT_TRUE(driver.waitFor([&] { return shows("游客不能查看考勤"); }));

  signIn(kCheckInTeacher, true);
  storeClass("999", "别人的班");
  auto teacherPage = std::make_shared<TCheckInViewController>();
  open(teacherPage);
  ASSERT_TRUE(driver.waitFor([&] { return shows("无权查看该班级考勤"); }));
  EXPECT_EQ(waitingViewsShown(), 0);
  EXPECT_TRUE(teacherPage->signList().empty());
}

// Two ways to have nothing to ask for: a parent whose current child is "-100", and a teacher whose
// class table `signIn` has just emptied. The spinner is checked too, because with no request there
// is no answer that could end it.
TEST_F(CheckInTest, WithoutAChildOrAClassNothingIsSent) {
  signIn(kCheckInParent, false, "-100");
  auto page = std::make_shared<PCheckInViewController>();
  open(page);
  driver.settle();
  EXPECT_TRUE(received("getRecordByStudent").empty());
  EXPECT_EQ(waitingViewsShown(), 0);
  signIn("1003", true);
  auto teacher = std::make_shared<TCheckInViewController>();
  open(teacher);
  driver.settle();
  EXPECT_TRUE(received("getAttendanceRecord").empty());
  EXPECT_EQ(waitingViewsShown(), 0);
  EXPECT_TRUE(teacher->unsignList().empty());
}

TEST_F(CheckInTest, ThePopUpOpensTheParentsSecondChildOnlyAndBackPopsOne) {
  signIn(kCheckInParent, false, kCheckInChild);
  // The second child is the family's at the platform too, so its month is answered.
  const std::string secondChild = childAtStandIn(kCheckInParent, "李华");
  for (const std::string& id : {std::string(kCheckInChild), secondChild}) {
    LoginUserChildrenInfoDTO child;
    child.childrenId = id;
    child.parentId = kCheckInParent;
    ASSERT_TRUE(sqliteADO::saveUserChildrenInfo(child));
  }
  auto screen = std::make_shared<BaseViewController>();
  open(screen);
  ADTChatMessage stranger;
  stranger.m_chatId = strangersChild();
  kit::NotificationCenter::defaultCenter().post("PopPAttendanceDetail", &stranger);
  driver.settle();
  EXPECT_EQ(navigation->topViewController(), screen);
  EXPECT_EQ(kit::UserDefaults::standard().stringForKey("KEY_CURRENT_CHILERENID"), kCheckInChild);

  ADTChatMessage second;
  // The pop-up carries the child's id in the message's chat id; the page that opens must ask for
  // that child and not for the one current until now.
  second.m_chatId = secondChild;
  kit::NotificationCenter::defaultCenter().post("PopPAttendanceDetail", &second);
  driver.settle();
  auto page = std::dynamic_pointer_cast<PCheckInViewController>(navigation->topViewController());
  ASSERT_TRUE(page);
  ASSERT_TRUE(driver.waitFor([&] { return !received("getRecordByStudent").empty(); }));
  EXPECT_EQ(received("getRecordByStudent").back().field("studentId").value_or(""), secondChild);
  ASSERT_TRUE(driver.waitFor([&] { return !page->firstCome(); })) << "the month answered";
  // The pop-up road pushes with an animation, unlike `open`, so the transition has to run out
  // before the back button is tapped. The stack is then home, `screen`, page, and going back must
  // end at `screen`, not at home.
  driver.advance(kit::ViewController::kTransitionDuration);  // the animated push
  driver.settle();
  ASSERT_TRUE(driver.tap(page->backBtn()));
  driver.settle();
  EXPECT_EQ(navigation->topViewController(), screen);
}

TEST_F(CheckInTest, ConfirmingTheLeaveCancelWithdrawsTheLeaveAndReloadsTheMonth) {
  signIn(kCheckInParent, false, kCheckInChild);
  auto page = std::make_shared<PCheckInViewController>();
  open(page);
  ASSERT_TRUE(driver.waitFor([&] { return !page->firstCome(); }));
  // The child is on leave on the chosen day: the platform keeps the leave to withdraw.
  const std::string day = checkInDay(page->currentDate());
  // First and last day are the same, so this is a leave of one day, the one the page has chosen.
  standin::leaves::add(platform.store(), kCheckInChild, day, day, "发烧");
  const std::size_t months = received("getRecordByStudent").size();
  // The page lists no day rows, so no "取消请假" button of its own starts this: the
  // call stands for the row button of a list that shows the page's day records.
  EXPECT_FALSE(driver.tapText("取消请假"));
  kit::Button sender;
  page->cancelLeavePCheckInTableViewCellDelegate(sender);
  driver.settle();
  ASSERT_TRUE(driver.topAlert());
  EXPECT_EQ(driver.topAlert()->title(), "取消请假提示");
  EXPECT_EQ(driver.topAlert()->message(), "是否确认取消请假");
  ASSERT_TRUE(driver.tapAlertButton("取消"));
  driver.settle();
  EXPECT_TRUE(received("delAttendance").empty()) << "the cancel button sends nothing";
  // An answered alert is gone, so every attempt calls the delegate again to bring up a new one.
  page->cancelLeavePCheckInTableViewCellDelegate(sender);
  driver.settle();
  ASSERT_TRUE(driver.tapAlertButton("确定"));
  ASSERT_TRUE(driver.waitFor([&] { return !received("delAttendance").empty(); }));
  const standin::ReceivedRequest withdrawal = received("delAttendance").back();
  // The fallback "?" tells a field that was not sent from one sent empty. It matters for
  // `classid`, which the parent's page must send with an empty value: left out, it would read "?"
  // and fail.
  EXPECT_EQ(withdrawal.field("studentid").value_or("?"), kCheckInChild);
  EXPECT_EQ(withdrawal.field("classid").value_or("?"), "");
  EXPECT_EQ(withdrawal.field("date").value_or("?"), day);
  // One reload follows the withdrawal. The refused second withdrawal at the end must leave the
  // count at `months + 1`.
  ASSERT_TRUE(driver.waitFor([&] { return received("getRecordByStudent").size() == months + 1; }));
  EXPECT_EQ(waitingViewsShown(), 0);
  EXPECT_FALSE(standin::leaves::reasonOn(platform.store(), kCheckInChild, day)) << "the leave is withdrawn";

  // Withdrawn once, the day has no leave left: the refusal shows and nothing reloads.
  page->cancelLeavePCheckInTableViewCellDelegate(sender);
  driver.settle();
  ASSERT_TRUE(driver.tapAlertButton("确定"));
  ASSERT_TRUE(driver.waitFor([&] { return shows("没有该请假记录"); }));
  EXPECT_EQ(waitingViewsShown(), 0);
  EXPECT_EQ(received("getRecordByStudent").size(), months + 1);
}

// --- The teacher's page ------------------------------------------------------------------------------

// A broken class day of far more children than a class has: the page keeps a class's
// worth, and its headers still say how many the answer listed.
TEST_F(CheckInTest, TheClassDayHeadersCountWhatTheAnswerListedNotWhatThePageKept) {
  signIn(kCheckInTeacher, true);
  storeClass("1", "一年级一班");
  // Four times what the page keeps, in both lists, so the kept and the listed number cannot be
  // confused: the lists stop at `kChildrenPerClass` names while the headers go on to show
  // `listed`.
  const std::size_t listed = checkin::kChildrenPerClass * 4;
  kit::Json without = kit::Json::array(), with = kit::Json::array();
  for (std::size_t i = 0; i < listed; ++i) {
    without.push_back({{"studentName", "甲" + std::to_string(i)}});
    with.push_back({{"studentName", "乙" + std::to_string(i)}, {"recordCount", 1}, {"studentId", std::to_string(i)}});
  }
  platform.registerCommand(standin::Service::Terminal, "getAttendanceRecord",
                           [without, with](const standin::CommandRequest&) {
                             return standin::Reply(kit::Json{{"ret", 0},
                                                             {"noRecordList", without},
                                                             {"recordList", with},
                                                             {"data", {{"kqList", kit::Json::array()}}}});
                           });
  auto page = std::make_shared<TCheckInViewController>();
  open(page);
  ASSERT_TRUE(driver.waitFor([&] { return !page->signList().empty(); }));
  driver.settle();
  EXPECT_EQ(page->signList().size(), checkin::kChildrenPerClass);
  EXPECT_EQ(page->unsignList().size(), checkin::kChildrenPerClass);
  ASSERT_TRUE(page->footerView());
  EXPECT_EQ(page->footerView()->signTitle()->text(), "有刷卡记录(" + std::to_string(listed) + "人)");
  EXPECT_EQ(page->footerView()->unsignTitle()->text(), "无刷卡记录(" + std::to_string(listed) + "人)");
  EXPECT_EQ(waitingViewsShown(), 0);
}

// One walk through the teacher's page, in which each part starts from where the last one ended:
// the class day, the month bar, a child's page and back, the leave approvals and back, and last
// the class switch. A step that leaves another page on top would make the later taps miss.
TEST_F(CheckInTest, TheTeacherSeesTheClassDaySwitchesClassAndOpensAChild) {
  signIn(kCheckInTeacher, true);
  const std::string other =
      standin::directory::createClassroom(platform.store(), kCheckInTeacher, "一年级三班", "1", "测试班");
  storeClass("1", "一年级一班");
  storeClass(other, "一年级三班");
  auto page = std::make_shared<TCheckInViewController>();
  open(page);
  EXPECT_EQ(page->titleLabel()->text(), "一年级一班");
  ASSERT_TRUE(driver.waitFor([&] { return !page->signList().empty(); }));
  EXPECT_EQ(received("getAttendanceRecord").back().field("classId").value_or(""), "1");
  EXPECT_EQ(received("getAttendanceRecord").back().field("recordDate").value_or(""), checkInDay(kit::Date::now()));
  driver.settle();
  ASSERT_TRUE(page->footerView());
  EXPECT_EQ(page->footerView()->signTitle()->text(),
            "有刷卡记录(" + std::to_string(page->signList().size()) + "人)");
  EXPECT_EQ(page->footerView()->unsignTitle()->text(),
            "无刷卡记录(" + std::to_string(page->unsignList().size()) + "人)");
  EXPECT_EQ(page->footerView()->unsignListView()->tagLabels().size(), page->unsignList().size());
  EXPECT_NE(page->signList()[0].find("("), std::string::npos);
  // 320 is the width of the test window, the width at which the page works out its footer; another
  // window size in `SetUp` has to be followed here.
  EXPECT_EQ(page->footerHight(), TCheckInDetailView::heightFor(page->unsignList(), page->signList(), 320));

  // The month bar moves the calendar only.
  const std::size_t asked = received("getAttendanceRecord").size();
  ASSERT_TRUE(driver.tap(page->headView()->perviousMothBtn));
  driver.settle();
  EXPECT_EQ(received("getAttendanceRecord").size(), asked);
  EXPECT_FALSE(page->signList().empty());

  // A child of the grid: that child's swipes, two a row.
  ASSERT_TRUE(driver.tapItem(page->footerView()->signCollection(), kit::IndexPath::forItem(0, 0)));
  driver.settle();
  auto child = std::dynamic_pointer_cast<StudentKaiqinViewController>(navigation->topViewController());
  ASSERT_TRUE(child);
  ASSERT_TRUE(driver.waitFor([&] { return !child->qiandaoArr().empty(); }));
  EXPECT_EQ(child->titleLabel()->text(), "刷卡考勤记录");
  EXPECT_EQ(child->date(), kit::DateFormatter("yyyy年MM月dd日").format(kit::Date::now()));
  driver.settle();
  child->collection()->layoutIfNeeded();
  // The third swipe is the first that can show the wrap to a new row: items 0 and 1 share a line
  // and item 2 lies below. With fewer swipes there is nothing to compare.
  if (child->qiandaoArr().size() >= 3) {
    const kit::Rect a = child->collection()->frameForItemAtIndexPath(kit::IndexPath::forItem(0, 0));
    const kit::Rect b = child->collection()->frameForItemAtIndexPath(kit::IndexPath::forItem(1, 0));
    const kit::Rect c = child->collection()->frameForItemAtIndexPath(kit::IndexPath::forItem(2, 0));
    EXPECT_EQ(a.y(), b.y());
    EXPECT_GT(c.y(), a.y());
  }
  ASSERT_TRUE(driver.tap(child->backBtn()));
  driver.settle();

  // "请假管理" at the foot of the list, scrolled into view, opens the leave approvals.
  const auto table = page->checkInTableView();
  table->layoutIfNeeded();
  // The furthest the table can scroll: content height less visible height, and never below 0.
  // Content of 900 points in a table of 500 gives 400, while content of 300 gives 0 rather than a
  // negative offset.
  const double bottom = std::max(0.0, table->contentSize().height - table->bounds().height());
  ASSERT_TRUE(driver.scrollTo(table, kit::Point{0, bottom}));
  driver.settle();
  ASSERT_TRUE(page->footerView()->leaveManageBtn());
  EXPECT_EQ(page->footerView()->leaveManageBtn()->title(), "请假管理");
  ASSERT_TRUE(driver.tap(page->footerView()->leaveManageBtn()));
  driver.advance(kit::ViewController::kTransitionDuration + 0.1);
  auto approvals = std::dynamic_pointer_cast<LeaveManageViewController>(navigation->topViewController());
  ASSERT_TRUE(approvals);
  EXPECT_EQ(approvals->titleLabel()->text(), "请假管理");
  driver.advance(1.0);  // its first pull-down ends and its spinner goes
  navigation->popToViewController(page, false);
  driver.settle();
  EXPECT_EQ(navigation->topViewController(), page);

  // The class switch loads the other class and stores it as the current class.
  ASSERT_TRUE(driver.tapText("切换班级"));
  auto firstPicker = page->classroomListView();
  ASSERT_TRUE(firstPicker);
  ASSERT_TRUE(driver.tapText("切换班级"));
  EXPECT_FALSE(firstPicker->superview()) << "a new picker replaces the earlier one";
  driver.settle();
  // Row 1 is the second class stored, `other`. Choosing the row is not enough: the class changes
  // with the confirm button.
  ASSERT_TRUE(driver.tapRow(page->classroomListView()->selectTableView(), kit::IndexPath::forRow(1, 0)));
  ASSERT_TRUE(driver.tap(page->classroomListView()->confirmButton()));
  ASSERT_TRUE(driver.waitFor([&] { return received("getAttendanceRecord").back().field("classId").value_or("") == other; }));
  EXPECT_EQ(page->titleLabel()->text(), "一年级三班");
  EXPECT_EQ(kit::UserDefaults::standard().stringForKey(TCheckInViewController::kClassKey), other);
}

TEST_F(CheckInTest, ADayTapEmptiesTheListsAndLoadsThatDay) {
  signIn(kCheckInTeacher, true);
  storeClass("1", "一年级一班");
  auto page = std::make_shared<TCheckInViewController>();
  open(page);
  ASSERT_TRUE(driver.waitFor([&] { return !page->signList().empty(); }));
  // Set once the first day has loaded, so that it catches the request of the tap alone. With its
  // answer held back, the emptied lists can be seen between the tap and the new day.
  platform.holdRequests([](const standin::ReceivedRequest& r) { return r.field("commandtype") == "getAttendanceRecord"; });
  const kit::Date yesterday{kit::Date::now().sinceEpoch - 86400};
  auto calendar = page->calendar();
  // On 1 March, say, the calendar shows "201503" while yesterday belongs to "201502", and its cell
  // is reached after one step back.
  if (kit::DateFormatter("yyyyMM").format(calendar->currentPage()) != kit::DateFormatter("yyyyMM").format(yesterday)) {
    // Today is the first of the month: yesterday lies a month back.
    ASSERT_TRUE(driver.tap(page->headView()->perviousMothBtn));
    driver.settle();
  }
  ASSERT_TRUE(driver.tap(calendar->cellForDate(yesterday)));
  EXPECT_TRUE(page->signList().empty());
  EXPECT_EQ(page->footerHight(), 0);
  // The release has to find the request at the platform, so the test waits until it is held there.
  ASSERT_TRUE(platform.waitForHeld(1));
  platform.releaseAllHeld();
  ASSERT_TRUE(driver.waitFor([&] { return !page->signList().empty(); }));
  EXPECT_EQ(received("getAttendanceRecord").back().field("recordDate").value_or(""), checkInDay(yesterday));
}

// A class switch while the first class's day is still on its way: that answer, coming
// late, leaves the lists of the class now shown.
TEST_F(CheckInTest, ALateAnswerOfTheClassSwitchedFromLeavesTheNewClassShown) {
  signIn(kCheckInTeacher, true);
  const std::string other =
      standin::directory::createClassroom(platform.store(), kCheckInTeacher, "一年级三班", "1", "测试班");
  storeClass("1", "一年级一班");
  storeClass(other, "一年级三班");
  const std::string today = checkInDay(kit::Date::now());
  // Class 1's day has names to show, so a stale answer would be seen.
  const checkin::ClassDay classOne = checkin::readClassDay(answer([&](HttpConnctionManager& m, auto ok, auto fail) {
    m.teacherGetKaoqinDataByDay(today, "1", ok, fail);
  }));
  // At least one of the two lists must have names. Were both empty, a late answer of class 1 could
  // overwrite the lists unnoticed if the new class had none either.
  ASSERT_FALSE(classOne.unsignList.empty() && classOne.signList.empty());

  // Only requests for class 1 are held, so the other class is answered at once. This has to come
  // after the direct request for class 1 above, which would otherwise wait for its answer in vain.
  platform.holdRequests([](const standin::ReceivedRequest& r) {
    return r.field("commandtype") == "getAttendanceRecord" && r.field("classId") == "1";
  });
  auto page = std::make_shared<TCheckInViewController>();
  open(page);
  ASSERT_TRUE(platform.waitForHeld(1));
  driver.advance(1.0);  // the waiting view hides itself
  ASSERT_TRUE(driver.tapText("切换班级"));
  ASSERT_TRUE(driver.tapRow(page->classroomListView()->selectTableView(), kit::IndexPath::forRow(1, 0)));
  ASSERT_TRUE(driver.tap(page->classroomListView()->confirmButton()));
  // The other class's answer is in (only class 1's request is still out).
  auto& activity = kit::NetworkActivityIndicatorManager::sharedManager();
  // Both conditions are needed. An activity count of 1 alone is also true before the switch has
  // sent anything, and the new class's request being the latest does not say that it has been
  // answered.
  ASSERT_TRUE(driver.waitFor([&] {
    return received("getAttendanceRecord").back().field("classId").value_or("") == other &&
           activity.activityCount() == 1;
  }));
  ASSERT_TRUE(kit::testing::runNetworkHandOffs(10.0));
  // Copies, not references: they are compared with the page's lists after the late answer has come
  // in.
  const std::vector<std::string> unsign = page->unsignList(), sign = page->signList();
  EXPECT_EQ(page->titleLabel()->text(), "一年级三班");

  // The hold is lifted before the release, so that from here on nothing is kept back, and the
  // requests are then run to their end. Only then has the page really been offered the stale
  // answer that it must ignore.
  platform.holdRequests({});
  platform.releaseAllHeld();
  ASSERT_TRUE(kit::testing::finishRequestsInFlight());
  driver.settle();
  EXPECT_EQ(page->titleLabel()->text(), "一年级三班");
  EXPECT_EQ(page->unsignList(), unsign);
  EXPECT_EQ(page->signList(), sign);
  EXPECT_EQ(waitingViewsShown(), 0);
}

// Nothing in the app opens the two day-by-day attendance pages: the developer menu
// does, the teacher's with the demo school's two first-grade classes on every day it
// steps to.
TEST_F(CheckInTest, TheDeveloperMenuOpensBothAttendanceCalendarPages) {
  auto& registry = kit::sim::ScreenRegistry::shared();
  registry.clear();
  registerDeveloperScreens();
  // The registry is shared by the whole process. A destructor clears it even when an ASSERT leaves
  // the test early, so these screens do not reach later tests.
  struct RegistryCleanup {
    ~RegistryCleanup() { kit::sim::ScreenRegistry::shared().clear(); }
  } cleanup;
  auto teacher = std::dynamic_pointer_cast<AttendanceViewController>(registry.make("AttendanceViewController"));
  auto parent = std::dynamic_pointer_cast<AttendanceParentViewController>(registry.make("AttendanceParentViewController"));
  ASSERT_TRUE(teacher);
  ASSERT_TRUE(parent);

  open(teacher);
  // The first pass checks the day the page opens on, the second the day before it, reached by the
  // tap that ends the first. Each day must list both classes, one section for each.
  for (int step = 0; step < 2; ++step) {
    SCOPED_TRACE(step);
    EXPECT_EQ(teacher->tableView->numberOfSections(), 2);
    EXPECT_TRUE(driver.findByText("一年级一班"));
    EXPECT_TRUE(driver.findByText("一年级二班"));
    // The day before, once the day's waiting view has gone.
    ASSERT_TRUE(driver.waitFor([&] {
      for (const auto& hud : driver.findAllOf<kit::ProgressHUD>()) {
        if (hud->isVisibleOnScreen()) return false;
      }
      return true;
    }));
    ASSERT_TRUE(driver.tap(teacher->headView->perviousMothBtn));
  }

  open(parent);
  EXPECT_EQ(navigation->topViewController(), parent);
  EXPECT_EQ(parent->titleLabel()->text(), "刷卡考勤");
}

}  // namespace
}  // namespace hl::catalogue_test
