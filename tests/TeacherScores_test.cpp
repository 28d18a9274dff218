// The teacher's score statistics against the stand-in that keeps exams and results:
// a class's tests in a subject page by page, every pupil's result in one test in the
// order the class score list promises, and who is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "kit/testing/UIDriver.h"
#include "kit/ui/Application.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/Window.h"
#include "scores/ScoreDetailViewController.h"
#include "scores/ScoreShowViewController.h"
#include "scores/SelectClassroomViewController.h"
#include "standin/Directory.h"
#include "standin/ScoreCommands.h"
#include "store/LoginUserUtil.h"
#include "tests/CommandTableSupport.h"

namespace hl::catalogue_test {
namespace {

// Checks the teacher's score statistics at two levels: the score requests sent through
// HttpConnctionManager, and the statistics page and class score list driven by simulated fingers.
// A test signs in before it sends or opens anything, since the session decides who is answered. It
// may then add exams or classes to the store that the process shares, and their ids are noted so
// that TearDown can delete them. Screen tests open a page over a plain home screen, wait for rows
// or a tip, and compare the page's arrays with the platform's request log.
constexpr const char* kTeacherScoresTeacher = "1001";  // 王老师, teaches 一年级一班
constexpr const char* kTeacherScoresParent = "1002";   // 李明家长
// addTestWithResults writes the same subject as a literal '2' in its insert; the two must stay
// equal, or pupilResults would ask about a test under another subject.
constexpr const char* kTeacherScoresMath = "2";

class TeacherScoresTest : public CommandTableTest {
 protected:
  void SetUp() override {
    CommandTableTest::SetUp();
    kit::Application::shared().reset();
    // The window has no root yet; openScoreList and openStatistics each put in a new navigation
    // stack.
    window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
    window->makeKeyAndVisible();
  }

  // The store is shared by the tests of the process: the tests added here go again.
  void TearDown() override {
    // The screens go first, then the requests in flight are finished and the main loop drained,
    // and only then are rows deleted. In another order a late request could meet a half-removed
    // class or exam. The check on the window covers a SetUp that stopped before making one.
    if (window) window->setRootViewController(nullptr);
    navigation.reset();
    home.reset();
    platform.clearFaults();
    kit::UserDefaults::standard().removeObjectForKey("KEY_IS_OUTDEATE_TOKEN");
    kit::testing::finishRequestsInFlight();
    kit::RunLoop::main().drain();
    kit::Application::shared().reset();
    window.reset();
    for (const std::string& classroom : m_addedClasses) {
      // The members table is matched by the class id as text, the classes table by the same id as
      // a number, hence the two ways of binding it.
      platform.store().execute("DELETE FROM standin_class_members WHERE classroomId = ?", {classroom});
      platform.store().execute("DELETE FROM standin_classrooms WHERE id = ?", {std::stoll(classroom)});
    }
    // The remembered class and the local class table also outlast a test, and either would change
    // which class the next statistics page shows.
    kit::UserDefaults::standard().removeObjectForKey(ScoreShowViewController::kClassKey);
    sqliteADO::deleteUserAllClassTable();
    for (const std::string& exam : m_addedTests) {
      platform.store().execute("DELETE FROM standin_exam_results WHERE examId = ?", {std::stoll(exam)});
      platform.store().execute("DELETE FROM standin_exams WHERE id = ?", {std::stoll(exam)});
    }
    CommandTableTest::TearDown();
  }

  void signIn(const std::string& userId, bool teacher) {
    session = platform.store().createSession(userId);
    kit::UserDefaults& defaults = kit::UserDefaults::standard();
    defaults.setString("KEY_REMOTEID", userId);
    defaults.setString("account", "teacher-scores");
    defaults.setString("KEY_CURRENT_USER_TYPE_teacher-scores", teacher ? "1" : "2");
    LoginReturnInfoDTO login;
    login.userId = userId;
    login.token = session.token;
    // The row of an earlier sign-in goes first, so that the token kept is the one of the new
    // session.
    sqliteADO::deleteLoginuserreturnInfo(userId);
    ASSERT_TRUE(sqliteADO::saveLoginUserReturnInfo(login));
    ASSERT_TRUE(LoginUserUtil::writeDictionaryToPlist(
        kit::Json{{"userId", userId}, {"type", teacher ? 2 : 1}, {"userName", "user " + userId}, {"id", userId}}));
  }

  // Sends the request through the app's own HTTP layer and waits for its callback. A refusal by
  // the platform also comes through the success callback, as an answer whose ret is not 0, so
  // callers must look at ret themselves.
  kit::Json classResults(const std::string& classId, const std::string& page) {
    Calls calls;
    HttpConnctionManager::sharedInstance().getClassResultBySubject(classId, kTeacherScoresMath, page, calls.success(),
                                                                   calls.failure());
    EXPECT_TRUE(wait(calls));
    EXPECT_EQ(calls.successes, 1);
    return calls.answer;
  }

