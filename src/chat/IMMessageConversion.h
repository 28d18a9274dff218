#pragma once
// The bridge's conversions between the library's messages and the app's chat
// records. Pure functions; any thread.
#include <optional>
#include <string>
#include <string_view>

#include "chat/ADTChatMessage.h"
#include "im/QuvMessage.h"

namespace hl {

// The record of a library message, or nothing for a command. `ownImId` is the
// library's id of the signed-in user ("1062_…"): a message it sent is the user's own
// (state 2, chat id and other party the receiver). The sender is compared with that
// id, not with the bare platform user id, which no sender id ever equals. File
// names from the message are reduced to one safe path component; a voice note keeps
// the library's upload folder in front of it (chatVoiceFileName).
std::optional<ADTChatMessage> chatRecordFromImMessage(const im::QuvMessage& message, const std::string& ownImId);

// The name, relative to Documents, under which the library keeps a voice note's file:
// "upload/" and one safe path component, whatever the text it is made from, so a
// name never leaves the upload folder. `stored` is a library name ("upload/NAME"), a
// record's media path, or a record stored before received names kept their folder
// ("upload_NAME", the folder's slash cleaned away), which names the same file. Empty
// stays empty (no file).
std::string chatVoiceFileName(std::string_view stored);

// Completes a record from the library message made for it: the receiver as chat id
// and other party, the message id as "%lld" for the row key and the library id; a
// picture's local file name and thumbnail, a voice's file name and length.
void completeChatRecordFromImMessage(ADTChatMessage& record, const im::QuvMessage& message);

}  // namespace hl
