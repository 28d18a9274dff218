#pragma once
// What the daily roll call and its search page share: the action sheet that marks a
// child, the counts it changes, the search, the roll-call data text that is
// confirmed, and the two totals texts (daily and monthly) with their ring shares.
// Pure functions over the shared child records; main thread.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "attendance/RollCallRecords.h"
#include "kit/ui/AttributedString.h"

namespace hl::RollCallMarks {

// The sheet's buttons for a child, in order (the cancel button "取消" is apart).
inline constexpr const char* kLeave = "请假";
inline constexpr const char* kCancelLeave = "取消请假";
inline constexpr const char* kAbsence = "缺勤";
inline constexpr const char* kCancelAbsence = "取消缺勤";
inline constexpr const char* kCall = "打电话";
inline constexpr const char* kCancel = "取消";
std::vector<std::string> sheetButtons(const RollCallStudentInfo& student);

// Notifications of the search page, each with a signed number: the change of one count.
inline constexpr const char* kUpDateRollCallLeave = "UpDateRollCallLeave";
inline constexpr const char* kUpDateRollCallAbsence = "UpDateRollCallAbsence";

struct CountChange {
  const char* notification;  // kUpDateRollCallLeave or kUpDateRollCallAbsence
  int delta;                 // +1 or -1
  friend bool operator==(const CountChange& a, const CountChange& b) {
    return std::string_view(a.notification) == b.notification && a.delta == b.delta;
  }
};

// Applies one of the four state buttons to the child and returns the changes of the
// leave and absence counts in the order they are posted. "请假" and "缺勤" replace
// each other; the cancelling buttons return the child to "1". Other titles change
// nothing.
std::vector<CountChange> mark(RollCallStudentInfo& student, std::string_view button);
// Adds the changes to the two counts.
void applyChanges(const std::vector<CountChange>& changes, int& leaveNum, int& absenceNum);

// The children in `state`.
int countInState(const RollCallStudentList& students, std::string_view state);

// The children whose name contains `text` (case-sensitive), in list order.
RollCallStudentList search(const RollCallStudentList& students, std::string_view text);

// The confirmed roll call: a JSON array of {"id", "state"} items, one per child in
// order. A decimal id or state is written as a number, as the platform reads it;
// anything else as a JSON string (which the platform refuses), so that no text of an
// answer can add items or break the array.
std::string dataText(const RollCallStudentList& students);

// The daily page's totals "总人数%@人\n%@人请假\n%@人缺勤" with its coloured numbers.
kit::AttributedString dayTotalsText(const std::string& total, const std::string& absence, const std::string& leave);
// The monthly page's totals "总人数%@人，%@人请假，%@人缺勤".
kit::AttributedString monthTotalsText(const std::string& total, const std::string& absence,
                                      const std::string& leave);

// The monthly page's day states: each day's status by "yyyyMMdd", in answer order,
// the last entry of a date winning except over a "3", which stays.
std::map<std::string, std::string> dayStates(const std::vector<RollCallDayBrief>& days);

// The ring's shares: leave, absence and the rest. A total of 0 (or one that is not
// a number) gives no shares at all, so that the ring shows its grey ring alone.
struct RingShares {
  bool empty = true;
  float leave = 0;
  float absence = 0;
  float rest = 0;
};
RingShares ringShares(const std::string& total, int leave, int absence);

}  // namespace hl::RollCallMarks
