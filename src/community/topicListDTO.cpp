/*
 * Fills a topic record from one JSON object of an answer, overwriting all nine fields so that a
 * reused record keeps no old values.
 */
#include "community/topicListDTO.h"

#include "platform/DataBaseModel.h"

namespace hl {

void topicListDTO::encodeFromDictionary(const kit::Json& dictionary) {
  // Every field as the records read text: "" where the key gives nothing.
  topicId = DictStringForKey(dictionary, "id").value_or("");
  topicName = DictStringForKey(dictionary, "name").value_or("");
  topicSummary = DictStringForKey(dictionary, "summary").value_or("");
  topicTime = DictStringForKey(dictionary, "time").value_or("");
  // Counts stay text: a missing count becomes "", not "0", so code that needs a number must
  // convert it.
  topicCommentNum = DictStringForKey(dictionary, "commentNum").value_or("");
  topicClickNum = DictStringForKey(dictionary, "clickNum").value_or("");
  topicPicUrl = DictStringForKey(dictionary, "picUrl").value_or("");
  topicDetailUrl = DictStringForKey(dictionary, "detailUrl").value_or("");
  topicCommentsUrl = DictStringForKey(dictionary, "commentsUrl").value_or("");
}

}  // namespace hl
