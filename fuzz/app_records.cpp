// The application centre's records read the platform's answers: the list records,
// the detail answer (whose "data" must be a dictionary) with the screenshot columns
// its "appImg" splits into, the company grant's answer and the rights of an
// application. Any JSON at all must give a record, never a crash; a filled list
// record has every text but `extend`; the screenshots are never an empty list.
#include <cstddef>
#include <cstdint>

#include "appcentre/AuthorizationInfoDTO.h"
#include "appcentre/GroupApplicationAuthorizationDTO.h"
#include "appcentre/InternalApplicationDetail.h"
#include "kit/foundation/Json.h"
#include "ui/NSStringString.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kit::Json answer = kit::Json::parse(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size,
                                      nullptr, false);
  if (answer.is_discarded()) return 0;
  const kit::Json& dictionary = answer.is_object() && answer.contains("data") ? answer["data"] : answer;
  const bool filled = dictionary.is_object();

  hl::InternalApplicationDTO app;
  app.encodeFromDictionary(dictionary);
  if (filled != app.appName.has_value() || filled != app.lastDataId.has_value() || app.extend) __builtin_trap();
  if (filled && app.appToken != app.openid) __builtin_trap();

  hl::InternalAppDetailRet ret = hl::InternalAppDetailRet::fromDict(answer);
  if (ret.data.has_value() != (answer.is_object() && answer.contains("data") && answer["data"].is_object())) {
    __builtin_trap();
  }
  if (ret.data && !ret.data->appVersion) __builtin_trap();
  if (ret.data && hl::string::seperateByCharacter(ret.data->appImg.value_or(""), u';').empty()) __builtin_trap();

  auto grant = hl::GroupApplicationAuthorizationDTO::getDataFromDic(answer);
  if (grant.has_value() != answer.is_object()) __builtin_trap();

  hl::AuthorizationInfoDTO right;
  right.encodeFromDictionary(dictionary);
  if (filled != right.api_id.has_value()) __builtin_trap();
  return 0;
}
