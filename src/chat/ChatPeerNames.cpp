/*
 * Derives display names from ids, member records and decorated names, with an empty string as the
 * answer when there is nothing to show.
 */
#include "chat/ChatPeerNames.h"

#include "contacts/AddFriendListDTO.h"
#include "kit/foundation/Text.h"
#include "store/sqliteADO.h"
#include "ui/NSStringString.h"

namespace hl::chatnames {

// Counts UTF-16 units, not bytes, so the text is converted there and back.
std::string withoutImPrefix(const std::string& imId) {
  const std::u16string units = kit::text::toUtf16(imId);
  return units.size() <= 5 ? std::string() : kit::text::fromUtf16(std::u16string_view(units).substr(5));
}

std::string memberName(const std::string& userId, std::any* lastRecord) {
  const auto members = sqliteADO::getMemberInfoWith(userId);
  if (members.empty()) return {};
  // Set before the name is chosen, so with two records it may differ from the one that gives the
  // name; without records the caller's value stays untouched.
  if (lastRecord) *lastRecord = members.back();
  if (members.size() == 2) {
    for (const auto& member : members) {
      if (member.friendRole == "1") return member.friendName.value_or("");
    }
    return {};
  }
  return members.back().friendName.value_or("");
}

std::string beforeParenthesis(const std::string& name) {
  if (name.find('(') == std::string::npos) return name;
  return string::seperateByCharacter(name, u'(').front();
}

}  // namespace hl::chatnames