  kit::Json pupilResults(const std::string& examId, const std::string& classId) {
    Calls calls;
    // The subject goes between the exam and the class here, unlike the order of this helper's
    // parameters.
    HttpConnctionManager::sharedInstance().getStuResultList(examId, kTeacherScoresMath, classId, calls.success(),
                                                            calls.failure());
    EXPECT_TRUE(wait(calls));
    EXPECT_EQ(calls.successes, 1);
    return calls.answer;
  }

  // A math test of the class whose results are the given values, one a pupil in roll
  // order.
  std::string addTestWithResults(const std::string& classId, const std::vector<kit::Json>& results) {
    auto& store = platform.store();
    classResults("1", "1");  // makes the demo exams first, so this one is not among them
    store.execute(
        "INSERT INTO standin_exams (classroomId, subjectId, type, name, date) VALUES (?, '2', '0', '补测', "
        "'2020-01-01')",
        {classId});
    // Read straight after the exam's insert, because the result rows inserted below would change
    // it.
    const long long exam = store.lastInsertRowId();
    m_addedTests.push_back(std::to_string(exam));
    // The pupils come from class 1 whatever classId is, so a test made for another class is given
    // no results. With more results than pupils the check fails and the surplus is dropped.
    const std::vector<standin::directory::Pupil> pupils = standin::directory::classRoster(store, "1");
    EXPECT_GE(pupils.size(), results.size());
    for (std::size_t i = 0; i < results.size() && i < pupils.size(); ++i) {
      store.execute("INSERT INTO standin_exam_results (examId, pupilId, score) VALUES (?, ?, ?)",
                    {exam, pupils[i].id, results[i]});
    }
    return std::to_string(exam);
  }

  // The class score list of a test of class 1, pushed over a plain home screen.
  std::shared_ptr<ScoreDetailViewController> openScoreList(const std::string& examId) {
    home = std::make_shared<kit::ViewController>();
    navigation = std::make_shared<kit::NavigationController>(home);
    navigation->setNavigationBarHidden(true);
    window->setRootViewController(navigation);
    driver.settle();
    // Stands for the row a user would have tapped; just the id is filled in, as the subject and
    // the class are passed on their own.
    ScoreStatisticsDTO test;
    test.encodeFromDictionary({{"id", examId}});
    auto list = std::make_shared<ScoreDetailViewController>(test, kTeacherScoresMath, "1");
    navigation->pushViewController(list, false);
    driver.settle();
    return list;
  }

  // Reads the rows from the list's data in the order it holds them, not from the cells, so rows
  // off screen count too.
  static std::vector<std::string> resultsShown(const ScoreDetailViewController& list) {
    std::vector<std::string> results;
    for (const ScoreDetailDTO& row : list.scoreDetailListArr) results.push_back(row.result);
    return results;
  }

  // The tip must equal a shown text as a whole; a part of it does not match.
  bool shows(const std::string& tip) const {
    const auto texts = driver.hudTexts();
    return std::find(texts.begin(), texts.end(), tip) != texts.end();
  }

  int waitingViewsShown() const {
    int count = 0;
    // Plain tips and views already fading out are left out; the bool adds one for each view that
    // remains.
    for (const auto& hud : driver.findAllOf<kit::ProgressHUD>()) count += hud->isWaitingView() && !hud->isHiding();
    return count;
  }

  // --- The statistics page ------------------------------------------------------------------

  // The signed-in user's classes in the local store, as the class list keeps them.
  static void storeClasses(const std::vector<std::pair<std::string, std::string>>& classes) {
    // Clearing first makes the given classes the whole table, so an empty list means a user
    // without classes.
    sqliteADO::deleteUserAllClassTable();
    for (const auto& [id, name] : classes) {
      MyClassListDTO row;
      row.classroomIdStr = id;
      row.classNameStr = name;
      ASSERT_TRUE(sqliteADO::saveUserAllClassInfoToDB(row));
    }
  }

  // A second class that 王老师 teaches on the stand-in (gone again after the test).
  std::string addTaughtClass(const std::string& name) {
    const std::string id =
        standin::directory::createClassroom(platform.store(), kTeacherScoresTeacher, name, "1", "");
    m_addedClasses.push_back(id);
    return id;
  }

  // Returns before the page's requests are answered. The page takes its class from the local table
  // and the remembered key as it opens, so storeClasses and any change to that key must come
  // before this call.
  std::shared_ptr<ScoreShowViewController> openStatistics() {
    home = std::make_shared<kit::ViewController>();
    navigation = std::make_shared<kit::NavigationController>(home);
    navigation->setNavigationBarHidden(true);
    window->setRootViewController(navigation);
    driver.settle();
    auto page = std::make_shared<ScoreShowViewController>();
    navigation->pushViewController(page, false);
    driver.settle();
    return page;
  }

