#include "standin/AttendanceCommands.h"

#include <string>

#include "standin/CatalogueReplies.h"
#include "standin/Platform.h"
#include "standin/RollCallStore.h"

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

  installRollCallCommands(platform);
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
