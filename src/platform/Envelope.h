#pragma once
// Reading the answer envelope's result codes the way screens do: `ret` (0 is
// success) or `result` (1 is success; -10000 an expired token), each given as a
// number or as a text. Free functions; pure, safe on any thread.
#include <string>
#include <string_view>

#include "kit/foundation/Json.h"

namespace hl::envelope {

// The value under `key` as an integer, read as the platform read numbers and texts:
// a number truncated toward zero, a boolean as 1 or 0, a text by its leading
// integer ("  -12abc" is -12, "abc" is 0); anything else, a missing key or a nil
// envelope gives 0. Callers never see a nil envelope: the request manager sends an
// undecodable answer to the failure callback instead.
long long code(const kit::Json& envelope, std::string_view key);

// The refusal text `msg` as screens show it (a number as its text); "" when
// missing, nil or not a scalar.
std::string msg(const kit::Json& envelope);

// code(envelope, "ret") == 0.
bool retSucceeded(const kit::Json& envelope);
// code(envelope, "result") == 1.
bool resultSucceeded(const kit::Json& envelope);

}  // namespace hl::envelope
