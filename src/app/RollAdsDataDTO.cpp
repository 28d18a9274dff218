#include "app/RollAdsDataDTO.h"

namespace hl {
namespace {

std::string DictStringForKey(const kit::Json& dictionary, const char* key) {
  if (!dictionary.contains(key)) return {};
  const kit::Json& value = dictionary[key];
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number_integer()) return std::to_string(value.get<long long>());
  if (value.is_number_unsigned()) return std::to_string(value.get<unsigned long long>());
  if (value.is_number()) return value.dump();
  return {};
}

}  // namespace

void RollAdsDataDTO::encodeFromDictionary(const kit::Json& dictionary) {
  if (!dictionary.is_object()) return;
  adsId = DictStringForKey(dictionary, "id");
  adsAction = DictStringForKey(dictionary, "action");
  adsPosition = DictStringForKey(dictionary, "position");
  adsUrl = DictStringForKey(dictionary, "url");
  monitorParam = DictStringForKey(dictionary, "monitorParam");
  adsTitle = DictStringForKey(dictionary, "title");
}

}  // namespace hl
