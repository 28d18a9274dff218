// The parent's score page and score mailbox against the stand-in that keeps exams
// and results: the stand-in's answers and refusals through the command layer, then
// the page driven as the demo parent meets it (subjects, daily and phase tests,
// paging by the last exam's id, the empty state, the mailbox, its detail and
// delete, and back all the way), and every request path's tip and waiting view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/MainTabBarViewController.h"
#include "app/SideslipViewController.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/Application.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/Window.h"
#include "messages/HomeworkListTableViewCell.h"
#include "messages/PHomeAndeSchoolViewController.h"
#include "platform/CatalogueForms.h"
#include "scores/PScoreEmailDetailViewController.h"
#include "scores/PScoreEmailListViewController.h"
#include "scores/PScoreShowTableViewCell.h"
#include "scores/PScoreShowViewController.h"
#include "standin/DemoSchool.h"
#include "standin/Directory.h"
#include "standin/LoginAccounts.h"
#include "standin/MessageCommands.h"
#include "standin/ScoreCommands.h"
#include "store/LoginUserUtil.h"
#include "tests/CommandTableSupport.h"

namespace hl::catalogue_test {
namespace {

constexpr const char* kScoresParent = "1002";  // 李明家长
constexpr const char* kScoresChild = "1";      // 李明
constexpr const char* kScoresMath = "2";

class ParentScoresTest : public CommandTableTest {
 protected:
  // The base comes first, because both the messages and the session are written to the platform it
  // prepares. The session made here belongs to the parent; a test that needs another user calls
  // `signIn` again.
  void SetUp() override {
    CommandTableTest::SetUp();
    addScoreMessages();
    kit::Application::shared().reset();
    window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
    window->makeKeyAndVisible();
    signIn(kScoresParent, false);
  }

  // Screens are let go before the last requests are finished and the run loop is drained, so late
  // callbacks run while the window and the base fixture still exist. The check on `window` covers
  // a set-up that stopped before making it. Faults and the expired-token mark are removed here so
  // that they don't reach the next test.
  void TearDown() override {
    if (window) window->setRootViewController(nullptr);
    navigation.reset();
    home.reset();
    platform.clearFaults();
    kit::UserDefaults::standard().removeObjectForKey("KEY_IS_OUTDEATE_TOKEN");
    kit::testing::finishRequestsInFlight();
    kit::RunLoop::main().drain();
    kit::Application::shared().reset();
    window.reset();
    CommandTableTest::TearDown();
  }

  // 王老师's score messages to 李明's family, once per store: three this month, one
  // the month before (the demo school's, without the rest of the demo school, which
  // would change the rows other tests of this process count).
  void addScoreMessages() {
    auto& store = platform.store();
    standin::messages::prepare(store);
    // One message of kind 4 is proof enough that an earlier test has filled this store. Without
    // this return each test would add four more, and the mailbox counts of three and one would no
    // longer hold.
    if (!store.query("SELECT id FROM standin_hs_messages WHERE kind = '4' LIMIT 1").empty()) return;
    const std::string now = standin::directory::localNow();
    int year = std::stoi(now.substr(0, 4)), month = std::stoi(now.substr(5, 2));
    // In January the decrement gives 0, so both the month and the year are set back: 2026-01-05
    // leads to 2025-12-10 16:00:00. The comma keeps both assignments under the `if`.
    if (--month == 0) month = 12, --year;
    char lastMonth[32];
    std::snprintf(lastMonth, sizeof lastMonth, "%04d-%02d-10 16:00:00", year, month);
    // Each under its subject (1 语文, 2 数学).
    struct ScoreMessage {
      const char* subjectId;
      const char* content;
      std::string sendTime;
    };
    // The first three take today's date, so they fall in the current month on whatever day the
    // tests run, and their seconds differ so that no two share a send time. The 10th exists in
    // every month, so the last one needs no check of the month's length.
    const ScoreMessage messages[] = {
        {"2", "数学第一次测验92分", now.substr(0, 10) + " 00:00:01"},
        {"1", "语文测验88分", now.substr(0, 10) + " 00:00:02"},
        {"2", "数学期中考试95分", now.substr(0, 10) + " 00:00:03"},
        {"2", "上月数学测验85分", lastMonth},
    };
    for (const auto& [subjectId, content, sendTime] : messages) {
      standin::messages::Outgoing score;
      score.kind = "4";
      score.senderId = "1001";
      score.userIds = {kScoresParent};
      score.subjectId = subjectId;
      score.content = content;
      score.sendTime = sendTime;
      const std::string id = standin::messages::deliver(store, score);
      // The message is addressed to the user, not to a child, so delivery rows for any other child
      // of this parent are taken out again. What remains belongs to child 1, the one `signIn`
      // makes current.
      store.execute("DELETE FROM standin_hs_deliveries WHERE messageId = ? AND studentId != ?", {id, kScoresChild});
    }
  }

