#include "messages/ComposerAnswers.h"

namespace hl::composer {

bool answerSucceeded(const kit::Json& answer) {
  if (!answer.is_object()) return false;
  auto ret = answer.find("ret");
  if (ret == answer.end()) return false;
  if (ret->is_number()) return ret->get<double>() == 0;
  if (ret->is_string()) return ret->get<std::string>() == "0";
  return false;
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
