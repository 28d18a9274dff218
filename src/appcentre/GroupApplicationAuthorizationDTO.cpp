/*
 * Reads the grant's answer in two steps, a type check and then the three texts.
 */
#include "appcentre/GroupApplicationAuthorizationDTO.h"

namespace hl {

std::optional<GroupApplicationAuthorizationDTO> GroupApplicationAuthorizationDTO::getDataFromDic(
    const kit::Json& dictionary) {
  // encodeFromDictionary reports no failure, so without this check an array would come back as a
  // record with unset fields.
  if (!dictionary.is_object()) return std::nullopt;
  GroupApplicationAuthorizationDTO dto;
  dto.encodeFromDictionary(dictionary);
  return dto;
}

void GroupApplicationAuthorizationDTO::decodeFields(const kit::Json& d) {
  callbackurl = textFor(d, "callbackurl");
  accesstoken = textFor(d, "accesstoken");
  extend = textFor(d, "extend");
}

}  // namespace hl