  void signIn(const std::string& userId, bool teacher) {
    session = platform.store().createSession(userId);
    kit::UserDefaults& defaults = kit::UserDefaults::standard();
    defaults.setString("KEY_REMOTEID", userId);
    defaults.setString("account", "parent-scores");
    defaults.setString("KEY_CURRENT_USER_TYPE_parent-scores", teacher ? "1" : "2");
    defaults.setString("KEY_CURRENT_CHILERENID", kScoresChild);
    // A test that let its session expire may leave this mark behind; the new session has to start
    // without it.
    defaults.removeObjectForKey("KEY_IS_OUTDEATE_TOKEN");
    LoginReturnInfoDTO login;
    login.userId = userId;
    login.token = session.token;
    sqliteADO::deleteLoginuserreturnInfo(userId);
    // In a helper, a failed ASSERT only returns from the helper. The calling test goes on with the
    // failure recorded, so the first message in the log is the one to read.
    ASSERT_TRUE(sqliteADO::saveLoginUserReturnInfo(login));
    ASSERT_TRUE(LoginUserUtil::writeDictionaryToPlist(
        kit::Json{{"userId", userId}, {"type", teacher ? 2 : 1}, {"userName", "user " + userId}, {"id", userId}}));
  }

  // The stand-in's answer to "getChildResults" through the command layer.
  kit::Json childResults(const std::string& child, const std::string& subject, const std::string& type,
                         const std::string& after) {
    Calls calls;
    HttpConnctionManager::sharedInstance().getChildResults(child, subject, type, after, calls.success(),
                                                           calls.failure());
    EXPECT_TRUE(wait(calls));
    EXPECT_EQ(calls.successes, 1);
    return calls.answer;
  }

  // The same form with a `pageSize` beside its `page`, signed and sent as the
  // command layer sends its own.
  kit::Json childResultsWithPageSize(const std::string& child, const std::string& subject, const std::string& type) {
    Calls calls;
    // `getChildResults` has no parameter for a page size, so the form is built here and posted one
    // level lower, through the same manager and its callbacks.
    auto& manager = HttpConnctionManager::sharedInstance();
    manager.startNormalPostWith(manager.newUrlWithCommandType("getChildResults"),
                                catalogue::terminalForm("getChildResults", {{"studentid", child},
                                                                            {"subjectid", subject},
                                                                            {"type", type},
                                                                            {"id", "0"},
                                                                            {"page", "20"},
                                                                            {"pageSize", "20"}}),
                                calls.success(), calls.failure());
    EXPECT_TRUE(wait(calls));
    EXPECT_EQ(calls.successes, 1);
    return calls.answer;
  }

  // The page pushed over a plain home screen, which it returns to.
  std::shared_ptr<PScoreShowViewController> openScores() {
    // Each call replaces `home` and `navigation`, so a test that loops gets a fresh stack every
    // round and must read `home` after this call. Settling doesn't mean the exams have come:
    // callers wait for `isRequestData` or for the list themselves.
    home = std::make_shared<kit::ViewController>();
    navigation = std::make_shared<kit::NavigationController>(home);
    navigation->setNavigationBarHidden(true);
    window->setRootViewController(navigation);
    driver.settle();
    auto page = std::make_shared<PScoreShowViewController>();
    page->setParentVc(home);
    navigation->pushViewController(page, false);
    driver.settle();
    return page;
  }

  std::vector<std::string> sentIds(const std::string& command) {
    std::vector<std::string> ids;
    for (const auto& r : platform.received()) {
      // A request without an id still gets an entry, "?", so that the size of the result remains
      // the number of requests.
      if (r.field("commandtype") == command) ids.push_back(r.field("id").value_or("?"));
    }
    return ids;
  }

  // Looks once, without waiting, and matches the whole text of a tip. Callers that expect a tip to
  // appear put this inside a waiting loop.
  bool shows(const std::string& tip) const {
    const auto texts = driver.hudTexts();
    return std::find(texts.begin(), texts.end(), tip) != texts.end();
  }

  int waitingViewsShown() const {
    int count = 0;
    // Each view adds 1 or 0, as the condition is a bool. A view already on its way out doesn't
    // count, nor does a tip, which is a `ProgressHUD` too but no waiting view.
    for (const auto& hud : driver.findAllOf<kit::ProgressHUD>()) count += hud->isWaitingView() && !hud->isHiding();
    return count;
  }

  // A finger pulls the list up from its foot (the next exams) or down from its top.
  bool pullUp(const std::shared_ptr<kit::TableView>& table) {
    if (!driver.waitFor([&] { return driver.hudTexts().empty(); })) return false;  // tips take the finger
    return driver.pullUp(table);
  }
  // Like `pullUp`, it gives false when tips don't clear in time, so the caller's ASSERT fails at
  // the pull and not at some later wait.
  bool pullDown(const std::shared_ptr<kit::TableView>& table) {
    if (!driver.waitFor([&] { return driver.hudTexts().empty(); })) return false;
    return driver.pullDown(table);
  }

  // Searches by the title as shown, so a long subject has to be given in its shortened form, such
  // as "综合实践...". The result is null when no button carries the title.
  std::shared_ptr<kit::Button> subjectButton(const PScoreShowViewController& page, const std::string& title) {
    for (const auto& button : page.subjectSelectionView->subjectButtons()) {
      if (button->title() == title) return button;
    }
    return nullptr;
  }

