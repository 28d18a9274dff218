#pragma once
// One unread mark raised by a push (a red dot on a tab, a row or a button), kept in
// the local store so that it survives a restart. A plain value.
#include <cstdint>
#include <string>

#include "kit/foundation/Json.h"

namespace hl {

struct BPushModel {
  std::int32_t type = 0;  // 2 class feed, 3 personal message kinds (see sub_type)
  std::string title;
  std::string content;
  std::string org;
  std::int32_t opentype = 0;
  std::string time;
  std::string icon;
  std::string url;
  std::string src_id;  // the pushed item's id; its integer value is the kind's newest id
  std::string sub_id;
  std::string sub_type;  // the message kind within type 3
  std::int32_t bid = 0;  // the row id, filled only when read back from the store

  // A mark from a push payload: "type" and "opentype" by their integer values (0
  // when missing), the texts by their keys ("" when missing; a number as its
  // decimal text). Anything but a dictionary gives an empty mark.
  static BPushModel getModel(const kit::Json& payload);
  // A mark of a kind only: `type` and `sub_type`, every other text empty.
  static BPushModel getModelWithTypeAndSubType(long type, const std::string& andSubType);

  friend bool operator==(const BPushModel&, const BPushModel&) = default;
};

}  // namespace hl
