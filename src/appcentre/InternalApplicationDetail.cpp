/*
 * Builds the detail record and the answer around it from JSON, adding the detail's own keys to
 * those of the list record.
 */
#include "appcentre/InternalApplicationDetail.h"

#include "platform/DecodeFromDict.h"

namespace hl {

InternalApplicationDetail InternalApplicationDetail::fromDict(const kit::Json& dictionary) {
  InternalApplicationDetail detail;
  // Has to run first: the assignments below replace appVersion and sourceId, and a later call
  // could overwrite them again.
  detail.encodeFromDictionary(dictionary);
  detail.appImg = DecodeFromDict::fromDict(dictionary, "appImg");
  detail.CPName = DecodeFromDict::fromDict(dictionary, "cpname");
  detail.appVersion = DecodeFromDict::fromDict(dictionary, "version");
  detail.updateDate = DecodeFromDict::fromDict(dictionary, "updateDate");
  detail.fileSize = DecodeFromDict::fromDict(dictionary, "fileSize");
  detail.compatibilit = DecodeFromDict::fromDict(dictionary, "compatibilit");
  detail.tollType = DecodeFromDict::fromDict(dictionary, "tollType");
  detail.sourceId = DecodeFromDict::fromDict(dictionary, "sourceId");
  return detail;
}

InternalAppDetailRet InternalAppDetailRet::fromDict(const kit::Json& answer) {
  InternalAppDetailRet ret;
  ret.readRetAndMsg(answer);
  ret.user_type = DecodeFromDict::fromDict(answer, "user_type");
  // The pointer is tested before its kind. Any other "data" leaves ret.data unset, and the page
  // then keeps the record it has.
  if (const kit::Json* data = DecodeFromDict::objectFrom(answer, "data"); data && data->is_object()) {
    ret.data = InternalApplicationDetail::fromDict(*data);
  }
  return ret;
}

}  // namespace hl
