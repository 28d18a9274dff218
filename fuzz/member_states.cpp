// The recipient state answers of a sent message (delivery channels, read and reply
// states) and the phone texts and send times they carry. Any JSON must give rows,
// never a crash; a read row is "read" exactly when its flag is "1"; a month key is
// six characters or none; a dialable phone holds only digits after an optional "+".
#include <cstddef>
#include <cstdint>
#include <string>

#include "kit/foundation/Json.h"
#include "messages/MemberStateRecords.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string key = hl::memberstate::monthKey(bytes);
  if (!key.empty() && key.size() < 6) __builtin_trap();
  if (hl::memberstate::isDialable(bytes)) {
    for (std::size_t i = bytes[0] == '+' ? 1 : 0; i < bytes.size(); ++i) {
      if (bytes[i] < '0' || bytes[i] > '9') __builtin_trap();
    }
  }
  kit::Json answer = kit::Json::parse(bytes, nullptr, false);
  if (answer.is_discarded()) return 0;
  for (const auto& row : hl::memberstate::readStates(answer)) {
    if (row.isreaded != (row.flag == "1") || row.isSelected) __builtin_trap();
  }
  (void)hl::memberstate::sendStates(answer);
  hl::ReadStatusDTO status;
  status.encodeFromDictionary(answer);
  return 0;
}
