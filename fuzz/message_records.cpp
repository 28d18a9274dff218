// The home-school message records read answer dictionaries from the school
// platform: a message detail with its attachments and vote options, list rows and
// subjects. Any JSON at all must give a record, never a crash; the attachments
// split exactly by their type, and no list holds a record from a non-dictionary.
#include <cstddef>
#include <cstdint>

#include "kit/foundation/Json.h"
#include "messages/HomeworkListOutboxListDTO.h"
#include "messages/LatestOneMessageDTO.h"
#include "messages/MessageDetailHomeAndSchoolDTO.h"
#include "messages/SubjectListDTO.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kit::Json answer = kit::Json::parse(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size,
                                      nullptr, false);
  if (answer.is_discarded()) return 0;
  const kit::Json& dictionary = answer.is_object() && answer.contains("data") ? answer["data"] : answer;

  hl::MessageDetailHomeAndSchoolDTO detail;
  detail.encodeFromDictionary(dictionary);
  for (const auto& picture : detail.msgAttachmentPicture) {
    if (picture.attachmentType != "0") __builtin_trap();
  }
  for (const auto& voice : detail.msgAttachmentVoice) {
    if (voice.attachmentType == "0") __builtin_trap();
  }
  std::size_t attachments = 0;
  if (dictionary.is_object() && dictionary.contains("msgAttachment") && dictionary["msgAttachment"].is_array()) {
    for (const kit::Json& element : dictionary["msgAttachment"]) attachments += element.is_object() ? 1 : 0;
  }
  if (detail.msgAttachmentPicture.size() + detail.msgAttachmentVoice.size() != attachments) __builtin_trap();
  for (const auto& option : detail.voteJson) {
    if (option.isSelected()) __builtin_trap();
  }

  hl::HomeworkListOutboxListDTO row;
  row.encodeFromDictionary(dictionary);
  if (!dictionary.is_object() && row.dataMarkId) __builtin_trap();
  if (dictionary.is_array()) {
    for (const kit::Json& element : dictionary) {
      hl::HomeworkListOutboxListDTO listRow;
      listRow.encodeFromDictionary(element);
      hl::SubjectListDTO subject;
      subject.encodeFromDictionary(element);
    }
  }
  hl::LatestOneMessageDTO latest;
  latest.encodeFromDictionary(dictionary);
  return 0;
}
