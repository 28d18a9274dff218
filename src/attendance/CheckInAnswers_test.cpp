// The check-in answer readers: a broken answer of thousands of rows gives a page no
// more than it can ever have to show, the first rows in answer order; a sound one
// comes through whole.
#include "attendance/CheckInAnswers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace hl::checkin {
namespace {

// All swipes share one day, and "recordDate" holds the running number, so each record can be told
// from its neighbours.
kit::Json checkInSwipes(std::size_t count, const std::string& day) {
  kit::Json swipes = kit::Json::array();
  for (std::size_t i = 0; i < count; ++i)
    swipes.push_back({{"recordDay", day}, {"recordType", "0"}, {"recordDate", std::to_string(i)}});
  return swipes;
}

// "recordCount" is a number here and not a text, so the expected "(1)" also shows that numbers are
// turned into text when read.
kit::Json checkInChildren(std::size_t count) {
  kit::Json children = kit::Json::array();
  for (std::size_t i = 0; i < count; ++i)
    children.push_back({{"studentName", "学生" + std::to_string(i)}, {"recordCount", 1}, {"studentId", i}});
  return children;
}

TEST(CheckInAnswers, AMonthTakesAtMostItsDaysAndADayItsSwipes) {
  struct Case {
    const char* name;
    std::size_t dayLists, swipesPerDay;
    std::size_t wantDays, wantSwipes;
  };
  // The first case stays under both limits and must come through whole; each of the others breaks
  // one limit, so a failure points to the cut that is missing.
  const Case cases[] = {
      {"a sound month", 30, 3, 30, 3},
      {"100 000 day lists", 100000, 1, kDayListsPerMonth, 1},
      {"a day of 20 000 swipes", 2, 20000, 2, kSwipesPerDay},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit::Json days = kit::Json::array();
    // Each day list is named after its position. With 100000 lists cut to 31 the last one kept
    // must be "30", which would fail if the cut took other rows than the first.
    for (std::size_t i = 0; i < c.dayLists; ++i) days.push_back(checkInSwipes(c.swipesPerDay, std::to_string(i)));
    MonthSwipes month = readMonth({{"ret", 0}, {"recordList", days}});
    ASSERT_EQ(month.days.size(), c.wantDays);
    EXPECT_EQ(month.firsts.size(), c.wantDays);
    EXPECT_EQ(month.days.front().size(), c.wantSwipes);
    EXPECT_EQ(month.days.back().front()["recordDay"], std::to_string(c.wantDays - 1));  // the first, in order
    // A single child's day has the same limit as a day within a month, so the same expected number
    // applies.
    EXPECT_EQ(readSwipes({{"recordList", checkInSwipes(c.swipesPerDay, "1")}}).size(), c.wantSwipes);
  }
}

// 40 children pass unchanged and 10000 are cut to 300. Both lists get the same children, so a
// limit applied to only one of them shows up.
TEST(CheckInAnswers, AClassDayTakesAtMostAClassOfChildren) {
  for (std::size_t count : {std::size_t{40}, std::size_t{10000}}) {
    SCOPED_TRACE(count);
    const std::size_t want = std::min(count, kChildrenPerClass);
    ClassDay day = readClassDay({{"noRecordList", checkInChildren(count)}, {"recordList", checkInChildren(count)}});
    EXPECT_EQ(day.unsignList.size(), want);
    EXPECT_EQ(day.signList.size(), want);
    EXPECT_EQ(day.studentDetailArr.size(), want);
    EXPECT_EQ(day.signList.front(), "学生0(1)");
  }
}

}  // namespace
}  // namespace hl::checkin
