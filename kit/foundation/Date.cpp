#include "kit/foundation/Date.h"

#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>

#include "kit/foundation/Log.h"

namespace kit {
namespace {

std::mutex g_zoneMutex;
std::string g_defaultZone;  // empty: the machine's

std::string utf8(const icu::UnicodeString& s) {
  std::string out;
  s.toUTF8String(out);
  return out;
}

icu::UnicodeString unicode(std::string_view s) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
}

const std::string& machineZone() {
  static const std::string name = [] {
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::detectHostTimeZone());
    icu::UnicodeString id;
    if (zone) zone->getID(id);
    std::string text = utf8(id);
    return text.empty() || text == UCAL_UNKNOWN_ZONE_ID ? std::string("UTC") : text;
  }();
  return name;
}

bool knownZone(const std::string& name) {
  std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(unicode(name)));
  return zone && *zone != icu::TimeZone::getUnknown();
}

// The zone called `name`, or the process default when `name` is empty. An unknown
// name is logged and reads as UTC (ICU's unknown zone has no offset).
std::string resolvedZoneName(const std::string& name) { return name.empty() ? TimeZone::defaultName() : name; }

std::unique_ptr<icu::TimeZone> makeZone(const std::string& name) {
  std::string resolved = resolvedZoneName(name);
  std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(unicode(resolved)));
  if (!zone || *zone == icu::TimeZone::getUnknown()) {
    log::warning("date: unknown time zone \"", resolved, "\", using UTC");
    zone.reset(icu::TimeZone::createTimeZone("UTC"));
  }
  return zone;
}

UDate toUDate(Date date) { return date.sinceEpoch * 1000.0; }
Date fromUDate(UDate ms) { return Date{ms / 1000.0}; }

// A Gregorian calendar in `zone` set to `date`; nullptr when ICU refuses. Making a
// calendar looks up its zone and its locale's week data, which costs far more than the
// date arithmetic a caller wants (a month page asks for dozens of days): each thread
// keeps one made calendar per zone name and hands out copies of it.
std::unique_ptr<icu::Calendar> calendarAt(Date date, const std::string& zone) {
  if (!std::isfinite(date.sinceEpoch)) return nullptr;
  thread_local std::map<std::string, std::unique_ptr<icu::Calendar>> made;
  const std::string resolved = resolvedZoneName(zone);
  auto found = made.find(resolved);
  if (found == made.end()) {
    UErrorCode status = U_ZERO_ERROR;
    auto cal = std::make_unique<icu::GregorianCalendar>(makeZone(resolved).release(), status);
    if (U_FAILURE(status)) return nullptr;
    found = made.emplace(resolved, std::move(cal)).first;
  }
  std::unique_ptr<icu::Calendar> cal(found->second->clone());
  if (!cal) return nullptr;
  UErrorCode status = U_ZERO_ERROR;
  cal->setTime(toUDate(date), status);
  if (U_FAILURE(status)) return nullptr;
  return cal;
}

// The local day of `date` as a Julian day number, for day arithmetic that ignores
// how long each day was.
std::optional<int32_t> julianDay(Date date, const std::string& zone) {
  auto cal = calendarAt(date, zone);
  if (!cal) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  int32_t day = cal->get(UCAL_JULIAN_DAY, status);
  if (U_FAILURE(status)) return std::nullopt;
  return day;
}

}  // namespace

// --- Date and TimeZone ------------------------------------------------------------------

Date Date::now() {
  using namespace std::chrono;
  return Date{duration<double>(system_clock::now().time_since_epoch()).count()};
}

void TimeZone::setDefault(const std::string& ianaName) {
  if (!ianaName.empty() && !knownZone(ianaName)) {
    log::warning("date: unknown time zone \"", ianaName, "\", default left unchanged");
    return;
  }
  std::lock_guard lock(g_zoneMutex);
  g_defaultZone = ianaName;
}

std::string TimeZone::defaultName() {
  {
    std::lock_guard lock(g_zoneMutex);
    if (!g_defaultZone.empty()) return g_defaultZone;
  }
  return machineZone();
}

// --- DateFormatter ------------------------------------------------------------------------

// ICU formatters change their calendar while they work, so each one is used under
// its own lock. The zone is applied per call because a formatter without a zone of
// its own follows the process default, which tests change.
struct DateFormatter::Engine {
  std::mutex mutex;
  std::unique_ptr<icu::SimpleDateFormat> format;
  std::string appliedZone;

