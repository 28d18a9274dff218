#pragma once
// The stand-in platform's chat side: "saveChatRecords", the report of each text the
// app sends in a chat (receiver, whether it is a group, time and words), kept per
// sender. The command needs a session and a signed form, as every terminal command.
//
// Handlers run on the servers' threads; the reading function is for tests and is
// thread-safe (the store has one lock).
#include <string>
#include <vector>

#include "kit/foundation/Json.h"

namespace standin {

class Platform;
class StandinStore;

void installChatCommands(Platform& platform);

// The chat records kept, oldest first: {"userId", "isgroup", "toid", "type", "time",
// "data"}.
std::vector<kit::Json> chatRecords(StandinStore& store);

}  // namespace standin
