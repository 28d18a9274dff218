// The teacher's score statistics against the stand-in that keeps exams and results:
// a class's tests in a subject page by page, every pupil's result in one test in the
// order the class score list promises, and who is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "kit/testing/UIDriver.h"
#include "kit/ui/Application.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/Window.h"
#include "scores/ScoreDetailViewController.h"
#include "standin/Directory.h"
#include "store/LoginUserUtil.h"
#include "tests/CommandTableSupport.h"

namespace hl::catalogue_test {
namespace {

constexpr const char* kTeacherScoresTeacher = "1001";  // 王老师, teaches 一年级一班
constexpr const char* kTeacherScoresParent = "1002";   // 李明家长
constexpr const char* kTeacherScoresMath = "2";

class TeacherScoresTest : public CommandTableTest {
 protected:
  void SetUp() override {
    CommandTableTest::SetUp();
    kit::Application::shared().reset();
    window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
    window->makeKeyAndVisible();
  }

  // The store is shared by the tests of the process: the tests added here go again.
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
    sqliteADO::deleteLoginuserreturnInfo(userId);
    ASSERT_TRUE(sqliteADO::saveLoginUserReturnInfo(login));
    ASSERT_TRUE(LoginUserUtil::writeDictionaryToPlist(
        kit::Json{{"userId", userId}, {"type", teacher ? 2 : 1}, {"userName", "user " + userId}, {"id", userId}}));
  }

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
    const long long exam = store.lastInsertRowId();
    m_addedTests.push_back(std::to_string(exam));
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
    ScoreStatisticsDTO test;
    test.encodeFromDictionary({{"id", examId}});
    auto list = std::make_shared<ScoreDetailViewController>(test, kTeacherScoresMath, "1");
    navigation->pushViewController(list, false);
    driver.settle();
    return list;
  }

  static std::vector<std::string> resultsShown(const ScoreDetailViewController& list) {
    std::vector<std::string> results;
    for (const ScoreDetailDTO& row : list.scoreDetailListArr) results.push_back(row.result);
    return results;
  }

  bool shows(const std::string& tip) const {
    const auto texts = driver.hudTexts();
    return std::find(texts.begin(), texts.end(), tip) != texts.end();
  }

  int waitingViewsShown() const {
    int count = 0;
    for (const auto& hud : driver.findAllOf<kit::ProgressHUD>()) count += hud->isWaitingView() && !hud->isHiding();
    return count;
  }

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
  ASSERT_EQ(first["data"].size(), 20u);
  const kit::Json second = classResults("1", "2");
  ASSERT_EQ(second["data"].size(), 8u);  // 25 daily tests and 3 phase exams
  EXPECT_TRUE(classResults("1", "3")["data"].empty());

  std::string previous = "9999-99-99";
  for (const kit::Json* page : {&first, &second}) {
    for (const kit::Json& row : (*page)["data"]) {
      for (const char* key : {"id", "date", "name", "type", "typeName", "max", "min", "average"}) {
        ASSERT_TRUE(row.contains(key) && row[key].is_string()) << key << " in " << row.dump();
      }
      EXPECT_LE(row["date"].get<std::string>(), previous);
      previous = row["date"].get<std::string>();
      EXPECT_LE(std::stod(row["min"].get<std::string>()), std::stod(row["average"].get<std::string>()));
      EXPECT_LE(std::stod(row["average"].get<std::string>()), std::stod(row["max"].get<std::string>()));
    }
  }
}

TEST_F(TeacherScoresTest, PupilResultsComeHighestFirstWithResultsThatAreNoNumberLast) {
  signIn(kTeacherScoresTeacher, true);
  const std::string exam = addTestWithResults("1", {"95", 100, "缺考", 8, ""});
  const kit::Json answer = pupilResults(exam, "1");
  ASSERT_EQ(answer.value("ret", -1), 0) << answer.dump();
  std::vector<std::string> results;
  for (const kit::Json& row : answer["data"]) {
    ASSERT_TRUE(row.contains("name") && row["name"].is_string());
    results.push_back(row.value("result", "?"));
  }
  // "95" stored as a text is still a number to the store.
  EXPECT_EQ(results, (std::vector<std::string>{"100", "95", "8", "缺考", ""}));
}

