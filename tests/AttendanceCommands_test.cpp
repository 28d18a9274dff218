// The roll-call, card check-in and leave commands against the stand-in platform:
// each method's address, keys and values, and the stand-in's checks of the roll
// call and its check-in refusals under `desc`.
#include "standin/AttendanceCommands.h"

#include <gtest/gtest.h>

#include "kit/foundation/Date.h"

#include "standin/Directory.h"
#include "standin/RollCallStore.h"
#include "tests/CommandTableSupport.h"

namespace hl::catalogue_test {
namespace {

// The check-in cases append the command's own name to this prefix, so the closing slash has to
// stay: with "getStudentRecord" the expected address ends in "ucTerminalIface/getStudentRecord".
// The other cases expect kTerminal unchanged and differ by command name alone.
const std::string kCheckIn = "/marlipo/api/ucTerminalIface/";

class AttendanceCommandsTest : public CommandTableTest {
 protected:
  void TearDown() override {
    // Installs the attendance handlers again after every test, so the canned answers of the first
    // one do not outlive it. It comes before the base TearDown, while the fixture is still whole.
    standin::installAttendanceCommands(platform);
    CommandTableTest::TearDown();
  }
};

TEST_F(AttendanceCommandsTest, EachCommandSendsItsFormToItsAddress) {
  // Holds the command name of each case below; a new case needs its name added here as well. The
  // names are compared as sent, so "comfirmAttendance" keeps its spelling.
  answerEverything({"getClassAttendanceByDate", "getClassAttendanceByMonth", "getAttendanceMembers",
                    "comfirmAttendance", "getStudentAttendanceByMonth", "getRecordByStudent", "getStudentRecord",
                    "getAttendanceRecord", "createAttendance", "delAttendance", "getClassroomContacts"});
  // One pupil in each state. The same string is passed in and expected back under "data", so the
  // manager must send it on without parsing or reformatting it.
  const std::string rollCall = "[{\"id\":301,\"state\":1},{\"id\":302,\"state\":2},{\"id\":303,\"state\":3}]";

  // Each row gives a trace name, the call, the address, the command and the whole expected form.
  // The generic lambdas receive the manager and the success and failure callbacks from the caller.
  const CommandCase cases[] = {
      {"getKaoqinByDate",
       [](auto& m, auto s, auto f) { m.getKaoqinByDate("11", "20150110", s, f); },
       kTerminal,
       "getClassAttendanceByDate",
       {{"classid", "11"}, {"date", "20150110"}}},
      {"getKaoqinByMonth",
       [](auto& m, auto s, auto f) { m.getKaoqinByMonth("11", "201501", s, f); },
       kTerminal,
       "getClassAttendanceByMonth",
       {{"classid", "11"}, {"month", "201501"}}},
      {"getKaoqinMembers",
       [](auto& m, auto s, auto f) { m.getKaoqinMembers("11", "20150110", s, f); },
       kTerminal,
       "getAttendanceMembers",
       {{"classid", "11"}, {"date", "20150110"}}},
      {"createKaoqin",
       [rollCall](auto& m, auto s, auto f) {
         // The three counts go in as total, leave, absent, and come out as displayKqCount,
         // displayKqQj and displayKqQq. They fit the roll call above: three pupils, one in state
         // 2, one in state 3.
         m.createKaoqin("11", "/upload/roll.jpg", "3", "1", "1", "20150110", rollCall, s, f);
       },
       kTerminal,
       "comfirmAttendance",
       {{"filename", "/upload/roll.jpg"},
        {"classid", "11"},
        {"date", "20150110"},
        {"data", rollCall},
        {"displayKqCount", "3"},
        {"displayKqQj", "1"},
        {"displayKqQq", "1"}}},
      {"getStudentKaoqinByMonth",
       [](auto& m, auto s, auto f) { m.getStudentKaoqinByMonth("301", "11", "201501", s, f); },
       kTerminal,
       "getStudentAttendanceByMonth",
       {{"studentid", "301"}, {"classid", "11"}, {"month", "201501"}}},
      // Card check-ins: the first argument is the day or month; keys in camel case;
      // the command names the address too.
      {"parentGetKaoqinDataByMonth",
       [](auto& m, auto s, auto f) { m.parentGetKaoqinDataByMonth("201501", "301", s, f); },
       kCheckIn + "getRecordByStudent",
       "getRecordByStudent",
       {{"studentId", "301"}, {"recordMonth", "201501"}}},
      {"parentGetKaoqinDataByDay",
       [](auto& m, auto s, auto f) { m.parentGetKaoqinDataByDay("20150110", "301", s, f); },
       kCheckIn + "getStudentRecord",
       "getStudentRecord",
       {{"studentId", "301"}, {"recordDate", "20150110"}}},
      {"teacherGetKaoqinDataByDay",
       [](auto& m, auto s, auto f) { m.teacherGetKaoqinDataByDay("20150110", "11", s, f); },
       kCheckIn + "getAttendanceRecord",
       "getAttendanceRecord",
       {{"classId", "11"}, {"recordDate", "20150110"}}},
      {"createQingjia",
       [](auto& m, auto s, auto f) { m.createQingjia("301", "", "20150112", "20150113", "发烧 & 咳嗽", s, f); },
       kTerminal,
       "createAttendance",
       {{"studentid", "301"},
        {"classid", ""},
        {"fromDate", "20150112"},
        {"toDate", "20150113"},
        {"reason", "发烧 & 咳嗽"}}},
      {"cancelQingjia",
       [](auto& m, auto s, auto f) { m.cancelQingjia("301", "11", "20150112", s, f); },
       kTerminal,
       "delAttendance",
       {{"studentid", "301"}, {"classid", "11"}, {"date", "20150112"}}},
      {"classroomAddressList", [](auto& m, auto s, auto f) { m.classroomAddressList(s, f); }, kTerminal,
       "getClassroomContacts", kit::Json::object()},
  };
  for (const CommandCase& c : cases) expectRequest(c);
}

// --- The stand-in's own handlers ------------------------------------------------------------------

TEST_F(AttendanceCommandsTest, StandInChecksTheRollCallCounts) {
  HttpConnctionManager& m = HttpConnctionManager::sharedInstance();
  // Class 1's first three pupils, on a day of its own: the stand-in keeps the roll call
  // that it accepts, once a day.
  standin::StandinStore& store = platform.store();
  // Must run before the DELETE, which fails if the table standin_rollcalls does not exist yet.
  standin::rollcall::prepare(store);
  // The class and day here have to match those passed to createKaoqin below.
  store.execute("DELETE FROM standin_rollcalls WHERE classroomId = '1' AND day = '20150110'");
  const auto roster = standin::directory::classRoster(store, "1");
  // Stops the test here, because the lambda below indexes roster[0] to roster[2] without a check.
  ASSERT_GE(roster.size(), 3u);
  // Builds the roll call by hand so that `quoted` can turn both values into strings: for an id of
  // 7 in state 2, {"id":7,"state":2} becomes {"id":"7","state":"2"}.
  auto rollCall = [&](const char* s0, const char* s1, const char* s2, bool quoted = false) {
    const char* states[] = {s0, s1, s2};
    std::string text = "[";
    for (int i = 0; i < 3; ++i) {
      const std::string q = quoted ? "\"" : "";
      text += (i ? "," : "") + std::string("{\"id\":") + q + roster[i].id + q + ",\"state\":" + q + states[i] + q + "}";
    }
    return text + "]";
  };
  // State 2 counts as leave and state 3 as absent. States 2, 1, 1 with leave "0" disagree; the
  // quoted row has the right counts, 1 and 0, so only its quotes can cause the refusal. The
  // accepted row, 2, 3, 3 with 1 and 2, stays last because an accepted roll call is kept for that
  // day.
  struct Case {
    const char* name;
    std::string data;
    const char* leave;
    const char* absent;
    int ret;
  } cases[] = {
      {"counts disagree", rollCall("2", "1", "1"), "0", "0", 1},
      {"states quoted", rollCall("2", "1", "1", true), "1", "0", 1},
      {"no JSON", "id=301", "0", "0", 1},
      {"counts agree", rollCall("2", "3", "3"), "1", "2", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Calls calls;
    m.createKaoqin("1", "", "3", c.leave, c.absent, "20150110", c.data, calls.success(), calls.failure());
    // Without an answer there is no "ret" to compare, so a timeout ends the test.
    ASSERT_TRUE(wait(calls));
    EXPECT_EQ(calls.answer["ret"], c.ret);
  }
}

// The check-in answers come from the stand-in's kept swipes (tests/CheckIn_test.cpp
// drives them); a malformed form is refused under `desc`, and the parent's month
// also under `msg`, which the parent's page shows.
TEST_F(AttendanceCommandsTest, StandInCheckInAnswersCarryTheirListsAndRefuseUnderDesc) {
  HttpConnctionManager& m = HttpConnctionManager::sharedInstance();
  Calls teacher;
  // The day is written as eight digits without separators, as in 20150110.
  m.teacherGetKaoqinDataByDay(kit::DateFormatter("yyyyMMdd").format(kit::Date::now()), "1", teacher.success(),
                              teacher.failure());
  ASSERT_TRUE(wait(teacher));
  EXPECT_EQ(teacher.answer["ret"], 0);
  EXPECT_FALSE(teacher.answer["recordList"].empty());
  // An assertion, since the next line reads the first entry. Both lists must have entries: pupils
  // with a record today and pupils without one.
  ASSERT_FALSE(teacher.answer["noRecordList"].empty());
  EXPECT_TRUE(teacher.answer["noRecordList"][0].contains("studentName"));

  Calls refused;
  // The dash makes the month malformed; the accepted form is six digits, as in 201501.
  m.parentGetKaoqinDataByMonth("2015-01", "301", refused.success(), refused.failure());
  ASSERT_TRUE(wait(refused));
  EXPECT_EQ(refused.answer["ret"], 1);
  EXPECT_EQ(refused.answer["desc"], "月份格式错误");
  EXPECT_EQ(refused.answer["msg"], "月份格式错误");

  Calls day;
  // Seven digits, one short of a full day such as 20150110.
  m.parentGetKaoqinDataByDay("2015011", "301", day.success(), day.failure());
  ASSERT_TRUE(wait(day));
  EXPECT_EQ(day.answer["desc"], "日期格式错误");
}

}  // namespace
}  // namespace hl::catalogue_test
