// The teacher's evaluation of pupils against the stand-in's remark store: from the
// class page's "评点表现" through the picker to the evaluation screen, a choice, the
// upload and what the stand-in keeps, the history with its review, the history's
// paging and failures; and through the command layer who may upload and read.
#include <gtest/gtest.h>


#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "DeveloperScreens.h"
#include "classes/TeacherClassDetailViewController.h"
#include "chat/SelectContactToChatViewController.h"
#include "kit/foundation/Log.h"
#include "kit/sim/ScreenRegistry.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/Application.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Window.h"
#include "scores/CheckCommentInfoViewController.h"
#include "scores/CommentCheckInfoTableViewCell.h"
#include "scores/CommentDetailViewController.h"
#include "scores/CommentHistoryTableViewCell.h"
#include "scores/CommentTableViewCell.h"
#include "standin/Directory.h"
#include "tests/PlatformCommandsSupport.h"

namespace hl::commands_test {
namespace {

using standin::Service;

constexpr const char* kEvaluatedChild = "1";  // 李明, 李明家长's child in 一年级一班

class EvaluationsTest : public PlatformCommandsTest {
 protected:
  void SetUp() override {
    PlatformCommandsTest::SetUp();
    // The tests compare exact row counts, so rows left by an earlier test would break them: the
    // first test, for instance, expects three history rows, its two earlier days plus its upload.
    platform.store().execute("DELETE FROM standin_remark_days");
    kit::Application::shared().reset();
    window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
    window->makeKeyAndVisible();
  }

  void TearDown() override {
    // The sink comes off before the rest of the teardown runs, because the one set by the upload
    // test writes into that test's local vector and mutex.
    kit::log::setSink({});
    if (window) window->setRootViewController(nullptr);
    navigation.reset();
    // The upload failure test does not lift the faults it injects. They are lifted here, before
    // the next test can meet them.
    platform.clearFaults();
    kit::testing::finishRequestsInFlight();
    kit::RunLoop::main().drain();
    kit::Application::shared().reset();
    window.reset();
    // This comes after the requests in flight have finished, so that a late upload cannot put a
    // row back once the table has been emptied.
    platform.store().execute("DELETE FROM standin_remark_days");
    PlatformCommandsTest::TearDown();
  }

  // Class 1's group and members in the local store, as the teacher's class list keeps them.
  ADTIMGroup storeClassGroup() {
    ADTIMGroup group;
    group.m_strGroupId = "1";
    group.m_strGroupName = "一年级一班";
    sqliteADO::clearContactTable();
    // A group's members go with it: the old group first, then its members.
    sqliteADO::deleteGroupWith("1");
    // EXPECT rather than ASSERT: ASSERT returns without a value, which does not compile in a
    // function that returns something.
    EXPECT_TRUE(sqliteADO::saveGroupToDB(group));
    // 李明's family as the class list's members name it.
    sqliteADO::saveContactToDB(
        kit::Json::array({{{"id", kParentId}, {"type", "3"}, {"childid", kEvaluatedChild}, {"childName", "李明"},
                           {"childPicture", ""}}}),
        1);
    return group;
  }

