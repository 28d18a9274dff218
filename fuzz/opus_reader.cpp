// The voice message reader on any bytes, as a voice file from another user reaches it:
// opusfile's Ogg and Opus layers behind the open, reads to the end, seeks both ways.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzScratchFile.h"
#include "im/voice/QuvOpusReader.h"

// libopusfile itself loses a few small allocations (tag strings of a link) on some
// damaged files that op_open_file refuses or op_free releases; the reader frees
// what it opens. Leaks whose stack lies in that library are not counted.
extern "C" const char* __lsan_default_suppressions() { return "leak:libopusfile.so\nleak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The reader opens files by path: the bytes go to a scratch file of this input's own.
  hl::fuzz::ScratchInputFile file(data, size);
  if (!file.ok()) return 0;

  if (hl::im::QuvOpusReaderOpen(file.path().c_str()) == 1) {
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
