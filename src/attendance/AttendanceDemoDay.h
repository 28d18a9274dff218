#pragma once
// A day of 一年级一班 as the developer menu shows the daily attendance detail and
// the teacher's day page: the class summary and its pupils' records, in the
// dictionaries the screens are made from. Pure data.
#include "kit/foundation/Json.h"

namespace hl {

inline kit::Json attendanceDemoSummary() {
  return {{"className", "一年级一班"}, {"classId", "1"},       {"schoolName", "示范小学"},
          {"schoolId", "1"},           {"today", ""},          {"displayKqCount", "6"},
          {"displayKqDx", "3"},        {"displayKqCD", "1"},   {"displayKqWDx", "2"}};
}

inline kit::Json attendanceDemoStudents() {
  return kit::Json::array({
      {{"studentName", "李明"}, {"studentId", "1"}, {"state", "2"}, {"reason", "发烧，去医院复查"},
       {"leaveTime", "今天 08:00~17:00"}, {"applyTime", "2015-04-07 07:10:00"}, {"applyId", "31"}, {"isConfirm", "0"}},
      {{"studentName", "孙小明"}, {"studentId", "2"}, {"state", "3"}},
      {{"studentName", "赵红"}, {"studentId", "3"}, {"state", "4"}, {"signTime", "2015-04-07 08:21:05"}},
      {{"studentName", "王磊"}, {"studentId", "4"}, {"state", "1"}, {"signTime", "2015-04-07 07:45:12"}},
      {{"studentName", "周静"}, {"studentId", "5"}, {"state", "1"}, {"signTime", "2015-04-07 07:50:40"}},
      {{"studentName", "吴昊"}, {"studentId", "6"}, {"state", "1"}, {"signTime", "2015-04-07 07:52:31"}},
  });
}

}  // namespace hl
