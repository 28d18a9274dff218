/*
 * Checks the time texts, the day tests and the minute buckets, mostly through tables of inputs and
 * expected answers. The day tests get a fixed current time, so ends of months and years can be
 * tried on any date; the clock forms are only asked about the present. Tests that depend on a time
 * zone set the process default and have it restored by their fixture. The label tests put messages
 * into a store for a signed-in user and look for their buckets.
 */
#include "ui/LocalTimeUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "kit/foundation/Date.h"
#include "kit/foundation/UserDefaults.h"
#include "store/StoreTestSupport.h"
#include "ui/NSDateParser.h"

namespace hl {
namespace {

// The default time zone belongs to the whole process. Restoring it in TearDown works even when an
// ASSERT leaves the test early, so later tests do not inherit it.
class ProcessTimeZone : public ::testing::Test {
 protected:
  void TearDown() override { kit::TimeZone::setDefault(""); }
};

TEST(LocalTimeUtilTest, TodayAndYesterdayAcrossMonthsAndYears) {
  struct Case {
    const char* now;
    const char* text;
    bool today;
    bool yesterday;
  };
  const Case cases[] = {
      {"2015-03-05 10:00:00", "2015-03-05 00:00:01", true, false},
      {"2015-03-05 10:00:00", "2015-03-05 23:59:59", true, false},
      {"2015-03-05 10:00:00", "2015-03-04 23:59:59", false, true},
      {"2015-03-05 10:00:00", "2015-03-04 00:00:00", false, true},
      {"2015-03-05 10:00:00", "2015-02-04 10:00:00", false, false},
      {"2015-03-05 10:00:00", "2015-03-03 10:00:00", false, false},
      {"2015-03-05 10:00:00", "2014-03-04 10:00:00", false, false},
      // The last day of the previous month is yesterday on the first of a month…
      {"2015-03-01 08:00:00", "2015-02-28 20:00:00", false, true},
      {"2016-03-01 08:00:00", "2016-02-29 20:00:00", false, true},
      {"2016-03-01 08:00:00", "2016-02-28 20:00:00", false, false},
      {"2015-05-01 00:00:00", "2015-04-30 23:59:59", false, true},
      {"2015-03-01 08:00:00", "2015-03-00 08:00:00", false, false},  // no such day
      // …and the last day of the year on New Year's Day.
      {"2016-01-01 00:00:01", "2015-12-31 23:59:59", false, true},
      {"2016-01-01 00:00:01", "2016-12-31 23:59:59", false, false},
      {"2016-01-01 00:00:01", "2015-01-31 23:59:59", false, false},
      // Texts too short or not dates are neither.
      {"2015-03-05 10:00:00", "2015-03-0", false, false},
      {"2015-03-05 10:00:00", "", false, false},
      {"2015-03-05 10:00:00", "abcd-ef-gh 10:00:00", false, false},
  };
  for (const Case& c : cases) {
    // Names the failing pair in the output, since the expectations share two lines for the whole
    // table.
    SCOPED_TRACE(std::string(c.now) + " / " + c.text);
    EXPECT_EQ(LocalTimeUtil::isToday(c.text, c.now), c.today);
    EXPECT_EQ(LocalTimeUtil::isYesterday(c.text, c.now), c.yesterday);
  }
}

TEST(LocalTimeUtilTest, TheClockFormsAnswerForNow) {
  const std::string now = LocalTimeUtil::getCurrentTime();
  // The clock may tick over between two reads; one of them is today.
  const std::string nowAgain = LocalTimeUtil::getCurrentTime();
  EXPECT_TRUE(LocalTimeUtil::isToday(now) || LocalTimeUtil::isToday(nowAgain));
  // If midnight passes after the first read, that text may rightly be yesterday's, so the check
  // fails only when both are.
  EXPECT_FALSE(LocalTimeUtil::isYesterday(now) && LocalTimeUtil::isYesterday(nowAgain));
}

TEST(LocalTimeUtilTest, MinuteBuckets) {
  struct Case {
    const char* time;
    const char* key;
  };
  // The minute loses its leading zero because it is written as a number, while the hour keeps its
  // own because it is copied: 09:09:59 gives "09:10", and 10:05:00 gives "10:5".
  const Case cases[] = {
      {"2015-03-05 10:05:00", "2015-03-05 10:5"},
      {"2015-03-05 10:05:01", "2015-03-05 10:6"},
      {"2015-03-05 09:09:59", "2015-03-05 09:10"},
      {"2015-03-05 10:00:00", "2015-03-05 10:0"},
      {"2015-03-05 10:58:30", "2015-03-05 10:59"},
      {"2015-03-05 10:59:00", "2015-03-05 10:59"},
      // The last minute of an hour belongs to the next hour, never to ":60".
      {"2015-03-05 10:59:30", "2015-03-05 11:0"},
      {"2015-03-05 23:59:01", "2015-03-06 00:0"},
      {"2015-02-28 23:59:59", "2015-03-01 00:0"},
      {"2016-02-28 23:59:59", "2016-02-29 00:0"},
      {"2015-12-31 23:59:59", "2016-01-01 00:0"},
      // Too short to carry seconds: no bucket.
      {"2015-03-05 10:05", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    EXPECT_EQ(LocalTimeUtil::timeLabelKey(c.time), c.key);
  }
}

TEST_F(ProcessTimeZone, CurrentTextsFollowTheDeviceTimeZone) {
  // A fixed zone makes the result independent of the machine the test runs on.
  kit::TimeZone::setDefault("Asia/Shanghai");
  const std::string time = LocalTimeUtil::getCurrentTime();
  ASSERT_EQ(time.size(), 19u);
  // Reads the text back into an instant, so the comparison with the clock covers the zone as well
  // as the digits.
  std::optional<kit::Date> parsed = Parser::dateWithString(time);
  ASSERT_TRUE(parsed);
  // The text drops fractions of a second and the clock moves on between the calls, so a small gap
  // is allowed. Writing the time in UTC and reading it as Shanghai time would be eight hours out.
  EXPECT_LT(std::fabs(parsed->sinceEpoch - kit::Date::now().sinceEpoch), 2.0);

  const std::string day = LocalTimeUtil::getCurrentDay();
  ASSERT_EQ(day.size(), 8u);
  // The zone is named here, so the day text, which relies on the default, is compared with one
  // that does not.
  EXPECT_EQ(day, kit::DateFormatter("yyyyMMdd", "Asia/Shanghai").format(*parsed));
}

TEST_F(ProcessTimeZone, EpochTextsAreReadInUtc) {
  // A zone other than UTC makes a mix-up visible: in New York 1425549600 would read 05:00:00
  // instead of 10:00:00.
  kit::TimeZone::setDefault("America/New_York");
  struct Case {
    const char* seconds;
    const char* time;
  };
  // Reading stops at the first character that is not a digit, so ".9" and "xyz" are dropped and
  // "abc" leaves 0. The sign is kept, so "-1" is the second before 1970.
  const Case cases[] = {
      {"0", "1970-01-01 00:00:00"},
      {"abc", "1970-01-01 00:00:00"},
      {"", "1970-01-01 00:00:00"},
      {"1425549600", "2015-03-05 10:00:00"},
      {"1425549600.9", "2015-03-05 10:00:00"},
      {"  1425549600xyz", "2015-03-05 10:00:00"},
      {"-1", "1969-12-31 23:59:59"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(LocalTimeUtil::getLocalTimeWith(c.seconds), c.time);
  }
  // A number beyond any calendar gives no text rather than a crash.
  LocalTimeUtil::getLocalTimeWith("99999999999999999999999");
}

TEST(LocalTimeUtilTest, CurrentMonthPrefersTheChosenYearAndMonth) {
  kit::UserDefaults& defaults = kit::UserDefaults::standard();
  // The standard defaults are shared, and a pair left over from elsewhere would win over the
  // clock, so both keys are cleared first.
  defaults.removeObjectForKey("KEY_SELECTED_YEAR");
  defaults.removeObjectForKey("KEY_SELECTED_MONTH");
  const std::string month = LocalTimeUtil::getCurrentMonth();
  EXPECT_EQ(month.size(), 6u);
  // With no choice stored the month comes from the clock, and "yyyyMM" has to equal the first six
  // characters of "yyyyMMdd".
  EXPECT_EQ(month, LocalTimeUtil::getCurrentDay().substr(0, 6));

  defaults.setString("KEY_SELECTED_YEAR", "2014");
  EXPECT_EQ(LocalTimeUtil::getCurrentMonth().size(), 6u);  // one of the two alone is not enough
  defaults.setString("KEY_SELECTED_MONTH", "09");
  EXPECT_EQ(LocalTimeUtil::getCurrentMonth(), "201409");
  // Cleared again so that later tests get the clock's month.
  defaults.removeObjectForKey("KEY_SELECTED_YEAR");
  defaults.removeObjectForKey("KEY_SELECTED_MONTH");
}

// The time-label decision against the store's chat messages.
class TimeLabelTest : public testing::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    signIn("1001");
  }
  // Returns void because ASSERT_TRUE needs a void function. A failed insert ends only this helper;
  // the calling test goes on and is reported as failed.
  static void store(const std::string& id, const std::string& time) {
    ADTChatMessage message;
    message.m_strMsgId = id;
    message.m_chatId = "2002";
    message.m_strMessageBody = "hi";
    message.m_isFromSelf = 1;
    message.m_strTime = time;
    ASSERT_TRUE(sqliteADO::insertMessage(message));
  }
};

TEST_F(TimeLabelTest, OnlyTheFirstMessageOfABucketGetsALabel) {
  std::string key;
  // Nothing is stored yet, so the answer is false, but the bucket is written all the same. The
  // call itself stores nothing; the message has to be added separately.
  EXPECT_FALSE(LocalTimeUtil::isShowTimeLabel("2015-03-05 10:05:30", key));
  EXPECT_EQ(key, "2015-03-05 10:6");
  store("1", "2015-03-05 10:05:30");

  // 10:05:59 rounds up to minute 6, as the stored 10:05:30 does, so the bucket is found. 10:06:01
  // below rounds up to 7, which no message has.
  EXPECT_TRUE(LocalTimeUtil::isShowTimeLabel("2015-03-05 10:05:59", key));
  EXPECT_EQ(key, "2015-03-05 10:6");
  EXPECT_FALSE(LocalTimeUtil::isShowTimeLabel("2015-03-05 10:06:01", key));
  EXPECT_EQ(key, "2015-03-05 10:7");
}

TEST_F(TimeLabelTest, TheLastMinuteOfAnHourSharesTheFullHoursBucket) {
  // Minute 59 with 30 seconds rounds up to 60 and carries to "11:0", the bucket that 11:00:00 has
  // without any rounding.
  store("1", "2015-03-05 10:59:30");
  std::string key;
  EXPECT_TRUE(LocalTimeUtil::isShowTimeLabel("2015-03-05 11:00:00", key));
  EXPECT_EQ(key, "2015-03-05 11:0");
}

TEST_F(TimeLabelTest, AShortTimeAlwaysShowsALabel) {
  // Starts out filled to show that the call overwrites the old text even when it returns early.
  std::string key = "stale";
  EXPECT_FALSE(LocalTimeUtil::isShowTimeLabel("10:05", key));
  EXPECT_EQ(key, "");
}

}  // namespace
}  // namespace hl
