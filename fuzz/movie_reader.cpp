// Downloaded videos as the player reads them: the container's header, then every
// picture and sound chunk up to a small limit (a hostile file may claim hours).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "kit/media/MovieReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The reader reads files, as the player does: one scratch file per fuzzing process.
  static const std::string path = "/tmp/movie_reader_fuzz_" + std::to_string(getpid()) + ".mp4";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);

  kit::media::MovieReader reader;
  if (!reader.open(path)) return 0;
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