  // The evaluation screen of 李明, reached as the teacher does: the class page's
  // "评点表现", then 李明's row of the picker.
  std::shared_ptr<CommentDetailViewController> openEvaluationThroughThePicker() {
    // The group is stored before the class page is built, so the local store is complete by the
    // time any screen of this path can read it.
    const ADTIMGroup group = storeClassGroup();
    auto page = std::make_shared<TeacherClassDetailViewController>(group);
    navigation = std::make_shared<kit::NavigationController>(page);
    window->setRootViewController(navigation);
    driver.settle();
    // The button's handler is called directly with its title; the picker's row further down is
    // reached by a real tap.
    page->onSelectBtn("评点表现");
    // The new screen is looked up after its push transition is over; the extra 0.1 takes the clock
    // just past the end.
    driver.advance(kit::ViewController::kTransitionDuration + 0.1);
    auto picker = std::dynamic_pointer_cast<SelectContactToChatViewController>(navigation->topViewController());
    EXPECT_TRUE(picker && picker->isComment());
    if (!picker) return nullptr;
    // The picker may fill its list after it appears, so the search for the row waits until there
    // is something in it.
    EXPECT_TRUE(driver.waitFor([&] { return !picker->m_arrDataSource().empty(); }));
    int row = -1;
    // The row is found by child id, so the test does not depend on the order in which the picker
    // lists its contacts. Without a match `row` stays -1 and the check after the loop reports it.
    for (std::size_t i = 0; i < picker->m_arrDataSource().size(); ++i) {
      if (picker->m_arrDataSource()[i].m_strChildId == kEvaluatedChild) row = static_cast<int>(i);
    }
    EXPECT_GE(row, 0);
    driver.settle();
    EXPECT_TRUE(driver.tapRow(picker->tableView(), {0, row}));
    driver.advance(kit::ViewController::kTransitionDuration + 0.1);
    // The cast yields null when the tap led to some other screen, which callers catch with
    // ASSERT_TRUE(screen).
    return std::dynamic_pointer_cast<CommentDetailViewController>(navigation->topViewController());
  }

  // The today page's row `row` as it is on screen (scrolled to).
  std::shared_ptr<CommentTableViewCell> todayRowOnScreen(CommentDetailViewController& screen, int row) {
    // Rows 0 to 3 are the criteria, one kCriterionHeight each, so the top of row n lies at n times
    // that height. This also holds for row 4, the upload row, which starts right after four
    // criteria.
    driver.scrollTo(screen.m_todayTableView(), {0, row * CommentTableViewCell::kCriterionHeight});
    for (const auto& cell : screen.m_todayTableView()->visibleCells()) {
      // Several cells can be visible at once, and the tag tells which row a cell stands for. A row
      // that is not on screen after the scroll gives null.
      auto comment = std::dynamic_pointer_cast<CommentTableViewCell>(cell);
      if (comment && comment->tag() == row) return comment;
    }
    return nullptr;
  }

  // The whole text has to match: a tip that merely contains `tip` does not count.
  bool shows(const std::string& tip) const {
    const auto texts = driver.hudTexts();
    return std::find(texts.begin(), texts.end(), tip) != texts.end();
  }

  // Tips that follow a request appear once its answer has been handled on the main loop, so the
  // loop is run until the tip is there, with a limit of 10.0. The result is false if it has not
  // come by then.
  bool showsSoon(const std::string& tip) {
    return kit::RunLoop::main().runUntil([&] { return shows(tip); }, 10.0);
  }

  // Pages are listed in the order the requests arrived, with repeats kept, so a retry shows up as
  // the same page twice. A request without a page number appears as "?" and makes the comparison
  // fail instead of being skipped.
  std::vector<std::string> remarkPagesAsked() const {
    std::vector<std::string> pages;
    for (const auto& r : platform.received()) {
      if (r.path == "/api/clazz/getRemark") pages.push_back(r.field("p").value_or("?"));
    }
    return pages;
  }

  // A finger pulls the history up from its foot (the next page).
  bool pullUp(const std::shared_ptr<SpeCommonTableView>& history) {
    if (!driver.waitFor([&] { return driver.hudTexts().empty(); })) return false;  // tips take the finger
    return driver.pullUp(history);
  }

  // The history's answer shown: its pull controls rest and the delayed reload ran.
  bool historyShown(const std::shared_ptr<SpeCommonTableView>& history) {
    // Either control may be the one at work, the header for a fresh load and the footer for the
    // next page, so both have to be at rest.
    const bool rested = driver.waitFor([&] { return !history->_header()->isRefreshing() && !history->_footer()->isRefreshing(); });
    // The table reloads kReloadDelay after the answer. Checked earlier, its cells could still be
    // those from before the answer.
    driver.advance(CommentDetailViewController::kReloadDelay + 0.1);
    return rested;
  }

