#pragma once
// How the store writes and reads texts: unset texts, the quote marker of names, and
// the platform's number reading of texts. Internal to the store; pure functions.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hl::storetext {

// An unset text is written as the platform printed nil: "(null)".
inline std::string orNull(const std::optional<std::string>& text) { return text ? *text : std::string("(null)"); }

// Friend names and user names keep "\singlequote" in place of each "'".
std::string markQuotes(std::string_view text);
std::string unmarkQuotes(std::string_view text);

// The platform's longLongValue / intValue of a text: leading spaces, an optional
// sign, then the longest run of digits; 0 when there is none; clamped on overflow.
std::int64_t longLongValue(std::string_view text);
std::int32_t intValue(std::string_view text);

}  // namespace hl::storetext
