// The upload's answer as its answer object reads it: any JSON at all reads without a
// crash; `data` comes through unchanged and only from a dictionary answer.
#include <cstddef>
#include <cstdint>

#include "feed/FeedRequestPairs.h"
#include "kit/foundation/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kit::Json answer = kit::Json::parse(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size,
                                      nullptr, false);
  if (answer.is_discarded()) return 0;
  const hl::SendClassChatAttachmentRet ret = hl::SendClassChatAttachmentRet::fromDict(answer);
  if (!answer.is_object() && (!ret.ret.empty() || !ret.msg.empty() || !ret.data.is_null())) __builtin_trap();
  if (answer.is_object() && answer.contains("data") && ret.data != answer["data"]) __builtin_trap();
  return 0;
}
