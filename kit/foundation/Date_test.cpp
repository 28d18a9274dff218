/*
 * Checks date formatting, parsing and calendar arithmetic against fixed instants whose local
 * readings are written out by hand. Most cases name their zone explicitly, so results don't depend
 * on the machine; the default-zone case changes process-wide state, which the fixture puts back.
 * Expected values come from tables or from plain arithmetic on seconds, so ICU's answers are
 * compared with independent ones. The last test reads the wall clock and derives its other
 * instants from it.
 */
#include "kit/foundation/Date.h"

#include <gtest/gtest.h>

#include <string>

namespace kit {
namespace {

constexpr double kHour = 3600;
// Elapsed seconds, not a calendar day: adding it keeps the local hour only where the zone's offset
// doesn't change in between.
constexpr double kDay = 24 * kHour;
// 2014-01-02 03:04:05 UTC, a Thursday; 11:04:05 in Shanghai.
const Date kInstant{1388631845};

// Restores the process default zone after tests that change it.
class DateTest : public ::testing::Test {
 protected:
  // Runs even when an ASSERT ends the test early, so a zone set halfway through can't leak into
  // later tests in the same process.
  void TearDown() override { TimeZone::setDefault(""); }
};

TEST_F(DateTest, SameInstantInTwoZones) {
  struct Case {
    const char* pattern;
    const char* utc;
    const char* shanghai;
  };
  const Case cases[] = {
      {"yyyy-MM-dd HH:mm:ss", "2014-01-02 03:04:05", "2014-01-02 11:04:05"},
      {"yyyyMMddHHmmss", "20140102030405", "20140102110405"},
      {"yyyyMM", "201401", "201401"},
      {"yyyy-MM-dd", "2014-01-02", "2014-01-02"},
      {"MM-dd", "01-02", "01-02"},
      {"HH:mm", "03:04", "11:04"},
      {"h:mm a", "3:04 上午", "11:04 上午"},
      {"yyyy年M月d日 EEEE", "2014年1月2日 星期四", "2014年1月2日 星期四"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    // No locale is passed, so the zh_CN default applies; that is why the "a" pattern expects 上午.
    EXPECT_EQ(DateFormatter(c.pattern, "UTC").format(kInstant), c.utc);
    EXPECT_EQ(DateFormatter(c.pattern, "Asia/Shanghai").format(kInstant), c.shanghai);
  }
  // Late in the UTC evening it is already the next day, month and year in Shanghai.
  Date newYear{1388534400 - 1800};  // 2013-12-31 23:30 UTC
  // 1800 seconds before midnight is 23:30 UTC; eight hours later on the clock is 07:30 on January
  // 1.
  EXPECT_EQ(DateFormatter("yyyy-MM-dd HH:mm", "UTC").format(newYear), "2013-12-31 23:30");
  EXPECT_EQ(DateFormatter("yyyy-MM-dd HH:mm", "Asia/Shanghai").format(newYear), "2014-01-01 07:30");
}

TEST_F(DateTest, TheSameTextNamesInstantsEightHoursApart) {
  DateFormatter utc("yyyy-MM-dd HH:mm:ss", "UTC");
  DateFormatter shanghai("yyyy-MM-dd HH:mm:ss", "Asia/Shanghai");
  auto a = utc.parse("2014-01-02 03:04:05");
  auto b = shanghai.parse("2014-01-02 03:04:05");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(*a, kInstant);
  // 03:04:05 in Shanghai is 19:04:05 UTC the day before, so the Shanghai reading is the earlier
  // instant and the difference is +28800. Whole seconds are exact in a double, so plain equality
  // works.
  EXPECT_EQ(a->sinceEpoch - b->sinceEpoch, 8 * kHour);
}

// Fields a pattern lacks take ICU's defaults: "HH:mm" lands on 1970-01-01 and "yyyyMM" on the
// first of the month. Formatting with the same pattern reads back just the fields it has, so the
// text still matches. The .250 case survives the trip through milliseconds because a quarter
// second is exact in binary.
TEST_F(DateTest, ParseThenFormatRoundTrips) {
  const char* texts[][2] = {
      {"yyyy-MM-dd HH:mm:ss", "2015-03-08 02:30:00"},  // a time New York skips is fine elsewhere
      {"yyyy-MM-dd HH:mm:ss", "2016-02-29 23:59:59"},
      {"yyyyMMddHHmmss", "19991231235959"},
      {"yyyy-MM-dd", "2000-01-01"},
      {"yyyyMM", "201412"},
      {"HH:mm", "00:00"},
      {"yyyy-MM-dd HH:mm:ss.SSS", "2014-01-02 03:04:05.250"},
  };
  for (const char* zone : {"UTC", "Asia/Shanghai"}) {
    for (const auto& t : texts) {
      SCOPED_TRACE(std::string(zone) + " " + t[1]);
      DateFormatter formatter(t[0], zone);
      auto parsed = formatter.parse(t[1]);
      // Must be an ASSERT: the next line dereferences the optional.
      ASSERT_TRUE(parsed);
      EXPECT_EQ(formatter.format(*parsed), t[1]);
    }
  }
}

// Rejection happens at different points. Empty text returns before ICU is asked; month 13 or
// February 30 fails because the formatter is not lenient; "2014-01-01junk" parses as far as index
// 10 of 14 and is refused by the comparison with the input's length.
TEST_F(DateTest, StrictParsingRejectsWhatDoesNotMatchWhole) {
  const char* rejected[][2] = {
      {"yyyy-MM-dd", "2014-13-01"},
      {"yyyy-MM-dd", "2014-02-30"},
      {"yyyy-MM-dd", "2014-01-01junk"},
      {"yyyy-MM-dd", "2014-01-01 "},
      {"yyyy-MM-dd", "2014/01/01"},
      {"yyyy-MM-dd", ""},
      {"yyyy-MM-dd HH:mm:ss", "2014-01-01"},
      {"yyyy-MM-dd HH:mm:ss", "2014-01-01 12:00"},
      {"yyyy-MM-dd HH:mm:ss", "2014-01-01 24:00:00"},
      {"yyyy-MM-dd HH:mm:ss", "2014-01-01 12:60:00"},
      {"yyyy-MM-dd HH:mm:ss", "abcd-ef-gh ij:kl:mn"},
      {"yyyyMMddHHmmss", "2014010203040x"},
      {"HH:mm", "9:5x"},
  };
  for (const auto& r : rejected) {
    EXPECT_FALSE(DateFormatter(r[0], "UTC").parse(r[1])) << r[0] << " / \"" << r[1] << "\"";
  }
  // Invalid UTF-8 neither matches nor crashes.
  EXPECT_FALSE(DateFormatter("yyyy-MM-dd", "UTC").parse("2014-01-0\xff"));
}

TEST_F(DateTest, WeekdayNames) {
  const char* full[] = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
  const char* shortNames[] = {"周日", "周一", "周二", "周三", "周四", "周五", "周六"};
  const char* english[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  DateFormatter eeee("EEEE", "Asia/Shanghai");
  DateFormatter eee("EEE", "Asia/Shanghai");
  DateFormatter en("EEEE", "Asia/Shanghai", "en_US");
  // 2014-01-05 was a Sunday; noon in Shanghai.
  Date sunday{1388894400};
  for (int i = 0; i < 7; ++i) {
    Date day{sunday.sinceEpoch + i * kDay};
    EXPECT_EQ(eeee.format(day), full[i]);
    EXPECT_EQ(eee.format(day), shortNames[i]);
    EXPECT_EQ(en.format(day), english[i]);
    // The index counts from Sunday 0 while weekday counts from Sunday 1, hence i + 1.
    EXPECT_EQ(calendar::components(day, "Asia/Shanghai").weekday, i + 1);
  }
}

TEST_F(DateTest, FormattersFollowTheProcessDefaultZone) {
  // One formatter is kept across both changes of default on purpose: its stored zone name stays
  // empty and is resolved again at each call, which swaps the ICU zone when the resolved name
  // differs.
  DateFormatter formatter("yyyy-MM-dd HH:mm:ss");  // no zone of its own
  TimeZone::setDefault("Asia/Shanghai");
  EXPECT_EQ(TimeZone::defaultName(), "Asia/Shanghai");
  EXPECT_EQ(formatter.format(kInstant), "2014-01-02 11:04:05");
  EXPECT_EQ(calendar::components(kInstant).hour, 11);

  TimeZone::setDefault("UTC");
  EXPECT_EQ(formatter.format(kInstant), "2014-01-02 03:04:05");
  // An empty optional never equals a Date, so a failed parse fails here without a separate check.
  EXPECT_EQ(formatter.parse("2014-01-02 03:04:05"), kInstant);

  // A zone of its own wins over the default; an unknown name leaves the default alone.
  EXPECT_EQ(DateFormatter("HH:mm", "Asia/Shanghai").format(kInstant), "11:04");
  TimeZone::setDefault("Mars/Olympus_Mons");
  EXPECT_EQ(TimeZone::defaultName(), "UTC");

  TimeZone::setDefault("");
  // The machine's zone varies, so just its presence is checked; detection falls back to "UTC" and
  // the name is never empty.
  EXPECT_FALSE(TimeZone::defaultName().empty());
}

TEST_F(DateTest, ComponentsAndBack) {
  auto c = calendar::components(kInstant, "Asia/Shanghai");
  EXPECT_EQ(c.year, 2014);
  EXPECT_EQ(c.month, 1);
  EXPECT_EQ(c.day, 2);
  EXPECT_EQ(c.hour, 11);
  EXPECT_EQ(c.minute, 4);
  EXPECT_EQ(c.second, 5);
  EXPECT_EQ(c.weekday, 5);  // Thursday
  EXPECT_EQ(calendar::dateFrom(c, "Asia/Shanghai"), kInstant);
  // The same fields read as UTC: 11:04:05 UTC is eight hours after 11:04:05 in Shanghai.
  EXPECT_EQ(calendar::dateFrom(c, "UTC"), Date{kInstant.sinceEpoch + 8 * kHour});

  // Out-of-range fields roll over as the platform's calendar did.
  auto dayZero = calendar::dateFrom({2016, 3, 0, 12, 0, 0}, "UTC");
  ASSERT_TRUE(dayZero);
  EXPECT_EQ(DateFormatter("yyyy-MM-dd", "UTC").format(*dayZero), "2016-02-29");
  // Months are passed to ICU counted from 0, so 13 becomes 12, one past December, and rolls into
  // January 2015.
  auto month13 = calendar::dateFrom({2014, 13, 1, 0, 0, 0}, "UTC");
  ASSERT_TRUE(month13);
  EXPECT_EQ(DateFormatter("yyyy-MM-dd", "UTC").format(*month13), "2015-01-01");
}

TEST_F(DateTest, DayArithmeticAcrossMonthAndYearEnds) {
  const std::string utc = "UTC";
  DateFormatter parse("yyyy-MM-dd HH:mm", utc);
  // Dereferences without checking, so each text given to it must match the pattern in full.
  auto at = [&](const char* text) { return *parse.parse(text); };
  struct Case {
    const char* from;
    const char* to;
    int days;
  };
  // clang-format off
  const Case cases[] = {
      {"2014-12-31 23:59", "2015-01-01 00:01", 1},
      {"2015-01-01 00:01", "2014-12-31 23:59", -1},
      {"2014-01-31 12:00", "2014-02-01 08:00", 1},
      {"2016-02-28 12:00", "2016-03-01 12:00", 2},  // leap year
      {"2015-02-28 12:00", "2015-03-01 12:00", 1},
      {"2014-01-01 00:00", "2014-01-01 23:59", 0},
      {"2014-01-01 00:00", "2015-01-01 00:00", 365},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " → " + c.to);
    EXPECT_EQ(calendar::daysBetween(at(c.from), at(c.to), utc), c.days);
    EXPECT_EQ(calendar::isSameDay(at(c.from), at(c.to), utc), c.days == 0);
  }
  EXPECT_EQ(calendar::startOfDay(at("2015-01-01 00:01"), utc), at("2015-01-01 00:00"));

  // 15:30 and 16:30 UTC on New Year's Eve: one day in UTC, two in Shanghai.
  Date a{1420039800}, b{1420039800 + kHour};
  EXPECT_TRUE(calendar::isSameDay(a, b, "UTC"));
  EXPECT_FALSE(calendar::isSameDay(a, b, "Asia/Shanghai"));
  // Shanghai reads these as 23:30 and 00:30, so one hour apart counts as one day.
  EXPECT_EQ(calendar::daysBetween(a, b, "Asia/Shanghai"), 1);

  // 2000 and 1900 pin the century rule: divisible by 400 is a leap year, by 100 alone is not.
  // Months 0 and 13 give 0.
  const int months[][3] = {{2016, 2, 29},  {2015, 2, 28}, {2000, 2, 29}, {1900, 2, 28}, {2015, 4, 30},
                           {2015, 12, 31}, {2015, 1, 31}, {2015, 0, 0},  {2015, 13, 0}};
  for (const auto& m : months) EXPECT_EQ(calendar::daysInMonth(m[0], m[1]), m[2]) << m[0] << "-" << m[1];
}

TEST_F(DateTest, DaylightSavingDaysStillCountAsOne) {
  const std::string ny = "America/New_York";
  Date before{1425747600};   // 2015-03-07 12:00 EST
  Date springs{1425830400};  // 2015-03-08 12:00 EDT, a 23-hour day
  Date after{1425916800};    // 2015-03-09 12:00 EDT
  EXPECT_EQ(after.sinceEpoch - before.sinceEpoch, 47 * kHour);
  // Dividing 47 hours by 24 would truncate to 1; subtracting Julian day numbers gives 2.
  EXPECT_EQ(calendar::daysBetween(before, after, ny), 2);
  EXPECT_EQ(calendar::daysBetween(before, springs, ny), 1);

  Date midnight = calendar::startOfDay(springs, ny);
  EXPECT_EQ(DateFormatter("yyyy-MM-dd HH:mm:ss", ny).format(midnight), "2015-03-08 00:00:00");
  // Midnight on the 8th is 05:00 UTC, still on winter time; midnight on the 9th is 04:00 UTC, so
  // 23 hours lie between.
  EXPECT_EQ(calendar::startOfDay(after, ny).sinceEpoch - midnight.sinceEpoch, 23 * kHour);

  Date falls{1446397200};  // 2015-11-01 12:00 EST, a 25-hour day
  Date fallMidnight = calendar::startOfDay(falls, ny);
  // Starting from noon, 24 hours more is safely inside November 2, whatever the length of the day
  // before.
  Date nextMidnight = calendar::startOfDay(Date{falls.sinceEpoch + kDay}, ny);
  EXPECT_EQ(nextMidnight.sinceEpoch - fallMidnight.sinceEpoch, 25 * kHour);
  EXPECT_EQ(calendar::daysBetween(fallMidnight, nextMidnight, ny), 1);
  // 23:30 on the long day is still that day, though 24.5 hours after its midnight.
  EXPECT_TRUE(calendar::isSameDay(fallMidnight, Date{fallMidnight.sinceEpoch + 24.5 * kHour}, ny));
}

TEST_F(DateTest, TodayAndYesterday) {
  for (const char* zone : {"UTC", "Asia/Shanghai", "America/New_York"}) {
    SCOPED_TRACE(zone);
    Date today = calendar::startOfDay(Date::now(), zone);
    EXPECT_TRUE(calendar::isToday(Date::now(), zone));
    EXPECT_TRUE(calendar::isToday(today, zone));
    EXPECT_FALSE(calendar::isYesterday(today, zone));
    // One second before midnight falls in yesterday however long that day was; subtracting kDay
    // would assume 24 hours.
    Date lastSecondOfYesterday{today.sinceEpoch - 1};
    EXPECT_FALSE(calendar::isToday(lastSecondOfYesterday, zone));
    EXPECT_TRUE(calendar::isYesterday(lastSecondOfYesterday, zone));
    Date startOfYesterday = calendar::startOfDay(lastSecondOfYesterday, zone);
    EXPECT_TRUE(calendar::isYesterday(startOfYesterday, zone));
    // A second before yesterday began is two calendar days back, and isYesterday accepts a
    // difference of exactly 1.
    EXPECT_FALSE(calendar::isYesterday(Date{startOfYesterday.sinceEpoch - 1}, zone));
  }
}

}  // namespace
}  // namespace kit
