// The compressed-audio file player's decoder on any bytes: libmpg123's frame sync,
// header and layer decoding as an ".mp3" file reaches them.
#include <cstddef>
#include <cstdint>

#include "kit/audio/AudioFilePlayer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Files above the player's cap never reach the decoder.
  if (size > static_cast<std::size_t>(kit::audio::AudioFilePlayer::kDefaultMaxFileBytes)) return 0;
  auto sound = kit::audio::AudioFilePlayer::decodeMpegAudio(data, size);
  if (sound) {
    // Touch every sample, so the sanitizers see what was written.
    volatile std::int32_t sum = 0;
    for (std::int16_t sample : sound->samples) sum = sum + sample;
    if (sound->channels < 1 || sound->channels > 2 || sound->samples.size() % sound->channels != 0) __builtin_trap();
  }
  return 0;
}
