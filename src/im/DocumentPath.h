#pragma once
// The Documents folder of the instant-messaging library's files, shared by the voice
// engine and HOZUtil. Safe on any thread.
#include <string>

namespace hl::im {

// The sandbox's Documents folder; makes sure its "upload" folder (every picture,
// thumbnail and voice file of the library) exists.
std::string documentPath();

}  // namespace hl::im
