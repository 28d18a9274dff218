#include "community/topicListDTO.h"

namespace hl {
namespace {

std::string textFor(const kit::Json& dictionary, const char* key) {
  if (!dictionary.is_object() || !dictionary.contains(key)) return {};
  const kit::Json& value = dictionary[key];
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number_integer()) return std::to_string(value.get<long long>());
  if (value.is_number()) return value.dump();
  return {};
}

}  // namespace

void topicListDTO::encodeFromDictionary(const kit::Json& dictionary) {
  if (!dictionary.is_object()) return;
  topicId = textFor(dictionary, "id");
  topicName = textFor(dictionary, "name");
  topicSummary = textFor(dictionary, "summary");
  topicTime = textFor(dictionary, "time");
  topicCommentNum = textFor(dictionary, "commentNum");
  topicClickNum = textFor(dictionary, "clickNum");
  topicPicUrl = textFor(dictionary, "picUrl");
  topicDetailUrl = textFor(dictionary, "detailUrl");
  topicCommentsUrl = textFor(dictionary, "commentsUrl");
}

}  // namespace hl
