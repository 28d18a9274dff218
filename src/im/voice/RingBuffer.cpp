/*
 * Keeps bytes in first-in, first-out order in one block of heap memory. Writing and reading each
 * advance their own index and change the shared count of used bytes, which alone tells a full ring
 * from an empty one when the indices meet. Neither call waits: each moves what fits or what is
 * there and returns that number.
 */
#include "im/voice/RingBuffer.h"

#include <cstdlib>
#include <cstring>

namespace hl::im {

int RingBufferCreate(RingBuffer** out, std::int32_t size) {
  if (!out || size < 1024) return -1;
  auto* ring = static_cast<RingBuffer*>(std::calloc(1, sizeof(RingBuffer)));
  if (!ring) return -2;
  // Doubles from 1 until the size fits: 9600 gives 16384.
  std::uint32_t capacity = 1;
  while (capacity < static_cast<std::uint32_t>(size)) capacity <<= 1;
  ring->capacity = capacity;
  ring->storage = static_cast<std::uint8_t*>(std::malloc(capacity));
  if (!ring->storage) {
    std::free(ring);
    return -2;
  }
  *out = ring;
  return 0;
}

std::int32_t RingBufferWrite(RingBuffer* ring, const void* source, std::int32_t n) {
  if (!ring || n <= 0) return 0;
  std::int32_t count = n < RingBufferFreeSize(ring) ? n : RingBufferFreeSize(ring);
  const auto* from = static_cast<const std::uint8_t*>(source);
  std::uint32_t rest = static_cast<std::uint32_t>(count);
  // Splits a copy that would run past the end. With a capacity of 4096 and the index at 4000, 200
  // bytes go as 96 at the end and 104 from the start.
  if (ring->writeIndex + rest > ring->capacity) {
    std::uint32_t first = ring->capacity - ring->writeIndex;
    std::memcpy(ring->storage + ring->writeIndex, from, first);
    from += first;
    rest -= first;
    ring->writeIndex = 0;
  }
  std::memcpy(ring->storage + ring->writeIndex, from, rest);
  ring->writeIndex += rest;
  ring->used += count;
  return count;
}

std::int32_t RingBufferRead(RingBuffer* ring, void* destination, std::int32_t n) {
  if (!ring || n <= 0) return 0;
  std::int32_t count = n < ring->used ? n : ring->used;
  auto* to = static_cast<std::uint8_t*>(destination);
  std::uint32_t rest = static_cast<std::uint32_t>(count);
  // Splits as the write does; an index already at capacity makes the first part 0 bytes long.
  if (ring->readIndex + rest > ring->capacity) {
    std::uint32_t first = ring->capacity - ring->readIndex;
    std::memcpy(to, ring->storage + ring->readIndex, first);
    to += first;
    rest -= first;
    ring->readIndex = 0;
  }
  std::memcpy(to, ring->storage + ring->readIndex, rest);
  ring->readIndex += rest;
  ring->used -= count;
  return count;
}

std::int32_t RingBufferDataSize(const RingBuffer* ring) { return ring ? ring->used : 0; }

std::int32_t RingBufferFreeSize(const RingBuffer* ring) {
  return ring ? static_cast<std::int32_t>(ring->capacity) - ring->used : 0;
}

void RingBufferDestroy(RingBuffer* ring) {
  if (!ring) return;
  std::free(ring->storage);
  std::free(ring);
}

}  // namespace hl::im