  std::shared_ptr<kit::Window> window;
  // Held by the fixture so that a test can ask for the top screen after each push; replacing it,
  // as the two-page test does per run, starts a new stack.
  std::shared_ptr<kit::NavigationController> navigation;
  kit::UIDriver driver;
};

// Follows one evaluation all the way: choice on the screen, request, stored row, history row,
// review icons. The same four values, 1 1 0 1, are checked at each stage.
TEST_F(EvaluationsTest, ATeacherEvaluatesAPupilAndFindsItInTheHistoryAndReview) {
  // Earlier days, so that today's comes first.
  standin::directory::recordRemark(platform.store(), "1", kEvaluatedChild, {1, 1, 1, 1}, kTeacherId,
                                   "2026-01-02 16:00:00");
  // The older day is recorded after the newer one on purpose: ordering by insertion instead of by
  // date would put 2 January last, and the check of the last history row below would fail.
  standin::directory::recordRemark(platform.store(), "1", kEvaluatedChild, {0, 0, 0, 0}, kTeacherId,
                                   "2026-01-01 16:00:00");
  std::vector<std::string> logged;
  std::mutex logMutex;
  // Set before the screen is opened, so that the store statements written while the class group is
  // saved are heard too. The lock covers lines logged from another thread.
  kit::log::setSink([&](const std::string& line) {
    std::lock_guard lock(logMutex);
    logged.push_back(line);
  });

  auto screen = openEvaluationThroughThePicker();
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->title(), "点评表现");
  // All four criteria start out positive, so an untouched evaluation stands at 100.
  EXPECT_EQ(screen->circle()->m_posivitePercent(), 100);

  // Rows count from 0 and the stored fields from t1, so the choice made in row 2 is the one that
  // arrives as t3.
  auto engagement = todayRowOnScreen(*screen, 2);
  ASSERT_TRUE(engagement);
  EXPECT_EQ(engagement->m_titile()->text(), "投入度");
  ASSERT_TRUE(driver.tap(engagement->m_negativeBtn()));
  // Three of four criteria are still positive: 3 / 4 = 75%.
  EXPECT_EQ(screen->circle()->m_posivitePercent(), 75);

