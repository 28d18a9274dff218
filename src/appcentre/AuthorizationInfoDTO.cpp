/*
 * Fills the six fields of a right as texts, each from the key of the same name.
 */
#include "appcentre/AuthorizationInfoDTO.h"

namespace hl {

void AuthorizationInfoDTO::decodeFields(const kit::Json& d) {
  api_desc = textFor(d, "api_desc");
  api_id = textFor(d, "api_id");
  api_name = textFor(d, "api_name");
  api_type = textFor(d, "api_type");
  app_id = textFor(d, "app_id");
  is_default = textFor(d, "is_default");
}

}  // namespace hl
