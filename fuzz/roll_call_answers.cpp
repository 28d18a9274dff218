// The roll call's answers from the school platform: the children to call, a day's
// roll call and a month's days, and the upload and confirmation answers. Any JSON at
// all must give an answer object, never a crash; a list holds exactly the answer
// list's elements. The children read back are written out again as the roll call the
// teacher confirms, which must stay valid JSON with one item per child whatever
// their ids and states hold.
#include <cstddef>
#include <cstdint>

#include "attendance/RollCallAnswers.h"
#include "attendance/RollCallMarks.h"
#include "kit/foundation/Json.h"

namespace {

std::size_t rollCallFuzzListSize(const kit::Json& object, const char* key) {
  if (!object.is_object() || !object.contains(key) || !object[key].is_array()) return 0;
  return object[key].size();
}

void rollCallFuzzDataText(const hl::RollCallStudentList& children) {
  const std::string text = hl::RollCallMarks::dataText(children);
  const kit::Json back = kit::Json::parse(text, nullptr, false);
  if (back.is_discarded() || !back.is_array() || back.size() != children.size()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kit::Json answer = kit::Json::parse(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size,
                                      nullptr, false);
  if (answer.is_discarded()) return 0;

  const hl::GetKaoqinMembersRet members = hl::GetKaoqinMembersRet::fromDict(answer);
  if (members.data.size() != rollCallFuzzListSize(answer, "data")) __builtin_trap();
  rollCallFuzzDataText(members.data);

  const kit::Json payload = answer.is_object() && answer.contains("data") ? answer["data"] : kit::Json();
  const hl::GetKaoqinByDateRet day = hl::GetKaoqinByDateRet::fromDict(answer);
  if (day.data.kqList.size() != rollCallFuzzListSize(payload, "kqList")) __builtin_trap();
  rollCallFuzzDataText(day.data.kqList);
  const hl::GetKaoqinByMonthRet month = hl::GetKaoqinByMonthRet::fromDict(answer);
  if (month.data.kqList.size() != rollCallFuzzListSize(payload, "kqList")) __builtin_trap();

  (void)hl::SendPicRet::fromDict(answer);
  (void)hl::CreateKaoqinRet::fromDict(answer);
  return 0;
}
