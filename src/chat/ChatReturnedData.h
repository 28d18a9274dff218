#pragma once
// The action code a text of the older socket protocol carries: a JSON object whose
// "type" is "message" (4) or "hb", the heartbeat (6). Anything else (another type,
// not an object, not JSON) carries none. Any thread; never throws.
#include <cstdint>
#include <optional>
#include <string_view>

namespace hl::chatbridge {

inline constexpr std::int32_t kActionConnect = 0;
inline constexpr std::int32_t kActionMessage = 4;
inline constexpr std::int32_t kActionHeartbeat = 6;

std::optional<std::int32_t> actionTypeOfReturnedData(std::string_view text);

}  // namespace hl::chatbridge
