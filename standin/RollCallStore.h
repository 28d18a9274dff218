#pragma once
// The stand-in platform's roll calls: each class's roll call of a day (who took it,
// the counts, the photo) with every pupil's state, over the class rosters of the
// directory, and the four roll-call commands of the terminal ("getAttendanceMembers",
// "getClassAttendanceByDate", "comfirmAttendance", "getClassAttendanceByMonth").
// Only the teacher who manages the class may read or confirm its roll call; a confirmation must
// name the class's own pupils once each with a known state, counts that agree, a
// photo this stand-in issued to the same teacher (or none), and a day not taken yet.
//
// Free functions over the store; safe on the servers' threads (the store locks each
// statement).
#include <optional>
#include <string>

#include "standin/StandinStore.h"

namespace standin {

class Platform;

void installRollCallCommands(Platform& platform);

namespace rollcall {

// Creates the roll-call tables once.
void prepare(StandinStore& store);

// The demo's roll calls: a second class managed by the demo teacher, 一年级三班
// (pupils, no roll call), and 一年级一班's roll calls of this month's school days
// before today (leaves with reasons, absences, a photo on one day); one pupil of
// 一年级一班 has no known phone ("null"). `teacherId` is the demo teacher.
void seedDemo(StandinStore& store, const std::string& teacherId);

// A kept roll call of (class, "yyyyMMdd"): its counts, photo and states, as
// "getClassAttendanceByDate" answers its `data` with every pupil (not only those
// away) under "states" as {id, state}. nullopt when the day is not taken.
std::optional<kit::Json> rollCallOf(StandinStore& store, const std::string& classroomId, const std::string& day);

}  // namespace rollcall
}  // namespace standin
