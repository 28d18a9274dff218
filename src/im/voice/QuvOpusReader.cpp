/*
 * Decodes one voice file at a time out of a single process-wide state that the functions here
 * fetch through one accessor. Opening closes whatever was open, reading fills the caller's buffer
 * and sets the end mark, and a seek that succeeds clears that mark again. The decoder keeps the
 * place itself, so it is asked for the current sample before a read or a seek.
 */
#include "im/voice/QuvOpusReader.h"

#include <opus/opusfile.h>

#include <cstring>

namespace hl::im {
namespace {

struct OpusReaderState {
  OggOpusFile* file = nullptr;
  bool seekable = false;
  std::int64_t total = 0;
  std::int64_t position = 0;
  bool ended = false;
};

OpusReaderState& opusReader() {
  static OpusReaderState state;
  return state;
}

}  // namespace

int QuvOpusReaderOpen(const char* path) {
  QuvOpusReaderClose();
  if (!path) return 0;
  auto& r = opusReader();
  int error = 0;
  r.file = op_open_file(path, &error);
  if (r.file && error == 0) {
    r.seekable = op_seekable(r.file) != 0;
    // opusfile answers a negative value when the length cannot be told; it is kept as 0.
    ogg_int64_t total = op_pcm_total(r.file, -1);
    r.total = total > 0 ? total : 0;
    return 1;
  }
  QuvOpusReaderClose();
  return 0;
}

void QuvOpusReaderRead(void* buffer, std::int32_t size) {
  auto& r = opusReader();
  if (!buffer || size <= 0) return;
  if (!r.file) {
    std::memset(buffer, 0, static_cast<std::size_t>(size));
    return;
  }
  auto* pcm = static_cast<opus_int16*>(buffer);
  if (r.ended) {
    std::memset(buffer, 0, static_cast<std::size_t>(size));
    return;
  }
  const std::int32_t wanted = size / 2;  // samples
  ogg_int64_t before = op_pcm_tell(r.file);
  if (before < 0) before = 0;
  std::int32_t filled = 0;
  // One op_read may hand out less than was asked for, so the loop goes on until the buffer is
  // full. Both 0 (the end) and a negative error code set the end mark.
  while (filled < wanted) {
    int link = -1;
    int got = op_read(r.file, pcm + filled, wanted - filled, &link);
    if (got < 1) {
      r.ended = true;
      break;
    }
    // A voice file is mono; a file of more channels is interleaved and counted whole,
    // so the buffer is never overrun.
    int channels = op_channel_count(r.file, link);
    filled += got * (channels > 0 ? channels : 1);
  }
  // What the file did not fill is silence: the buffer is reused, and the audio it held
  // before must not play again.
  const auto filledBytes = static_cast<std::size_t>(filled) * sizeof(opus_int16);
  if (filledBytes < static_cast<std::size_t>(size)) {
    std::memset(static_cast<std::uint8_t*>(buffer) + filledBytes, 0, static_cast<std::size_t>(size) - filledBytes);
  }
  // Taking exactly the last samples marks the end now and not one read later: with 96000 in total,
  // a read of 24000 that starts at 72000.
  if (filled >= wanted && before + filled == r.total) r.ended = true;
}

int QuvOpusReaderSeek(std::int64_t offset) {
  auto& r = opusReader();
  if (!r.file || !r.seekable) return 0;
  ogg_int64_t now = op_pcm_tell(r.file);
  if (now < 0) now = 0;
  std::int64_t target = now + offset;
  if (target < 0) target = 0;
  // In a file of 96000 samples an offset of 1000000 lands on 95999.
  if (target >= r.total) target = r.total > 0 ? r.total - 1 : 0;
  if (op_pcm_seek(r.file, target) != 0) return 0;
  r.position = op_pcm_tell(r.file);
  r.ended = false;
  return 1;
}

std::int32_t QuvOpusReaderTotal() { return static_cast<std::int32_t>(static_cast<std::uint32_t>(opusReader().total)); }

bool QuvOpusReaderAtEnd() { return opusReader().ended; }

std::int64_t QuvOpusReaderPosition() {
  auto& r = opusReader();
  if (!r.file) return 0;
  ogg_int64_t now = op_pcm_tell(r.file);
  return now < 0 ? 0 : now;
}

void QuvOpusReaderClose() {
  auto& r = opusReader();
  if (r.file) op_free(r.file);
  r = OpusReaderState{};
}

}  // namespace hl::im
