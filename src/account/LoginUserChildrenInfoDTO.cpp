/*
 * Reads a child's differently named keys into the record; parentId stays unset here, because the
 * caller fills it after decoding.
 */
#include "account/LoginUserChildrenInfoDTO.h"

namespace hl {

void LoginUserChildrenInfoDTO::decodeFields(const kit::Json& d) {
  childrenId = DictStringForKey(d, "id").value_or("-100");
  childrenName = textFor(d, "name");
  isActive = textFor(d, "isActive");
  childrenpPhone = textFor(d, "phone");
  remoteId = textFor(d, "remoteId");
  ChildrenSchool = textFor(d, "school");
  zuv_type = textFor(d, "zuvType");
}

}  // namespace hl
