#pragma once
// The leaves parents ask for their children ("createAttendance"), kept in the
// stand-in's store: one row a request, a child id, the first and the last day
// ("yyyyMMdd", both included) and the reason. The daily roll call reads it to show a
// child on leave. Called on the servers' threads, through the store's own lock.
#include <map>
#include <optional>
#include <string>

#include "standin/StandinStore.h"

namespace standin::leaves {

// Makes the table (once).
void prepare(StandinStore& store);

// Stores a leave; the caller has checked the child, the days and the reason.
void add(StandinStore& store, const std::string& childId, const std::string& fromDay, const std::string& toDay,
         const std::string& reason);

// Removes the child's leaves that cover `day`; how many went.
int removeCovering(StandinStore& store, const std::string& childId, const std::string& day);

// The reason of the child's newest leave that covers `day` ("yyyyMMdd"), if any.
std::optional<std::string> reasonOn(StandinStore& store, const std::string& childId, const std::string& day);

// Which pupils of class `classroomId` are on leave on `day` ("yyyyMMdd"): pupil id (the
// class roster's, directory::classRoster) to the leave's reason.
std::map<std::string, std::string> pupilsOnLeave(StandinStore& store, const std::string& classroomId,
                                                 const std::string& day);

}  // namespace standin::leaves