  std::shared_ptr<kit::Window> window;
  std::shared_ptr<kit::ViewController> home;
  std::shared_ptr<kit::NavigationController> navigation;
  kit::UIDriver driver;
};

// --- The stand-in ---------------------------------------------------------------------------------

TEST_F(ParentScoresTest, TheStandInPagesTheChildsExamsNewestFirstAfterTheGivenId) {
  const kit::Json first = childResults(kScoresChild, kScoresMath, "0", "0");
  ASSERT_TRUE(first["examlist"].is_array());
  ASSERT_EQ(first["examlist"].size(), 20u);
  EXPECT_TRUE(first["examString"].is_string());
  const kit::Json& newest = first["examlist"][0];
  for (const char* key : {"id", "date", "name", "score", "rank", "everage", "highest", "persent"}) {
    EXPECT_TRUE(newest.contains(key) && newest[key].is_string()) << key;
  }
  EXPECT_EQ(newest["date"].get<std::string>().size(), 10u);
  // Dates are compared as text, which gives the order of days for zero-padded text with the year
  // first, such as 2026-12-16. Equal neighbours are allowed, since two exams may share a day.
  for (std::size_t i = 1; i < 20; ++i) {
    EXPECT_GE(first["examlist"][i - 1]["date"].get<std::string>(), first["examlist"][i]["date"].get<std::string>());
  }
  // The id of the twentieth exam is the mark for the next page. Asking after it gives exams 21 to
  // 25, and asking after the last of those gives an empty list and not an error.
  const std::string last = first["examlist"][19]["id"];
  const kit::Json second = childResults(kScoresChild, kScoresMath, "0", last);
  ASSERT_EQ(second["examlist"].size(), 5u);
  EXPECT_EQ(childResults(kScoresChild, kScoresMath, "0", second["examlist"][4]["id"])["examlist"].size(), 0u);
  EXPECT_EQ(childResults(kScoresChild, kScoresMath, "1", "0")["examlist"].size(), 3u);
  EXPECT_EQ(childResults(kScoresChild, "1", "0", "0")["examlist"].size(), 8u);
  EXPECT_EQ(childResults(kScoresChild, "3", "0", "0")["examlist"].size(), 0u);
}

TEST_F(ParentScoresTest, TheStandInRefusesWhatTheUserMayNotRead) {
  auto& store = platform.store();
  const std::string sun =
      standin::directory::userByAccount(store, standin::accounts::kParentAccount)->value("userId", "");
  // A teacher of a class of their own only (赵老师 and 王老师 both teach 李明's class).
  const std::string other = standin::directory::createUser(store, "13900000099", "x", standin::directory::kTeacherType,
                                                           "钱老师")
                                .value_or(standin::directory::userByAccount(store, "13900000099")->value("userId", ""));
  standin::directory::createClassroom(store, other, "三年级一班", "1", "");
  const std::string tourist =
      standin::directory::userByAccount(store, standin::accounts::kTouristAccount)->value("userId", "");
  // Any child of the other family will do; the order makes it the same one each run. The check
  // that follows matters because `front()` on an empty result is undefined.
  auto sunChild = store.query("SELECT id FROM standin_children WHERE parentId = ? ORDER BY id", {sun});
  ASSERT_FALSE(sunChild.empty());
  const std::string sunChildId = standin::directory::text(sunChild.front(), "id");
  struct Case {
    const char* name;
    std::string user;
    std::string child;
    std::string type;
    // The default lets the cases that send the ordinary form leave this out; only the last case
    // sets it.
    bool pageSize = false;  // the form carries a `pageSize` the command does not take
  };
  const Case cases[] = {
      {"another family's child", kScoresParent, sunChildId, "0"},
      {"a child of a class the teacher does not teach", other, kScoresChild, "0"},
      {"a tourist", tourist, kScoresChild, "0"},
      {"type 2", kScoresParent, kScoresChild, "2"},
      {"a form with pageSize", kScoresParent, kScoresChild, "0", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The flag is false even for the teacher among the cases. It only changes what the client
    // keeps locally, while the session is created from the user id alone.
    signIn(c.user, false);
    const kit::Json answer = c.pageSize ? childResultsWithPageSize(c.child, kScoresMath, c.type)
                                        : childResults(c.child, kScoresMath, c.type, "0");
    // A missing `ret` reads as 0 and so fails here: the refusal has to be stated. The text must
    // not be empty, and no exam list may come along with it.
    EXPECT_NE(answer.value("ret", 0), 0);
    EXPECT_FALSE(answer.value("msg", "").empty());
    EXPECT_FALSE(answer.contains("examlist"));
  }
  // 王老师 teaches 李明's class: allowed.
  signIn("1001", true);
  // The same question from a teacher of the child's class gets the full first page. This shows
  // that the earlier teacher was refused for the class and not for being a teacher.
  EXPECT_EQ(childResults(kScoresChild, kScoresMath, "0", "0")["examlist"].size(), 20u);
}

// --- The page -------------------------------------------------------------------------------------

TEST_F(ParentScoresTest, TheDemoParentReadsScoresPagesTestTypesAndTheMailbox) {
  auto page = openScores();
  // The page picks the first subject by itself, so 语文 loads without a tap. Both conditions are
  // needed, as a finished request may also leave the list empty.
  ASSERT_TRUE(driver.waitFor([&] { return page->isRequestData && !page->examListArr.empty(); }));
  EXPECT_EQ(page->titleLabel()->text(), "成绩统计");
  // The strip: the six-character subject shows four and "...".
  ASSERT_TRUE(page->subjectSelectionView);
  ASSERT_TRUE(subjectButton(*page, "综合实践..."));
  EXPECT_TRUE(subjectButton(*page, "语文")->isSelected());

  // 数学 daily: the trend row and 20 exam rows.
  platform.clearReceived();
  ASSERT_TRUE(driver.tap(subjectButton(*page, "数学")));
  // The row count tells the two subjects apart: 语文 has 8 exams, so 20 rows can only come from 数学's
  // answer, even if the name changes before the answer is in.
  ASSERT_TRUE(driver.waitFor([&] { return page->subjectName == "数学" && page->examListArr.size() == 20; }));
  EXPECT_TRUE(subjectButton(*page, "数学")->isSelected());
  EXPECT_FALSE(subjectButton(*page, "语文")->isSelected());
  auto table = page->tableView();
  // With daily tests, section 0 holds only the trend row and section 1 the exams. Phase tests have
  // no trend, so their exams move up to section 0, as the checks further down show.
  ASSERT_EQ(table->numberOfSections(), 2);
  EXPECT_EQ(table->numberOfRowsInSection(1), 20);
  // The trend row stands 220 points, each exam row 62.
  EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).height(), 220);
  for (int row : {0, 19}) EXPECT_EQ(table->rectForRowAtIndexPath({1, row}).height(), 62) << row;
  ASSERT_EQ(page->monthArr.size(), 20u);
  EXPECT_TRUE(std::is_sorted(page->monthArr.begin(), page->monthArr.end()));  // oldest on the left
  // The list runs newest first and the graph's labels oldest first, so the last label belongs to
  // the first exam listed.
  EXPECT_EQ(page->monthArr.back(), scoreTrendLabel(page->examListArr.front().date));
  // The cell is asked from the page and not from the table, so it doesn't depend on what is
  // scrolled into view. The cast gives null if row 0 isn't the trend cell.
  auto trend = std::dynamic_pointer_cast<PScoreShowTableViewCell>(page->cellForRowAtIndexPath(*table, {0, 0}));
  ASSERT_TRUE(trend);
  ASSERT_EQ(trend->graph()->labels().size(), 20u);
  EXPECT_EQ(trend->graph()->labels().front()->text(), page->monthArr.front());
  // The proportion line carries the stand-in's figure.
  const std::string figure = childResults(kScoresChild, kScoresMath, "0", "0")["examString"];
  EXPECT_EQ(page->bottomView->childrenScoreProportionlabel()->text(), "您的孩子数学成绩超过了" + figure + "%的同学");