  bool prepare(const std::string& zone) {
    if (!format) return false;
    std::string resolved = resolvedZoneName(zone);
    if (resolved != appliedZone) {
      format->adoptTimeZone(makeZone(resolved).release());
      appliedZone = resolved;
    }
    return true;
  }
};

DateFormatter::DateFormatter(std::string pattern, std::string timeZone, std::string locale)
    : m_pattern(std::move(pattern)),
      m_timeZone(std::move(timeZone)),
      m_locale(std::move(locale)),
      m_engine(std::make_shared<Engine>()) {
  UErrorCode status = U_ZERO_ERROR;
  auto format = std::make_unique<icu::SimpleDateFormat>(unicode(m_pattern), icu::Locale(m_locale.c_str()), status);
  if (U_FAILURE(status)) {
    log::warning("date: bad date pattern \"", m_pattern, "\": ", u_errorName(status));
    return;
  }
  // Strict: no out-of-range fields, no skipped whitespace, no numbers for names.
  format->setLenient(false);
  m_engine->format = std::move(format);
}

std::string DateFormatter::format(Date date) const {
  if (!m_engine || !std::isfinite(date.sinceEpoch)) return {};
  std::lock_guard lock(m_engine->mutex);
  if (!m_engine->prepare(m_timeZone)) return {};
  icu::UnicodeString out;
  m_engine->format->format(toUDate(date), out);
  return utf8(out);
}

std::optional<Date> DateFormatter::parse(std::string_view text) const {
  if (!m_engine || text.empty()) return std::nullopt;
  icu::UnicodeString input = unicode(text);
  std::lock_guard lock(m_engine->mutex);
  if (!m_engine->prepare(m_timeZone)) return std::nullopt;
  icu::ParsePosition position(0);
  UDate ms = m_engine->format->parse(input, position);
  if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) return std::nullopt;
  return fromUDate(ms);
}

// --- Calendar -----------------------------------------------------------------------------

namespace calendar {

Components components(Date date, const std::string& timeZone) {
  Components c;
  auto cal = calendarAt(date, timeZone);
  if (!cal) return c;
  UErrorCode status = U_ZERO_ERROR;
  c.year = cal->get(UCAL_YEAR, status);
  c.month = cal->get(UCAL_MONTH, status) + 1;
  c.day = cal->get(UCAL_DATE, status);
  c.hour = cal->get(UCAL_HOUR_OF_DAY, status);
  c.minute = cal->get(UCAL_MINUTE, status);
  c.second = cal->get(UCAL_SECOND, status);
  c.weekday = cal->get(UCAL_DAY_OF_WEEK, status);  // ICU numbers Sunday 1 as well
  if (U_FAILURE(status)) return Components{};
  return c;
}

std::optional<Date> dateFrom(const Components& c, const std::string& timeZone) {
  UErrorCode status = U_ZERO_ERROR;
  icu::GregorianCalendar cal(makeZone(timeZone).release(), status);
  if (U_FAILURE(status)) return std::nullopt;
  // Lenient, as the platform's calendar was: day 0 is the last day of the month
  // before, month 13 the January after.
  cal.setLenient(true);
  cal.clear();
  cal.set(c.year, c.month - 1, c.day, c.hour, c.minute, c.second);
  UDate ms = cal.getTime(status);
  if (U_FAILURE(status)) return std::nullopt;
  return fromUDate(ms);
}

Date startOfDay(Date date, const std::string& timeZone) {
  auto cal = calendarAt(date, timeZone);
  if (!cal) return date;
  cal->set(UCAL_HOUR_OF_DAY, 0);
  cal->set(UCAL_MINUTE, 0);
  cal->set(UCAL_SECOND, 0);
  cal->set(UCAL_MILLISECOND, 0);
  UErrorCode status = U_ZERO_ERROR;
  UDate ms = cal->getTime(status);
  return U_FAILURE(status) ? date : fromUDate(ms);
}

bool isSameDay(Date a, Date b, const std::string& timeZone) {
  auto dayA = julianDay(a, timeZone);
  auto dayB = julianDay(b, timeZone);
  return dayA && dayB && *dayA == *dayB;
}

bool isToday(Date date, const std::string& timeZone) { return isSameDay(date, Date::now(), timeZone); }

bool isYesterday(Date date, const std::string& timeZone) { return daysBetween(date, Date::now(), timeZone) == 1; }

int daysBetween(Date from, Date to, const std::string& timeZone) {
  auto dayFrom = julianDay(from, timeZone);
  auto dayTo = julianDay(to, timeZone);
  if (!dayFrom || !dayTo) return 0;
  return *dayTo - *dayFrom;
}

int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

}  // namespace calendar
}  // namespace kit
