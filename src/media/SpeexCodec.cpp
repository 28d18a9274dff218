#include "media/SpeexCodec.h"

#include <algorithm>
#include <cstring>

#include <speex/speex.h>

namespace hl {

SpeexCodec::~SpeexCodec() {
  close();
  // A codec dropped while still open (more opens than closes) frees the library's
  // objects all the same.
  if (m_codecOpenedTimes > 0) {
    m_codecOpenedTimes = 1;
    close();
  }
}

void SpeexCodec::open(int quality) {
  if (quality < 1 || quality > 10) return;
  if (m_codecOpenedTimes++ != 0) return;
  speex_bits_init(&m_encodeSpeexBits);
  speex_bits_init(&m_decodeSpeexBits);
  m_encodeState = speex_encoder_init(&speex_nb_mode);
  m_decodeState = speex_decoder_init(&speex_nb_mode);
  speex_encoder_ctl(m_encodeState, SPEEX_SET_QUALITY, &quality);
  speex_encoder_ctl(m_encodeState, SPEEX_GET_FRAME_SIZE, &m_encodeFrameSize);
  speex_decoder_ctl(m_decodeState, SPEEX_GET_FRAME_SIZE, &m_decodeFrameSize);
}

void SpeexCodec::close() {
  if (m_codecOpenedTimes-- != 1) return;
  speex_bits_destroy(&m_encodeSpeexBits);
  speex_bits_destroy(&m_decodeSpeexBits);
  speex_encoder_destroy(m_encodeState);
  speex_decoder_destroy(m_decodeState);
  m_encodeState = nullptr;
  m_decodeState = nullptr;
}

std::optional<std::vector<std::uint8_t>> SpeexCodec::encode(const std::int16_t* samples, int length) {
  if (m_codecOpenedTimes <= 0) return std::nullopt;
  std::vector<std::uint8_t> result;
  if (length <= 0) return result;
  const int frameSize = m_encodeFrameSize;
  const int frames = (length + frameSize - 1) / frameSize;
  std::int16_t frame[640];  // the largest frame of any Speex mode
  char bytes[kMaxPacketBytes];
  for (int f = 0; f < frames; ++f) {
    int take = std::min(frameSize, length - f * frameSize);
    std::memcpy(frame, samples + f * frameSize, sizeof(std::int16_t) * take);
    std::fill(frame + take, frame + frameSize, 0);
    // Reset per frame, so that several frames give each frame's bytes once.
    speex_bits_reset(&m_encodeSpeexBits);
    speex_encode_int(m_encodeState, frame, &m_encodeSpeexBits);
    int n = speex_bits_write(&m_encodeSpeexBits, bytes, std::min(frameSize, kMaxPacketBytes));
    result.insert(result.end(), bytes, bytes + n);
  }
  return result;
}

int SpeexCodec::decode(const std::uint8_t* packet, int length, std::int16_t* output) {
  if (m_codecOpenedTimes <= 0) return 0;
  // A packet from a foreign file may be of any length; one that would not fit the
  // buffer is refused rather than cut.
  if (length < 0 || length > kMaxPacketBytes) return 0;
  char bytes[kMaxPacketBytes];
  if (length > 0) std::memcpy(bytes, packet, static_cast<std::size_t>(length));
  speex_bits_read_from(&m_decodeSpeexBits, bytes, length);
  // A corrupt packet may leave the frame unwritten: it then plays as silence.
  if (speex_decode_int(m_decodeState, &m_decodeSpeexBits, output) != 0)
    std::fill(output, output + m_decodeFrameSize, std::int16_t{0});
  return m_decodeFrameSize;
}

}  // namespace hl
