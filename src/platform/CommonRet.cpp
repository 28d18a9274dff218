/*
 * Fills the two common texts of an answer; `readRetAndMsg` is separate so that derived answer
 * objects can reuse it.
 */
#include "platform/CommonRet.h"

#include "platform/DecodeFromDict.h"

namespace hl {

CommonRet CommonRet::fromDict(const kit::Json& envelope) {
  CommonRet ret;
  ret.readRetAndMsg(envelope);
  return ret;
}

void CommonRet::readRetAndMsg(const kit::Json& envelope) {
  ret = DecodeFromDict::fromDict(envelope, "ret");
  msg = DecodeFromDict::fromDict(envelope, "msg");
}

}  // namespace hl
