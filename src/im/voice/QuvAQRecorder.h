#pragma once
// The voice recorder: an input queue of 16 kHz mono PCM with three buffers of about
// 0.1 s, a byte ring that cuts the input into 60 ms frames, the Ogg Opus writer, and
// the level meter. Begin and End run on the caller's thread; the input callback runs
// on the queue's own thread. The ring, the frame buffer and the writer are
// process-wide: one recording at a time (the engine has one recorder).
#include <atomic>
#include <cstdint>
#include <memory>

#include "im/voice/AudioLevel.h"
#include "kit/audio/AudioQueue.h"

namespace hl::im {

class QuvAQRecorder {
 public:
  QuvAQRecorder() = default;
  ~QuvAQRecorder();
  QuvAQRecorder(const QuvAQRecorder&) = delete;
  QuvAQRecorder& operator=(const QuvAQRecorder&) = delete;

  // Starts recording into the Ogg Opus file at `path`; IsRecording() tells whether it did.
  void Begin(const char* path);
  // Stops synchronously (the last buffer is drained into the file) and answers the
  // length in whole seconds: buffers recorded ÷ 10, the dropped first one included.
  std::int32_t End();
  bool IsRecording() const { return m_running; }
  bool IsEnding() const { return m_stopping; }

  // The bytes of one buffer of `seconds` in `format`.
  std::int32_t ComputeBufferBytes(const kit::audio::StreamDescription& format, float seconds);
  void SetupFormat(std::uint32_t formatID);
  // Frames delivered since Begin (read on any thread).
  std::int64_t recordedFrames() const { return m_recordedFrames.load(); }

  // The input callback (the queue's thread).
  static void QuvAQRecorderInput(QuvAQRecorder* recorder, kit::audio::AudioQueue& queue,
                                 kit::audio::AudioQueueBuffer* buffer);

 private:
  void level(const std::int16_t* samples, std::int32_t count);

  std::shared_ptr<kit::audio::AudioInputQueue> m_queue;
  kit::audio::AudioQueueBuffer* m_buffers[3] = {};
  std::atomic<std::int64_t> m_recordedFrames{0};
  kit::audio::StreamDescription m_format{};
  std::int32_t m_bufferBytes = 0;
  std::atomic<bool> m_running{false};
  std::atomic<bool> m_stopping{false};
  Quv::voe::AudioLevel m_level;
};

// The recorder's ring (capacity in bytes, raised to a power of two) and frame buffer:
// 0, or -1 after undoing.
int QuvVoiceRingOpen(std::int32_t capacity, std::int32_t frameBytes);
void QuvVoiceRingClose();

}  // namespace hl::im
