// The composers read the school platform's answers to their uploads and sends
// (`ret`, `msg`, `path`) and write vote options as JSON. Any JSON at all must read
// without a crash; a success needs `ret` 0; and the vote text of options taken from
// the input must read back as the same options.
#include <cstddef>
#include <cstdint>
#include <string>

#include "kit/foundation/Json.h"
#include "messages/ComposerAnswers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kit::Json answer = kit::Json::parse(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size,
                                      nullptr, false);
  if (answer.is_discarded()) return 0;

  const bool ok = hl::composer::answerSucceeded(answer);
  if (ok && !(answer.is_object() && answer.contains("ret"))) __builtin_trap();
  const std::string path = hl::composer::answerText(answer, "path");
  const std::string msg = hl::composer::answerText(answer, "msg");
  if (!answer.is_object() && (!path.empty() || !msg.empty())) __builtin_trap();

  // Every text of the answer as a vote option, lettered in order.
  kit::Json options = kit::Json::array();
  if (answer.is_object() || answer.is_array()) {
    for (const kit::Json& value : answer) {
      if (!value.is_string() || options.size() >= 9) continue;
      options.push_back({{"content", value}, {"id", std::string(1, static_cast<char>('A' + options.size()))}});
    }
  }
  if (auto text = hl::composer::voteJson(options)) {
    kit::Json back = kit::Json::parse(*text, nullptr, false);
    if (back != options) __builtin_trap();
  }
  return 0;
}
