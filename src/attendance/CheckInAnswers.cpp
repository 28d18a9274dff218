#include "attendance/CheckInAnswers.h"

#include <cstdlib>

#include "platform/DataBaseModel.h"

namespace hl::checkin {

MonthSwipes readMonth(const kit::Json& answer) {
  MonthSwipes month;
  const kit::Json* list = DictArrayForKey(answer, "recordList");
  if (!list) return month;
  month.days = *list;
  for (const kit::Json& day : month.days)
    if (day.is_array() && !day.empty()) month.firsts.push_back(day.front());
  return month;
}

kit::Json swipesOfDay(const kit::Json& days, const std::string& day) {
  kit::Json found = kit::Json::array();
  if (!days.is_array()) return found;
  for (const kit::Json& list : days) {
    if (!list.is_array() || list.empty()) continue;
    if (DictStringForKey(list.front(), "recordDay").value_or("") == day) found = list;
  }
  return found;
}

ClassDay readClassDay(const kit::Json& answer) {
  ClassDay day;
  if (const kit::Json* missing = DictArrayForKey(answer, "noRecordList"))
    for (const kit::Json& child : *missing) day.unsignList.push_back(DictStringForKey(child, "studentName").value_or(""));
  if (const kit::Json* swiped = DictArrayForKey(answer, "recordList")) {
    day.studentDetailArr = *swiped;
    for (const kit::Json& child : *swiped)
      day.signList.push_back(DictStringForKey(child, "studentName").value_or("") + "(" +
                             DictStringForKey(child, "recordCount").value_or("") + ")");
  }
  return day;
}

kit::Json readSwipes(const kit::Json& answer) {
  const kit::Json* list = DictArrayForKey(answer, "recordList");
  return list ? *list : kit::Json::array();
}

long readRet(const kit::Json& answer) {
  return std::strtol(DictStringForKey(answer, "ret").value_or("0").c_str(), nullptr, 10);
}

}  // namespace hl::checkin
