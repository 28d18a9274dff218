#pragma once
// One pupil's attendance on a day, as the teacher's daily attendance detail shows
// it, with the screen's selection mark. Fields are texts; a record made from
// something that is not a non-empty dictionary has none set (nullopt), one made from
// a dictionary has "" for a missing or unreadable value. State codes: "1" arrived,
// "2" on leave, "3" absent, "4" late.
//
// Shared by the screen's lists (the selection lives in the record). Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "kit/foundation/Json.h"

namespace hl {

struct AttendanceDetailModel {
  std::optional<std::string> studentName;  // "studentName"
  std::optional<std::string> studentId;    // "studentId"
  std::optional<std::string> studentPic;   // "studentPic"
  std::optional<std::string> reason;       // "reason": of the leave request
  std::optional<std::string> signTime;     // "signTime": "yyyy-MM-dd HH:mm:ss" of the card swipe
  std::optional<std::string> leaveTime;    // "leaveTime": the leave period
  std::optional<std::string> applyTime;    // "applyTime": when leave was asked
  std::optional<std::string> applyId;      // "applyId"
  std::optional<std::string> state;        // "state"
  std::optional<std::string> isConfirm;    // "isConfirm": "0" while not approved
  bool isSelected = false;

  static std::shared_ptr<AttendanceDetailModel> initWithData(const kit::Json& data);

  // The hour and minute of signTime (characters 12-16), as far as the text goes.
  std::string signClock() const;
  // The date of applyTime (its first ten characters), as far as the text goes.
  std::string applyDay() const;
};

}  // namespace hl