  // A pull-up brings the last 5, asked after the first page's last exam; the next
  // pull-up asks after the last one listed and adds nothing, and so does the next.
  const std::string firstPageLast = page->examListArr.back().scoreId;
  // This also drops the request that `childResults` has just made to fetch the figure. Left in the
  // record, it would be counted as one of the page's own.
  platform.clearReceived();
  ASSERT_TRUE(pullUp(table));
  ASSERT_TRUE(driver.waitFor([&] { return page->examListArr.size() == 25; }));
  EXPECT_EQ(sentIds("getChildResults"), std::vector<std::string>{firstPageLast});
  const std::string lastId = page->examListArr.back().scoreId;
  for (int i = 0; i < 2; ++i) {
    // The refresh of the previous pull has to end first, so that the next pull starts one of its
    // own.
    driver.waitFor([&] { return !table->_footer()->isRefreshing(); });
    ASSERT_TRUE(pullUp(table));
    // One request is already on record from the first pull-up, so the first round waits for 2 and
    // the second for 3.
    ASSERT_TRUE(driver.waitFor([&] { return sentIds("getChildResults").size() == static_cast<std::size_t>(2 + i); }));
    ASSERT_TRUE(driver.waitFor([&] { return !table->_footer()->isRefreshing(); }));
  }
  // The two later pulls add no rows, so the last exam listed stays the same and its id is sent
  // twice.
  EXPECT_EQ(sentIds("getChildResults"), (std::vector<std::string>{firstPageLast, lastId, lastId}));
  EXPECT_EQ(page->examListArr.size(), 25u);

  // Phase tests: one section of three rows, no trend; back to daily, the trend returns.
  ASSERT_TRUE(driver.tapText("阶段性测试"));
  ASSERT_TRUE(driver.waitFor([&] { return page->examTypeNow == 1 && page->examListArr.size() == 3; }));
  EXPECT_EQ(table->numberOfSections(), 1);
  EXPECT_EQ(table->numberOfRowsInSection(0), 3);
  for (int row : {0, 2}) EXPECT_EQ(table->rectForRowAtIndexPath({0, row}).height(), 62) << row;
  ASSERT_TRUE(driver.tapText("日常性测试"));
  // Going back to daily tests starts again from the first page: 20 rows, not the 25 that had been
  // gathered before.
  ASSERT_TRUE(driver.waitFor([&] { return page->examTypeNow == 0 && page->examListArr.size() == 20; }));
  EXPECT_EQ(table->numberOfSections(), 2);

  // The subject without exams: the empty-state view.
  ASSERT_TRUE(driver.tap(subjectButton(*page, "英语")));
  ASSERT_TRUE(driver.waitFor([&] { return page->subjectName == "英语" && !page->noScoreDataView->isHidden(); }));
  EXPECT_TRUE(table->isHidden());
  EXPECT_EQ(page->noScoreDataView->noScoreLabel()->text(), "暂时没有数据");

