#pragma once
// One friend of the signed-in user: an entry of the friend list answer and a row of
// the local friend table. A plain value; owned by the list that holds it.
#include <optional>
#include <string>

#include "kit/foundation/Json.h"

namespace hl {

struct ADT_JoinedFriendInfo {
  bool m_isSearch = false;  // the first-letter grouping's mark of a placed record
  // Unset (nullopt) in a new record.
  std::optional<std::string> m_strHeadUrl;
  std::optional<std::string> m_strFriendId;  // chat id: "1062_" and the user id
  std::optional<std::string> m_strNickName;
  std::optional<std::string> m_strFirstChar;  // index letter, "A".."Z" or "#"
  std::optional<std::string> m_strFriendPhone;
  std::optional<std::string> usertype;  // "1" a friend, "2" a school contact
  std::optional<std::string> userTureName;

  // Fills the record from one element of the friend list answer; anything but a
  // dictionary leaves it unchanged. Without a "userId" the chat id is "1062_".
  void encodeFromDictionary(const kit::Json& dictionary);

  friend bool operator==(const ADT_JoinedFriendInfo&, const ADT_JoinedFriendInfo&) = default;
};

}  // namespace hl
