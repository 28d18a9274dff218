#pragma once
// Reading the three card check-in answers into what the pages show: the parent's
// month (its day lists and the first swipe of each day, which the calendar marks),
// the swipes of one day among them, the teacher's class day (the names without a
// swipe, "name(count)" of those with swipes, and the child records) and one child's
// swipes. Outside bytes: anything that is not the expected shape reads as empty.
// A page takes no more rows from one answer than it can ever have to show (a month's
// days, a day's swipes, a class's children): a broken answer of thousands of rows
// would otherwise hold the main thread while the page builds a view for each. What
// is left out is logged. Plain functions; any thread.
#include <cstddef>
#include <string>
#include <vector>

#include "kit/foundation/Json.h"

namespace hl::checkin {

// The most rows a page takes from one answer.
inline constexpr std::size_t kDayListsPerMonth = 31;
inline constexpr std::size_t kSwipesPerDay = 100;
inline constexpr std::size_t kChildrenPerClass = 300;

struct MonthSwipes {
  kit::Json days = kit::Json::array();    // the answer's "recordList" as it came (bounded)
  kit::Json firsts = kit::Json::array();  // the first record of each non-empty day list
};
MonthSwipes readMonth(const kit::Json& answer);

// The last day list whose first record's "recordDay" is `day` ("yyyyMMdd"); empty
// when none.
kit::Json swipesOfDay(const kit::Json& days, const std::string& day);

struct ClassDay {
  std::vector<std::string> unsignList;  // "studentName" of "noRecordList"
  std::vector<std::string> signList;    // "%@(%@)" of name and count
  kit::Json studentDetailArr = kit::Json::array();  // "recordList" as it came (bounded)
  // How many children each list of the answer held, kept or not: the headers count
  // the class, not the part of it a page shows.
  std::size_t unsignListed = 0;
  std::size_t signListed = 0;
};
ClassDay readClassDay(const kit::Json& answer);

// "recordList" of a child's day; empty when missing.
kit::Json readSwipes(const kit::Json& answer);

// "ret" read as a long integer, as the pages read it (missing: 0).
long readRet(const kit::Json& answer);

}  // namespace hl::checkin
