#pragma once
// The reader of voice files: decodes an Ogg Opus file to 16-bit PCM at 48 kHz through
// opusfile, and seeks in it by sample. Plain functions over one process-wide reader
// state: one open file at a time, used by the player only (no lock).
//
// Voice files come from other users: a damaged file fails to open or ends the reading
// early, and nothing else.
#include <cstdint>

namespace hl::im {

// 1 when the file is open, else 0 (any file open before is closed first).
int QuvOpusReaderOpen(const char* path);
// Fills `size` bytes (even) with PCM. What the file cannot fill (no file open, the
// data ended or failed) becomes silence, so a reused buffer never replays old audio.
void QuvOpusReaderRead(void* buffer, std::int32_t size);
// Moves by `offset` samples from the current position, clamped to the file (before
// the start: 0; past the end: the last sample). 1 when the position was reached. A seek
// clears the end mark, so reading goes on from there (a step back at the end replays).
int QuvOpusReaderSeek(std::int64_t offset);
// The total sample count (the low 32 bits).
std::int32_t QuvOpusReaderTotal();
// True once a read has reached the end of the data or failed.
bool QuvOpusReaderAtEnd();
// The current position in samples (0 with no file open).
std::int64_t QuvOpusReaderPosition();
void QuvOpusReaderClose();

}  // namespace hl::im
