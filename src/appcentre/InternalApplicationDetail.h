#pragma once
// The richer record of one application that the detail page shows, and the parsed
// answer of the detail request ("getAppDetail"). Plain values, built on the main
// thread from outside bytes: every reader tolerates any JSON value.
#include <optional>
#include <string>

#include "appcentre/InternalApplicationDTO.h"
#include "kit/foundation/Json.h"
#include "platform/CommonRet.h"

namespace hl {

class InternalApplicationDetail : public InternalApplicationDTO {
 public:
  std::optional<std::string> appImg;  // screenshot URLs separated by ";"
  std::optional<std::string> CPName;  // from "cpname"
  std::optional<std::string> updateDate;
  std::optional<std::string> fileSize;
  std::optional<std::string> compatibilit;
  std::optional<std::string> tollType;

  // The list record's fields, then the detail's own; `appVersion` is taken from
  // "version" (empty when that is missing, whatever "appVersion" held) and
  // `sourceId` read again. A value that is missing or null gives "".
  static InternalApplicationDetail fromDict(const kit::Json& dictionary);
};

struct InternalAppDetailRet : CommonRet {
  std::string user_type;
  // Only when the answer's "data" is a dictionary.
  std::optional<InternalApplicationDetail> data;

  static InternalAppDetailRet fromDict(const kit::Json& answer);
};

}  // namespace hl
