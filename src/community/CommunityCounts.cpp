/*
 * Keeps a running number of openings per id, as text in the user defaults, and hands each new
 * total to Global as a record.
 */
#include "community/CommunityCounts.h"

#include "app/Global.h"
#include "kit/foundation/Json.h"
#include "kit/foundation/UserDefaults.h"

namespace hl::community {
namespace {

long addOne(const std::string& id) {
  kit::UserDefaults& defaults = kit::UserDefaults::standard();
  const std::string key = Global::statisticsKey(id);
  long count = 0;
  // Text that std::stol cannot read, or a number too large for it, counts as 0, so this visit
  // becomes 1; a stored "7" becomes "8".
  if (auto stored = defaults.stringForKey(key)) {
    try {
      count = std::stol(*stored);
    } catch (...) {
      count = 0;
    }
  }
  ++count;
  defaults.setString(key, std::to_string(count));
  return count;
}

}  // namespace

long countActivityVisit(const std::string& activityId) {
  const long count = addOne(activityId);
  Global::shareInstance().addActivitySub(kit::Json{{"subid", activityId}, {"num", std::to_string(count)}});
  return count;
}

long countTopicVisit(const std::string& topicId) {
  const long count = addOne(topicId);
  Global::shareInstance().addTodayTopicSub(kit::Json{{"subid", topicId}, {"num", std::to_string(count)}});
  return count;
}

}  // namespace hl::community
