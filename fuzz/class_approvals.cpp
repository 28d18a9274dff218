// The class screens' readers of platform and class-server answers: the applications
// waiting for approval (one class's "data", every class's "data2"), and the class
// server's class list turned into stored class groups. Any JSON at all must give
// records, never a crash; a filled record has every text; a class group comes only
// from a dictionary with a 32-bit decimal id and keeps it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "classes/ClassListRecords.h"
#include "kit/foundation/Json.h"

namespace {

void classApprovalsRows(const kit::Json& rows) {
  if (!rows.is_array()) return;
  for (const kit::Json& row : rows) {
    hl::AllClassWaitAuditListDTO all;
    all.encodeFromDictionary(row);
    if (!all.classroomName || !all.waitAuditPersonType || !all.applyReason) __builtin_trap();
    hl::ClassWaitAuditListDTO one;
    one.encodeFromDictionary(row);
    if (one.waitAuditPersonUesrId != all.waitAuditPersonUesrId) __builtin_trap();
    const auto group = hl::classGroupFromListElement(row, "http://pictures/");
    if (group) {
      if (!row.is_object() || group->m_strGroupId.empty()) __builtin_trap();
      if (group->m_strClassPicture.rfind("http://pictures/", 0) != 0) __builtin_trap();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kit::Json answer = kit::Json::parse(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size,
                                      nullptr, false);
  if (answer.is_discarded()) return 0;
  if (answer.is_object()) {
    for (const char* key : {"data", "data2"}) {
      if (answer.contains(key)) classApprovalsRows(answer[key]);
    }
  }
  classApprovalsRows(answer);
  return 0;
}
