/*
 * Reads the month record's fields from an answer's dictionary and stores each day record both in
 * the list and under its day.
 */
#include "attendance/CheckInDataModel.h"

namespace hl {

void CheckInDataModel::decodeFields(const kit::Json& dictionary) {
  todayDate = DictStringForKey(dictionary, "today");
  displayKqState = textFor(dictionary, "displayKqState");
  displayKqPhoto = textFor(dictionary, "displayKqPhoto");
  kqList.clear();
  if (const kit::Json* list = DictArrayForKey(dictionary, "kqList")) {
    for (const kit::Json& element : *list) {
      // Entries that are not objects are skipped, so one bad entry does not lose the others.
      if (!element.is_object()) continue;
      KqListDataModelDTO record;
      record.encodeFromDictionary(element);
      kqList.push_back(record);
      kqListDic[record.day] = record;
    }
  }
}

}  // namespace hl
