// The voice message reader on any bytes, as a voice file from another user reaches it:
// opusfile's Ogg and Opus layers behind the open, reads to the end, seeks both ways.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "im/voice/QuvOpusReader.h"

// libopusfile itself loses a few small allocations (tag strings of a link) on some
// damaged files that op_open_file refuses or op_free releases; the reader frees
// what it opens. Leaks whose stack lies in that library are not counted.
extern "C" const char* __lsan_default_suppressions() { return "leak:libopusfile.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The reader opens files by path: the bytes go to a file of this process's own.
  static const std::string path = "/tmp/opus-reader-fuzz-" + std::to_string(::getpid()) + ".opus";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return 0;
  if (size > 0) std::fwrite(data, 1, size, file);
  std::fclose(file);

  if (hl::im::QuvOpusReaderOpen(path.c_str()) == 1) {
    std::vector<std::int16_t> pcm(8192);
    // At most ten minutes of 48 kHz audio are decoded per input.
    for (int i = 0; i < 3500 && !hl::im::QuvOpusReaderAtEnd(); ++i) {
      hl::im::QuvOpusReaderRead(pcm.data(), static_cast<std::int32_t>(pcm.size() * 2));
      if (i == 2) hl::im::QuvOpusReaderSeek(-48000);
      if (i == 4) hl::im::QuvOpusReaderSeek(1 << 20);
    }
    volatile std::int32_t total = hl::im::QuvOpusReaderTotal();
    (void)total;
  }
  hl::im::QuvOpusReaderClose();
  return 0;
}
