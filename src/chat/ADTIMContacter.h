#pragma once
// One member of a chat group: a row of the local member table and the entry of the
// roll-call and group-send pickers. A plain value; owned by the list that holds it.
#include <cstdint>
#include <string>

namespace hl {

struct ADTIMContacter {
  bool m_isSearch = false;        // marker of the contact lists
  std::string m_strGroupId;       // the group the member row belongs to
  std::string m_strId;            // the member's user id
  std::string m_strName;          // display name (stored from the member's child name)
  std::string m_strProvice;
  std::string m_strRemoteId;
  std::string m_strType;          // member type
  std::string m_strAttrs;
  std::string m_strFirstChar;     // first letter in sorted lists
  bool m_isSelectToSend = false;  // chosen in roll call or group send
  std::string m_strChildId;
  std::string m_strchildPicture;  // the child's picture address
  std::int32_t m_index = 0;       // position within a row of the roll call

  friend bool operator==(const ADTIMContacter&, const ADTIMContacter&) = default;
};

}  // namespace hl
