#pragma once
// One leave request as the teacher's approvals list shows it. Fields are texts; a
// record made from something that is not a non-empty dictionary has none set
// (nullopt), one made from a dictionary has "" for a missing or unreadable value.
// A plain value.
#include <optional>
#include <string>

#include "kit/foundation/Json.h"

namespace hl {

struct LeaveManageModel {
  std::optional<std::string> headImageUrl;   // "headImageUrl"
  std::optional<std::string> applyId;        // "id"
  std::optional<std::string> leaveState;     // "leaveState": "1" approved
  std::optional<std::string> leaveFromDate;  // "leaveFromDate"
  std::optional<std::string> leaveToDate;    // "leaveToDate"
  std::optional<std::string> studentName;    // "studentName"
  std::optional<std::string> reason;         // "reason"

  static LeaveManageModel initWithData(const kit::Json& data);
};

}  // namespace hl
