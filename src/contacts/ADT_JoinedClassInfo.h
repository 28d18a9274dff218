#pragma once
// One school entry of the address book's school grouping: a plain value, filled by
// whoever groups schools and ordered by sortByFirstChat::sortedSchoolArray.
#include <optional>
#include <string>

namespace hl {

struct ADT_JoinedClassInfo {
  bool m_isSearch = false;  // the first-letter grouping's mark of a placed record
  // Unset (nullopt) in a new record.
  std::optional<std::string> m_strAvatar;
  std::optional<std::string> m_strClassId;
  std::optional<std::string> m_strClassName;
  std::optional<std::string> m_strClassPopId;
  std::optional<std::string> m_strLeaderId;
  std::optional<std::string> m_strSchoolId;
  std::optional<std::string> m_strSchoolName;
  std::optional<std::string> m_strFirstChar;  // index letter, "A".."Z" or "#"

  friend bool operator==(const ADT_JoinedClassInfo&, const ADT_JoinedClassInfo&) = default;
};

}  // namespace hl
