#pragma once
// Reading "yyyy-MM-dd HH:mm:ss" texts into dates and cutting a date back into its
// fields: the date extension the feed, the chat times and the attendance calendars
// use. Parsing and formatting use the device's time zone. Stateless; main thread.
#include <optional>
#include <string>
#include <string_view>

#include "kit/foundation/Date.h"

namespace hl::Parser {

// The date of a "yyyy-MM-dd HH:mm:ss" text; nullopt when the text does not match.
std::optional<kit::Date> dateWithString(std::string_view text);
// The date of a text in `format` (a Unicode date pattern); nullopt when it does not match.
std::optional<kit::Date> dateWithString(std::string_view text, const std::string& format);

// Later than 2000-01-01 00:00:00.
bool laterThan2000(kit::Date date);
// The date as "yyyy-MM-dd HH:mm:ss".
std::string timestamp(kit::Date date);

// Fields of timestamp(), as texts with their leading zeros ("03"); nullopt when a
// separator is missing.
std::optional<std::string> year(kit::Date date);    // before the first "-"
std::optional<std::string> month(kit::Date date);   // between the first and second "-"
std::optional<std::string> day(kit::Date date);     // after the second "-", up to the space
std::optional<std::string> hour(kit::Date date);    // after the space, up to the first ":"
std::optional<std::string> minute(kit::Date date);  // between the first and second ":"
std::optional<std::string> second(kit::Date date);  // after the second ":"

// The same cutting applied to a date-time text (what the fields above cut).
std::optional<std::string> yearOf(std::string_view text);
std::optional<std::string> monthOf(std::string_view text);
std::optional<std::string> dayOf(std::string_view text);
std::optional<std::string> hourOf(std::string_view text);
std::optional<std::string> minuteOf(std::string_view text);
std::optional<std::string> secondOf(std::string_view text);

// The attendance calendars' test: the whole seconds (truncated towards zero) from now
// to `date` are more than 0, so the date lies at least one second ahead.
bool kj_greaterThanToday(kit::Date date);

}  // namespace hl::Parser
