/*
 * Prints one field of a parsed answer as text and judges a comment answer by that text, so the
 * number 0 and the text "0" in "ret" both count as taken.
 */
#include "community/TopicAnswers.h"

namespace hl::community {

std::string topicAnswerText(const kit::Json& answer, const char* key) {
  if (!answer.is_object()) return {};
  auto it = answer.find(key);
  if (it == answer.end()) return {};
  const kit::Json& value = *it;
  if (value.is_string()) return value.get<std::string>();
  // Unsigned values are read as unsigned, so one above the signed 64-bit range keeps its digits.
  if (value.is_number_integer()) return value.is_number_unsigned() ? std::to_string(value.get<unsigned long long>())
                                                                   : std::to_string(value.get<long long>());
  if (value.is_number() || value.is_boolean()) return value.dump();
  return {};
}

bool topicCommentTaken(const kit::Json& answer) { return topicAnswerText(answer, "ret") == "0"; }

}  // namespace hl::community
