#pragma once
// Audio queues: the owner allocates buffers from the queue and enqueues them; the
// device fills them (input) or plays them (output); each comes back to the owner
// through the queue's callback, in order, on the queue's own thread.
//
//   auto queue = AudioInputQueue::create(StreamDescription::voice(), callback, &status);
//   auto* buffer = queue->allocateBuffer(8000);
//   queue->enqueueBuffer(buffer);
//   queue->start();
//   ...                      // callback(queue, buffer) once the buffer is full
//   queue->stop();           // immediate: no callback runs once it returns
//   queue->dispose();        // buffers are freed
//
// Queues are made with create() and owned through shared_ptr; every call is safe from
// any thread, the callback included. A queue disposes itself when the last owner lets
// go of it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "kit/audio/AudioFormat.h"

namespace kit::audio {

class AudioQueue;

// A block of audio owned by its queue; valid until the queue is disposed.
struct AudioQueueBuffer {
  std::uint8_t* audioData = nullptr;
  std::uint32_t audioDataBytesCapacity = 0;
  std::uint32_t audioDataByteSize = 0;  // bytes of audio it holds
  void* userData = nullptr;             // the owner's, untouched by the queue
};

class AudioQueue {
 public:
  // Called on the queue's own thread with each buffer the device is done with.
  using Callback = std::function<void(AudioQueue& queue, AudioQueueBuffer* buffer)>;

  virtual ~AudioQueue();
  AudioQueue(const AudioQueue&) = delete;
  AudioQueue& operator=(const AudioQueue&) = delete;

  // --- Buffers ------------------------------------------------------------------------
  // Null when the queue is disposed or `capacity` is 0.
  AudioQueueBuffer* allocateBuffer(std::uint32_t capacity);
  // Hands a buffer to the device: input buffers are filled from empty, output buffers
  // played for their byte size.
  AudioStatus enqueueBuffer(AudioQueueBuffer* buffer);

  // --- Running ------------------------------------------------------------------------
  // startFailed when the device will not start, or when the setting
  // "audio.failInputStart" / "audio.failOutputStart" is true (tests).
  AudioStatus start();
  // Stops at once: enqueued buffers go back to the owner without a callback, and no
  // callback runs once stop() returns (unless it was called from a callback).
  void stop();
  // Stops and frees the buffers. The queue accepts nothing afterwards.
  void dispose();
  bool isRunning() const;

  // Input: stops synchronously, handing the owner what was captured first. The device
  // gives up what it has captured so far; every filled buffer, and then the one being
  // filled when it holds audio, reaches the callback inside this call (on the queue's
  // thread); no callback runs once it returns.
  void stopDelivering();
  // Output: stops once the buffers already enqueued have played; the queue then stops
  // running and the is-running listeners hear it. A queue that is not running is
  // left alone.
  AudioStatus stopAsync();
  // Called (on the callback's thread) each time the queue stops running after a start.
  using ListenerId = std::uint64_t;
  ListenerId addIsRunningListener(std::function<void(AudioQueue& queue)> listener);
  void removeIsRunningListener(ListenerId id);

  // The format the device carries.
  StreamDescription streamDescription() const;

 protected:
  struct State;
  AudioQueue(AudioDirection direction, const StreamDescription& format, Callback callback);
  // Opens the device stream; false (with `status`) when it cannot.
  bool open(AudioStatus& status);
  std::shared_ptr<State> m_state;
};

class AudioInputQueue : public AudioQueue {
 public:
  // Null with `status` set when the device cannot record this format.
  static std::shared_ptr<AudioInputQueue> create(const StreamDescription& format, Callback callback,
                                                 AudioStatus* status = nullptr);

  // Level metering: off until enabled. The levels of the audio captured last, one
  // entry per channel (all zero while nothing was captured).
  void setLevelMeteringEnabled(bool enabled);
  bool levelMeteringEnabled() const;
  std::vector<LevelMeterState> currentLevelMeter() const;

 private:
  using AudioQueue::AudioQueue;
};

class AudioOutputQueue : public AudioQueue {
 public:
  // Where the callback and the is-running listeners run: the queue's own thread, or
  // the main run loop (the run loop has no modes, so "the common modes" is simply
  // the main run loop).
  enum class CallbackThread { queue, mainRunLoop };
  static std::shared_ptr<AudioOutputQueue> create(const StreamDescription& format, Callback callback,
                                                  AudioStatus* status = nullptr,
                                                  CallbackThread callbackThread = CallbackThread::queue);

  // 0.0 to 1.0 (clamped), applied to what is played; 1.0 at creation.
  AudioStatus setVolume(float volume);
  float volume() const;

 private:
  using AudioQueue::AudioQueue;
};

}  // namespace kit::audio
