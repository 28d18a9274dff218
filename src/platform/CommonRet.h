#pragma once
// The answer object of commands whose answer carries no payload, and the base of
// every other answer object (classes ending in Ret): `ret` and `msg` as texts, ""
// when missing. A plain value built on the main thread.
#include <string>

#include "kit/foundation/Json.h"

namespace hl {

struct CommonRet {
  std::string ret;
  std::string msg;

  // Reads `ret` and `msg` with DecodeFromDict::fromDict; a nil envelope gives "".
  static CommonRet fromDict(const kit::Json& envelope);

 protected:
  void readRetAndMsg(const kit::Json& envelope);
};

}  // namespace hl