  // The mailbox: this month's three score messages, last month's one.
  ASSERT_TRUE(driver.tap(page->m_rightBtn));
  driver.advance(kit::ViewController::kTransitionDuration + 0.1);
  auto mailbox = std::dynamic_pointer_cast<PScoreEmailListViewController>(navigation->topViewController());
  ASSERT_TRUE(mailbox);
  EXPECT_EQ(mailbox->titleLabel()->text(), "成绩信箱");
  // These are the three messages dated today by `addScoreMessages`. The one dated the 10th of last
  // month appears after a step back with the month buttons.
  ASSERT_TRUE(driver.waitFor([&] { return mailbox->homeworkListArr.size() == 3; }));
  // Each row is titled with its message's subject: the 语文 test's 语文, the others 数学.
  driver.settle();
  for (std::size_t i = 0; i < mailbox->homeworkListArr.size(); ++i) {
    const std::string content = mailbox->homeworkListArr[i].messageContent.value_or("");
    SCOPED_TRACE(content);
    // Each message's text names its subject, so the expected title can be read from the content,
    // whatever order the mailbox lists the rows in.
    const std::string subject = content.find("语文") != std::string::npos ? "语文" : "数学";
    EXPECT_EQ(mailbox->homeworkListArr[i].subjectName.value_or(""), subject);
    auto cell = std::dynamic_pointer_cast<HomeworkListTableViewCell>(
        mailbox->tableView()->cellForRowAtIndexPath(kit::IndexPath::forRow(static_cast<int>(i), 0)));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->homeworkTittle()->text(), subject);
  }
  // The loop above would also pass if the 语文 message were absent, so its presence is checked on
  // its own.
  EXPECT_TRUE(std::any_of(mailbox->homeworkListArr.begin(), mailbox->homeworkListArr.end(), [](const auto& row) {
    return row.subjectName.value_or("") == "语文";
  }));
  ASSERT_TRUE(driver.tap(mailbox->changeMonthView->previousMonthBtn()));
  ASSERT_TRUE(driver.waitFor([&] { return mailbox->homeworkListArr.size() == 1; }));
  ASSERT_TRUE(driver.tap(mailbox->changeMonthView->nextMonthBtn()));
  ASSERT_TRUE(driver.waitFor([&] { return mailbox->homeworkListArr.size() == 3; }));
  // The record was last cleared before the pull-ups, so it holds the mailbox's requests for both
  // months. The waits above have made sure there are some to check.
  for (const auto& r : platform.received()) {
    if (r.field("commandtype") == "getMessageList") {
      EXPECT_EQ(r.field("smsMessageType"), "4");
      EXPECT_EQ(r.field("pageSize"), "20");
      EXPECT_EQ(r.field("type"), "1");
    }
  }

  // A message: one detail request and one read mark with the same id, once.
  platform.clearReceived();
  // Kept now, because the row is deleted further down and the store is then asked about this very
  // id.
  const std::string opened = mailbox->homeworkListArr.front().dataMarkId.value_or("");
  ASSERT_TRUE(driver.tapRow(mailbox->tableView(), {0, 0}));
  driver.advance(kit::ViewController::kTransitionDuration + 0.1);
  auto detail = std::dynamic_pointer_cast<PScoreEmailDetailViewController>(navigation->topViewController());
  ASSERT_TRUE(detail);
  ASSERT_TRUE(driver.waitFor([&] { return !detail->messageDetailHomeAndSchoolDto.msgContent.empty(); }));
  ASSERT_TRUE(driver.waitFor([&] { return sentIds("messageRead").size() == 1; }));
  EXPECT_EQ(detail->titleLabel()->text(), "成绩详情");
  EXPECT_EQ(sentIds("getMessageDetail"), std::vector<std::string>{opened});
  EXPECT_EQ(sentIds("messageRead"), std::vector<std::string>{opened});
  // Away to another screen and back: nothing more is sent.
  navigation->pushViewController(std::make_shared<kit::ViewController>(), false);
  driver.settle();
  navigation->popViewController(false);
  driver.settle();
  kit::testing::finishRequestsInFlight();
  driver.advance(1.0);
  EXPECT_EQ(sentIds("getMessageDetail").size(), 1u);
  EXPECT_EQ(sentIds("messageRead").size(), 1u);

  // Back to the mailbox; a swipe delete removes the message on the stand-in.
  ASSERT_TRUE(driver.tap(detail->backBtn()));
  driver.advance(kit::ViewController::kTransitionDuration + 0.1);
  ASSERT_EQ(navigation->topViewController(), mailbox);
  ASSERT_TRUE(driver.deleteRow(mailbox->tableView(), {0, 0}));
  ASSERT_TRUE(driver.waitFor([&] { return mailbox->homeworkListArr.size() == 2; }));
  // A delete leaves the delivery row in place and marks it, so the check looks for a row whose
  // `deleted` is 1 and not for a missing row.
  auto gone = platform.store().query(
      "SELECT deleted FROM standin_hs_deliveries WHERE messageId = ? AND userId = ?", {opened, kScoresParent});
  ASSERT_FALSE(gone.empty());
  EXPECT_EQ(standin::directory::text(gone.front(), "deleted"), "1");

  // Back: the score page, then home.
  driver.advance(2.0);
  ASSERT_TRUE(driver.tap(mailbox->backBtn()));
  driver.advance(kit::ViewController::kTransitionDuration + 0.1);
  ASSERT_EQ(navigation->topViewController(), page);
  ASSERT_TRUE(driver.tap(page->backBtn()));
  driver.advance(kit::ViewController::kTransitionDuration + 0.1);
  EXPECT_EQ(navigation->topViewController(), home);
}

