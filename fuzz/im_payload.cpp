// Fuzzes the reader of instant-message payloads from the broker: the strict
// MessagePack scan, the unpacker, the checks and the messages filled from it, media
// files included. The keyed archive reader gets the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "FuzzSandbox.h"
#include "im/QuvMessage.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  hl::fuzz::useTemporarySandbox();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (hl::im::QuvMessagePtr message = hl::im::QuvMessageFromPayload(bytes)) {
    // Media of received messages go to new files; this run's go again.
    if (auto* voice = dynamic_cast<hl::im::QuvMessageVoice*>(message.get())) hl::fuzz::removeWrittenFile(voice->path);
    if (auto* picture = dynamic_cast<hl::im::QuvMessageFileImage*>(message.get())) hl::fuzz::removeWrittenFile(picture->thumbnailPath);
  }
  hl::im::QuvUnarchiveMessage(bytes);
  return 0;
}
