#pragma once
// Conversions between the compact "yyyyMMddHHmmss" and the standard
// "yyyy-MM-dd HH:mm:ss" date-time texts, the Chinese date form, and a date written
// on the 12-hour clock. Positions count UTF-16 units. Stateless; safe on any thread.
#include <optional>
#include <string>
#include <string_view>

#include "kit/foundation/Date.h"

namespace hl::Date {

// A 14-character "yyyyMMddHHmmss" text as "yyyy-MM-dd HH:mm:ss"; nullopt for any
// other length.
std::optional<std::string> mixtureToStandard(std::string_view text);
// The text without any "-", space or ":".
std::string standardToMixture(std::string_view text);
// A 19-character date-time text with "年" in place of character 4, "月" in place of
// character 7 and "日" inserted before character 10; nullopt for any other length.
std::optional<std::string> addYearMonthDayCnChars(std::string_view text);
// The date as "yyyy-MM-dd hh:mm:ss": the 12-hour clock without a day-half marker.
std::string stringFromDate(kit::Date date);

}  // namespace hl::Date
