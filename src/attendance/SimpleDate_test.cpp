/*
 * Checks the date arithmetic against fixed calendar facts, against a table of single steps with
 * their expected text, and by walking from 1900 to 2100 beside kit's own calendar. Results are
 * mostly compared through dayString, which covers year, month and day; the derived weekDay and
 * monthDayNum are checked on their own, because the text would not show a stale one.
 */
#include "attendance/SimpleDate.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/foundation/Date.h"

namespace hl {
namespace {

std::string simpleDateText(const SimpleDate& d) { return d.dayString(); }

TEST(SimpleDateTest, WeekdaysLeapYearsAndMonthLengths) {
  EXPECT_EQ(SimpleDate(2015, 4, 7).weekDay, 2);
  EXPECT_EQ(SimpleDate(2015, 2, 1).weekDay, 0);
  EXPECT_EQ(SimpleDate(2015, 8, 1).weekDay, 6);
  // 1900 and 2100 divide by 100 but not by 400, so they are common years; 2000 divides by 400 and
  // stays a leap year.
  struct Leap {
    long year;
    bool leap;
    long february;
  } leaps[] = {{2000, true, 29}, {1900, false, 28}, {2100, false, 28}, {2016, true, 29}, {2015, false, 28}};
  for (const Leap& c : leaps) {
    const SimpleDate february(c.year, 2, 1);
    EXPECT_EQ(february.leapYear(), c.leap) << c.year;
    EXPECT_EQ(february.monthDayNum, c.february) << c.year;
  }
  EXPECT_EQ(SimpleDate(2015, 4, 1).monthDayNum, 30);
  EXPECT_EQ(SimpleDate(2015, 12, 1).monthDayNum, 31);
}

TEST(SimpleDateTest, StepsAndTheirClamps) {
  struct Step {
    SimpleDate from;
    // A pointer to a const member function lets one loop run day, month and year steps alike.
    SimpleDate (SimpleDate::*step)() const;
    const char* to;
  } steps[] = {
      {SimpleDate(2015, 12, 31), &SimpleDate::nextDay, "20160101"},
      {SimpleDate(2016, 1, 1), &SimpleDate::lastDay, "20151231"},
      {SimpleDate(2016, 3, 1), &SimpleDate::lastDay, "20160229"},
      {SimpleDate(2015, 3, 1), &SimpleDate::lastDay, "20150228"},
      {SimpleDate(2015, 5, 1), &SimpleDate::lastDay, "20150430"},
      {SimpleDate(2015, 8, 1), &SimpleDate::lastDay, "20150731"},
      {SimpleDate(2016, 2, 29), &SimpleDate::nextDay, "20160301"},
      {SimpleDate(2015, 4, 30), &SimpleDate::nextDay, "20150501"},
      {SimpleDate(2015, 1, 31), &SimpleDate::nextMonth, "20150228"},
      {SimpleDate(2016, 1, 31), &SimpleDate::nextMonth, "20160229"},
      {SimpleDate(2015, 3, 31), &SimpleDate::lastMonth, "20150228"},
      {SimpleDate(2015, 1, 15), &SimpleDate::lastMonth, "20141215"},
      {SimpleDate(2015, 12, 15), &SimpleDate::nextMonth, "20160115"},
      {SimpleDate(2016, 2, 29), &SimpleDate::nextYear, "20170228"},
      {SimpleDate(2015, 3, 10), &SimpleDate::lastYear, "20140310"},
  };
  for (const Step& s : steps) {
    const SimpleDate result = (s.from.*s.step)();
    EXPECT_EQ(simpleDateText(result), s.to) << simpleDateText(s.from);
    // A step has to refresh both derived fields: nextMonth from 31 January 2015 must report 28
    // days, not January's 31.
    EXPECT_EQ(result.weekDay, SimpleDate::zellerFormula(result.year, result.month, result.day));
    EXPECT_EQ(result.monthDayNum, SimpleDate(result.year, result.month, 1).monthDayNum);
  }
  // Minus four years from 29 February 2016 gives 28 February 2012, though 2012 is a leap year.
  SimpleDate back = SimpleDate(2016, 2, 29);
  // A lowered day is not raised again: 20160229, 20150228, 20140228, 20130228, 20120228.
  for (int i = 0; i < 4; ++i) back = back.lastYear();
  EXPECT_EQ(simpleDateText(back), "20120228");
  const SimpleDate before(2015, 6, 30);
  (void)before.nextDay();
  EXPECT_EQ(simpleDateText(before), "20150630") << "a step leaves the date as it was";
}

TEST(SimpleDateTest, TextsEqualityAndTheSystemDate) {
  EXPECT_EQ(SimpleDate(2015, 4, 7).dayString(), "20150407");
  EXPECT_TRUE(SimpleDate(2015, 4, 7).equalsTo(SimpleDate(2015, 4, 7)));
  EXPECT_FALSE(SimpleDate(2015, 4, 7).equalsTo(SimpleDate(2016, 4, 7)));
  // Both texts come from this one instant, so midnight passing between two clock reads cannot make
  // them differ.
  const kit::Date now = kit::Date::now();
  EXPECT_EQ(SimpleDate(now).dayString(), kit::DateFormatter("yyyyMMdd").format(now));
}

TEST(SimpleDateTest, EveryDayFrom1900To2100AgreesWithThePlatformCalendar) {
  SimpleDate day(1900, 1, 1);
  int days = 0;
  while (day.year <= 2100) {
    kit::calendar::Components c;
    c.year = static_cast<int>(day.year);
    c.month = static_cast<int>(day.month);
    c.day = static_cast<int>(day.day);
    c.hour = 12;
    // Built and read back in UTC, so the machine's own time zone cannot move the day.
    const auto date = kit::calendar::dateFrom(c, "UTC");
    ASSERT_TRUE(date);
    const kit::calendar::Components back = kit::calendar::components(*date, "UTC");
    ASSERT_EQ(back.day, c.day) << day.dayString();
    // The platform counts weekdays from 1 for Sunday, weekDay from 0.
    ASSERT_EQ(day.weekDay, back.weekday - 1) << day.dayString();
    ASSERT_EQ(day.monthDayNum, kit::calendar::daysInMonth(c.year, c.month)) << day.dayString();
    const SimpleDate next = day.nextDay();
    // Stepping forward and back must meet again, across month and year ends too.
    ASSERT_TRUE(next.lastDay().equalsTo(day)) << day.dayString();
    day = next;
    ++days;
  }
  // 201 years of 365 days are 73365; the 49 leap days, none in 1900 or 2100, make 73414. A skipped
  // or repeated day would change the count.
  EXPECT_EQ(days, 73414);
}

}  // namespace
}  // namespace hl
