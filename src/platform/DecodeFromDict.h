#pragma once
// Null-safe readers of answer dictionaries that answer objects (classes ending in
// Ret) use. Free functions; pure, safe on any thread.
#include <string>
#include <string_view>

#include "kit/foundation/Json.h"

namespace hl::DecodeFromDict {

// The object's value for the key when the object is a dictionary holding the key,
// else nullptr. The pointer refers into `object`.
const kit::Json* objectFrom(const kit::Json& object, std::string_view Forkey);

// The value as text: "" for a nil or non-dictionary object, a missing key or null;
// otherwise the value's "%@" text (a number in decimal, an array or dictionary as
// its description). The text "<null>" itself also reads as "".
std::string fromDict(const kit::Json& object, std::string_view Forkey);

}  // namespace hl::DecodeFromDict
