#pragma once
// Untyped values of the platform: dictionaries, arrays, texts, numbers, booleans and
// null, as decoded answers, property lists and user-defaults entries carry them.
#include <nlohmann/json.hpp>

namespace kit {
using Json = nlohmann::json;
}  // namespace kit
