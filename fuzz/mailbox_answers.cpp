// The teacher's mailbox and detail answers: a page of rows, a detail, the result
// code and text. Any JSON must read without a crash; a page never holds more rows
// than its "data" list has elements; a detail's pictures are all pictures and its
// voices none.
#include <cstddef>
#include <cstdint>
#include <string>

#include "kit/foundation/Json.h"
#include "messages/MailboxAnswers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  kit::Json answer = kit::Json::parse(bytes, nullptr, false);
  if (answer.is_discarded()) return 0;
  (void)hl::mailbox::answerRet(answer);
  (void)hl::mailbox::answerMsg(answer);
  const bool zero = hl::mailbox::retTextIsZero(answer);
  if (zero && hl::mailbox::answerRet(answer) != 0) __builtin_trap();
  const auto rows = hl::mailbox::pageRows(answer);
  const kit::Json* list =
      answer.is_object() && answer.contains("data") && answer["data"].is_array() ? &answer["data"] : nullptr;
  if (rows.size() > (list ? list->size() : 0)) __builtin_trap();
  const hl::MessageDetailHomeAndSchoolDTO detail = hl::mailbox::detailOf(answer);
  for (const auto& picture : detail.msgAttachmentPicture) {
    if (!picture.isPicture()) __builtin_trap();
  }
  for (const auto& voice : detail.msgAttachmentVoice) {
    if (voice.isPicture()) __builtin_trap();
  }
  return 0;
}