  // The class-result requests received, as (class, subject, page), in order.
  struct ResultRequest {
    std::string classId, subjectId, page;
    friend bool operator==(const ResultRequest&, const ResultRequest&) = default;
  };
  std::vector<ResultRequest> resultRequests() const {
    std::vector<ResultRequest> out;
    for (const auto& r : platform.received()) {
      // The app sends this command type with a space at its end, and the comparison needs it.
      // Handlers and faults are registered under the name without the space.
      if (r.field("commandtype") != std::optional<std::string>("getClassResultBySubject ")) continue;
      // A missing field becomes "?", which keeps it apart from a field sent empty, as the class is
      // when the user has none.
      out.push_back({r.field("classid").value_or("?"), r.field("subjectid").value_or("?"), r.field("page").value_or("?")});
    }
    return out;
  }

  // Waits until the page's requests are all answered and its pull controls rest.
  // Real time only (a minute at most: a huge answer under a loaded machine's
  // sanitizers takes many seconds).
  bool settled(ScoreShowViewController& page) {
    // Looks just at the two controls, so it is true at once if no refresh has begun. That is why
    // pullUp and pullDown settle the gesture before they call it. A failed request also counts as
    // settled.
    return driver.runUntil(
        [&] { return !page.tableView()->_footer()->isRefreshing() && !page.tableView()->_header()->isRefreshing(); },
        60.0);
  }

  // A finger pulls the list up from its foot.
  bool pullUp(ScoreShowViewController& page) {
    if (!driver.waitFor([&] { return driver.hudTexts().empty(); })) return false;  // tips take the finger
    if (!driver.pullUp(page.tableView())) return false;
    driver.settle();
    return settled(page);
  }

  // A finger pulls the list down from its top.
  bool pullDown(ScoreShowViewController& page) {
    if (!driver.waitFor([&] { return driver.hudTexts().empty(); })) return false;  // tips take the finger
    if (!driver.pullDown(page.tableView())) return false;
    driver.settle();
    return settled(page);
  }

  static std::vector<std::string> testNames(const ScoreShowViewController& page) {
    std::vector<std::string> names;
    for (const ScoreStatisticsDTO& row : page.subjectScoreListArr) names.push_back(row.scoreName);
    return names;
  }

