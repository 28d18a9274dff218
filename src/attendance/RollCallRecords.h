#pragma once
// The records of the teacher's roll call: one child's row (`RollCallStudentInfo`),
// one class's roll call of one day (`RollCallDayInfo`), one day's status inside a
// month (`RollCallDayBrief`) and the month itself (`RollCallMonthInfo`). Each fills
// itself from one answer dictionary with `fromDict`; a missing or null key gives "",
// a missing list (or a list field holding anything but a list) an empty list.
//
// Children's rows are shared: the daily page and its search page hold the same
// objects, so a state changed on one is seen on the other. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "kit/foundation/Json.h"

namespace hl {

// The roll-call state codes. Any other text stays as it came and counts as neither
// leave nor absence.
inline constexpr const char* kRollCallPresent = "1";
inline constexpr const char* kRollCallLeave = "2";
inline constexpr const char* kRollCallAbsent = "3";

struct RollCallStudentInfo {
  std::string name;
  std::string phone;
  std::string state;
  std::string reason;     // the text "null" is kept as ""
  std::string studentid;  // from `id`

  static std::shared_ptr<RollCallStudentInfo> fromDict(const kit::Json& dict);
};

using RollCallStudentList = std::vector<std::shared_ptr<RollCallStudentInfo>>;

// The children of `dict[key]` in answer order; empty unless it is a list.
RollCallStudentList rollCallStudentsFrom(const kit::Json& dict, const char* key);

struct RollCallDayInfo {
  std::string today;
  std::string displayKqCount;
  std::string displayKqQj;
  std::string displayKqQq;
  std::string displayKqPhoto;
  RollCallStudentList kqList;

  static RollCallDayInfo fromDict(const kit::Json& dict);
};

struct RollCallDayBrief {
  std::string kqDate;    // "yyyyMMdd"
  std::string kqStatus;

  static RollCallDayBrief fromDict(const kit::Json& dict);
};

struct RollCallMonthInfo {
  std::string today;
  std::string displayKqCount;
  std::string displayKqQj;
  std::string displayKqQq;
  std::string displayKqPhoto;
  std::vector<RollCallDayBrief> kqList;

  static RollCallMonthInfo fromDict(const kit::Json& dict);
};

}  // namespace hl
