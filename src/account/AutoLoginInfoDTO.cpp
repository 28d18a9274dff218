/*
 * Reads three texts from the dictionary; a missing key becomes empty text.
 */
#include "account/AutoLoginInfoDTO.h"

namespace hl {

void AutoLoginInfoDTO::decodeFields(const kit::Json& d) {
  userId = textFor(d, "userId");
  userName = textFor(d, "userName");
  token = textFor(d, "token");
}

}  // namespace hl