  // TearDown deletes from the store by these two lists, so a test that inserts a class or an exam
  // by itself must add the id here.
  std::vector<std::string> m_addedClasses;
  std::vector<std::string> m_addedTests;
  std::shared_ptr<kit::Window> window;
  std::shared_ptr<kit::ViewController> home;
  std::shared_ptr<kit::NavigationController> navigation;
  kit::UIDriver driver;
};

TEST_F(TeacherScoresTest, ClassTestsComeNewestFirstTwentyAPageWithTheirStatistics) {
  signIn(kTeacherScoresTeacher, true);
  const kit::Json first = classResults("1", "1");
  ASSERT_EQ(first.value("ret", -1), 0) << first.dump();
  // The 28 tests split into a full page of 20 and a page of 8; a page past the end is an empty
  // list.
  ASSERT_EQ(first["data"].size(), 20u);
  const kit::Json second = classResults("1", "2");
  ASSERT_EQ(second["data"].size(), 8u);  // 25 daily tests and 3 phase exams
  EXPECT_TRUE(classResults("1", "3")["data"].empty());

  // A text that sorts after any real date, so the first row passes. The value is carried from the
  // first page into the second, which also checks the order across the page break. Equal dates are
  // allowed.
  std::string previous = "9999-99-99";
  for (const kit::Json* page : {&first, &second}) {
    for (const kit::Json& row : (*page)["data"]) {
      for (const char* key : {"id", "date", "name", "type", "typeName", "max", "min", "average"}) {
        // The conversions below throw on a value that is not a text, so the types are asserted
        // first.
        ASSERT_TRUE(row.contains(key) && row[key].is_string()) << key << " in " << row.dump();
      }
      EXPECT_LE(row["date"].get<std::string>(), previous);
      previous = row["date"].get<std::string>();
      // Compared as numbers, since as texts "100" would come before "95".
      EXPECT_LE(std::stod(row["min"].get<std::string>()), std::stod(row["average"].get<std::string>()));
      EXPECT_LE(std::stod(row["average"].get<std::string>()), std::stod(row["max"].get<std::string>()));
    }
  }
}

TEST_F(TeacherScoresTest, PupilResultsComeHighestFirstWithResultsThatAreNoNumberLast) {
  signIn(kTeacherScoresTeacher, true);
  // Given in roll order and deliberately unsorted. Sorted as numbers they come out as 100, 95, 8;
  // sorted as texts, 8 would lead. The two that are no number follow at the end.
  const std::string exam = addTestWithResults("1", {"95", 100, "缺考", 8, ""});
  const kit::Json answer = pupilResults(exam, "1");
  ASSERT_EQ(answer.value("ret", -1), 0) << answer.dump();
  std::vector<std::string> results;
  for (const kit::Json& row : answer["data"]) {
    ASSERT_TRUE(row.contains("name") && row["name"].is_string());
    // The "?" marks a row without a result, which must not pass for the empty result that one
    // pupil really has.
    results.push_back(row.value("result", "?"));
  }
  // "95" stored as a text is still a number to the store.
  EXPECT_EQ(results, (std::vector<std::string>{"100", "95", "8", "缺考", ""}));
}

TEST_F(TeacherScoresTest, OnlyATeacherOfTheClassIsAnswered) {
  signIn(kTeacherScoresTeacher, true);
  // Fetched while the teacher is signed in; the parent below is refused this list and could not
  // supply an id.
  const std::string exam = classResults("1", "1")["data"][0].value("id", "");
  // Class 999 is not one the teacher teaches. The exam exists, so asking for it under class 1
  // tests the link between exam and class, not just a missing exam.
  const std::string otherClassTest = addTestWithResults("999", {});
  struct Case {
    const char* name;
    std::string examId, classId;
  };
  const Case cases[] = {
      {"a test of another class", otherClassTest, "1"},
      {"an empty id", "", "1"},
      {"an id that is no number", "1 OR 1=1", "1"},
      {"a class the teacher does not teach", exam, "999"},
  };
  for (const Case& c : cases) {
    const kit::Json answer = pupilResults(c.examId, c.classId);
    // An answer without ret reads as 0 here, that is as accepted, and so fails the check.
    EXPECT_NE(answer.value("ret", 0), 0) << c.name;
    EXPECT_FALSE(answer.value("msg", "").empty()) << c.name;
  }

  signIn(kTeacherScoresParent, false);
  // Both commands must refuse the parent with the same message, for the very class and exam that
  // the teacher was answered.
  for (const kit::Json& answer : {classResults("1", "1"), pupilResults(exam, "1")}) {
    EXPECT_NE(answer.value("ret", 0), 0);
    EXPECT_EQ(answer.value("msg", ""), "无权查看该班级成绩");
  }
}

// --- The class score list -------------------------------------------------------------------------

TEST_F(TeacherScoresTest, TheScoreListShowsTheServersOrderAndTheButtonReversesIt) {
  signIn(kTeacherScoresTeacher, true);
  const std::string exam = addTestWithResults("1", {"95", 100, "缺考", 8, ""});
  auto list = openScoreList(exam);
  EXPECT_EQ(waitingViewsShown(), 0) << "the list's fetch shows no waiting view";
  ASSERT_TRUE(driver.waitFor([&] { return !list->scoreDetailListArr.empty(); }));
  EXPECT_EQ(list->title(), "成绩详情");
  EXPECT_EQ(resultsShown(*list), (std::vector<std::string>{"100", "95", "8", "缺考", ""}));
  EXPECT_NE(driver.findByText("姓名"), nullptr);
  EXPECT_NE(driver.findByText("分数"), nullptr);
  EXPECT_NE(driver.findByText("缺考"), nullptr);
  EXPECT_EQ(waitingViewsShown(), 0);

  // The button's title names the order now shown, not the one a tap would give, so a tap on 由高到低
  // leaves 由低到高 on it.
  ASSERT_TRUE(driver.tapText("由高到低"));
  EXPECT_EQ(list->orderButton()->title(), "由低到高");
  // A plain reversal of the rows, so the results that are no number move from the end to the
  // front.
  EXPECT_EQ(resultsShown(*list), (std::vector<std::string>{"", "缺考", "8", "95", "100"}));
  ASSERT_TRUE(driver.tapText("由低到高"));
  EXPECT_EQ(list->orderButton()->title(), "由高到低");
  EXPECT_EQ(resultsShown(*list), (std::vector<std::string>{"100", "95", "8", "缺考", ""}));

  const auto received = platform.received();
  const auto sent = std::count_if(received.begin(), received.end(), [](const auto& r) {
    return r.field("commandtype") == std::optional<std::string>("getStuResultList ");
  });
  // Two changes of order and still one request: the rows already held are turned round, not
  // fetched again.
  EXPECT_EQ(sent, 1);
}

// The title names the order the rows arrive in: a tap before the answer turns them.
TEST_F(TeacherScoresTest, AnOrderTapBeforeTheAnswerHoldsForTheRowsThatArrive) {
  signIn(kTeacherScoresTeacher, true);
  const std::string exam = addTestWithResults("1", {"95", 100, "缺考", 8, ""});
  // Holds the answer back so that the tap surely falls between the request and its rows.
  platform.holdRequests([](const standin::ReceivedRequest& r) {
    return r.field("commandtype") == std::optional<std::string>("getStuResultList ");
  });
  auto list = openScoreList(exam);
  ASSERT_TRUE(platform.waitForHeld(1));
  driver.advance(1.0);  // the waiting view hides itself
  ASSERT_TRUE(driver.tap(list->orderButton()));
  EXPECT_EQ(list->orderButton()->title(), "由低到高");
  platform.releaseAllHeld();
  ASSERT_TRUE(driver.waitFor([&] { return !list->scoreDetailListArr.empty(); }));
  EXPECT_EQ(list->orderButton()->title(), "由低到高");
  // The rows arrive highest first as before, but are turned to suit the title chosen while they
  // were under way.
  EXPECT_EQ(resultsShown(*list), (std::vector<std::string>{"", "缺考", "8", "95", "100"}));
  ASSERT_TRUE(driver.tap(list->orderButton()));
  EXPECT_EQ(list->orderButton()->title(), "由高到低");
  EXPECT_EQ(resultsShown(*list), (std::vector<std::string>{"100", "95", "8", "缺考", ""}));
}

// Runs the list through each way its request can fail. In all of them the tip must show and go
// again, no waiting view may stay, and the user must end on the home screen.
TEST_F(TeacherScoresTest, TheScoreListEndsEveryRequestPathUsable) {
  // Refuse is an injected refusal with a chosen text, StandInRefusal the platform's own check met
  // by signing in as a parent, Fail a failed transport, and Expire a session ended after the
  // sign-in.
  enum class ListFault { Refuse, StandInRefusal, Fail, Expire };
  struct Case {
    const char* name;
    ListFault fault;
    std::string tip;
  };
  const Case cases[] = {
      {"refused", ListFault::Refuse, "没有成绩"},
      {"a parent refused by the stand-in", ListFault::StandInRefusal, "无权查看该班级成绩"},
      {"transport failure", ListFault::Fail, "请求失败"},
      {"expired session", ListFault::Expire, "请求失败"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fault of the case before would otherwise still answer this one.
    platform.clearFaults();
    signIn(c.fault == ListFault::StandInRefusal ? kTeacherScoresParent : kTeacherScoresTeacher,
           c.fault != ListFault::StandInRefusal);
    if (c.fault == ListFault::Refuse) {
      platform.injectFault(standin::Service::Terminal, "getStuResultList", standin::CommandFault::refuse(3, c.tip));
    } else if (c.fault == ListFault::Fail) {
      platform.injectFault(standin::Service::Terminal, "getStuResultList", standin::CommandFault::fail());
    } else if (c.fault == ListFault::Expire) {
      // Needs the session that signIn has just made, so it cannot come earlier.
      platform.store().expireSession(session.token);
    }
    auto list = openScoreList("1");
    ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return shows(c.tip); }, 10.0)) << "no tip " << c.tip;
    // The tip is still up 0.9 s after it was first seen; by 0.9 + 2.5 = 3.4 s its time should be
    // over, and the wait covers any rest of its removal.
    driver.advance(0.9);
    EXPECT_TRUE(shows(c.tip));
    driver.advance(2.5);
    ASSERT_TRUE(driver.waitFor([&] { return driver.findAllOf<kit::ProgressHUD>().empty(); }));
    EXPECT_EQ(waitingViewsShown(), 0);
    EXPECT_TRUE(list->scoreDetailListArr.empty());
    // With an expired session the app goes back to the home screen by itself. In the other cases
    // the list stays, and the tap on its back arrow shows that nothing is left covering it.
    if (c.fault == ListFault::Expire) {
      EXPECT_EQ(navigation->topViewController(), home);
    } else {
      ASSERT_TRUE(driver.tap(list->backBtn()));
      driver.advance(kit::ViewController::kTransitionDuration + 0.1);
      EXPECT_EQ(navigation->topViewController(), home);
    }
    // A request still under way must not be answered in the middle of the next case, under its
    // sign-in and its faults.
    kit::testing::finishRequestsInFlight();
    driver.advance(1.0);
  }
}


