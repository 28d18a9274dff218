// Downloaded videos as the player reads them: the container's header, then every
// picture and sound chunk up to a small limit (a hostile file may claim hours).
#include <cstddef>
#include <cstdint>

#include "FuzzScratchFile.h"
#include "kit/media/MovieReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The reader reads files, as the player does: a scratch file of this input's own.
  hl::fuzz::ScratchInputFile file(data, size);
  if (!file.ok()) return 0;

  kit::media::MovieReader reader;
  if (!reader.open(file.path())) return 0;
  if (reader.width() <= 0 || reader.height() > kit::media::MovieReader::kMaxSide) __builtin_trap();
  kit::media::MovieReader::VideoFrame frame;
  kit::media::MovieReader::AudioChunk chunk;
  for (int i = 0; i < 48; ++i) {
    auto item = reader.next(frame, chunk);
    if (item == kit::media::MovieReader::Item::end || item == kit::media::MovieReader::Item::error) break;
    if (item == kit::media::MovieReader::Item::video && !frame.picture) __builtin_trap();
  }
  return 0;
}
