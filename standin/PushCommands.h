#pragma once
// The stand-in platform's push side: the newest push id of each mark kind per user
// ("getMaxPushIds", which the app asks after each login to catch up on missed
// pushes), the chat groups dissolved for a user ("getDissolutionGroupId", asked on
// every return to the foreground), and sending a push to a user: the payload goes
// to the push channel the user's device bound with "push_login", and the newest id
// of its kind grows. Installing also starts the push channel (PushChannel).
//
// Handlers run on the servers' threads; the feeding functions are for tests and the
// demo and are thread-safe (the store has one lock).
#include <cstdint>
#include <string>

#include "kit/foundation/Json.h"

namespace standin {

class Platform;
class StandinStore;

void installPushCommands(Platform& platform);

// The newest push id of kind `code` (1001..1006) for `userId`.
bool setMaxPushId(StandinStore& store, const std::string& userId, int code, std::int64_t id);
// A chat group (its platform id, digits) dissolved for `userId`.
bool addDissolvedGroup(StandinStore& store, const std::string& userId, const std::string& groupId);
// Sends `payload` to the channel bound by `userId`'s device and records its kind's
// newest id from "src_id". False when the user bound no channel or the payload is
// not an object (the id is recorded anyway).
bool sendPush(StandinStore& store, const std::string& userId, const kit::Json& payload);

}  // namespace standin