// --- The statistics page ---------------------------------------------------------------------------

TEST_F(TeacherScoresTest, TheStatisticsPageWalksTheTeachersClassesSubjectsAndPages) {
  signIn(kTeacherScoresTeacher, true);
  const std::string second = addTaughtClass("一年级三班");
  storeClasses({{"1", "一年级一班"}, {second, "一年级三班"}});
  platform.clearReceived();
  auto page = openStatistics();
  // The first class under the title, and the chooser's button with two classes.
  EXPECT_EQ(page->titleClassroomName->text(), "一年级一班");
  EXPECT_EQ(page->titleLabel()->text(), "成绩统计");
  EXPECT_FALSE(page->chooseClassButton()->isHidden());
  EXPECT_EQ(page->chooseClassButton()->title(), "选班级");

  // The automatic refresh sends nothing: the first class-result request follows the
  // subjects, with the first subject (语文) and page "1".
  ASSERT_TRUE(driver.waitFor([&] { return !page->subjectScoreListArr.empty(); }));
  ASSERT_TRUE(settled(*page));
  const auto received = platform.received();
  // Matched by its start, so a space after the command name makes no difference.
  const auto subjects = std::find_if(received.begin(), received.end(), [](const auto& r) {
    return r.field("commandtype").value_or("").starts_with("getSubjectList");
  });
  const auto firstResult = std::find_if(received.begin(), received.end(), [](const auto& r) {
    return r.field("commandtype") == std::optional<std::string>("getClassResultBySubject ");
  });
  ASSERT_NE(subjects, received.end());
  // Compares positions in the log; the next check makes sure that there is exactly one
  // class-result request.
  EXPECT_LT(subjects - received.begin(), firstResult - received.begin());
  EXPECT_EQ(resultRequests(), (std::vector<ResultRequest>{{"1", "1", "1"}}));
  EXPECT_EQ(page->subjectScoreListArr.size(), 8u);  // 语文's eight tests

  // 数学: 20 tests on page 1, the rest (25 daily tests and 3 phase exams) on page 2.
  ASSERT_GE(page->subjectSelectionView->subjectButtons().size(), 2u);
  ASSERT_TRUE(driver.tap(page->subjectSelectionView->subjectButtons()[1]));
  ASSERT_TRUE(driver.waitFor([&] { return page->subjectScoreListArr.size() == 20; }));
  ASSERT_TRUE(settled(*page));
  EXPECT_EQ(page->subjectScoreListArr.front().scoreName, "数学期末考试");  // the newest
  // The row height is 5/24 of the window's height: 568 * 5 / 24, about 118.3 points.
  EXPECT_EQ(page->heightForRowAtIndexPath(*page->tableView(), {0, 0}), 568.0 * 5 / 24);
  ASSERT_TRUE(pullUp(*page));
  // The second page is added to the first: 20 + 8 = 28.
  EXPECT_EQ(page->subjectScoreListArr.size(), 28u);

  // A failed page 3 is asked again by the next pull-up, and the rows stay.
  platform.injectFault(standin::Service::Terminal, "getClassResultBySubject", standin::CommandFault::fail());
  // True although the request fails, since pullUp just waits for the controls to rest; the tip
  // tells of the failure.
  ASSERT_TRUE(pullUp(*page));
  EXPECT_TRUE(shows("请求失败"));
  EXPECT_EQ(page->subjectScoreListArr.size(), 28u);
  EXPECT_FALSE(page->tableView()->isHidden());
  platform.clearFaults();
  ASSERT_TRUE(pullUp(*page));
  // Page 3 appears twice because the failure did not move the page number on. Its answer is empty,
  // so the 28 rows stay as they are.
  EXPECT_EQ(resultRequests(), (std::vector<ResultRequest>{
                                  {"1", "1", "1"}, {"1", "2", "1"}, {"1", "2", "2"}, {"1", "2", "3"}, {"1", "2", "3"}}));

  // A pull-down starts again at page 1.
  ASSERT_TRUE(pullDown(*page));
  EXPECT_EQ(resultRequests().back(), (ResultRequest{"1", "2", "1"}));
  // The 28 rows are replaced by page 1 alone, not added to.
  EXPECT_EQ(page->subjectScoreListArr.size(), 20u);

  // "选班级" to the other class: the key is stored before its page-1 request, which
  // keeps the subject.
  platform.holdRequests([](const standin::ReceivedRequest& r) {
    return r.field("commandtype") == std::optional<std::string>("getClassResultBySubject ");
  });
  // The failed page's tip covers the page and takes its taps while it shows.
  driver.advance(1.5);
  ASSERT_TRUE(driver.tapText("选班级"));
  ASSERT_TRUE(driver.waitFor([&] {
    return std::dynamic_pointer_cast<SelectClassroomViewController>(navigation->topViewController()) != nullptr;
  }));
  // The chooser is on top before its transition has ended; the extra 0.1 s lets the animation
  // finish before the row is tapped.
  driver.advance(kit::ViewController::kTransitionDuration + 0.1);
  auto chooser = std::dynamic_pointer_cast<SelectClassroomViewController>(navigation->topViewController());
  ASSERT_TRUE(chooser);
  EXPECT_EQ(chooser->title(), "选择班级");
  ASSERT_EQ(chooser->classroomListArr.size(), 2u);
  ASSERT_TRUE(driver.tapRow(chooser->classroomListTableView(), {0, 1}));
  ASSERT_TRUE(platform.waitForHeld(1));
  EXPECT_EQ(kit::UserDefaults::standard().stringForKey(ScoreShowViewController::kClassKey), second);
  platform.releaseAllHeld();
  // An empty filter ends the holding, so later requests go through again.
  platform.holdRequests({});
  driver.advance(kit::ViewController::kTransitionDuration + 0.1);
  EXPECT_EQ(navigation->topViewController(), page);
  ASSERT_TRUE(settled(*page));
  EXPECT_EQ(resultRequests().back(), (ResultRequest{second, "2", "1"}));
  EXPECT_EQ(page->titleClassroomName->text(), "一年级三班");
}

