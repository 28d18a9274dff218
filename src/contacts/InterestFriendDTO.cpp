/*
 * Copies the texts of a suggested person out of an answer, each on its own, so a second fill keeps
 * whatever the newer answer lacks.
 */
#include "contacts/InterestFriendDTO.h"

#include "platform/DataBaseModel.h"

namespace hl {

void InterestFriendDTO::encodeFromDictionary(const kit::Json& d) {
  if (!d.is_object()) return;
  if (auto v = DictStringForKey(d, "nickName")) nickName = std::move(v);
  if (auto v = DictStringForKey(d, "userId")) userId = std::move(v);
  if (auto v = DictStringForKey(d, "avatar")) avatar = std::move(v);
  if (auto v = DictStringForKey(d, "school")) school = std::move(v);
}

}  // namespace hl
