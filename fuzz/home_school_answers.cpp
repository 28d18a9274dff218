// The answers the two home-school tabs read: the advertisement list, today's
// homework, the parent's message page and a class's roll call of a day. Any JSON must
// read without a crash; every advertisement element gives one record, and a record
// read twice from the same element is the same record.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/RollAdsDataDTO.h"
#include "attendance/GetKaoqinByDateClient.h"
#include "kit/foundation/Json.h"
#include "messages/HomeworkListOutboxListDTO.h"
#include "messages/LatestOneMessageDTO.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const kit::Json answer = kit::Json::parse(bytes, nullptr, false);
  if (answer.is_discarded()) return 0;
  const kit::Json list = answer.is_object() ? answer.value("data", kit::Json()) : kit::Json();
  if (list.is_array()) {
    std::size_t ads = 0;
    for (const kit::Json& element : list) {
      hl::RollAdsDataDTO first, second;
      first.encodeFromDictionary(element);
      second.encodeFromDictionary(element);
      if (!(first == second)) __builtin_trap();
      ++ads;
      hl::HomeworkListOutboxListDTO row;
      row.encodeFromDictionary(element);
    }
    if (ads != list.size()) __builtin_trap();
  }
  hl::LatestOneMessageDTO today;
  today.encodeFromDictionary(list.is_object() ? list : kit::Json::object());
  const hl::GetKaoqinByDateRet rollCall = hl::GetKaoqinByDateRet::fromDict(answer);
  (void)rollCall;
  return 0;
}
