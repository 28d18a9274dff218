#pragma once
// A person the platform suggests as a friend, as the shared list cell shows it. The
// friend search fills it from its answer. A plain value, not a stored database model:
// nothing keeps it, so it needs none of that base's reading and writing.
#include <optional>
#include <string>

#include "kit/foundation/Json.h"

namespace hl {

struct InterestFriendDTO {
  // Unset (nullopt) while missing from the answer.
  std::optional<std::string> avatar;
  std::optional<std::string> nickName;
  std::optional<std::string> userId;
  std::optional<std::string> school;  // kept, shown nowhere

  // Fills the texts the answer has ("avatar", "nickName", "userId", "school");
  // anything but a dictionary leaves the record unchanged.
  void encodeFromDictionary(const kit::Json& dictionary);
};

}  // namespace hl