TEST_F(TeacherScoresTest, ARowOpensItsClassScoreListHighestFirst) {
  signIn(kTeacherScoresTeacher, true);
  storeClasses({{"1", "一年级一班"}});
  auto page = openStatistics();
  ASSERT_TRUE(driver.waitFor([&] { return !page->subjectScoreListArr.empty(); }));
  ASSERT_TRUE(settled(*page));
  EXPECT_TRUE(page->chooseClassButton()->isHidden());  // one class
  // A copy, since it is compared with the score list after the page has been left.
  const ScoreStatisticsDTO test = page->subjectScoreListArr.front();
  ASSERT_TRUE(driver.tapRow(page->tableView(), {0, 0}));
  driver.advance(kit::ViewController::kTransitionDuration + 0.1);
  auto list = std::dynamic_pointer_cast<ScoreDetailViewController>(navigation->topViewController());
  ASSERT_TRUE(list);
  EXPECT_EQ(list->title(), "成绩详情");
  EXPECT_EQ(list->scoreDto.scoreId, test.scoreId);
  EXPECT_EQ(list->classroomId, "1");
  // No subject was tapped, so the list must carry the page's first one.
  EXPECT_EQ(list->subjectId, "1");
  ASSERT_TRUE(driver.waitFor([&] { return !list->scoreDetailListArr.empty(); }));
  std::vector<double> scores;
  for (const ScoreDetailDTO& row : list->scoreDetailListArr) scores.push_back(std::stod(row.result));
  // Ascending when read from the back means highest first when read from the front; equal scores
  // are allowed.
  EXPECT_TRUE(std::is_sorted(scores.rbegin(), scores.rend()));
  ASSERT_TRUE(driver.tapText("由高到低"));
  // Once turned round, the list begins with the lowest score, which must be the same text the
  // statistics page gave as the minimum.
  EXPECT_EQ(list->scoreDetailListArr.front().result, test.scoreMin);
}

