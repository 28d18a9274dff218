/*
 * Keeps one pending content under a single key, so a new one replaces the old.
 */
#include "chat/ForwardMsgUtil.h"

#include "kit/foundation/UserDefaults.h"

namespace hl {

// Tests for a stored value, not its text; contentForward() returning "" does not tell whether one
// exists.
bool ForwardMsgUtil::isForwarding() { return kit::UserDefaults::standard().stringForKey(kForwardKey).has_value(); }

std::string ForwardMsgUtil::contentForward() {
  return kit::UserDefaults::standard().stringForKey(kForwardKey).value_or("");
}

void ForwardMsgUtil::setForward(const std::string& content) {
  kit::UserDefaults::standard().setString(kForwardKey, content);
}

void ForwardMsgUtil::removeForward() { kit::UserDefaults::standard().removeObjectForKey(kForwardKey); }

}  // namespace hl
