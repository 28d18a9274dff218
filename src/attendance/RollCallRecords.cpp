/*
 * Turns the dictionaries of a roll-call answer into records. Texts are read through
 * DecodeFromDict::fromDict and lists through objectFrom, and a list's elements are built by the
 * element type's own fromDict. An answer of an unexpected shape is not reported: it ends as empty
 * texts and empty lists, so callers look at the content.
 */
#include "attendance/RollCallRecords.h"

#include "platform/DecodeFromDict.h"

namespace hl {

std::shared_ptr<RollCallStudentInfo> RollCallStudentInfo::fromDict(const kit::Json& dict) {
  auto info = std::make_shared<RollCallStudentInfo>();
  info->name = DecodeFromDict::fromDict(dict, "name");
  info->phone = DecodeFromDict::fromDict(dict, "phone");
  info->state = DecodeFromDict::fromDict(dict, "state");
  info->reason = DecodeFromDict::fromDict(dict, "reason");
  // The literal text "null" becomes "", so it reads the same as a reason that was not sent.
  if (info->reason == "null") info->reason.clear();
  info->studentid = DecodeFromDict::fromDict(dict, "id");
  return info;
}

RollCallStudentList rollCallStudentsFrom(const kit::Json& dict, const char* key) {
  RollCallStudentList out;
  const kit::Json* list = DecodeFromDict::objectFrom(dict, key);
  // One check covers a missing key and a value of another type, such as a text or an object.
  if (!list || !list->is_array()) return out;
  out.reserve(list->size());
  // Elements are not filtered: one that is no dictionary still gives a row with every text "".
  for (const kit::Json& element : *list) out.push_back(RollCallStudentInfo::fromDict(element));
  return out;
}

RollCallDayInfo RollCallDayInfo::fromDict(const kit::Json& dict) {
  RollCallDayInfo info;
  info.today = DecodeFromDict::fromDict(dict, "today");
  info.displayKqCount = DecodeFromDict::fromDict(dict, "displayKqCount");
  info.displayKqQj = DecodeFromDict::fromDict(dict, "displayKqQj");
  info.displayKqQq = DecodeFromDict::fromDict(dict, "displayKqQq");
  info.displayKqPhoto = DecodeFromDict::fromDict(dict, "displayKqPhoto");
  info.kqList = rollCallStudentsFrom(dict, "kqList");
  return info;
}

RollCallDayBrief RollCallDayBrief::fromDict(const kit::Json& dict) {
  // The values are matched by position, so their order must stay that of the struct's members.
  return {DecodeFromDict::fromDict(dict, "kqDate"), DecodeFromDict::fromDict(dict, "kqStatus")};
}

RollCallMonthInfo RollCallMonthInfo::fromDict(const kit::Json& dict) {
  RollCallMonthInfo info;
  info.today = DecodeFromDict::fromDict(dict, "today");
  info.displayKqCount = DecodeFromDict::fromDict(dict, "displayKqCount");
  info.displayKqQj = DecodeFromDict::fromDict(dict, "displayKqQj");
  info.displayKqQq = DecodeFromDict::fromDict(dict, "displayKqQq");
  info.displayKqPhoto = DecodeFromDict::fromDict(dict, "displayKqPhoto");
  const kit::Json* list = DecodeFromDict::objectFrom(dict, "kqList");
  if (list && list->is_array()) {
    for (const kit::Json& element : *list) info.kqList.push_back(RollCallDayBrief::fromDict(element));
  }
  return info;
}

}  // namespace hl
