#pragma once
// One topic of a topic answer's `data`. The topic screens' own work completes
// the record; the message centre and the feed use these fields.
#include <string>

#include "kit/foundation/Json.h"

namespace hl {

struct topicListDTO {
  std::string topicId;           // "id"
  std::string topicName;         // "name"
  std::string topicSummary;      // "summary"
  std::string topicTime;         // "time"
  std::string topicCommentNum;   // "commentNum"
  std::string topicClickNum;     // "clickNum"
  std::string topicPicUrl;       // "picUrl"
  std::string topicDetailUrl;    // "detailUrl"
  std::string topicCommentsUrl;  // "commentsUrl"

  // Each field from its key by DictStringForKey: a text unchanged, a number as its
  // decimal text (9999.0 as "9999", a boolean as "1" or "0"), anything else "".
  void encodeFromDictionary(const kit::Json& dictionary);
};

}  // namespace hl