// A broken answer of 10 000 rows: each screen takes the first rows it can ever have
// to show, in the answer's order, and stays usable.
TEST_F(TeacherScoresTest, AHugeAnswerLeavesEachScreenItsFirstRowsOnly) {
  constexpr int kHuge = 10000;
  // The stand-in's own score commands come back whatever the test's end.
  struct Restore {
    standin::Platform& platform;
    ~Restore() { standin::installScoreCommands(platform); }
  } restore{platform};
  // Builds an accepted answer whose ids count from 1 and whose texts count from 0: the first test
  // has id "1" and the name 测验0. The last of the first n rows therefore ends in n - 1.
  const auto rows = [](const char* key, const char* value) {
    kit::Json data = kit::Json::array();
    for (int i = 0; i < kHuge; ++i) data.push_back({{"id", std::to_string(i + 1)}, {key, value + std::to_string(i)}});
    return kit::Json{{"ret", 0}, {"msg", ""}, {"data", std::move(data)}};
  };
  // The handler ignores the page asked for and gives the same 10 000 rows each time, so a second
  // page brings the first rows once more.
  platform.registerCommand(standin::Service::Terminal, "getClassResultBySubject",
                           [rows](const standin::CommandRequest&) { return standin::Reply(rows("name", "测验")); });
  platform.registerCommand(standin::Service::Terminal, "getStuResultList",
                           [rows](const standin::CommandRequest&) { return standin::Reply(rows("name", "学生")); });
  signIn(kTeacherScoresTeacher, true);
  storeClasses({{"1", "一年级一班"}});
  auto page = openStatistics();
  ASSERT_TRUE(driver.runUntil([&] { return !page->subjectScoreListArr.empty(); }, 60.0));
  ASSERT_TRUE(settled(*page));
  ASSERT_EQ(page->subjectScoreListArr.size(), kScoreRowsPerPage);
  EXPECT_EQ(page->numberOfRowsInSection(*page->tableView(), 0), static_cast<int>(kScoreRowsPerPage));
  EXPECT_EQ(page->subjectScoreListArr.front().scoreName, "测验0");
  EXPECT_EQ(page->subjectScoreListArr.back().scoreName, "测验" + std::to_string(kScoreRowsPerPage - 1));
  // A further page adds no more than a page either.
  ASSERT_TRUE(pullUp(*page));
  // The limit holds for each answer, not for the whole list, so a second page doubles the rows.
  EXPECT_EQ(page->subjectScoreListArr.size(), 2 * kScoreRowsPerPage);

  // The subject strip: a button for each subject taken.
  const kit::Json subjects = rows("name", "科目");
  // Passed straight to the page, so the subjects too can be far more than it takes without another
  // handler.
  page->parseSubjectListData(&subjects);
  EXPECT_EQ(page->subjectArr.size(), kScoreSubjectsPerSchool);
  ASSERT_TRUE(settled(*page));

  ASSERT_TRUE(driver.tapRow(page->tableView(), {0, 0}));
  driver.advance(kit::ViewController::kTransitionDuration + 0.1);
  auto list = std::dynamic_pointer_cast<ScoreDetailViewController>(navigation->topViewController());
  ASSERT_TRUE(list);
  ASSERT_TRUE(driver.runUntil([&] { return !list->scoreDetailListArr.empty(); }, 60.0));
  EXPECT_EQ(list->scoreDetailListArr.size(), kScorePupilsPerClass);
  EXPECT_EQ(list->scoreDetailListArr.front().name, "学生0");
  EXPECT_EQ(waitingViewsShown(), 0);
  ASSERT_TRUE(driver.tapText("由高到低"));
  // The reversal works on the rows that were kept: the new first row is the last of those, not row
  // 9999 of the answer.
  EXPECT_EQ(list->scoreDetailListArr.front().name, "学生" + std::to_string(kScorePupilsPerClass - 1));
}

