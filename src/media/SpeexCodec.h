#pragma once
// One Speex narrowband encoder and decoder (8000 Hz, 160-sample frames of signed
// 16-bit host-order mono samples), opened with a quality and counted: the library's
// objects exist while open() calls outnumber close() calls.
//
// Used by one thread at a time (the voice file writer's or reader's operation); it
// holds no lock.
#include <cstdint>
#include <optional>
#include <vector>

#include <speex/speex_bits.h>

namespace hl {

class SpeexCodec {
 public:
  // Room of the byte buffers: no packet read or written is longer.
  static constexpr int kMaxPacketBytes = 200;

  SpeexCodec() = default;
  ~SpeexCodec();  // closes once more, as the last owner's release did
  SpeexCodec(const SpeexCodec&) = delete;
  SpeexCodec& operator=(const SpeexCodec&) = delete;

  // Quality 1 to 10; anything else does nothing. Only the first of nested opens makes
  // the library's objects, so a second open's quality is ignored.
  void open(int quality);
  // Lowers the count; the library's objects go when it reaches 0 from 1.
  void close();

  // Encodes `length` samples, frame by frame (a short last frame is padded with
  // silence), into the plain concatenation of the frames' bytes. Nullopt when closed.
  std::optional<std::vector<std::uint8_t>> encode(const std::int16_t* samples, int length);
  // Decodes one packet of `length` bytes into `output` (room for decodeFrameSize()
  // samples) and returns the number of samples written: the frame size, or 0 when the
  // codec is closed or the packet is longer than kMaxPacketBytes (nothing is written
  // then). A packet the library cannot read decodes to silence.
  int decode(const std::uint8_t* packet, int length, std::int16_t* output);

  int codecOpenedTimes() const { return m_codecOpenedTimes; }
  int encodeFrameSize() const { return m_encodeFrameSize; }
  int decodeFrameSize() const { return m_decodeFrameSize; }

 private:
  int m_codecOpenedTimes = 0;
  int m_encodeFrameSize = 0;
  int m_decodeFrameSize = 0;
  SpeexBits m_encodeSpeexBits{};
  SpeexBits m_decodeSpeexBits{};
  void* m_encodeState = nullptr;
  void* m_decodeState = nullptr;
};

}  // namespace hl
