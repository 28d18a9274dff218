// The card check-in answers: the parent's month (day lists and their first swipes),
// the swipes of one day, the teacher's class day, one child's swipes, and the month
// record of `data` with its day records. Any JSON at all must read without a crash;
// the first swipes are one per non-empty day list, the class day gives one
// "name(count)" per child record, and the month record holds every dictionary of
// "kqList" with one entry by day for each distinct day.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "attendance/CheckInAnswers.h"
#include "attendance/CheckInDataModel.h"
#include "kit/foundation/Json.h"
#include "platform/DataBaseModel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kit::Json answer = kit::Json::parse(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size,
                                      nullptr, false);
  if (answer.is_discarded()) return 0;

  const hl::checkin::MonthSwipes month = hl::checkin::readMonth(answer);
  std::size_t lists = 0;
  for (const kit::Json& day : month.days) lists += day.is_array() && !day.empty() ? 1 : 0;
  if (month.firsts.size() != lists) __builtin_trap();
  for (const kit::Json& first : month.firsts) {
    const kit::Json found = hl::checkin::swipesOfDay(month.days, hl::DictStringForKey(first, "recordDay").value_or(""));
    if (!found.is_array()) __builtin_trap();
  }
  (void)hl::checkin::swipesOfDay(answer, "20150407");

  const hl::checkin::ClassDay day = hl::checkin::readClassDay(answer);
  if (day.signList.size() != day.studentDetailArr.size()) __builtin_trap();
  if (!hl::checkin::readSwipes(answer).is_array()) __builtin_trap();
  (void)hl::checkin::readRet(answer);

  hl::CheckInDataModel model;
  model.encodeFromDictionary(answer.is_object() && answer.contains("data") ? answer["data"] : answer);
  std::set<std::string> days;
  for (const auto& record : model.kqList) days.insert(record.day);
  if (model.kqListDic.size() != days.size()) __builtin_trap();
  return 0;
}
