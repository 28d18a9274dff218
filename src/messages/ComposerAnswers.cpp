#include "messages/ComposerAnswers.h"

#include "platform/Envelope.h"

namespace hl::composer {

bool answerSucceeded(const kit::Json& answer) {
  // Sent or saved only when the answer says so: an answer without "ret" is not taken
  // as 0, so nothing is reported sent that the platform did not confirm.
  return answer.is_object() && answer.contains("ret") && envelope::code(answer, "ret") == 0;
}

std::string answerText(const kit::Json& answer, const char* key) {
  if (!answer.is_object()) return "";
  auto value = answer.find(key);
  if (value == answer.end()) return "";
  if (value->is_string()) return value->get<std::string>();
  if (value->is_number()) return value->dump();
  return "";
}

std::optional<std::string> voteJson(const kit::Json& voteOptionArr) {
  try {
    return voteOptionArr.dump(-1, ' ', false, kit::Json::error_handler_t::strict);
  } catch (const kit::Json::exception&) {
    return std::nullopt;
  }
}

}  // namespace hl::composer
