#pragma once
// The media addresses of a pushed chat message: its content text is two parts
// joined by "#" — a voice's audio path and length in milliseconds, or a picture's
// small and big paths — which become full addresses on the media server (host and
// port from the user defaults "OlTextMsgIP" and "OlTextMsgPort"). A plain value;
// any thread.
#include <cstdint>
#include <string>

namespace hl {

struct OLMediaURL {
  std::string bigPicUrl;
  std::string smallPicUrl;
  std::string audioUrl;
  std::string duration;  // whole seconds, rounded up

  OLMediaURL() = default;
  // Content type 2 (voice) or 3 (picture) with exactly two parts fills the addresses;
  // anything else leaves every field empty.
  OLMediaURL(const std::string& sendContents, std::int32_t type);
};

}  // namespace hl
