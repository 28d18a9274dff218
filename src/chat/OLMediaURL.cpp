#include "chat/OLMediaURL.h"

#include <vector>

#include "kit/foundation/Config.h"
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

// The media server: host and port from the user defaults "OlTextMsgIP" and
// "OlTextMsgPort" when both hold a text, else the media server of the settings
// ("servers.media", by default the IM HTTP service, which serves uploaded files).
std::string mediaUrlAddress(const std::string& path) {
  kit::UserDefaults& defaults = kit::UserDefaults::standard();
  std::string host = defaults.stringForKey("OlTextMsgIP").value_or("");
  std::string port = defaults.stringForKey("OlTextMsgPort").value_or("");
  if (host.empty() || port.empty()) {
    const kit::Config& config = kit::Config::shared();
    host = config.string("servers.media.host", config.string("servers.imHttp.host", "127.0.0.1"));
    port = std::to_string(config.integer("servers.media.port", config.integer("servers.imHttp.port", 18686)));
  }
  return "http://" + host + ":" + port + path;
}

}  // namespace

OLMediaURL::OLMediaURL(const std::string& sendContents, std::int32_t type) {
  std::vector<std::string> parts = mediaUrlSplit(sendContents, '#');
  if (parts.size() != 2) return;
  if (type == 2) {
    audioUrl = mediaUrlAddress(parts[0]);
    long long milliseconds = envelope::code(kit::Json{{"v", parts[1]}}, "v");
    long long seconds = milliseconds / 1000 + (milliseconds % 1000 > 0 ? 1 : 0);
    duration = std::to_string(seconds);
  } else if (type == 3) {
    bigPicUrl = mediaUrlAddress(parts[1]);
    smallPicUrl = mediaUrlAddress(parts[0]);
  }
}

}  // namespace hl
