// The chat records read what other machines sent: a message dictionary of the older
// server format and the "#"-joined media text of a pushed message. Any input must give
// a record, never a crash; a location's map address appears only for location texts,
// and a media text gives addresses only when it has exactly two parts.
// Selector byte: even reads the rest as a dictionary, odd as a pushed media text
// whose second byte is the content type.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzInput.h"
#include "chat/ADTChatMessage.h"
#include "chat/OLMediaURL.h"
#include "kit/foundation/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  hl::fuzz::FuzzInput input(data, size);
  std::uint8_t selector = input.selector();
  if (selector % 2 == 0) {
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
