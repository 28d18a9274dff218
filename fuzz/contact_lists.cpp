// The address book's answers: the friend list (friends and school contacts), the
// suggested people of the friend search and the class address book's classes with
// their members. Any JSON at all gives records, never a crash; a filled friend always
// has a chat id in the "1062_" form and every text set.
#include <cstddef>
#include <cstdint>
#include <string>

#include "classes/ClassroomGroupDTO.h"
#include "contacts/ADT_JoinedFriendInfo.h"
#include "contacts/InterestFriendDTO.h"
#include "kit/foundation/Json.h"
#include "platform/DataBaseModel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kit::Json answer = kit::Json::parse(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size,
                                      nullptr, false);
  if (answer.is_discarded()) return 0;
  const kit::Json* list = answer.is_object() ? hl::DictArrayForKey(answer, "data") : nullptr;
  const kit::Json single = kit::Json::array({answer});
  for (const kit::Json& element : list ? *list : single) {
    hl::ADT_JoinedFriendInfo contact;
    contact.encodeFromDictionary(element);
    if (element.is_object()) {
      if (!contact.m_strFriendId || contact.m_strFriendId->rfind("1062_", 0) != 0) __builtin_trap();
      if (!contact.m_strNickName || !contact.usertype || !contact.userTureName) __builtin_trap();
    } else if (contact.m_strFriendId) {
      __builtin_trap();
    }
    hl::InterestFriendDTO suggested;
    suggested.encodeFromDictionary(element);
  }
  if (const kit::Json* classes = answer.is_object() ? hl::DictArrayForKey(answer, "classdata") : nullptr) {
    for (const kit::Json& element : *classes) {
      hl::ClassroomGroupDTO room;
      room.encodeFromDictionary(element);
      for (const hl::ClassroomMemberDTo& member : room.classMemberList) (void)member;
    }
  }
  return 0;
}
