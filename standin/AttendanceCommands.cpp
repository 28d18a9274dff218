#include "standin/AttendanceCommands.h"

#include <string>

#include "standin/CatalogueReplies.h"
#include "standin/Platform.h"

namespace standin {
namespace {

using namespace replies;

bool isDay(const std::string& text) {
  return text.size() == 8 && isDigits(text) && text.substr(4, 2) >= "01" && text.substr(4, 2) <= "12" &&
         text.substr(6, 2) >= "01" && text.substr(6, 2) <= "31";
}

bool isMonth(const std::string& text) {
  return text.size() == 6 && isDigits(text) && text.substr(4, 2) >= "01" && text.substr(4, 2) <= "12";
}

// The demo class's students.
const kit::Json& students() {
  static const kit::Json list = kit::Json::array(
      {{{"id", "301"}, {"name", "李明"}}, {{"id", "302"}, {"name", "赵红"}}, {{"id", "303"}, {"name", "孙磊"}}});
  return list;
}

// The roll-call `data` text: a JSON array of {"id", "state"} objects whose values
// were written without quotes, so they read back as numbers. Counts the states "2"
// and "3"; nullopt when the text is no such array.
struct RollCall {
  int leave = 0;   // state 2
  int absent = 0;  // state 3
};
std::optional<RollCall> readRollCall(const std::string& text) {
  kit::Json data = kit::Json::parse(text, nullptr, false);
  if (data.is_discarded() || !data.is_array()) return std::nullopt;
  RollCall counts;
  for (const kit::Json& entry : data) {
    if (!entry.is_object() || entry.size() != 2 || !entry.contains("id") || !entry.contains("state")) {
      return std::nullopt;
    }
    const kit::Json& state = entry["state"];
    if (!state.is_number_integer()) return std::nullopt;
    if (state.get<long long>() == 2) ++counts.leave;
    if (state.get<long long>() == 3) ++counts.absent;
  }
  return counts;
}

kit::Json checkInRecord(const std::string& studentId, const std::string& day) {
  return {{"studentId", studentId},
          {"studentName", "李明"},
          {"recordTime", day.substr(0, 4) + "-" + day.substr(4, 2) + "-" + day.substr(6, 2) + " 07:52:10"},
          {"recordType", "1"},
          {"recordCount", "1"}};
}

}  // namespace

void installAttendanceCommands(Platform& platform) {
  const Service t = Service::Terminal;

  // --- Roll call ---------------------------------------------------------------------------
  platform.registerCommand(t, "getClassAttendanceByDate", requiring({"classid", "date"}, [](const CommandRequest& r) {
                             if (!isDay(r.param("date"))) return refusal("日期格式错误");
                             return success({{"data",
                                              {{"classid", r.param("classid")},
                                               {"date", r.param("date")},
                                               {"total", "3"},
                                               {"qj", "0"},
                                               {"qq", "0"},
                                               {"isConfirm", "0"}}}});
                           }));
  platform.registerCommand(
      t, "getClassAttendanceByMonth", requiring({"classid", "month"}, [](const CommandRequest& r) {
        if (!isMonth(r.param("month"))) return refusal("月份格式错误");
        kit::Json days = kit::Json::array();
        for (const char* day : {"05", "06", "07"}) {
          days.push_back({{"date", r.param("month") + day}, {"total", "3"}, {"qj", "1"}, {"qq", "0"}});
        }
        return list(std::move(days));
      }));
  platform.registerCommand(t, "getAttendanceMembers", requiring({"classid", "date"}, [](const CommandRequest& r) {
                             if (!isDay(r.param("date"))) return refusal("日期格式错误");
                             kit::Json members = kit::Json::array();
                             for (const kit::Json& s : students()) {
                               members.push_back({{"id", s["id"]}, {"name", s["name"]}, {"state", "1"}});
                             }
                             return list(std::move(members));
                           }));
  // The counts must agree with the list the teacher confirms.
  platform.registerCommand(
      t, "comfirmAttendance",
      requiring({"filename", "classid", "date", "data", "displayKqCount", "displayKqQj", "displayKqQq"},
                [](const CommandRequest& r) {
                  if (!isDay(r.param("date"))) return refusal("日期格式错误");
                  auto counts = readRollCall(r.param("data"));
                  if (!counts) return refusal("考勤数据格式错误");
                  if (!isDigits(r.param("displayKqCount")) || r.param("displayKqQj") != std::to_string(counts->leave) ||
                      r.param("displayKqQq") != std::to_string(counts->absent)) {
                    return refusal("考勤人数不一致");
                  }
                  return success();
                }));
  platform.registerCommand(
      t, "getStudentAttendanceByMonth", requiring({"studentid", "classid", "month"}, [](const CommandRequest& r) {
        if (!isMonth(r.param("month"))) return refusal("月份格式错误");
        return list(kit::Json::array(
            {{{"date", r.param("month") + "06"}, {"state", "2"}, {"studentid", r.param("studentid")}}}));
      }));

  // --- Card check-ins (camel-case keys; refusals under `desc`) --------------------------------
  platform.registerCommand(t, "getRecordByStudent", [](const CommandRequest& r) {
    if (auto missing = missingKey(r, {"studentId", "recordMonth"})) return checkInRefusal("参数不完整");
    if (!isMonth(r.param("recordMonth"))) return checkInRefusal("月份格式错误");
    kit::Json records = kit::Json::array({checkInRecord(r.param("studentId"), r.param("recordMonth") + "06")});
    return success({{"recordList", std::move(records)}, {"count", 1}});
  });
  platform.registerCommand(t, "getStudentRecord", [](const CommandRequest& r) {
    if (auto missing = missingKey(r, {"studentId", "recordDate"})) return checkInRefusal("参数不完整");
    if (!isDay(r.param("recordDate"))) return checkInRefusal("日期格式错误");
    kit::Json records = kit::Json::array({checkInRecord(r.param("studentId"), r.param("recordDate"))});
    return success({{"recordList", std::move(records)}, {"count", 1}});
  });
  platform.registerCommand(t, "getAttendanceRecord", [](const CommandRequest& r) {
    if (auto missing = missingKey(r, {"classId", "recordDate"})) return checkInRefusal("参数不完整");
    if (!isDay(r.param("recordDate"))) return checkInRefusal("日期格式错误");
    kit::Json came = kit::Json::array({checkInRecord("301", r.param("recordDate"))});
    kit::Json missingList = kit::Json::array({{{"studentId", "302"}, {"studentName", "赵红"}, {"recordCount", "0"}},
                                              {{"studentId", "303"}, {"studentName", "孙磊"}, {"recordCount", "0"}}});
    return success({{"recordList", std::move(came)}, {"noRecordList", std::move(missingList)}, {"count", 1}});
  });

  // --- Leave ---------------------------------------------------------------------------------
  platform.registerCommand(
      t, "createAttendance",
      requiring({"studentid", "classid", "fromDate", "toDate", "reason"}, [](const CommandRequest& r) {
        if (!isDay(r.param("fromDate")) || !isDay(r.param("toDate"))) {
          return refusal("日期格式错误");
        }
        if (r.param("fromDate") > r.param("toDate")) return refusal("结束日期早于开始日期");
        if (r.param("reason").empty()) return refusal("请填写请假原因");
        return success();
      }));
  platform.registerCommand(t, "delAttendance", requiring({"studentid", "classid", "date"}, [](const CommandRequest& r) {
                             if (!isDay(r.param("date"))) return refusal("日期格式错误");
                             return success();
                           }));
  platform.registerCommand(t, "getClassroomContacts", [](const CommandRequest&) {
    return list(kit::Json::array({{{"classroomId", "11"},
                                   {"className", "一年级一班"},
                                   {"contacts", kit::Json::array({{{"userId", "201"}, {"userName", "王老师"}}})}}}));
  });
}

}  // namespace standin
