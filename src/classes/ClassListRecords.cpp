#include "classes/ClassListRecords.h"

#include "platform/DataBaseModel.h"

namespace hl {
namespace {

std::string waitAuditText(const kit::Json& dictionary, const char* key) {
  return DictStringForKey(dictionary, key).value_or(std::string());
}

}  // namespace

void ClassWaitAuditListDTO::encodeFromDictionary(const kit::Json& d) {
  applyReason = waitAuditText(d, "applyReason");
  waitAuditPersonImage = waitAuditText(d, "picture");
  waitAuditPersonType = waitAuditText(d, "type");
  waitAuditPersonUesrId = waitAuditText(d, "userId");
  waitAuditPersonUserName = waitAuditText(d, "userName");
}

void AllClassWaitAuditListDTO::encodeFromDictionary(const kit::Json& d) {
  ClassWaitAuditListDTO::encodeFromDictionary(d);
  classroomId = waitAuditText(d, "classroomId");
  classroomName = waitAuditText(d, "classroomName");
}

}  // namespace hl
