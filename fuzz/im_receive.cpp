// Fuzzes the kit's receive road short of the store: a delivered publish (a topic and
// a payload) is judged against the logged-in user ("1062_34", prefix "t") and read
// into a message, media files included. The input is the topic, a NUL byte, then
// the payload.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "FuzzSandbox.h"
#include "im/QuvMessage.h"
#include "im/net/QuvTopics.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  hl::fuzz::useTemporarySandbox();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  if (split == std::string_view::npos) return 0;
  const std::string_view topic = input.substr(0, split);
  const std::string_view payload = input.substr(split + 1);
  auto message = hl::im::QuvMessageFromPayload(payload, [topic](const hl::im::QuvPayloadParties& parties) {
    return hl::im::QuvTopicAgrees(topic, parties, "t", "1062_34");
  });
  if (!message) return 0;
  // Whatever is taken names its sender in the topic.
  if (message->chatType != hl::im::kQuvChatGroup && topic != "u/m/t1062_34/t" + message->fromid.value_or("")) std::abort();
  if (auto* voice = dynamic_cast<hl::im::QuvMessageVoice*>(message.get())) hl::fuzz::removeWrittenFile(voice->path);
  if (auto* picture = dynamic_cast<hl::im::QuvMessageFileImage*>(message.get())) hl::fuzz::removeWrittenFile(picture->thumbnailPath);
  return 0;
}
