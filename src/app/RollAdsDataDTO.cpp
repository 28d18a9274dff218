/*
 * Fills an advertisement record from one JSON object, passing each value through a helper that
 * turns it into text.
 */
#include "app/RollAdsDataDTO.h"

namespace hl {
namespace {

std::string rollAdsText(const kit::Json& dictionary, const char* key) {
  // The key is tested before it is read; a missing one gives "", which also clears what an earlier
  // fill left in that field.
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
  // Returns before the first assignment, so the fields keep their earlier values.
  if (!dictionary.is_object()) return;
  adsId = rollAdsText(dictionary, "id");
  adsAction = rollAdsText(dictionary, "action");
  adsPosition = rollAdsText(dictionary, "position");
  adsUrl = rollAdsText(dictionary, "url");
  monitorParam = rollAdsText(dictionary, "monitorParam");
  adsTitle = rollAdsText(dictionary, "title");
}

}  // namespace hl
