#pragma once
// The texts the platform printed for untyped values, which the signature, the record
// readers and the query builder depend on: a text as itself, a number in decimal, a
// boolean as 1 or 0, null as "<null>", and arrays and dictionaries in the platform's
// indented description. Pure functions, safe on any thread.
#include <optional>
#include <string>

#include "kit/foundation/Json.h"

namespace hl::description {

// The "%@" form of any value.
std::string text(const kit::Json& value);

// A number's (or boolean's) decimal text; nullopt for every other kind of value.
// Integers print exactly; other numbers in the shortest form that reads back the
// same ("0.1", "3", "1e+20").
std::optional<std::string> number(const kit::Json& value);

}  // namespace hl::description
