/*
 * Reads single values out of parsed answers and fills records from them. Unexpected shapes become
 * ordinary results: a receiver that is no dictionary, a missing key or a wrong type gives nullopt,
 * nullptr, an empty range or an empty text. encodeFromDictionary passes only a dictionary on to
 * the subclass's decodeFields, which reads its fields through these functions.
 */
#include "platform/DataBaseModel.h"

#include "kit/foundation/Log.h"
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

AnswerRows DictArrayFirstRows(const kit::Json* list, std::size_t limit, std::string_view what) {
  // Static because the returned iterators point into it and are used after this function has
  // returned.
  static const kit::Json kNone = kit::Json::array();
  if (list == nullptr || !list->is_array()) return {kNone.begin(), kNone.end()};
  if (list->size() <= limit) return {list->begin(), list->end()};
  kit::log::warning("an answer lists ", std::to_string(list->size()), " ", std::string(what),
                    "; the screen takes the first ", std::to_string(limit));
  // The list is longer than limit here, so the end stays in range: 5 rows with a limit of 3 give
  // rows 0 to 2.
  return {list->begin(), list->begin() + static_cast<std::ptrdiff_t>(limit)};
}

void DataBaseModel::encodeFromDictionary(const kit::Json& dictionary) {
  if (dictionary.is_object()) decodeFields(dictionary);
}

void DataBaseModel::decodeFields(const kit::Json&) {}

std::string DataBaseModel::textFor(const kit::Json& dictionary, std::string_view key) {
  return DictStringForKey(dictionary, key).value_or(std::string());
}

}  // namespace hl
