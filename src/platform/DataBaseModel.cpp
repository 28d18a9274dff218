#include "platform/DataBaseModel.h"

#include "platform/Description.h"

namespace hl {
namespace {

const kit::Json* valueFor(const kit::Json& dictionary, std::string_view key) {
  if (!dictionary.is_object()) return nullptr;
  auto it = dictionary.find(key);
  return it == dictionary.end() ? nullptr : &*it;
}

}  // namespace

std::optional<std::string> DictStringForKey(const kit::Json& dictionary, std::string_view key) {
  const kit::Json* value = valueFor(dictionary, key);
  if (!value) return std::nullopt;
  if (value->is_string()) return value->get<std::string>();
  return description::number(*value);
}

const kit::Json* DictArrayForKey(const kit::Json& dictionary, std::string_view key) {
  const kit::Json* value = valueFor(dictionary, key);
  return value && value->is_array() ? value : nullptr;
}

void DataBaseModel::encodeFromDictionary(const kit::Json& dictionary) {
  if (dictionary.is_object()) decodeFields(dictionary);
}

void DataBaseModel::decodeFields(const kit::Json&) {}

std::string DataBaseModel::textFor(const kit::Json& dictionary, std::string_view key) {
  return DictStringForKey(dictionary, key).value_or(std::string());
}

}  // namespace hl