TEST_F(ParentScoresTest, ScoresOpenFromTheHomeSchoolTabsRowAndBackReturnsToTheTab) {
  // The frame as signing in builds it: the side menu's frame wraps the tab bar in a
  // navigation of its own, which the tabs' screens are pushed on.
  home = std::make_shared<kit::ViewController>();
  // This navigation is a local and the fixture's `navigation` stays empty here. The score page is
  // expected on the inner navigation, so back has to pop that one and leave the outer stack alone.
  auto outer = std::make_shared<kit::NavigationController>(home);
  outer->setNavigationBarHidden(true);
  window->setRootViewController(outer);
  driver.settle();
  auto tabs = std::make_shared<MainTabBarViewController>();
  auto frame = std::make_shared<SideslipViewController>(nullptr, tabs, nullptr, nullptr, "parent-scores");
  outer->pushViewController(frame, false);
  driver.settle();
  auto inner = frame->mainNavigationController();
  ASSERT_TRUE(inner);
  ASSERT_EQ(tabs->selectedIndex(), 1);
  auto homeSchool = std::dynamic_pointer_cast<PHomeAndeSchoolViewController>(tabs->viewControllers().at(1));
  ASSERT_TRUE(homeSchool);
  ASSERT_TRUE(driver.waitFor([&] { return driver.findByText("成绩") != nullptr; }));
  driver.advance(2.0);  // the tab's first waiting view is gone

  ASSERT_TRUE(driver.tapRow(homeSchool->tableView(), {2, 0}));
  driver.advance(kit::ViewController::kTransitionDuration + 0.1);
  auto page = std::dynamic_pointer_cast<PScoreShowViewController>(inner->topViewController());
  ASSERT_TRUE(page);
  // The parent is the tab bar and not the tab's own screen, since the tab bar is what lies under
  // the page on the inner navigation.
  EXPECT_EQ(page->parentVc(), tabs);
  ASSERT_TRUE(driver.waitFor([&] { return page->isRequestData && !page->examListArr.empty(); }));

  ASSERT_TRUE(driver.tap(page->backBtn()));
  driver.advance(kit::ViewController::kTransitionDuration + 0.1);
  EXPECT_EQ(inner->topViewController(), tabs);
  EXPECT_EQ(inner->viewControllers().size(), 1u);
  EXPECT_EQ(outer->topViewController(), frame);
  EXPECT_EQ(tabs->selectedIndex(), 1);
  EXPECT_TRUE(homeSchool->isViewLoaded() && homeSchool->view()->window());
  outer.reset();
}

TEST_F(ParentScoresTest, APullDownBeforeTheSubjectsArriveOnlyEndsTheRefresh) {
  platform.holdRequests([](const standin::ReceivedRequest& r) { return r.field("commandtype") == "getSubjectList"; });
  auto page = openScores();
  ASSERT_TRUE(platform.waitForHeld(1));
  platform.clearReceived();
  auto header = page->tableView()->_header();
  ASSERT_TRUE(header);
  ASSERT_TRUE(pullDown(page->tableView()));
  ASSERT_TRUE(driver.waitFor([&] { return !header->isRefreshing(); }));
  // Whatever the refresh handed to the network has gone out: only the held subject
  // request is in flight, and no score request reached the stand-in.
  ASSERT_TRUE(kit::testing::runNetworkHandOffs(10.0));
  EXPECT_EQ(kit::NetworkActivityIndicatorManager::sharedManager().activityCount(), 1);
  EXPECT_FALSE(page->isRequestData);
  EXPECT_TRUE(sentIds("getChildResults").empty());
  // Once the subjects answer, the first subject's exams are asked for.
  platform.holdRequests({});
  platform.releaseAllHeld();
  ASSERT_TRUE(driver.waitFor([&] { return page->isRequestData && !page->examListArr.empty(); }));
  // Exactly one request: the earlier pull has not left a second one waiting for the subjects.
  EXPECT_EQ(sentIds("getChildResults").size(), 1u);
}

// --- Request paths --------------------------------------------------------------------------------

enum class ScoresFault { Refuse, Fail, Expire };

struct ScoresFaultCase {
  const char* name;
  ScoresFault fault;
  std::string tip;
};

const ScoresFaultCase kScoresFaultCases[] = {
    {"refused", ScoresFault::Refuse, "没有成绩"},
    {"transport failure", ScoresFault::Fail, "请求失败"},
    {"expired session", ScoresFault::Expire, "请求失败"},
};

class ParentScoresPathsTest : public ParentScoresTest {
 protected:
  // Refuse and Fail strike only the named command. Expire ignores `command` and ends the current
  // session, so it affects whatever is sent next. Arm it only once the requests that should
  // succeed have been answered.
  void arm(const ScoresFaultCase& c, const std::string& command) {
    switch (c.fault) {
      case ScoresFault::Refuse:
        platform.injectFault(standin::Service::Terminal, command, standin::CommandFault::refuse(3, c.tip));
        break;
      case ScoresFault::Fail:
        platform.injectFault(standin::Service::Terminal, command, standin::CommandFault::fail());
        break;
      case ScoresFault::Expire:
        platform.store().expireSession(session.token);
        break;
    }
  }

