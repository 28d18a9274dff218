#pragma once
// The topics messages travel on, and the check a delivered publish passes before the
// kit takes it in: group messages on "g/m/<group>/<prefix><sender>", all others on
// "u/m/<prefix><receiver>/<prefix><sender>", where the prefix is the logged-in user's
// identification prefix. Plain functions; any thread.
#include <cstdint>
#include <string>
#include <string_view>

#include "im/QuvMessage.h"

namespace hl::im {

// The topic of a message with these parties (chat type 1: the group form; any other
// value: the one-to-one form).
std::string QuvTopicFor(std::int32_t chatType, const std::string& toid, const std::string& fromid,
                        const std::string& prefix);
// The topic `message` is published on (absent ids count as empty).
std::string QuvMessageTopic(const QuvMessage& message, const std::string& prefix);

// True when a publish delivered on `topic` may carry a payload with these parties for
// the user `ownUserIdf`: a one-to-one message (chat type 0) to the user on the user's
// own topic from the payload's sender, or a group message (chat type 1) on the topic
// of the payload's group and sender. Ids must be non-empty and free of the topic
// separators '/', '+' and '#'.
bool QuvTopicAgrees(std::string_view topic, const QuvPayloadParties& parties, const std::string& prefix,
                    const std::string& ownUserIdf);

}  // namespace hl::im
