/*
 * Does calendar arithmetic on a plain year, month and day. The three-part constructor also works
 * out the weekday and the month's length, so the stepping methods build their result through it
 * instead of changing fields in place. Steps by day cross month and year ends; steps by month or
 * year shorten the day when the target month lacks it.
 */
#include "attendance/SimpleDate.h"

#include <cstdio>
#include <cstdlib>

namespace hl {

SimpleDate::SimpleDate(long year_, long month_, long day_) : year(year_), month(month_), day(day_) {
  weekDay = getWeekDay();
  monthDayNum = calculateMonthDayNum();
}

SimpleDate::SimpleDate(kit::Date date) {
  // The day's parts in the local calendar (grids make one per cell: no formatter each).
  const kit::calendar::Components c = kit::calendar::components(date);
  *this = SimpleDate(c.year, c.month, c.day);
}

std::string SimpleDate::dayString() const {
  char text[64];
  // Month and day are padded with zeros: 5 March 2024 gives "20240305".
  std::snprintf(text, sizeof text, "%4ld%02ld%02ld", year, month, day);
  return text;
}

long SimpleDate::getWeekDay() const { return zellerFormula(year, month, day); }

// Zeller's congruence, shifted so that 0 is Sunday. January and February count as months 13 and 14
// of the year before: 1 January 2024 uses m = 13, y = 2023, the sum is 29, and 29 % 7 = 1, a
// Monday.
long SimpleDate::zellerFormula(long year, long month, long day) {
  long m = month, y = year;
  if (month == 1 || month == 2) {
    m = month + 12;
    y = year - 1;
  }
  const long c = y / 100;
  const long k = y - 100 * c;
  // The century term can push the sum below zero, and % would then give a negative result. 1 March
  // 2000 sums to -25, is raised to 3 and gives Wednesday.
  long w = day + (13 * (m + 1)) / 5 + y + k / 4 + y / 400 - 102 * c - 1;
  while (w < 0) w += 7;
  return w % 7;
}

bool SimpleDate::leapYear() const {
  // Century years need 400 as a divisor: 2000 is a leap year, 1900 is not.
  if (year % 100 == 0) return year % 400 == 0;
  return year % 4 == 0;
}

long SimpleDate::calculateMonthDayNum() const {
  switch (month) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12:
      return 31;
    case 2:
      return leapYear() ? 29 : 28;
    default:
      return 30;
  }
}

void SimpleDate::normalDayDecrease(SimpleDate& out) const {
  if (day != 1) {
    out = SimpleDate(year, month, day - 1);
    return;
  }
  // Reached on the first of a month. The cases are grouped by the length of the month before, so 1
  // March 2024 goes to 29 February.
  switch (month) {
    case 1:
      out = SimpleDate(year - 1, 12, 31);
      break;
    case 3:
      out = SimpleDate(year, 2, leapYear() ? 29 : 28);
      break;
    case 2: case 4: case 6: case 8: case 9: case 11:
      out = SimpleDate(year, month - 1, 31);
      break;
    default:  // May, July, October, December
      out = SimpleDate(year, month - 1, 30);
      break;
  }
}

void SimpleDate::normalDayIncrease(SimpleDate& out) const {
  // December is left out because its last day changes the year and is tested first below.
  const bool lastOfMonth =
      ((month == 1 || month == 3 || month == 5 || month == 7 || month == 8 || month == 10) && day == 31) ||
      (month == 2 && day == (leapYear() ? 29 : 28)) ||
      ((month == 4 || month == 6 || month == 9 || month == 11) && day == 30);
  if (month == 12 && day == 31) {
    out = SimpleDate(year + 1, 1, 1);
  } else if (lastOfMonth) {
    out = SimpleDate(year, month + 1, 1);
  } else {
    out = SimpleDate(year, month, day + 1);
  }
}

void SimpleDate::doWithYearChange(SimpleDate& out) const {
  // `out.year` is the new year; the month and the day come from this date.
  const long newYear = out.year;
  // The year must be read from out before this overwrites it. 29 February 2024 becomes 28 February
  // 2025; the years next to a leap year are never leap years themselves.
  out = SimpleDate(newYear, month, month == 2 && day == 29 ? 28 : day);
}

SimpleDate SimpleDate::lastDay() const {
  SimpleDate out;
  normalDayDecrease(out);
  return out;
}

SimpleDate SimpleDate::nextDay() const {
  SimpleDate out;
  normalDayIncrease(out);
  return out;
}

SimpleDate SimpleDate::lastMonth() const {
  const long newYear = month == 1 ? year - 1 : year, newMonth = month == 1 ? 12 : month - 1;
  // The first of the target month is built just for its length. 31 March 2024 finds 29 days in
  // February and becomes 29 February.
  const long count = SimpleDate(newYear, newMonth, 1).monthDayNum;
  return SimpleDate(newYear, newMonth, day > count ? count : day);
}

SimpleDate SimpleDate::nextMonth() const {
  const long newYear = month == 12 ? year + 1 : year, newMonth = month == 12 ? 1 : month + 1;
  const long count = SimpleDate(newYear, newMonth, 1).monthDayNum;
  // The shortened day is not remembered: 31 January 2023 goes to 28 February, and lastMonth from
  // there gives 28 January.
  return SimpleDate(newYear, newMonth, day > count ? count : day);
}

SimpleDate SimpleDate::lastYear() const {
  SimpleDate out;
  out.year = year - 1;
  doWithYearChange(out);
  return out;
}

SimpleDate SimpleDate::nextYear() const {
  SimpleDate out;
  out.year = year + 1;
  doWithYearChange(out);
  return out;
}

bool SimpleDate::equalsTo(const SimpleDate& other) const {
  // Weekday and month length are derived from these three, so they need no comparing.
  return year == other.year && month == other.month && day == other.day;
}

}  // namespace hl
