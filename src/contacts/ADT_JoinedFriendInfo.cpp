/*
 * Fills a friend record from one JSON object.
 */
#include "contacts/ADT_JoinedFriendInfo.h"

#include "platform/DataBaseModel.h"

namespace hl {

void ADT_JoinedFriendInfo::encodeFromDictionary(const kit::Json& d) {
  // Anything but an object leaves the record as it was.
  if (!d.is_object()) return;
  m_strHeadUrl = DictStringForKey(d, "avatar").value_or("");
  // The prefix is always added, so a missing userId gives "1062_", not "".
  m_strFriendId = "1062_" + DictStringForKey(d, "userId").value_or("");
  m_strNickName = DictStringForKey(d, "friendName").value_or("");
  m_strFriendPhone = DictStringForKey(d, "friendPhone").value_or("");
  usertype = DictStringForKey(d, "usertype").value_or("");
  userTureName = DictStringForKey(d, "tureName").value_or("");
}

}  // namespace hl