  platform.clearReceived();
  auto upload = todayRowOnScreen(*screen, 4);
  ASSERT_TRUE(upload);
  ASSERT_TRUE(driver.tap(upload->m_uploadBtn()));
  ASSERT_TRUE(showsSoon("点评成功"));
  // The upload is the latest insertion, so the highest id finds it without knowing its date.
  const auto stored = platform.store().query(
      "SELECT t1, t2, t3, t4, byUser FROM standin_remark_days WHERE clazzid = '1' AND childid = ? ORDER BY id DESC "
      "LIMIT 1",
      {kEvaluatedChild});
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0], (kit::Json{{"t1", 1}, {"t2", 1}, {"t3", 0}, {"t4", 1}, {"byUser", kTeacherId}}));
  // One upload, its query: the token, the class, the child, then the four criteria.
  // (Only the uploads are counted: the page's own loads are not the tap's.)
  std::vector<standin::ReceivedRequest> uploads;
  for (const standin::ReceivedRequest& request : platform.received())
    if (request.path == "/api/clazz/addRemark") uploads.push_back(request);
  ASSERT_EQ(uploads.size(), 1u);
  // The comparison includes the order of the pairs, and the values are strings here, while the
  // stored row above holds numbers.
  EXPECT_EQ(uploads[0].query, (kit::net::FormPairs{{"token", session.imToken},
                                                               {"clazzid", "1"},
                                                               {"childid", kEvaluatedChild},
                                                               {"t1", "1"},
                                                               {"t2", "1"},
                                                               {"t3", "0"},
                                                               {"t4", "1"}}));
  {
    // The token travels in the query: no log line carries it. The log was heard: the
    // app's own store statements are there, not only the stand-in's lines.
    std::lock_guard lock(logMutex);
    // Searching for an empty string matches at position 0 of every line, so an empty token would
    // make each check below fail for a misleading reason.
    ASSERT_FALSE(session.imToken.empty());
    EXPECT_TRUE(std::any_of(logged.begin(), logged.end(), [](const std::string& line) {
      return line.starts_with("操作数据成功==sql:");
    })) << logged.size() << " lines logged, the first: " << (logged.empty() ? std::string() : logged.front());
    for (const std::string& line : logged) EXPECT_EQ(line.find(session.imToken), std::string::npos) << line;
  }

  // The history: that day first, 75%, "良好" and a yellow bar 120 long. The upload's tip
  // covers the page and takes its taps while it shows, as on the platform.
  driver.advance(1.5);
  ASSERT_TRUE(driver.tap(screen->rightBtn()));
  ASSERT_TRUE(historyShown(screen->m_historyTableView()));
  EXPECT_FALSE(screen->m_isToday);
  // The two pages lie side by side, each as wide as the 320 window, so the history is in view at
  // offset 320.
  EXPECT_EQ(screen->m_scroller()->contentOffset(), (kit::Point{320, 0}));
  // The two days recorded at the start and the one just uploaded.
  ASSERT_EQ(screen->m_arrHistory.size(), 3u);
  auto rows = screen->m_historyTableView()->visibleCells();
  ASSERT_EQ(rows.size(), 3u);
  auto first = std::dynamic_pointer_cast<CommentHistoryTableViewCell>(rows[0]);
  ASSERT_TRUE(first);
  // The first ten characters of a time such as "2026-01-02 16:00:00" are its date, which is all
  // the row shows.
  EXPECT_EQ(first->m_dateLab()->text(), standin::directory::localNow().substr(0, 10));
  EXPECT_EQ(first->m_perTipLab()->text(), "75%");
  EXPECT_EQ(first->m_perLab()->text(), "良好");
  EXPECT_EQ(first->m_tip()->frame().width(), 120);
  EXPECT_EQ(first->m_tip()->backgroundColor(), kit::Color::rgba(1, 1, 0));
  // The last row is 1 January, the oldest day, with all four criteria at 0.
  EXPECT_EQ(std::dynamic_pointer_cast<CommentHistoryTableViewCell>(rows[2])->m_perLab()->text(), "有问题");

  // Its row opens the review with the matching icons.
  ASSERT_TRUE(driver.tapRow(screen->m_historyTableView(), {0, 0}));
  driver.advance(kit::ViewController::kTransitionDuration + 0.1);
  auto review = std::dynamic_pointer_cast<CheckCommentInfoViewController>(navigation->topViewController());
  ASSERT_TRUE(review);
  EXPECT_TRUE(review->m_isShowCurrentData);
  std::vector<std::string> icons;
  // The cells are requested from the data source directly, so none depends on being scrolled into
  // view. A 1 gives the left icon and a 0 the right one: t3 = 0 in row 2 becomes "3_right_on".
  for (int row = 0; row < 4; ++row) {
    icons.push_back(std::dynamic_pointer_cast<CommentCheckInfoTableViewCell>(
                        review->cellForRowAtIndexPath(*review->m_todayTableView(), {0, row}))
                        ->iconName());
  }
  EXPECT_EQ(icons, (std::vector<std::string>{"1_left_on", "2_left_on", "3_right_on", "4_left_on"}));
}

