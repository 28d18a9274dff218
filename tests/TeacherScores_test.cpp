// The teacher's score statistics against the stand-in that keeps exams and results:
// a class's tests in a subject page by page, every pupil's result in one test in the
// order the class score list promises, and who is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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
  // The store is shared by the tests of the process: the tests added here go again.
  void TearDown() override {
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

  std::vector<std::string> m_addedTests;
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

}  // namespace
}  // namespace hl::catalogue_test
