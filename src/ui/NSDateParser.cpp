/*
 * Dates and texts convert through one shared formatter, and the fields of a date are cut from its
 * formatted text at the separators, without calendar arithmetic. The cutters look only for
 * separators, not at whether a field holds digits.
 */
#include "ui/NSDateParser.h"

#include <cmath>

#include "ui/NSStringString.h"

namespace hl::Parser {
namespace {

constexpr const char* kPattern = "yyyy-MM-dd HH:mm:ss";

const kit::DateFormatter& standardFormatter() {
  // Built on the first call and reused by all later ones.
  static const kit::DateFormatter formatter(kPattern);
  return formatter;
}

// The text after the first `c`, then up to the first `d` of that rest.
std::optional<std::string> between(std::string_view text, char16_t c, char16_t d) {
  // The second search runs on the rest, so c and d may be equal: "2024-03-05 14:07:09" cut with
  // '-' and '-' leaves "03-05 14:07:09", then "03".
  std::optional<std::string> rest = string::substringFromFirstAppearanceOf(text, c);
  if (!rest) return std::nullopt;
  return string::substringToFirstAppearanceOf(*rest, d);
}

}  // namespace

std::optional<kit::Date> dateWithString(std::string_view text) { return standardFormatter().parse(text); }

std::optional<kit::Date> dateWithString(std::string_view text, const std::string& format) {
  return kit::DateFormatter(format).parse(text);
}

bool laterThan2000(kit::Date date) {
  // Parsed once, on the first call; if that parse failed, every date would give false.
  static const std::optional<kit::Date> y2k = dateWithString("2000-01-01 00:00:00");
  return y2k && date > *y2k;
}

std::string timestamp(kit::Date date) { return standardFormatter().format(date); }

std::optional<std::string> yearOf(std::string_view text) { return string::substringToFirstAppearanceOf(text, u'-'); }

std::optional<std::string> monthOf(std::string_view text) { return between(text, u'-', u'-'); }

std::optional<std::string> dayOf(std::string_view text) {
  // Dropping the year first makes the next '-' the one before the day: "03-05 14:07:09" then gives
  // "05".
  std::optional<std::string> rest = string::substringFromFirstAppearanceOf(text, u'-');
  if (!rest) return std::nullopt;
  return between(*rest, u'-', u' ');
}

std::optional<std::string> hourOf(std::string_view text) { return between(text, u' ', u':'); }

std::optional<std::string> minuteOf(std::string_view text) { return between(text, u':', u':'); }

std::optional<std::string> secondOf(std::string_view text) {
  std::optional<std::string> rest = string::substringFromFirstAppearanceOf(text, u':');
  if (!rest) return std::nullopt;
  // No end separator is sought, so whatever follows the second ':' is returned whole.
  return string::substringFromFirstAppearanceOf(*rest, u':');
}

std::optional<std::string> year(kit::Date date) { return yearOf(timestamp(date)); }
std::optional<std::string> month(kit::Date date) { return monthOf(timestamp(date)); }
std::optional<std::string> day(kit::Date date) { return dayOf(timestamp(date)); }
std::optional<std::string> hour(kit::Date date) { return hourOf(timestamp(date)); }
std::optional<std::string> minute(kit::Date date) { return minuteOf(timestamp(date)); }
std::optional<std::string> second(kit::Date date) { return secondOf(timestamp(date)); }

bool kj_greaterThanToday(kit::Date date) {
  // The comparison is with the current instant, not with midnight: 0.9 seconds ahead truncates to
  // 0 and gives false, 1.5 gives 1 and true, and a later hour today counts as greater.
  const double seconds = std::trunc(date.sinceEpoch - kit::Date::now().sinceEpoch);
  return seconds > 0;
}

}  // namespace hl::Parser
