/*
 * Checks the parsing and splitting of date-time texts and the conversions between their forms,
 * from text to date and back to text. The fixture sets the default time zone before each of its
 * tests, so that a text stands for one known instant on whatever machine runs it. The check
 * against the current time compares instants alone and so needs no fixture.
 */
#include "ui/NSDateParser.h"

#include <gtest/gtest.h>

#include "kit/foundation/Date.h"
#include "ui/NSStringDate.h"

namespace hl {
namespace {

class DateTextTest : public ::testing::Test {
 protected:
  // At UTC+8, 09:07:02 local is 01:07:02 UTC, which the epoch value 1425517622 below depends on;
  // another offset would shift it.
  void SetUp() override { kit::TimeZone::setDefault("Asia/Shanghai"); }
  void TearDown() override { kit::TimeZone::setDefault(""); }
};

TEST_F(DateTextTest, ParsesAndSplitsDateTimeTexts) {
  std::optional<kit::Date> date = Parser::dateWithString("2015-03-05 09:07:02");
  ASSERT_TRUE(date);
  EXPECT_EQ(date->sinceEpoch, 1425517622);  // 01:07:02 UTC
  EXPECT_EQ(Parser::timestamp(*date), "2015-03-05 09:07:02");
  EXPECT_EQ(Parser::year(*date), "2015");
  EXPECT_EQ(Parser::month(*date), "03");
  EXPECT_EQ(Parser::day(*date), "05");
  EXPECT_EQ(Parser::hour(*date), "09");
  EXPECT_EQ(Parser::minute(*date), "07");
  EXPECT_EQ(Parser::second(*date), "02");
}

TEST_F(DateTextTest, TextsThatDoNotMatchGiveNoDate) {
  // Besides missing fields, this covers wrong separators, one trailing space, month 13 and letters
  // in the year.
  for (const char* text : {"", "2015-03-05", "2015-03-05 09:07", "2015/03/05 09:07:02", "2015-03-05 09:07:02 ",
                           "2015-13-05 09:07:02", "xxxx-03-05 09:07:02"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(Parser::dateWithString(text));
  }
  // Time fields that the pattern lacks come out as zero, so a date alone reads as midnight.
  std::optional<kit::Date> compact = Parser::dateWithString("20150305", "yyyyMMdd");
  ASSERT_TRUE(compact);
  EXPECT_EQ(Parser::timestamp(*compact), "2015-03-05 00:00:00");
  EXPECT_FALSE(Parser::dateWithString("2015-03-05", "yyyyMMdd"));
}

TEST_F(DateTextTest, MissingSeparatorsGiveNoField) {
  EXPECT_FALSE(Parser::monthOf("20150305"));
  EXPECT_FALSE(Parser::dayOf("2015-03"));
  EXPECT_FALSE(Parser::hourOf("2015-03-05"));
  EXPECT_FALSE(Parser::secondOf("09:07"));
  EXPECT_EQ(Parser::yearOf("2015-03"), "2015");
}

TEST_F(DateTextTest, LaterThan2000) {
  EXPECT_TRUE(Parser::laterThan2000(*Parser::dateWithString("2000-01-01 00:00:01")));
  EXPECT_FALSE(Parser::laterThan2000(*Parser::dateWithString("2000-01-01 00:00:00")));
  EXPECT_FALSE(Parser::laterThan2000(*Parser::dateWithString("1999-12-31 23:59:59")));
}

TEST(GreaterThanTodayTest, CountsWholeSecondsAhead) {
  const double now = kit::Date::now().sinceEpoch;
  // Half a second ahead is no whole second yet; the 2 second case leaves slack for the time that
  // passes after `now` is read.
  EXPECT_FALSE(Parser::kj_greaterThanToday(kit::Date{now + 0.5}));
  EXPECT_TRUE(Parser::kj_greaterThanToday(kit::Date{now + 2}));
  EXPECT_FALSE(Parser::kj_greaterThanToday(kit::Date{now - 2}));
}

TEST_F(DateTextTest, CompactAndChineseForms) {
  EXPECT_EQ(Date::mixtureToStandard("20150305090702"), "2015-03-05 09:07:02");
  EXPECT_FALSE(Date::mixtureToStandard("2015030509070"));
  EXPECT_FALSE(Date::mixtureToStandard("201503050907021"));
  EXPECT_EQ(Date::standardToMixture("2015-03-05 09:07:02"), "20150305090702");
  EXPECT_EQ(Date::addYearMonthDayCnChars("2015-03-05 09:07:02"), "2015年03月05日 09:07:02");
  EXPECT_FALSE(Date::addYearMonthDayCnChars("2015-03-05"));
  // Lengths count UTF-16 units, not bytes.
  EXPECT_EQ(Date::addYearMonthDayCnChars("2015年03月05 09:07:02"), "2015年03月05日 09:07:02");

  kit::Date afternoon = *Parser::dateWithString("2015-03-05 15:07:02");
  // 15 o'clock is 03 on the 12-hour clock, with nothing to tell it from the early morning.
  EXPECT_EQ(Date::stringFromDate(afternoon), "2015-03-05 03:07:02");
}

}  // namespace
}  // namespace hl
