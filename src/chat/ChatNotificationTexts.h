#pragma once
// The texts of a local notification for a chat message that arrives while the app
// is in the background: one-to-one "MESSAGE_TEXT", "MESSAGE_VOICE", "MESSAGE_IMAGE",
// "MESSAGE_NOTEXT" ("%1$@" the sender), and for groups "GROUP_MESSAGE_…" ("%1$@" the
// sender, "%2$@" the group); the two text kinds take the message text last. The
// texts are prepared, never shown: the app raises no local notification of its own.
// Any thread (nothing here touches the store).
#include <optional>
#include <string>
#include <vector>

#include "chat/ADTChatMessage.h"

namespace hl::chatnotification {

// The localized format of a key ("" for an unknown key).
const std::string& formatOf(const std::string& key);
// `format` with every "%N$@" (N from 1) replaced by the Nth argument in one pass
// (what an argument holds is never read as a placeholder); a placeholder without its
// argument becomes empty.
std::string fill(const std::string& format, const std::vector<std::string>& arguments);
// The key of a record: content types 1 (text; an empty text is "…NOTEXT"), 2
// (voice) and 3 (picture) only, "GROUP_" for a group message; nothing otherwise.
std::optional<std::string> keyOf(const ADTChatMessage& record);
// The notification text of a record, with the sender's and the group's names as
// the local store gives them ("" when unknown); nothing for other content types.
std::optional<std::string> textOf(const ADTChatMessage& record, const std::string& senderName,
                                  const std::string& groupName);

}  // namespace hl::chatnotification
