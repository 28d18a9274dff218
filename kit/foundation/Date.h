#pragma once
// Dates as the platform's date formatter and calendar handled them: a point in time
// (seconds since 1970, fractional), formatted and parsed with Unicode patterns in a
// time zone. Default time zone: the machine's; settable for the whole process
// (tests) and per formatter.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kit {

using TimeInterval = double;  // seconds

struct Date {
  TimeInterval sinceEpoch = 0;
  static Date now();  // wall clock
  friend bool operator==(const Date&, const Date&) = default;
  friend auto operator<=>(const Date&, const Date&) = default;
};

// A time zone by IANA name ("Asia/Shanghai", "UTC"); empty means the process default.
class TimeZone {
 public:
  static void setDefault(const std::string& ianaName);  // "" = the machine's
  static std::string defaultName();
};

// Unicode date patterns: y yyyy, M MM MMM(1..12 as "1月".. in zh) , d dd, H HH,
// h hh, m mm, s ss, SSS, a, E EEE EEEE (weekday names; Chinese with locale "zh_CN":
// "星期一"/"周一"), literal text in 'quotes'. Parsing is strict: the whole text
// must match, or nullopt. Without a time zone of its own, a formatter follows the
// process default at each call. Copies share one formatter; safe on any thread.
class DateFormatter {
 public:
  explicit DateFormatter(std::string pattern, std::string timeZone = {}, std::string locale = "zh_CN");
  std::string format(Date date) const;
  std::optional<Date> parse(std::string_view text) const;

 private:
  struct Engine;  // the ICU formatter behind a lock

  std::string m_pattern, m_timeZone, m_locale;
  std::shared_ptr<Engine> m_engine;
};

// Calendar helpers in a time zone (empty = default).
namespace calendar {
struct Components {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  int weekday = 0;  // 1 = Sunday … 7 = Saturday, as the platform numbered them
};
Components components(Date date, const std::string& timeZone = {});
std::optional<Date> dateFrom(const Components& c, const std::string& timeZone = {});
Date startOfDay(Date date, const std::string& timeZone = {});
bool isSameDay(Date a, Date b, const std::string& timeZone = {});
bool isToday(Date date, const std::string& timeZone = {});
bool isYesterday(Date date, const std::string& timeZone = {});
// Whole calendar days from `from` to `to` (negative when `to` is earlier): the
// midnights between their days, so 23:00 to 01:00 the next day is 1, and a day
// that daylight saving shortens still counts as one.
int daysBetween(Date from, Date to, const std::string& timeZone = {});
int daysInMonth(int year, int month);  // 0 for a month outside 1…12
}  // namespace calendar

}  // namespace kit
