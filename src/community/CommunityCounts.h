#pragma once
// The visit counts of activities and topics: each opened item's own count under
// "<id>ForStatistics" (starting at 1), handed to the usage counters as a record
// with `subid` and `num`. Main thread only.
#include <string>

namespace hl::community {

// Adds one to the item's count and records it with Global; the new count.
long countActivityVisit(const std::string& activityId);
long countTopicVisit(const std::string& topicId);

}  // namespace hl::community
