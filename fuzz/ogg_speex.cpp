// The voice file reader on any bytes: Ogg sync and stream layers, the header and
// comment page rules and the Speex decoder, as a file from a server reaches them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "media/Decapsulator.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Files above the reader's cap never reach the decoder.
  if (size > static_cast<std::size_t>(hl::Decapsulator::kDefaultMaxFileBytes)) return 0;
  std::vector<std::uint8_t> bytes(data, data + size);
  std::size_t pcmBytes = 0;
  hl::Decapsulator::decodeVoiceData(bytes, [&pcmBytes](const std::uint8_t* pcm, std::size_t n) {
    // Touch the whole frame, so the sanitizers see every sample written.
    volatile std::uint8_t sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum = static_cast<std::uint8_t>(sum + pcm[i]);
    pcmBytes += n;
  });
  return 0;
}
