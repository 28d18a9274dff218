#pragma once
// Query strings for GET requests: a base address followed by "?" and key=value
// pairs joined by "&". Free functions; pure, safe on any thread.
#include <string>
#include <string_view>

#include "kit/foundation/Json.h"

namespace hl::URL {

// The text, "?", then the dictionary's pairs in its own order, the first as
// "key=value" and each further one as "&key=value". Every key and value is escaped
// as one query component, so a value cannot add parameters of its own.
std::string appendParam(std::string_view text, const kit::Json& params);

}  // namespace hl::URL
