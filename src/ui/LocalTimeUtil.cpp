/*
 * Writes clock and epoch times as texts and answers questions about date-time texts by reading
 * digits at fixed positions. The one-argument day tests fetch the current time text and pass it to
 * the two-argument forms, which depend on their arguments alone. For time labels a text is first
 * reduced to its minute bucket, and the store is then asked about that bucket. The number readers
 * clamp or return nullopt on bad input instead of throwing.
 */
#include "ui/LocalTimeUtil.h"

#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>

#include "kit/foundation/Date.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/UserDefaults.h"
#include "store/sqliteADO.h"

namespace hl {
namespace {

constexpr const char* kDateTimePattern = "yyyy-MM-dd HH:mm:ss";

// The platform's longLongValue: leading spaces, an optional sign, the longest run of
// digits; 0 when there is none; clamped on overflow.
std::int64_t longLongValue(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::uint64_t value = 0;
  // The magnitude of the smallest 64-bit value is one more than that of the largest, so the limit
  // depends on the sign.
  const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : std::numeric_limits<std::int64_t>::max();
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const std::uint64_t digit = static_cast<std::uint64_t>(text[i] - '0');
    // Tested before multiplying, so the value cannot overflow. For a positive number,
    // 922337203685477580 followed by 7 is still accepted and gives the maximum, while a following
    // 8 clamps.
    if (value > (limit - digit) / 10) {
      value = limit;
      break;
    }
    value = value * 10 + digit;
  }
  // A magnitude of 2^63 has no positive 64-bit counterpart to negate, so the minimum is returned
  // directly.
  if (negative)
    return value == (std::uint64_t{1} << 63) ? std::numeric_limits<std::int64_t>::min()
                                             : -static_cast<std::int64_t>(value);
  return static_cast<std::int64_t>(value);
}

int intValue(std::string_view text) {
  const std::int64_t v = longLongValue(text);
  if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

// A field made of digits only, at UTF-16 position `from`; nullopt otherwise.
std::optional<int> digitsAt(std::string_view text, std::size_t from, std::size_t count) {
  const std::string field = kit::text::substring(text, from, count);
  // Catches a text that ends too early, and also non-ASCII characters, which take more bytes than
  // UTF-16 units.
  if (field.size() != count) return std::nullopt;
  int value = 0;
  for (char c : field) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

struct Day {
  int year = 0, month = 0, day = 0;
  friend bool operator==(const Day&, const Day&) = default;
};

// The calendar day of a "yyyy-MM-dd…" text; nullopt when it is no real day.
std::optional<Day> dayOf(std::string_view text) {
  // Only the digits are looked at; the characters between them are not compared with "-".
  auto y = digitsAt(text, 0, 4), m = digitsAt(text, 5, 2), d = digitsAt(text, 8, 2);
  if (!y || !m || !d) return std::nullopt;
  // The month is checked first, so daysInMonth is asked only about months 1 to 12.
  if (*m < 1 || *m > 12 || *d < 1 || *d > kit::calendar::daysInMonth(*y, *m)) return std::nullopt;
  return Day{*y, *m, *d};
}

// Works on its own copy. 2015-03-01 drops to day 0 and becomes 2015-02-28; 2016-01-01 also drops
// to month 0 and becomes 2015-12-31.
Day dayBefore(Day day) {
  if (--day.day > 0) return day;
  if (--day.month == 0) {
    day.month = 12;
    --day.year;
  }
  day.day = kit::calendar::daysInMonth(day.year, day.month);
  return day;
}

std::string format(const char* pattern, const std::string& timeZone = {}) {
  return kit::DateFormatter(pattern, timeZone).format(kit::Date::now());
}

}  // namespace

std::string LocalTimeUtil::getCurrentTime() { return format(kDateTimePattern); }

std::string LocalTimeUtil::getCurrentDay() { return format("yyyyMMdd"); }

std::string LocalTimeUtil::getCurrentMonth() {
  kit::UserDefaults& defaults = kit::UserDefaults::standard();
  std::optional<std::string> year = defaults.stringForKey("KEY_SELECTED_YEAR");
  std::optional<std::string> month = defaults.stringForKey("KEY_SELECTED_MONTH");
  // Joined as stored, without padding: "2014" and "09" give "201409", so the month has to be
  // stored with two digits to match the form below.
  if (year && month) return *year + *month;
  return format("yyyyMM");
}

std::string LocalTimeUtil::getLocalTimeWith(std::string_view seconds) {
  const kit::Date date{static_cast<double>(longLongValue(seconds))};
  return kit::DateFormatter(kDateTimePattern, "UTC").format(date);
}

bool LocalTimeUtil::isToday(std::string_view text) { return isToday(text, getCurrentTime()); }

bool LocalTimeUtil::isYesterday(std::string_view text) { return isYesterday(text, getCurrentTime()); }

bool LocalTimeUtil::isToday(std::string_view text, std::string_view now) {
  // Without this test two short texts that happen to be equal, such as two empty ones, would count
  // as the same day. The ten characters are compared as text and need not form a real date.
  if (kit::text::length(text) < 10 || kit::text::length(now) < 10) return false;
  return kit::text::substringTo(text, 10) == kit::text::substringTo(now, 10);
}

bool LocalTimeUtil::isYesterday(std::string_view text, std::string_view now) {
  // Compared as calendar days, not as "same month and day number one less", so the
  // last day of the previous month (or year) counts on the first of a month.
  std::optional<Day> day = dayOf(text), today = dayOf(now);
  return day && today && *day == dayBefore(*today);
}

std::string LocalTimeUtil::timeLabelKey(std::string_view text) {
  if (kit::text::length(text) < 19) return {};
  int minute = intValue(kit::text::substring(text, 14, 2));
  const int second = intValue(kit::text::substring(text, 17, 2));
  // Any seconds round the minute up: 10:05:00 stays at 5, while 10:05:01 goes to 6. A minute of 59
  // can thus become 60.
  if (second > 0) ++minute;
  if (minute == 60) {
    // Carry into the next hour so the bucket names a real minute, the one a message
    // at the full hour also belongs to.
    std::optional<Day> day = dayOf(text);
    std::optional<int> hour = digitsAt(text, 11, 2);
    // When the date or hour does not read as a real one, the carry is skipped and the key is built
    // below with the minute as it stands.
    if (day && hour && *hour < 24) {
      int h = *hour + 1;
      if (h == 24) {
        h = 0;
        // For 2015-02-28 23:59:59 the hour wraps to 0, day 29 exceeds 28, and the key becomes
        // "2015-03-01 00:0".
        if (++day->day > kit::calendar::daysInMonth(day->year, day->month)) {
          day->day = 1;
          if (++day->month > 12) {
            day->month = 1;
            ++day->year;
          }
        }
      }
      char prefix[32];
      std::snprintf(prefix, sizeof prefix, "%04d-%02d-%02d %02d:", day->year, day->month, day->day, h);
      // A single "0", because the line below writes minute 0 that way for a time at the full hour;
      // "00" would split the bucket in two.
      return std::string(prefix) + "0";
    }
  }
  return kit::text::substringTo(text, 14) + std::to_string(minute);
}

bool LocalTimeUtil::isShowTimeLabel(std::string_view text, std::string& belongToTime) {
  belongToTime = timeLabelKey(text);
  if (belongToTime.empty()) return false;
  // Ask before storing the message itself: once it is stored, its own bucket is found and the
  // answer is true.
  return sqliteADO::isHaveExistedShowtimeLabelMsg(belongToTime);
}

}  // namespace hl