// Signed in as a parent with class 1 in the local table, the page still asks; the refusal comes
// from the platform and leaves no rows.
TEST_F(TeacherScoresTest, AParentIsRefusedTheClassResultsWithTheServersMessage) {
  signIn(kTeacherScoresParent, false);
  storeClasses({{"1", "一年级一班"}});
  auto page = openStatistics();
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return shows("无权查看该班级成绩"); }, 10.0));
  ASSERT_TRUE(settled(*page));
  EXPECT_TRUE(page->subjectScoreListArr.empty());
}

TEST_F(TeacherScoresTest, AFailedFirstRequestShowsTheTipAndTheEmptyView) {
  signIn(kTeacherScoresTeacher, true);
  storeClasses({{"1", "一年级一班"}});
  platform.injectFault(standin::Service::Terminal, "getClassResultBySubject", standin::CommandFault::fail());
  auto page = openStatistics();
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return shows("请求失败"); }, 10.0));
  ASSERT_TRUE(settled(*page));
  // With no rows yet, a failure puts the empty view in place of the table. A failure on a later
  // page leaves the table and its rows in view.
  EXPECT_FALSE(page->noScoreDataView->isHidden());
  EXPECT_TRUE(page->tableView()->isHidden());
  // The page number stays at 1, so the first page has not been skipped.
  EXPECT_EQ(page->currentPage, 1);
}

// A remembered class counts only if it is among the stored ones: with "99" remembered and classes
// 1 and 77 stored, the page shows class 1. The chooser's button needs at least two classes.
TEST_F(TeacherScoresTest, TheClassShownIsTheRememberedOneWhileItIsStored) {
  signIn(kTeacherScoresTeacher, true);
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> classes;
    // Without a value the key is removed altogether, not set to an empty text.
    std::optional<std::string> remembered;
    std::string shownName, requestedClass;
    bool buttonShown;
  };
  const Case cases[] = {
      {"remembered and present", {{"1", "一年级一班"}, {"77", "二年级二班"}}, "77", "二年级二班", "77", true},
      {"remembered and gone", {{"1", "一年级一班"}, {"77", "二年级二班"}}, "99", "一年级一班", "1", true},
      {"none remembered", {{"1", "一年级一班"}, {"77", "二年级二班"}}, std::nullopt, "一年级一班", "1", true},
      {"one class", {{"1", "一年级一班"}}, std::nullopt, "一年级一班", "1", false},
      {"no class", {}, std::nullopt, "", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    storeClasses(c.classes);
    if (c.remembered) {
      kit::UserDefaults::standard().setString(ScoreShowViewController::kClassKey, *c.remembered);
    } else {
      kit::UserDefaults::standard().removeObjectForKey(ScoreShowViewController::kClassKey);
    }
    platform.clearReceived();
    auto page = openStatistics();
    EXPECT_EQ(page->titleClassroomName->text(), c.shownName);
    EXPECT_EQ(page->chooseClassButton()->isHidden(), !c.buttonShown);
    ASSERT_TRUE(driver.waitFor([&] { return !resultRequests().empty(); }));
    ASSERT_TRUE(settled(*page));
    // The check is on the class asked for, not on the answer. With no class stored the request
    // still goes out and its class field is empty, since a missing one would read "?".
    EXPECT_EQ(resultRequests().front().classId, c.requestedClass);
    // Only a choice writes the key.
    EXPECT_EQ(kit::UserDefaults::standard().stringForKey(ScoreShowViewController::kClassKey), c.remembered);
    // Finished here so that a late request does not turn up in the log of the next case.
    kit::testing::finishRequestsInFlight();
  }
}

}  // namespace
}  // namespace hl::catalogue_test
