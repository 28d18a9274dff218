#pragma once
// A plain calendar date with its own Gregorian arithmetic and the "yyyyMMdd" text.
// A value: every step returns a new date and leaves this one as it is. The daily
// roll call takes today's date from it; the grid month calendar lays its days out
// with it. Safe on any thread.
#include <string>

#include "kit/foundation/Date.h"

namespace hl {

class SimpleDate {
 public:
  SimpleDate() = default;
  // initWithYear:Month:Day: — computes weekDay and monthDayNum.
  SimpleDate(long year, long month, long day);
  // initWithDate: — the year, month and day of `date` in the default time zone.
  explicit SimpleDate(kit::Date date);

  long year = 0;         // e.g. 2015
  long month = 0;        // 1 to 12
  long day = 0;          // 1 to the month's day count
  long weekDay = 0;      // 0 Sunday … 6 Saturday
  long monthDayNum = 0;  // days of the month

  // "%4ld%02ld%02ld" of year, month and day.
  std::string dayString() const;
  long getWeekDay() const;
  // Zeller's congruence, 0 = Sunday.
  static long zellerFormula(long year, long month, long day);
  bool leapYear() const;
  long calculateMonthDayNum() const;

  SimpleDate lastDay() const;
  SimpleDate nextDay() const;
  // The day is lowered to the new month's day count when it exceeds it.
  SimpleDate lastMonth() const;
  SimpleDate nextMonth() const;
  // 29 February always becomes 28 February.
  SimpleDate lastYear() const;
  SimpleDate nextYear() const;
  bool equalsTo(const SimpleDate& other) const;

  // The step operations: each fills `out` from this date.
  void normalDayDecrease(SimpleDate& out) const;
  void normalDayIncrease(SimpleDate& out) const;
  // `out` holds the new year; month and day follow the year rule.
  void doWithYearChange(SimpleDate& out) const;
};

}  // namespace hl
