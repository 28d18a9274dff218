// A text of the chat's older socket protocol: any input gives an action code of 4
// ("message"), 6 ("hb") or none, never a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "chat/ChatReturnedData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::optional<std::int32_t> action = hl::chatbridge::actionTypeOfReturnedData(text);
  if (action && *action != hl::chatbridge::kActionMessage && *action != hl::chatbridge::kActionHeartbeat) {
    __builtin_trap();
  }
  return 0;
}