  // The tip shows its full second, no waiting view stays, and back leaves the screen
  // (an expired session returns to the root by itself).
  void expectUsable(const std::shared_ptr<BaseViewController>& screen, const ScoresFaultCase& c,
                    const std::shared_ptr<kit::ViewController>& below) {
    // Once the tip is seen, 0.9 s pass and it must still be there, as its second isn't over.
    // Another 2.5 s take the clock well past it, and then no tip or waiting view may be left.
    ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return shows(c.tip); }, 10.0)) << "no tip " << c.tip;
    driver.advance(0.9);
    EXPECT_TRUE(shows(c.tip));
    driver.advance(2.5);
    ASSERT_TRUE(driver.waitFor([&] { return driver.findAllOf<kit::ProgressHUD>().empty(); }));
    EXPECT_EQ(waitingViewsShown(), 0);
    // The client has already gone back to the root, so there's no screen left whose back button
    // could be tapped.
    if (c.fault == ScoresFault::Expire) {
      EXPECT_EQ(navigation->topViewController(), home);
      return;
    }
    ASSERT_TRUE(driver.tap(screen->backBtn()));
    driver.advance(kit::ViewController::kTransitionDuration + 0.1);
    EXPECT_EQ(navigation->topViewController(), below);
  }
};

TEST_F(ParentScoresPathsTest, TheScorePageEndsEveryPathUsable) {
  for (const ScoresFaultCase& c : kScoresFaultCases) {
    SCOPED_TRACE(c.name);
    // The cases share one test and so one fixture: each round drops the last fault and signs in
    // again, which also replaces the session that the expiry case ended.
    platform.clearFaults();
    signIn(kScoresParent, false);
    // Armed before the page opens, because the page asks for its first exams without any tap.
    arm(c, "getChildResults");
    auto page = openScores();
    expectUsable(page, c, home);
    // For a refusal, whether the empty-state view shows is left unchecked; only the tip and the
    // way back are.
    if (c.fault != ScoresFault::Refuse) {
      // A failed first page puts up the empty-state view.
      EXPECT_FALSE(page->noScoreDataView->isHidden());
    }
    kit::testing::finishRequestsInFlight();
    driver.advance(1.0);
  }
}

TEST_F(ParentScoresPathsTest, TheMailboxAndItsDetailEndEveryPathUsable) {
  for (const ScoresFaultCase& c : kScoresFaultCases) {
    SCOPED_TRACE(std::string("list, ") + c.name);
    platform.clearFaults();
    signIn(kScoresParent, false);
    auto page = openScores();
    // Armed after the score page has opened, since the fault is meant for the mailbox on top of
    // it. The page is also where back must lead.
    arm(c, "getMessageList");
    auto mailbox = std::make_shared<PScoreEmailListViewController>("4");
    navigation->pushViewController(mailbox, false);
    driver.settle();
    expectUsable(mailbox, c, page);
    kit::testing::finishRequestsInFlight();
    driver.advance(1.0);
  }
  for (const ScoresFaultCase& c : kScoresFaultCases) {
    SCOPED_TRACE(std::string("detail, ") + c.name);
    platform.clearFaults();
    signIn(kScoresParent, false);
    auto page = openScores();
    auto mailbox = std::make_shared<PScoreEmailListViewController>("4");
    navigation->pushViewController(mailbox, false);
    driver.settle();
    // The detail needs the id of a real message, so the list has to load first. An expiry armed
    // any earlier would end the session that the list request uses.
    ASSERT_TRUE(driver.waitFor([&] { return !mailbox->homeworkListArr.empty(); }));
    arm(c, "getMessageDetail");
    auto detail = std::make_shared<PScoreEmailDetailViewController>();
    detail->setDataMarkId(mailbox->homeworkListArr.front().dataMarkId.value_or(""));
    navigation->pushViewController(detail, false);
    driver.settle();
    expectUsable(detail, c, mailbox);
    kit::testing::finishRequestsInFlight();
    driver.advance(1.0);
  }
}

TEST_F(ParentScoresPathsTest, ARefusalOfTheStandInShowsItsMessage) {
  // 孙家长's child is not this parent's: the stand-in's own refusal text shows.
  auto sun = platform.store().query(
      "SELECT c.id AS id FROM standin_children c JOIN standin_users u ON CAST(u.id AS TEXT) = c.parentId WHERE "
      "u.account = ? ORDER BY c.id",
      {standin::accounts::kParentAccount});
  ASSERT_FALSE(sun.empty());
  kit::UserDefaults::standard().setString("KEY_CURRENT_CHILERENID", standin::directory::text(sun.front(), "id"));
  auto page = openScores();
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return shows("无权查看该学生成绩"); }, 10.0));
  driver.advance(0.9);
  EXPECT_TRUE(shows("无权查看该学生成绩"));
  EXPECT_TRUE(page->examListArr.empty());
}

// --- Where the page had to choose -------------------------------------------------------------------

TEST_F(ParentScoresTest, WithoutAChildNoScoreRequestGoesOutAndTheEmptyStateShows) {
  // Both values stand for having no child, and each is tried on a newly opened page.
  for (const char* none : {"-100", ""}) {
    SCOPED_TRACE(none);
    kit::UserDefaults::standard().setString("KEY_CURRENT_CHILERENID", none);
    platform.clearReceived();
    auto page = openScores();
    // The flag is set although no score request goes out, so waiting on it still ends. The
    // requests in flight are finished afterwards, so that a stray one would be on record.
    ASSERT_TRUE(driver.waitFor([&] { return page->isRequestData; }));
    kit::testing::finishRequestsInFlight();
    driver.advance(1.0);
    EXPECT_TRUE(sentIds("getChildResults").empty());
    EXPECT_FALSE(page->noScoreDataView->isHidden());
    EXPECT_TRUE(page->tableView()->isHidden());
  }
}

