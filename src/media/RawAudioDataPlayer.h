#pragma once
// Plays 8000 Hz signed 16-bit mono PCM as it is decoded: keeps all of it, hands it
// to an output queue in blocks of 1000 bytes (62.5 ms) through four 2000-byte
// buffers, and posts "playingOver" (with itself as the object) once the input is
// over, everything was handed out and every buffer has come back.
//
// Three threads meet here: the main thread (startPlay, stopPlay), the decoder
// (inputNewDataFromBuffer, setIsDataInputOver) and the output queue's thread (its
// callback). The PCM, the read position and the parked-buffer list are touched only
// under one lock; "playingOver" is posted, outside it, on the decoder's or the
// queue's thread.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "kit/audio/AudioFormat.h"

namespace kit::audio {
class AudioQueue;
class AudioOutputQueue;
struct AudioQueueBuffer;
}  // namespace kit::audio

namespace hl {

inline constexpr const char* kPlayingOverNotification = "playingOver";

class RawAudioDataPlayer : public std::enable_shared_from_this<RawAudioDataPlayer> {
 public:
  static constexpr int kBufferCount = 4;
  static constexpr std::uint32_t kBufferBytes = 2000;
  static constexpr std::uint32_t kBlockBytes = 1000;

  RawAudioDataPlayer();
  ~RawAudioDataPlayer();
  RawAudioDataPlayer(const RawAudioDataPlayer&) = delete;
  RawAudioDataPlayer& operator=(const RawAudioDataPlayer&) = delete;

  // --- Playing (main thread) ----------------------------------------------------------
  // A new output queue and its four buffers; when it cannot start, the end is posted
  // at once.
  void startPlay();
  // Stops the queue at once and disposes it.
  void stopPlay();
  // Forgets the read position and the parked buffers (not the PCM: one playback each).
  void prepare();

  // --- Feeding (the decoder's thread) -------------------------------------------------
  void inputNewDataFromBuffer(const std::uint8_t* buffer, std::size_t size);
  // Input over: what is left goes into the parked buffers, and when nothing is left and
  // no buffer is out, the player stops and posts the end.
  void setIsDataInputOver(bool over);
  bool isDataInputOver() const;

  // The byte size of every block enqueued so far, in order (tests).
  std::vector<std::uint32_t> enqueuedBlocks() const;

 private:
  bool initAudio();
  void outputCallback(kit::audio::AudioQueueBuffer* buffer);
  // The feeding step, with m_synlock held; true when the playback is over and the end
  // is to be posted.
  bool readPCMAndPlay(kit::audio::AudioQueueBuffer* buffer);
  void putEmptyBuffer(kit::audio::AudioQueueBuffer* buffer);
  void removeEmptyBuffer(kit::audio::AudioQueueBuffer* buffer);
  int checkUsedQueueBuffer(kit::audio::AudioQueueBuffer* buffer) const;
  bool isParked(kit::audio::AudioQueueBuffer* buffer) const;
  // Marks the end (once per playback); true when it is to be posted now.
  bool takeEnd();
  void postPlayingOver();

  kit::audio::StreamDescription m_audioDescription;
  mutable std::mutex m_synlock;
  std::shared_ptr<kit::audio::AudioOutputQueue> m_audioQueue;
  kit::audio::AudioQueueBuffer* m_audioQueueBuffers[kBufferCount] = {};
  bool m_isDataInputOver{false};
  bool m_overPosted{false};
  std::vector<std::uint8_t> m_mPcmData;
  std::uint32_t m_readedBytes{0};
  std::vector<int> m_emptyAudioQueueBufferIndexs;
  std::vector<std::uint32_t> m_enqueuedBlocks;
};

}  // namespace hl
