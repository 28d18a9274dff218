#pragma once
// A class's attendance summary of one day: the record of the teacher's day page
// cards and the summary of the daily attendance detail. Fields are texts; a record
// made from something that is not a non-empty dictionary has none set (nullopt), one
// made from a dictionary has "" for a missing or unreadable value. A plain value.
#include <optional>
#include <string>

#include "kit/foundation/Json.h"

namespace hl {

struct AttendanceListModel {
  std::optional<std::string> className;       // "className"
  std::optional<std::string> classId;         // "classId"
  std::optional<std::string> schoolName;      // "schoolName"
  std::optional<std::string> schoolid;        // "schoolId"
  std::optional<std::string> today;           // "today"
  std::optional<std::string> displayKqCount;  // "displayKqCount": pupils of the class
  std::optional<std::string> displayKqDx;     // "displayKqDx": arrived
  std::optional<std::string> displayKqCD;     // "displayKqCD": late
  std::optional<std::string> displayKqWDx;    // "displayKqWDx": not arrived

  static AttendanceListModel initWithData(const kit::Json& data);
};

}  // namespace hl
