#pragma once
// The voice player: decodes an Ogg Opus file to 48 kHz 16-bit mono PCM through the
// Ogg Opus reader and plays it through an output queue with three 16384-byte buffers.
// After every enqueued buffer it posts "HOZNotifyPlaybackProgross" (played bytes ÷
// total bytes), and "playbackQueueStopped" when the queue stops running.
//
// Owned by the voice engine; used on the main thread. The queue's callbacks run on the
// main run loop, so the notifications are posted there.
#include <cstdint>
#include <memory>

#include "kit/audio/AudioQueue.h"

namespace hl::im {

class VoicePlaybackQueue {
 public:
  static constexpr std::uint32_t kBufferBytes = 16384;  // 8192 samples, ~170.7 ms at 48 kHz

  VoicePlaybackQueue();
  ~VoicePlaybackQueue();
  VoicePlaybackQueue(const VoicePlaybackQueue&) = delete;
  VoicePlaybackQueue& operator=(const VoicePlaybackQueue&) = delete;

  // Starts playing the Ogg Opus file unless already playing.
  void playFile(const char* path);
  // Stops at once and releases everything.
  void stopQueue();
  // Steps the playback back one second (the step shows in the next decoded buffer).
  void rewindOneSecond();
  bool playing() const { return m_playing; }

  std::int32_t totalBytes() const { return m_totalBytes; }
  std::int32_t playedBytes() const { return m_playedBytes; }

 private:
  bool openFile(const char* path);
  void fillBuffer(kit::audio::AudioQueue& queue, kit::audio::AudioQueueBuffer* buffer);
  void runningChanged(kit::audio::AudioQueue& queue);
  void releaseQueue();

  std::int32_t m_totalBytes = 0;
  std::int32_t m_playedBytes = 0;
  std::shared_ptr<kit::audio::AudioOutputQueue> m_queue;
  kit::audio::AudioQueueBuffer* m_buffers[3] = {};
  kit::audio::StreamDescription m_format{};
  bool m_playing = false;
  bool m_fileOpen = false;
  bool m_endedWhilePriming = false;
  // Lets a callback still in flight after this object is gone do nothing.
  std::shared_ptr<VoicePlaybackQueue*> m_self;
};

}  // namespace hl::im
