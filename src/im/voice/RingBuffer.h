#pragma once
// A byte ring buffer in plain C style. The recorder puts each captured buffer of
// 16 kHz PCM into it and takes it out again in the 1920-byte frames the encoder
// consumes. No lock: one caller at a time (the recorder's input callback).
//
// The indices run from 0 to capacity; an index equal to capacity stands at the end of
// the storage and wraps to 0 before the next byte is copied.
#include <cstdint>

namespace hl::im {

struct RingBuffer {
  std::uint8_t* storage;
  std::uint32_t writeIndex;
  std::uint32_t readIndex;
  std::int32_t used;
  std::uint32_t capacity;  // a power of two, at least 1024
};

// 0, or -1 when `out` is missing or `size` is below 1024, or -2 when memory cannot be
// had (nothing stays allocated). The capacity is `size` rounded up to a power of two.
int RingBufferCreate(RingBuffer** out, std::int32_t size);
// Bytes stored: n, or the free space when that is smaller.
std::int32_t RingBufferWrite(RingBuffer* ring, const void* source, std::int32_t n);
// Bytes copied out: n, or the queued count when that is smaller.
std::int32_t RingBufferRead(RingBuffer* ring, void* destination, std::int32_t n);
std::int32_t RingBufferDataSize(const RingBuffer* ring);
std::int32_t RingBufferFreeSize(const RingBuffer* ring);
void RingBufferDestroy(RingBuffer* ring);

}  // namespace hl::im
