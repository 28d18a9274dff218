#include "app/BPushModel.h"

#include <limits>

#include "platform/Envelope.h"

namespace hl {
namespace {

// A payload value as the platform read it into a text: texts as they are, numbers as
// their decimal text, a boolean as 1 or 0; anything else (or nothing) is "".
std::string textOf(const kit::Json& payload, const char* key) {
  auto it = payload.find(key);
  if (it == payload.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_boolean()) return it->get<bool>() ? "1" : "0";
  if (it->is_number()) return it->dump();
  return {};
}

std::int32_t int32Of(const kit::Json& payload, const char* key) {
  long long value = envelope::code(payload, key);
  if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

}  // namespace

BPushModel BPushModel::getModel(const kit::Json& payload) {
  BPushModel m;
  if (!payload.is_object()) return m;
  m.type = int32Of(payload, "type");
  m.opentype = int32Of(payload, "opentype");
  m.title = textOf(payload, "title");
  m.content = textOf(payload, "content");
  m.org = textOf(payload, "org");
  m.time = textOf(payload, "time");
  m.icon = textOf(payload, "icon");
  m.url = textOf(payload, "url");
  m.src_id = textOf(payload, "src_id");
  m.sub_id = textOf(payload, "sub_id");
  m.sub_type = textOf(payload, "sub_type");
  return m;
}

BPushModel BPushModel::getModelWithTypeAndSubType(long type, const std::string& andSubType) {
  return getModel(kit::Json{{"type", std::to_string(type)}, {"sub_type", andSubType}});
}

}  // namespace hl
