/*
 * Picks the known lists out of a check-in answer, cuts each to its limit and derives the texts and
 * first records a page needs. All lists are cut through checkInFirst, while the class totals are
 * taken from the full list beforehand. A missing list leaves its part of the result empty, so
 * callers need no check of their own.
 */
#include "attendance/CheckInAnswers.h"

#include "platform/DataBaseModel.h"
#include "platform/Envelope.h"

namespace hl::checkin {
namespace {

// The first `limit` entries of `list`, a copy the page keeps (logged when there
// were more).
kit::Json checkInFirst(const kit::Json& list, std::size_t limit, const char* what) {
  const AnswerRows rows = DictArrayFirstRows(&list, limit, what);
  return kit::Json(rows.begin(), rows.end());
}

}  // namespace

MonthSwipes readMonth(const kit::Json& answer) {
  MonthSwipes month;
  const kit::Json* list = DictArrayForKey(answer, "recordList");
  if (!list) return month;
  month.days = checkInFirst(*list, kDayListsPerMonth, "check-in day lists for a month");
  for (kit::Json& day : month.days) {
    // Such an entry stays in `days` but adds nothing to `firsts`, so the two can differ in length
    // and must not be matched by index.
    if (!day.is_array() || day.empty()) continue;
    if (day.size() > kSwipesPerDay) day = checkInFirst(day, kSwipesPerDay, "check-in swipes for a day");
    month.firsts.push_back(day.front());
  }
  return month;
}

// The search does not stop at a match, so a later list for the same day replaces an earlier one. A
// first record without "recordDay" reads as an empty text.
kit::Json swipesOfDay(const kit::Json& days, const std::string& day) {
  kit::Json found = kit::Json::array();
  if (!days.is_array()) return found;
  for (const kit::Json& list : days) {
    if (!list.is_array() || list.empty()) continue;
    if (DictStringForKey(list.front(), "recordDay").value_or("") == day) found = list;
  }
  return found;
}

ClassDay readClassDay(const kit::Json& answer) {
  ClassDay day;
  if (const kit::Json* missing = DictArrayForKey(answer, "noRecordList")) {
    // Counted before the cut: with 10000 children listed this stays 10000 while the names stop at
    // 300.
    day.unsignListed = missing->size();
    for (const kit::Json& child : checkInFirst(*missing, kChildrenPerClass, "children without a check-in swipe"))
      day.unsignList.push_back(DictStringForKey(child, "studentName").value_or(""));
  }
  if (const kit::Json* swiped = DictArrayForKey(answer, "recordList")) {
    day.signListed = swiped->size();
    day.studentDetailArr = checkInFirst(*swiped, kChildrenPerClass, "children with check-in swipes");
    // Built from the cut list, with one text per child even when the name is missing, so
    // signList[i] belongs to studentDetailArr[i].
    for (const kit::Json& child : day.studentDetailArr)
      day.signList.push_back(DictStringForKey(child, "studentName").value_or("") + "(" +
                             DictStringForKey(child, "recordCount").value_or("") + ")");
  }
  return day;
}

kit::Json readSwipes(const kit::Json& answer) {
  const kit::Json* list = DictArrayForKey(answer, "recordList");
  return list ? checkInFirst(*list, kSwipesPerDay, "check-in swipes for a day") : kit::Json::array();
}

long readRet(const kit::Json& answer) {
  return static_cast<long>(envelope::code(answer, "ret"));
}

}  // namespace hl::checkin
