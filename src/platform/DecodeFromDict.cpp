/*
 * Looks up a key in an answer dictionary and, in fromDict, turns the value into text, with "" when
 * there is nothing to show.
 */
#include "platform/DecodeFromDict.h"

#include "platform/Description.h"

namespace hl::DecodeFromDict {

const kit::Json* objectFrom(const kit::Json& object, std::string_view Forkey) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(Forkey);
  return it == object.end() ? nullptr : &*it;
}

std::string fromDict(const kit::Json& object, std::string_view Forkey) {
  const kit::Json* value = objectFrom(object, Forkey);
  if (!value) return {};
  std::string text = description::text(*value);
  // One comparison covers both a null, printed as "<null>", and a text that reads the same.
  return text == "<null>" ? std::string() : text;
}

}  // namespace hl::DecodeFromDict
