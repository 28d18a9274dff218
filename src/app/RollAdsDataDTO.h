#pragma once
// One advertisement of the advertisement-list answer.
#include <string>

#include "kit/foundation/Json.h"

namespace hl {

struct RollAdsDataDTO {
  std::string adsId;         // "id"
  std::string adsAction;     // "action": opened when tapped; "" for none
  std::string adsPosition;   // "position"
  std::string adsUrl;        // "url": the picture
  std::string monitorParam;  // "monitorParam"
  std::string adsTitle;      // "title"

  // Each field from its key: a text unchanged, a number as its decimal text,
  // anything else "". A dictionary that is not one leaves the record unfilled.
  void encodeFromDictionary(const kit::Json& dictionary);

  friend bool operator==(const RollAdsDataDTO&, const RollAdsDataDTO&) = default;
};

}  // namespace hl
