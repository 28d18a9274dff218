/*
 * Turns a JSON dictionary into a day's summary record, passing each value through one lookup that
 * puts "" for whatever it can't read.
 */
#include "attendance/AttendanceListModel.h"

#include "platform/DataBaseModel.h"

namespace hl {

AttendanceListModel AttendanceListModel::initWithData(const kit::Json& data) {
  AttendanceListModel model;
  if (!data.is_object() || data.empty()) return model;
  auto text = [&](const char* key) { return DictStringForKey(data, key).value_or(""); };
  model.className = text("className");
  model.classId = text("classId");
  model.schoolName = text("schoolName");
  model.schoolid = text("schoolId");
  model.today = text("today");
  model.displayKqCount = text("displayKqCount");
  model.displayKqDx = text("displayKqDx");
  model.displayKqCD = text("displayKqCD");
  model.displayKqWDx = text("displayKqWDx");
  return model;
}

}  // namespace hl
