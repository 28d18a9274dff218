#include "attendance/GetKaoqinByDateClient.h"

// The answer object alone (no request manager), so that the fuzz target can link it.
namespace hl {

GetKaoqinByDateRet GetKaoqinByDateRet::fromDict(const kit::Json& envelope) {
  GetKaoqinByDateRet out;
  out.readRetAndMsg(envelope);
  if (const kit::Json* data = DecodeFromDict::objectFrom(envelope, "data")) out.data = *data;
  return out;
}

}  // namespace hl
