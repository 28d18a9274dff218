/*
 * Parses the text as JSON and maps its type name to an action code, giving up at the first check
 * that fails.
 */
#include "chat/ChatReturnedData.h"

#include "kit/foundation/Json.h"

namespace hl::chatbridge {

std::optional<std::int32_t> actionTypeOfReturnedData(std::string_view text) {
  // With exceptions switched off, malformed text gives a discarded value, which the object check
  // then turns away.
  kit::Json data = kit::Json::parse(text.begin(), text.end(), nullptr, false);
  if (!data.is_object()) return std::nullopt;
  auto type = data.find("type");
  // Checked first because get_ref throws for a value that is not a string.
  if (type == data.end() || !type->is_string()) return std::nullopt;
  const std::string& name = type->get_ref<const std::string&>();
  if (name == "message") return kActionMessage;
  if (name == "hb") return kActionHeartbeat;
  return std::nullopt;
}

}  // namespace hl::chatbridge