TEST_F(TeacherScoresTest, OnlyATeacherOfTheClassIsAnswered) {
  signIn(kTeacherScoresTeacher, true);
  const std::string exam = classResults("1", "1")["data"][0].value("id", "");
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
    EXPECT_NE(answer.value("ret", 0), 0) << c.name;
    EXPECT_FALSE(answer.value("msg", "").empty()) << c.name;
  }

  signIn(kTeacherScoresParent, false);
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
  ASSERT_TRUE(driver.waitFor([&] { return !list->scoreDetailListArr.empty(); }));
  EXPECT_EQ(list->title(), "成绩详情");
  EXPECT_EQ(resultsShown(*list), (std::vector<std::string>{"100", "95", "8", "缺考", ""}));
  EXPECT_NE(driver.findByText("姓名"), nullptr);
  EXPECT_NE(driver.findByText("分数"), nullptr);
  EXPECT_NE(driver.findByText("缺考"), nullptr);
  EXPECT_EQ(waitingViewsShown(), 0);

  ASSERT_TRUE(driver.tapText("由高到低"));
  EXPECT_EQ(list->orderButton()->title(), "由低到高");
  EXPECT_EQ(resultsShown(*list), (std::vector<std::string>{"", "缺考", "8", "95", "100"}));
  ASSERT_TRUE(driver.tapText("由低到高"));
  EXPECT_EQ(list->orderButton()->title(), "由高到低");
  EXPECT_EQ(resultsShown(*list), (std::vector<std::string>{"100", "95", "8", "缺考", ""}));

  const auto received = platform.received();
  const auto sent = std::count_if(received.begin(), received.end(), [](const auto& r) {
    return r.field("commandtype") == std::optional<std::string>("getStuResultList ");
  });
  EXPECT_EQ(sent, 1);
}

TEST_F(TeacherScoresTest, AnOrderTapBeforeTheAnswerOnlyChangesTheTitle) {
  signIn(kTeacherScoresTeacher, true);
  const std::string exam = addTestWithResults("1", {"95", 100, "缺考", 8, ""});
  platform.holdRequests([](const standin::ReceivedRequest& r) {
    return r.field("commandtype") == std::optional<std::string>("getStuResultList ");
  });
  auto list = openScoreList(exam);
  ASSERT_TRUE(platform.waitForHeld(1));
  list->scoreSortenAction();
  EXPECT_EQ(list->orderButton()->title(), "由低到高");
  platform.releaseAllHeld();
  ASSERT_TRUE(driver.waitFor([&] { return !list->scoreDetailListArr.empty(); }));
  EXPECT_EQ(resultsShown(*list), (std::vector<std::string>{"100", "95", "8", "缺考", ""}));
  list->scoreSortenAction();
  EXPECT_EQ(list->orderButton()->title(), "由高到低");
  EXPECT_EQ(resultsShown(*list), (std::vector<std::string>{"", "缺考", "8", "95", "100"}));
}

TEST_F(TeacherScoresTest, TheScoreListEndsEveryRequestPathUsable) {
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
    platform.clearFaults();
    signIn(c.fault == ListFault::StandInRefusal ? kTeacherScoresParent : kTeacherScoresTeacher,
           c.fault != ListFault::StandInRefusal);
    if (c.fault == ListFault::Refuse) {
      platform.injectFault(standin::Service::Terminal, "getStuResultList", standin::CommandFault::refuse(3, c.tip));
    } else if (c.fault == ListFault::Fail) {
      platform.injectFault(standin::Service::Terminal, "getStuResultList", standin::CommandFault::fail());
    } else if (c.fault == ListFault::Expire) {
      platform.store().expireSession(session.token);
    }
    auto list = openScoreList("1");
    ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return shows(c.tip); }, 10.0)) << "no tip " << c.tip;
    driver.advance(0.9);
    EXPECT_TRUE(shows(c.tip));
    driver.advance(2.5);
    ASSERT_TRUE(driver.waitFor([&] { return driver.findAllOf<kit::ProgressHUD>().empty(); }));
    EXPECT_EQ(waitingViewsShown(), 0);
    EXPECT_TRUE(list->scoreDetailListArr.empty());
    if (c.fault == ListFault::Expire) {
      EXPECT_EQ(navigation->topViewController(), home);
    } else {
      ASSERT_TRUE(driver.tap(list->backBtn()));
      driver.advance(kit::ViewController::kTransitionDuration + 0.1);
      EXPECT_EQ(navigation->topViewController(), home);
    }
    kit::testing::finishRequestsInFlight();
    driver.advance(1.0);
  }
}

}  // namespace
}  // namespace hl::catalogue_test
