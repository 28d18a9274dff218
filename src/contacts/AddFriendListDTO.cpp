/*
 * Fills a person record from two kinds of answer that name the role differently, "userRole" in a
 * class member and "type" in a search result.
 */
#include "contacts/AddFriendListDTO.h"

namespace hl {

void AddFriendListDTO::decodeFields(const kit::Json& d) {
  friendImage = textFor(d, "avatar");
  friendName = textFor(d, "nickName");
  friendUserId = textFor(d, "userId");
  friendRole = textFor(d, "userRole");
  userTureName = textFor(d, "tureName");
  ruf_auditStatus = textFor(d, "ruf_auditStatus");
  friendPhone = textFor(d, "phone");
  index = textFor(d, "id");
}

void AddFriendListDTO::encodeFromDictionaryForSearchFriend(const kit::Json& d) {
  // Anything but a dictionary leaves the record unchanged.
  if (!d.is_object()) return;
  friendImage = textFor(d, "avatar");
  friendName = textFor(d, "nickName");
  friendUserId = textFor(d, "userId");
  friendRole = textFor(d, "type");
}

}  // namespace hl
