#include "chat/OLMediaURL.h"

#include <vector>

#include "kit/foundation/UserDefaults.h"
#include "platform/Envelope.h"

namespace hl {
namespace {

std::vector<std::string> mediaUrlSplit(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

std::string mediaAddress(const std::string& path) {
  kit::UserDefaults& defaults = kit::UserDefaults::standard();
  return "http://" + defaults.stringForKey("OlTextMsgIP").value_or("(null)") + ":" +
         defaults.stringForKey("OlTextMsgPort").value_or("(null)") + path;
}

}  // namespace

OLMediaURL::OLMediaURL(const std::string& sendContents, std::int32_t type) {
  std::vector<std::string> parts = mediaUrlSplit(sendContents, '#');
  if (parts.size() != 2) return;
  if (type == 2) {
    audioUrl = mediaAddress(parts[0]);
    long long milliseconds = envelope::code(kit::Json{{"v", parts[1]}}, "v");
    long long seconds = milliseconds / 1000 + (milliseconds % 1000 > 0 ? 1 : 0);
    duration = std::to_string(seconds);
  } else if (type == 3) {
    bigPicUrl = mediaAddress(parts[1]);
    smallPicUrl = mediaAddress(parts[0]);
  }
}

}  // namespace hl