TEST_F(ParentScoresTest, APullUpWithNoExamListedSendsNothingAndEnds) {
  auto page = openScores();
  ASSERT_TRUE(driver.waitFor([&] { return page->isRequestData && !page->examListArr.empty(); }));
  ASSERT_TRUE(driver.tap(subjectButton(*page, "英语")));
  // The subject's name may change before its answer arrives, so the empty list is awaited too. The
  // record is cleared only after the requests have finished.
  ASSERT_TRUE(driver.waitFor([&] { return page->subjectName == "英语" && page->examListArr.empty(); }));
  kit::testing::finishRequestsInFlight();
  platform.clearReceived();
  // The empty-state view stands in the table's place, so no finger pulls the list; the
  // footer is started as its pull would start it.
  EXPECT_TRUE(page->tableView()->isHidden());
  page->tableView()->_footer()->beginRefreshing();
  ASSERT_TRUE(driver.waitFor([&] { return !page->tableView()->_footer()->isRefreshing(); }));
  kit::testing::finishRequestsInFlight();
  EXPECT_TRUE(sentIds("getChildResults").empty());
}

// A broken answer of 10 000 exams: the page, its trend and a further page take the
// first exams a page can ever have to show, in the answer's order; the strip takes
// a school's subjects.
TEST_F(ParentScoresTest, AHugeAnswerLeavesThePageItsFirstExamsOnly) {
  struct Restore {
    standin::Platform& platform;
    ~Restore() { standin::installScoreCommands(platform); }
  } restore{platform};
  platform.registerCommand(standin::Service::Terminal, "getChildResults", [](const standin::CommandRequest&) {
    kit::Json exams = kit::Json::array();
    for (int i = 0; i < 10000; ++i)
      exams.push_back({{"id", std::to_string(10000 - i)}, {"date", "2026-12-16"}, {"name", "测验" + std::to_string(i)},
                       {"persent", i % 100}});
    return standin::Reply(kit::Json{{"ret", 0}, {"msg", ""}, {"examString", "50"}, {"examlist", std::move(exams)}});
  });
  auto page = openScores();
  // In real time, for up to a minute: the huge answer under a loaded machine's
  // sanitizers takes many seconds.
  ASSERT_TRUE(driver.runUntil([&] { return page->isRequestData && !page->examListArr.empty(); }, 60.0));
  ASSERT_TRUE(driver.waitFor([&] { return !page->tableView()->_header()->isRefreshing(); }));
  ASSERT_EQ(page->examListArr.size(), kScoreRowsPerPage);
  EXPECT_EQ(page->examListArr.front().name, "测验0");
  EXPECT_EQ(page->numberOfRowsInSection(*page->tableView(), 1), static_cast<int>(kScoreRowsPerPage));
  ASSERT_EQ(page->scoreArr.size(), 1u);
  EXPECT_EQ(page->scoreArr.front().size(), kScoreRowsPerPage);
  EXPECT_EQ(page->monthArr.size(), kScoreRowsPerPage);
  ASSERT_TRUE(pullUp(page->tableView()));
  ASSERT_TRUE(driver.runUntil([&] { return !page->tableView()->_footer()->isRefreshing(); }, 60.0));
  kit::testing::finishRequestsInFlight();
  driver.settle();
  // The further page brings the same first exams again, and they are added and not merged, so the
  // list is exactly twice the page limit.
  EXPECT_EQ(page->examListArr.size(), 2 * kScoreRowsPerPage);
  // The last exam of the first page has i = kScoreRowsPerPage - 1 and so the id 10000 -
  // kScoreRowsPerPage + 1. With a limit of 20, for example, that would be 9981.
  EXPECT_EQ(sentIds("getChildResults").back(), std::to_string(10000 - kScoreRowsPerPage + 1));

  kit::Json subjects = kit::Json::array();
  for (int i = 0; i < 10000; ++i) subjects.push_back({{"id", std::to_string(i + 1)}, {"name", "科目" + std::to_string(i)}});
  const kit::Json answer{{"ret", 0}, {"data", std::move(subjects)}};
  // The answer is handed straight to the parser, so the limit on subjects is tested without a
  // second replaced command.
  page->parseSubjectListData(&answer);
  EXPECT_EQ(page->subjectArr.size(), kScoreSubjectsPerSchool);
  EXPECT_EQ(page->subjectSelectionView->subjectButtons().size(), kScoreSubjectsPerSchool);
  // New subjects can set off a score request. It is finished here, while the handler above is
  // still registered and the page exists.
  kit::testing::finishRequestsInFlight();
  driver.settle();
}

TEST_F(ParentScoresTest, AFailedFurtherPageKeepsTheExamsShown) {
  auto page = openScores();
  // Eight rows are all that 语文 has. The fault is armed only after they are listed, so it strikes
  // the further page and not the first.
  ASSERT_TRUE(driver.waitFor([&] { return page->isRequestData && page->examListArr.size() == 8; }));  // 语文
  platform.injectFault(standin::Service::Terminal, "getChildResults", standin::CommandFault::fail());
  ASSERT_TRUE(pullUp(page->tableView()));
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return shows("请求失败"); }, 10.0));
  // Unlike a failed first page, which puts up the empty-state view, a failed further page leaves
  // the rows and the table in place, and the footer must stop refreshing.
  EXPECT_EQ(page->examListArr.size(), 8u);
  EXPECT_TRUE(page->noScoreDataView->isHidden());
  EXPECT_FALSE(page->tableView()->isHidden());
  ASSERT_TRUE(driver.waitFor([&] { return !page->tableView()->_footer()->isRefreshing(); }));
}

}  // namespace
}  // namespace hl::catalogue_test
