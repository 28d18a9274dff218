#pragma once
// Reading the topic commands' answers: a value as the platform would print it with
// "%@" (a text as it is, a number in decimal, anything else ""), and whether a
// comment answer says it was taken. Pure functions of outside bytes; any JSON gives
// a text, never an error.
#include <string>

#include "kit/foundation/Json.h"

namespace hl::community {

// answer[key] printed: text unchanged, integer in decimal, other numbers and
// booleans as JSON prints them, missing or anything else "".
std::string topicAnswerText(const kit::Json& answer, const char* key);
// "ret" printed is "0".
bool topicCommentTaken(const kit::Json& answer);

}  // namespace hl::community
