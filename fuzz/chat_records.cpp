// The chat records read what other machines sent: a message dictionary of the older
// server format and the "#"-joined media text of a pushed message. Any input must give
// a record, never a crash; a location's map address appears only for location texts,
// and a media text gives addresses only when it has exactly two parts.
// Selector byte (mod 3): 0 reads the rest as a dictionary, 1 as a pushed media text
// whose second byte is the content type, 2 as a library payload turned into a record
// (a command gives none; a voice's file name is one path component inside the
// upload folder).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzInput.h"
#include "chat/ADTChatMessage.h"
#include "chat/IMMessageConversion.h"
#include "chat/OLMediaURL.h"
#include "kit/foundation/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  hl::fuzz::FuzzInput input(data, size);
  std::uint8_t selector = input.selector();
  if (selector % 3 == 2) {
    hl::im::QuvMessagePtr message = hl::im::QuvMessageFromPayload(input.rest());
    if (!message) return 0;
    auto record = hl::chatRecordFromImMessage(*message, "1062_7");
    if (record.has_value() == (message->mType == hl::im::kQuvMessageCMD)) __builtin_trap();
    if (record && record->m_contentType == hl::ADTChatMessage::kContentVoice && !record->m_strMediaPath.empty()) {
      // "upload/" and one component that is neither the folder nor its parent.
      const std::string& path = record->m_strMediaPath;
      const std::string name = path.substr(std::min<std::size_t>(path.size(), 7));
      if (path.rfind("upload/", 0) != 0 || name.empty() || name == "." || name == ".." ||
          name.find('/') != std::string::npos) {
        __builtin_trap();
      }
    }
    return 0;
  }
  if (selector % 3 == 0) {
    std::string_view text = input.rest();
    kit::Json dic = kit::Json::parse(text.begin(), text.end(), nullptr, false);
    if (dic.is_discarded()) return 0;
    hl::ADTChatMessage m = hl::ADTChatMessage::initWithDic(dic);
    if (!m.m_strMediaPath.empty() && m.m_contentType != hl::ADTChatMessage::kContentLocation) __builtin_trap();
    if (m.m_chatType != 0 && m.m_chatType != 1) __builtin_trap();
    return 0;
  }
  std::int32_t type = input.selector() % 4;
  std::string text(input.rest());
  hl::OLMediaURL url(text, type);
  bool twoParts = text.find('#') != std::string::npos && text.find('#') == text.rfind('#');
  if (!twoParts && !(url.audioUrl.empty() && url.bigPicUrl.empty() && url.duration.empty())) __builtin_trap();
  return 0;
}