// Checks that the page number moves on after a successful page but not after a failed one, and
// that returning to the history starts over.
TEST_F(EvaluationsTest, TheHistoryPagesFromOneAndAsksAFailedPageAgain) {
  // Twelve days at ten a page make a full page 1, a page 2 with two rows and an empty page 3.
  for (int day = 1; day <= 12; ++day) {
    char time[32];
    // The padded day keeps all the times the same length, so they sort by date even when compared
    // as text.
    std::snprintf(time, sizeof time, "2026-01-%02d 16:00:00", day);
    standin::directory::recordRemark(platform.store(), "1", kEvaluatedChild, {1, day % 2, 1, 0}, kTeacherId, time);
  }
  auto screen = openEvaluationThroughThePicker();
  ASSERT_TRUE(screen);
  platform.clearReceived();
  ASSERT_TRUE(driver.tap(screen->rightBtn()));
  ASSERT_TRUE(historyShown(screen->m_historyTableView()));
  ASSERT_EQ(screen->m_arrHistory.size(), 10u);
  EXPECT_EQ(screen->m_arrHistory[0].value("date", ""), "2026-01-12 16:00:00");

  // Page 2 fails: the tip, the list as it was, and the next pull asks page 2 again.
  platform.injectFault(Service::ClassServer, "/api/clazz/getRemark", standin::CommandFault::fail());
  ASSERT_TRUE(pullUp(screen->m_historyTableView()));
  ASSERT_TRUE(showsSoon("获取点名记录失败"));
  ASSERT_TRUE(historyShown(screen->m_historyTableView()));
  EXPECT_EQ(screen->m_arrHistory.size(), 10u);
  platform.clearFaults();
  ASSERT_TRUE(pullUp(screen->m_historyTableView()));
  ASSERT_TRUE(historyShown(screen->m_historyTableView()));
  // Page 2 is appended: the 10 rows already there plus the remaining 2.
  EXPECT_EQ(screen->m_arrHistory.size(), 12u);
  // An empty page 3 changes nothing.
  ASSERT_TRUE(pullUp(screen->m_historyTableView()));
  ASSERT_TRUE(historyShown(screen->m_historyTableView()));
  EXPECT_EQ(screen->m_arrHistory.size(), 12u);

  // Back to today and to the history again: page 1 again, replacing the list.
  ASSERT_TRUE(driver.tap(screen->leftBtn()));
  // The slide back to the today page has to finish before the next tap.
  driver.advance(CommentDetailViewController::kSwitchDuration + 0.1);
  EXPECT_TRUE(screen->m_isToday);
  ASSERT_TRUE(driver.tap(screen->rightBtn()));
  ASSERT_TRUE(historyShown(screen->m_historyTableView()));
  EXPECT_EQ(screen->m_arrHistory.size(), 10u);
  EXPECT_EQ(remarkPagesAsked(), (std::vector<std::string>{"1", "2", "2", "3", "1"}));
}

