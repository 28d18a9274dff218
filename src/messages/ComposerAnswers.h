#pragma once
// What the composers read of the server's answers to their uploads and sends, and
// the vote text they write. Answers come from outside: any shape reads as a failure
// or an empty text, never as a crash. Safe on any thread.
#include <optional>
#include <string>

#include "kit/foundation/Json.h"

namespace hl::composer {

// `ret` is there and reads 0 as the envelope reads it (a number or a text); an
// answer without `ret` is no success.
bool answerSucceeded(const kit::Json& answer);
// A text member (a number is written out); "" when missing or of another kind.
std::string answerText(const kit::Json& answer, const char* key);
// The vote options as the send carries them: compact JSON, texts as typed (blanks,
// quotes and slashes kept, escaped as JSON escapes them); nullopt when the options
// cannot be written (texts that are no UTF-8).
std::optional<std::string> voteJson(const kit::Json& voteOptionArr);

}  // namespace hl::composer
