// The roll-call, card check-in and leave commands against the stand-in platform:
// each method's address, keys and values, and the stand-in's checks of the roll
// call and its check-in refusals under `desc`.
#include "standin/AttendanceCommands.h"

#include <gtest/gtest.h>

#include "tests/CommandTableSupport.h"

namespace hl::catalogue_test {
namespace {

const std::string kCheckIn = "/marlipo/api/ucTerminalIface/";

class AttendanceCommandsTest : public CommandTableTest {
 protected:
  void TearDown() override {
    standin::installAttendanceCommands(platform);
    CommandTableTest::TearDown();
  }
};

TEST_F(AttendanceCommandsTest, EachCommandSendsItsFormToItsAddress) {
  answerEverything({"getClassAttendanceByDate", "getClassAttendanceByMonth", "getAttendanceMembers",
                    "comfirmAttendance", "getStudentAttendanceByMonth", "getRecordByStudent", "getStudentRecord",
                    "getAttendanceRecord", "createAttendance", "delAttendance", "getClassroomContacts"});
  const std::string rollCall = "[{\"id\":301,\"state\":1},{\"id\":302,\"state\":2},{\"id\":303,\"state\":3}]";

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
  struct Case {
    const char* name;
    const char* data;
    const char* leave;
    const char* absent;
    int ret;
  } cases[] = {
      {"counts agree", "[{\"id\":301,\"state\":2},{\"id\":302,\"state\":3},{\"id\":303,\"state\":3}]", "1", "2", 0},
      {"counts disagree", "[{\"id\":301,\"state\":2}]", "0", "0", 1},
      {"states quoted", "[{\"id\":\"301\",\"state\":\"2\"}]", "1", "0", 1},
      {"no JSON", "id=301", "0", "0", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Calls calls;
    m.createKaoqin("11", "/upload/roll.jpg", "3", c.leave, c.absent, "20150110", c.data, calls.success(),
                   calls.failure());
    ASSERT_TRUE(wait(calls));
    EXPECT_EQ(calls.answer["ret"], c.ret);
  }
}

TEST_F(AttendanceCommandsTest, StandInCheckInAnswersCarryTheirListsAndRefuseUnderDesc) {
  HttpConnctionManager& m = HttpConnctionManager::sharedInstance();
  Calls teacher;
  m.teacherGetKaoqinDataByDay("20150110", "11", teacher.success(), teacher.failure());
  ASSERT_TRUE(wait(teacher));
  EXPECT_EQ(teacher.answer["ret"], 0);
  EXPECT_EQ(teacher.answer["recordList"].size(), 1u);
  ASSERT_EQ(teacher.answer["noRecordList"].size(), 2u);
  EXPECT_TRUE(teacher.answer["noRecordList"][0].contains("studentName"));
  EXPECT_TRUE(teacher.answer["noRecordList"][0].contains("recordCount"));

  Calls refused;
  m.parentGetKaoqinDataByMonth("2015-01", "301", refused.success(), refused.failure());
  ASSERT_TRUE(wait(refused));
  EXPECT_EQ(refused.answer["ret"], 1);
  EXPECT_EQ(refused.answer["desc"], "月份格式错误");
  EXPECT_FALSE(refused.answer.contains("msg"));
}

}  // namespace
}  // namespace hl::catalogue_test