// A refusal shows the server's own message, while a failed transport has none and shows the
// screen's fixed tip.
TEST_F(EvaluationsTest, UploadFailuresShowTheirTipsAndKeepTheChoices) {
  auto screen = openEvaluationThroughThePicker();
  ASSERT_TRUE(screen);
  // Moves one criterion away from its positive default, so that a screen resetting its choices
  // after a failure would be noticed.
  ASSERT_TRUE(driver.tap(todayRowOnScreen(*screen, 0)->m_negativeBtn()));
  const struct {
    const char* name;
    standin::CommandFault fault;
    const char* tip;
  } cases[] = {
      {"refused", standin::CommandFault::refuse(2, "今日已点评"), "今日已点评"},
      {"transport failure", standin::CommandFault::fail(), "点评失败"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform.injectFault(Service::ClassServer, "/api/clazz/addRemark", c.fault);
    // The row is looked up afresh for each case, so the tap goes to the cell that is on screen at
    // that moment.
    ASSERT_TRUE(driver.tap(todayRowOnScreen(*screen, 4)->m_uploadBtn()));
    ASSERT_TRUE(showsSoon(c.tip));
    // Lets the tip go away first; while it shows it takes the taps, and the next case could not
    // press the button.
    driver.advance(1.5);
    EXPECT_EQ(screen->m_commentDic["0"], "0");
    // A failed upload must leave the teacher on the evaluation screen.
    EXPECT_EQ(navigation->topViewController(), screen);
  }
  // The table was emptied in SetUp, so any row at all would come from one of the failed uploads.
  EXPECT_TRUE(platform.store().query("SELECT id FROM standin_remark_days").empty());
}

// The screen is opened as the teacher and the account changed afterwards, so the check for a
// parent has to happen at the moment of uploading, not just when the screen is built.
TEST_F(EvaluationsTest, AParentsUploadRowSendsNothing) {
  auto screen = openEvaluationThroughThePicker();
  ASSERT_TRUE(screen);
  signIn(kParentId, false);
  kit::testing::finishRequestsInFlight();  // the screen's own loads are not what is counted
  platform.clearReceived();
  screen->OnUploadCpmmentDic();
  // Without this wait an upload that was wrongly sent might not have arrived yet, and the loop
  // below would pass without having seen it.
  kit::testing::finishRequestsInFlight();
  for (const auto& request : platform.received()) EXPECT_NE(request.path, "/api/clazz/addRemark");
}

// The second constructor argument, false, selects the mode with both pages. The history can be
// requested when the review also knows the pupil.
TEST_F(EvaluationsTest, TheReviewsTwoPageModeAsksOnlyWithAContact) {
  standin::directory::recordRemark(platform.store(), "1", kEvaluatedChild, {1, 1, 0, 0}, kTeacherId,
                                   "2026-01-01 16:00:00");
  const kit::Json record = {{"date", "2026-01-01 16:00:00"}, {"t1", 1}, {"t2", 1}, {"t3", 0}, {"t4", 0}};
  ADTIMContacter pupil;
  pupil.m_strGroupId = "1";
  pupil.m_strChildId = kEvaluatedChild;
  // The stored evaluation exists in both runs, so an empty history without a contact comes from
  // not asking rather than from having nothing to find.
  for (bool withContact : {false, true}) {
    SCOPED_TRACE(withContact ? "with a contact" : "without a contact");
    auto review = withContact ? std::make_shared<CheckCommentInfoViewController>(record, false, pupil)
                              : std::make_shared<CheckCommentInfoViewController>(record, false);
    navigation = std::make_shared<kit::NavigationController>(review);
    window->setRootViewController(navigation);
    driver.settle();
    EXPECT_EQ(review->leftBtn()->title(), "此日表现");
    EXPECT_EQ(review->rightBtn()->title(), "历史表现");
    EXPECT_EQ(review->leftBtn()->frame(), kit::Rect(40, 84, 120, 30));
    platform.clearReceived();
    ASSERT_TRUE(driver.tap(review->rightBtn()));
    ASSERT_TRUE(historyShown(review->m_historyTableView()));
    EXPECT_EQ(remarkPagesAsked().size(), withContact ? 1u : 0u);
    EXPECT_EQ(review->m_arrHistory.size(), withContact ? 1u : 0u);
    EXPECT_EQ(review->m_historyTableView()->numberOfRowsInSection(0), withContact ? 1 : 0);
    // With no contact there is no answer to end the refresh, so the header has to come to rest by
    // itself.
    EXPECT_FALSE(review->m_historyTableView()->_header()->isRefreshing());
  }
}

// --- Through the command layer ----------------------------------------------------------------------

TEST_F(EvaluationsTest, OnlyTheClassesTeachersUploadAndOnlyTheyAndThePupilsFamilyRead) {
  // Keys "0" to "3" become t1 to t4. The single 0 under "1" marks this upload: it reads back as t2
  // = 0, unlike the other records of this test, which are all ones.
  const kit::Json four = {{"0", "1"}, {"1", "0"}, {"2", "1"}, {"3", "1"}};
  // These two helpers skip the screens and call the command layer as whoever is signed in at the
  // time, so the same calls serve for the teacher and later for the parent.
  auto upload = [&](const kit::Json& choices, const std::string& child, const std::string& classId) {
    return send([&](auto& m, auto s, auto f) { m.uploadChildsComments(choices, child, classId, s, f); });
  };
  auto read = [&](const std::string& child, int page) {
    ADTIMContacter member;
    member.m_strGroupId = "1";
    member.m_strChildId = child;
    return send([&](auto& m, auto s, auto f) { m.getCommentsWith(member, page, 10, s, f); });
  };
  // The teacher: a good upload, and the refusals.
  EXPECT_EQ(upload(four, kEvaluatedChild, "1").ret(), 0);
  // Each entry differs from the good upload above in one respect, so a refusal can be traced to
  // that respect.
  const struct {
    const char* name;
    kit::Json choices;
    std::string child, classId;
  } refused[] = {
      {"a value other than 0 or 1", {{"0", "1"}, {"1", "2"}, {"2", "1"}, {"3", "1"}}, kEvaluatedChild, "1"},
      {"a criterion missing", {{"0", "1"}, {"1", "1"}, {"2", "1"}}, kEvaluatedChild, "1"},
      {"a child not in the class", four, "999", "1"},
      {"no such class", four, kEvaluatedChild, "999"},
  };
  for (const auto& c : refused) {
    Calls answer = upload(c.choices, c.child, c.classId);
    EXPECT_NE(answer.ret(), 0) << c.name;
    // A refusal also has to carry a message, since that is what the screen shows as its tip.
    EXPECT_FALSE(answer.msg().empty()) << c.name;
  }
  for (int day = 1; day <= 11; ++day) {
    standin::directory::recordRemark(platform.store(), "1", kEvaluatedChild, {1, 1, 1, 1}, kTeacherId,
                                     "2026-01-" + std::string(day < 10 ? "0" : "") + std::to_string(day) + " 16:00:00");
  }
  Calls first = read(kEvaluatedChild, 1);
  ASSERT_EQ(first.ret(), 0) << first.msg();
  // One upload and eleven recorded days make 12, so page 1 is full and page 2 holds the other 2. A
  // refused upload that was stored after all would upset the second count.
  ASSERT_EQ(first.answer["data"].size(), 10u);
  // The default of -1 keeps a missing field from passing as the expected 0.
  EXPECT_EQ(first.answer["data"][0].value("t2", -1), 0);  // the upload above, newest, with numbers
  EXPECT_EQ(first.answer["data"][0].value("date", "").substr(0, 10), standin::directory::localNow().substr(0, 10));
  EXPECT_EQ(first.answer["data"][1].value("date", ""), "2026-01-11 16:00:00");
  EXPECT_EQ(read(kEvaluatedChild, 2).answer["data"].size(), 2u);
  // Pages count from 1, so page 0 is refused rather than treated as the first.
  EXPECT_NE(read(kEvaluatedChild, 0).ret(), 0);

  // The parent: no upload; their own child's evaluations, nobody else's.
  signIn(kParentId, false);
  Calls parentUpload = upload(four, kEvaluatedChild, "1");
  EXPECT_EQ(parentUpload.msg(), "只有本班老师可以点评");
  EXPECT_EQ(read(kEvaluatedChild, 1).answer["data"].size(), 10u);
  // Any child with a different parent will do. at(0) throws if the directory has none, so the
  // check cannot pass without a real child.
  const std::string otherChild =
      standin::directory::text(platform.store().query("SELECT id FROM standin_children WHERE parentId != ? LIMIT 1",
                                                      {kParentId})
                                   .at(0),
                               "id");
  Calls other = read(otherChild, 1);
  EXPECT_EQ(other.msg(), "只能查看本班学生或自己孩子的评价");
  // The answer may leave out the data or send it empty; what matters is that no evaluation comes
  // with the refusal.
  EXPECT_FALSE(other.answer.contains("data") && !other.answer["data"].empty());
}

// The developer entry has no class page before it, so the picker has to take its group from the
// local store, which is why a group is saved first.
TEST_F(EvaluationsTest, TheDeveloperMenuOpensThePickerInCommentModeForTheFirstGroup) {
  storeClassGroup();
  // Emptied first, so that the screen made below can come from nowhere but
  // registerDeveloperScreens().
  kit::sim::ScreenRegistry::shared().clear();
  registerDeveloperScreens();
  auto picker = std::dynamic_pointer_cast<SelectContactToChatViewController>(
      kit::sim::ScreenRegistry::shared().make("SelectContactToChatViewController.comment"));
  // Cleared before the assertions, because a failing ASSERT leaves the test at once and the
  // entries would stay registered for later tests.
  kit::sim::ScreenRegistry::shared().clear();
  ASSERT_TRUE(picker);
  EXPECT_TRUE(picker->isComment());
  ASSERT_TRUE(picker->group());
  EXPECT_EQ(picker->group()->m_strGroupId, "1");
}

}  // namespace
}  // namespace hl::commands_test
