/*
 * Moves audio between an owner's buffers and a device stream. The owner's calls put buffers at the
 * back of one list; the device's calls, deviceCaptured() and deviceRender(), fill or play the
 * front one and pass it to deliver(), which posts the owner's callback to the serial queue or the
 * main run loop. A posted callback holds only a weak reference and a generation number, so one
 * left over from a stopped run falls away. Where both mutexes are taken, controlMutex comes first.
 * stop() lets the stream go, and the next start() opens another.
 */
#include "kit/audio/AudioQueue.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>

#include "kit/audio/AudioDevice.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/RunLoop.h"

namespace kit::audio {

// The queue's state; it is also the client the device stream drives.
struct AudioQueue::State : AudioStreamClient {
  // Ties the public buffer to the bytes it points at. `storage` keeps the size it gets in
  // allocateBuffer(), so `audioData` stays valid until the buffers are cleared.
  struct OwnedBuffer {
    AudioQueueBuffer buffer;
    std::vector<std::uint8_t> storage;
  };

  // `controlMutex` orders start, stop and dispose and guards `stream`; the device's
  // calls into the client never take it. `mutex` guards everything else.
  std::mutex controlMutex;
  mutable std::mutex mutex;
  AudioDirection direction = AudioDirection::input;
  StreamDescription format;
  Callback callback;
  // Weak, so work still waiting on a thread does not keep a released queue alive. create() sets
  // it; while it is empty, each posted callback returns at its lock().
  std::weak_ptr<AudioQueue> self;

  // Held by pointer so that growth of the vector does not move a buffer whose address the owner
  // already has.
  std::vector<std::unique_ptr<OwnedBuffer>> buffers;
  std::deque<AudioQueueBuffer*> enqueued;  // oldest first
  std::size_t headOffset = 0;              // output: bytes of the oldest already played
  bool running = false;
  bool disposed = false;
  std::uint64_t generation = 0;  // raised by stop(): callbacks of an earlier run are dropped
  // Filled by open(), emptied by stop(), stopDelivering() or announceStopped(). An empty one makes
  // start() open a new stream.
  std::unique_ptr<AudioDeviceStream> stream;
  std::shared_ptr<dispatch::SerialQueue> thread;

  bool onMainRunLoop = false;  // output callbacks on the main run loop
  // Set by stopAsync() while buffers are still enqueued; deviceRender() acts on it once the list
  // is empty, and stop() cancels it.
  bool stopWhenDrained = false;
  float volume = 1.0f;
  ListenerId nextListener = 1;
  // Ids only grow, so the map's order is the order in which listeners were added.
  std::map<ListenerId, std::function<void(AudioQueue&)>> runningListeners;

  bool meteringEnabled = false;
  // Empty until something has been measured, and again after metering is turned off.
  std::vector<LevelMeterState> levels;

  // Compares addresses without reading through `buffer`, so a null pointer or another queue's
  // buffer is simply not found.
  bool owns(const AudioQueueBuffer* buffer) const {
    return std::any_of(buffers.begin(), buffers.end(), [&](const auto& b) { return &b->buffer == buffer; });
  }

  // Runs `fn` where the queue's callbacks run.
  void onCallbackThread(std::function<void()> fn) {
    if (onMainRunLoop) RunLoop::main().post(std::move(fn));
    else if (thread) thread->async(std::move(fn));
  }

  // The queue stopped running after a start (mutex held): the listeners hear it where
  // the callbacks run, and the device stream is let go there too (a stream cannot be
  // stopped from inside its own call).
  void announceStopped() {
    onCallbackThread([weakSelf = self] {
      auto queue = weakSelf.lock();
      if (!queue) return;
      std::unique_ptr<AudioDeviceStream> stream;
      std::vector<std::function<void(AudioQueue&)>> listeners;
      {
        std::lock_guard control(queue->m_state->controlMutex);
        std::lock_guard lock(queue->m_state->mutex);
        // A start() may have come in before this ran. The stream is then in use again and must
        // stay where it is.
        if (!queue->m_state->running) stream = std::move(queue->m_state->stream);
        // Copied so that the listeners run with no lock held and may call the queue, even to add
        // or remove listeners.
        for (auto& entry : queue->m_state->runningListeners) listeners.push_back(entry.second);
      }
      if (stream) stream->stop();
      for (auto& fn : listeners) fn(*queue);
    });
  }

  // Hands a finished buffer to the callback thread (mutex held).
  void deliver(AudioQueueBuffer* buffer) {
    onCallbackThread([weakSelf = self, buffer, gen = generation] {
      auto queue = weakSelf.lock();
      if (!queue) return;
      Callback fn;
      {
        std::lock_guard lock(queue->m_state->mutex);
        // `running` alone is not enough: after a stop() and a quick start() it is true again,
        // while a callback posted in the earlier run still carries the old number.
        if (gen != queue->m_state->generation || !queue->m_state->running) return;
        fn = queue->m_state->callback;
      }
      if (fn) fn(*queue, buffer);
    });
  }

  // Replaces the levels with the peak and the root mean square of this block, per channel, as
  // fractions of full scale (mutex held). Samples are read as interleaved 16-bit values.
  void measure(const std::uint8_t* data, std::size_t bytes) {
    std::uint32_t channels = format.channelsPerFrame;
    // Whole frames only; a block shorter than one frame leaves all levels at zero.
    std::size_t frames = bytes / format.bytesPerFrame;
    levels.assign(channels, LevelMeterState{});
    if (frames == 0) return;
    for (std::uint32_t c = 0; c < channels; ++c) {
      double sumSquares = 0;
      int peak = 0;
      for (std::size_t f = 0; f < frames; ++f) {
        std::int16_t s;
        std::memcpy(&s, data + (f * channels + c) * 2, 2);
        // Widened to int first, because the magnitude of -32768 does not fit in 16 bits. That
        // sample gives 32768 / 32768 = 1.0, and 16384 gives 0.5.
        int magnitude = std::abs(static_cast<int>(s));
        peak = std::max(peak, magnitude);
        sumSquares += static_cast<double>(s) * s;
      }
      levels[c].peakPower = std::min(1.0f, static_cast<float>(peak / 32768.0));
      levels[c].averagePower = std::min(1.0f, static_cast<float>(std::sqrt(sumSquares / frames) / 32768.0));
    }
  }

  void deviceCaptured(const std::uint8_t* data, std::size_t bytes) override {
    std::lock_guard lock(mutex);
    if (!running) return;
    if (meteringEnabled) measure(data, bytes);
    // With no buffer enqueued the sound is lost, as on a device that overruns.
    while (bytes > 0 && !enqueued.empty()) {
      AudioQueueBuffer* head = enqueued.front();
      // A block may end in the middle of a buffer or run across several. With 1600-byte buffers
      // and 640-byte blocks, the third block puts 320 bytes in the first buffer, which is then
      // full, and 320 in the second.
      std::size_t n = std::min<std::size_t>(bytes, head->audioDataBytesCapacity - head->audioDataByteSize);
      std::memcpy(head->audioData + head->audioDataByteSize, data, n);
      head->audioDataByteSize += static_cast<std::uint32_t>(n);
      data += n;
      bytes -= n;
      if (head->audioDataByteSize == head->audioDataBytesCapacity) {
        enqueued.pop_front();
        deliver(head);
      }
    }
  }

  // Fills the device's block from the front of the list and returns the bytes written, which is
  // less than `bytes` when the list runs out.
  std::size_t deviceRender(std::uint8_t* data, std::size_t bytes) override {
    std::lock_guard lock(mutex);
    if (!running) return 0;
    std::size_t filled = 0;
    while (!enqueued.empty()) {
      AudioQueueBuffer* head = enqueued.front();
      // With 1000-byte buffers and 320-byte requests, three calls bring `headOffset` to 960; the
      // fourth takes the last 40 bytes, returns the buffer and takes 280 from the next. A buffer
      // of size 0 adds no sound and is returned at once.
      std::size_t n = std::min<std::size_t>(bytes - filled, head->audioDataByteSize - headOffset);
      std::memcpy(data + filled, head->audioData + headOffset, n);
      // Scaled in the device's block, not in the owner's buffer, which keeps its sound as written.
      // setVolume() holds the factor to 1.0 at most, so the product fits 16 bits: 1000 at 0.5
      // becomes 500.
      if (volume != 1.0f) {
        for (std::size_t i = 0; i + 1 < n; i += 2) {
          std::int16_t sample;
          std::memcpy(&sample, data + filled + i, 2);
          sample = static_cast<std::int16_t>(std::lround(sample * volume));
          std::memcpy(data + filled + i, &sample, 2);
        }
      }
      headOffset += n;
      filled += n;
      if (headOffset < head->audioDataByteSize) break;  // the device wants no more now
      enqueued.pop_front();
      headOffset = 0;
      deliver(head);
    }
    // Looks at the list as it is now, so a buffer enqueued after stopAsync() but before the list
    // ran out is played too.
    if (stopWhenDrained && enqueued.empty()) {
      stopWhenDrained = false;
      running = false;
      ++generation;
      announceStopped();
    }
    return filled;
  }
};

AudioQueue::AudioQueue(AudioDirection direction, const StreamDescription& format, Callback callback)
    : m_state(std::make_shared<State>()) {
  m_state->direction = direction;
  m_state->format = format;
  m_state->callback = std::move(callback);
  m_state->thread = std::make_shared<dispatch::SerialQueue>(direction == AudioDirection::input ? "hl-audio-in"
                                                                                               : "hl-audio-out");
}

AudioQueue::~AudioQueue() { dispose(); }

// With controlMutex held (or before the queue is shared).
bool AudioQueue::open(AudioStatus& status) {
  auto device = AudioDevice::current();
  auto stream = device->openStream(m_state->direction, m_state->format, *m_state, status);
  if (!stream) return false;
  std::lock_guard lock(m_state->mutex);
  // The stream's own format replaces the requested one; measure() and streamDescription() go by it
  // from here on.
  m_state->format = stream->format();
  m_state->stream = std::move(stream);
  return true;
}

AudioQueueBuffer* AudioQueue::allocateBuffer(std::uint32_t capacity) {
  std::lock_guard lock(m_state->mutex);
  if (m_state->disposed || capacity == 0) return nullptr;
  auto owned = std::make_unique<State::OwnedBuffer>();
  owned->storage.assign(capacity, 0);
  owned->buffer.audioData = owned->storage.data();
  owned->buffer.audioDataBytesCapacity = capacity;
  m_state->buffers.push_back(std::move(owned));
  return &m_state->buffers.back()->buffer;
}

AudioStatus AudioQueue::enqueueBuffer(AudioQueueBuffer* buffer) {
  std::lock_guard lock(m_state->mutex);
  if (m_state->disposed || !m_state->owns(buffer)) return AudioStatus::invalidState;
  // A buffer may be in the list only once: a second entry would have it filled or played again
  // while the owner already has it back.
  if (std::find(m_state->enqueued.begin(), m_state->enqueued.end(), buffer) != m_state->enqueued.end())
    return AudioStatus::invalidState;
  // deviceCaptured() appends at `audioDataByteSize`, so a reused input buffer has to start from 0.
  // For output the size is the owner's, and one above the capacity would have deviceRender() read
  // past the storage.
  if (m_state->direction == AudioDirection::input) buffer->audioDataByteSize = 0;
  else if (buffer->audioDataByteSize > buffer->audioDataBytesCapacity) return AudioStatus::invalidState;
  m_state->enqueued.push_back(buffer);
  return AudioStatus::ok;
}

AudioStatus AudioQueue::start() {
  std::lock_guard control(m_state->controlMutex);
  {
    std::lock_guard lock(m_state->mutex);
    if (m_state->disposed) return AudioStatus::invalidState;
    if (m_state->running) return AudioStatus::ok;
  }
  const char* failSetting =
      m_state->direction == AudioDirection::input ? "audio.failInputStart" : "audio.failOutputStart";
  // Checked before `running` is set, so a forced failure leaves the queue as it was.
  if (Config::shared().boolean(failSetting)) return AudioStatus::startFailed;
  AudioStatus status = AudioStatus::ok;
  // create() has already opened a stream for the first start; this opens one after a stop has let
  // the earlier one go.
  if (!m_state->stream && !open(status)) return status;
  {
    // Running before the device starts, so its first frames are not turned away.
    std::lock_guard lock(m_state->mutex);
    m_state->running = true;
  }
  // The stream is called outside the state's lock: the device holds its own lock when
  // it calls the client, which takes the state's.
  status = m_state->stream->start();
  // The stream is kept after a failed start, so a later start() tries the same one again.
  if (status != AudioStatus::ok) {
    std::lock_guard lock(m_state->mutex);
    m_state->running = false;
  }
  return status;
}

void AudioQueue::stop() {
  {
    std::lock_guard control(m_state->controlMutex);
    std::unique_ptr<AudioDeviceStream> stream;
    {
      std::lock_guard lock(m_state->mutex);
      m_state->running = false;
      m_state->stopWhenDrained = false;
      ++m_state->generation;
      // Only the list is emptied. The buffers stay allocated and can be enqueued again for another
      // run.
      m_state->enqueued.clear();
      m_state->headOffset = 0;
      // Moved out under the lock but stopped after its release, for the same lock order as in
      // start().
      stream = std::move(m_state->stream);
    }
    if (stream) stream->stop();
  }
  // Waits out a callback in progress (which may itself stop or dispose the queue, so
  // no lock is held here); later ones see the new generation and drop out.
  std::shared_ptr<dispatch::SerialQueue> thread;
  {
    std::lock_guard lock(m_state->mutex);
    thread = m_state->thread;
  }
  // On the queue's own thread the wait would be for the very callback that is making this call.
  if (thread && !thread->isCurrent()) thread->sync([] {});
}

void AudioQueue::dispose() {
  // Comes before the locks below, since stop() takes both and neither can be locked twice by one
  // thread. It also ends the stream before the buffers' memory is freed.
  stop();
  std::shared_ptr<dispatch::SerialQueue> thread;
  {
    std::lock_guard control(m_state->controlMutex);
    std::lock_guard lock(m_state->mutex);
    // A second call, such as the destructor's after an explicit dispose(), ends here.
    if (m_state->disposed) return;
    m_state->disposed = true;
    m_state->buffers.clear();
    thread = std::move(m_state->thread);
  }
  thread.reset();  // from its own callback the thread is let go to finish by itself
}

void AudioQueue::stopDelivering() {
  std::shared_ptr<dispatch::SerialQueue> thread;
  AudioQueueBuffer* partial = nullptr;
  {
    std::lock_guard control(m_state->controlMutex);
    std::unique_ptr<AudioDeviceStream> stream;
    {
      std::lock_guard lock(m_state->mutex);
      if (!m_state->running) return;
      // `running` stays true until the stop() at the end: deviceCaptured() turns sound away
      // without it, and deliver() drops its callbacks.
      stream = std::move(m_state->stream);
    }
    if (stream) {
      // Called without `mutex`, which deviceCaptured() needs to take in the flushed sound.
      stream->flush();
      stream->stop();
    }
    std::lock_guard lock(m_state->mutex);
    // Read after the flush, which may have filled the front buffer and moved on. Full buffers have
    // already left the list, so a front one with bytes in it is the partly filled one.
    if (m_state->direction == AudioDirection::input && !m_state->enqueued.empty() &&
        m_state->enqueued.front()->audioDataByteSize > 0) {
      partial = m_state->enqueued.front();
      m_state->enqueued.pop_front();
    }
    thread = m_state->thread;
  }
  // The buffers already handed over run first (they were queued before), then the
  // partly filled one; all on the queue's thread, inside this call.
  auto last = [this, partial] {
    Callback fn;
    {
      std::lock_guard lock(m_state->mutex);
      // A callback that ran just before may have stopped the queue itself; the partial buffer is
      // then not handed over.
      if (!m_state->running) return;
      fn = m_state->callback;
    }
    if (partial && fn) fn(*this, partial);
  };
  if (thread && !thread->isCurrent()) thread->sync(last);
  else last();
  stop();
}

AudioStatus AudioQueue::stopAsync() {
  std::lock_guard lock(m_state->mutex);
  if (m_state->disposed) return AudioStatus::invalidState;
  if (!m_state->running) return AudioStatus::ok;
  // Nothing is left to play, so the stop happens here instead of in deviceRender().
  if (m_state->enqueued.empty()) {
    m_state->running = false;
    ++m_state->generation;
    m_state->announceStopped();
  } else {
    m_state->stopWhenDrained = true;
  }
  return AudioStatus::ok;
}

AudioQueue::ListenerId AudioQueue::addIsRunningListener(std::function<void(AudioQueue& queue)> listener) {
  std::lock_guard lock(m_state->mutex);
  ListenerId id = m_state->nextListener++;
  m_state->runningListeners.emplace(id, std::move(listener));
  return id;
}

void AudioQueue::removeIsRunningListener(ListenerId id) {
  std::lock_guard lock(m_state->mutex);
  m_state->runningListeners.erase(id);
}

bool AudioQueue::isRunning() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->running;
}

StreamDescription AudioQueue::streamDescription() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->format;
}

std::shared_ptr<AudioInputQueue> AudioInputQueue::create(const StreamDescription& format, Callback callback,
                                                         AudioStatus* status) {
  std::shared_ptr<AudioInputQueue> queue(new AudioInputQueue(AudioDirection::input, format, std::move(callback)));
  // Only possible once a shared_ptr owns the queue, hence not in the constructor, and done before
  // open() lets the device know the client.
  queue->m_state->self = queue;
  AudioStatus result = AudioStatus::ok;
  if (!queue->open(result)) queue.reset();
  if (status) *status = result;
  return queue;
}

void AudioInputQueue::setLevelMeteringEnabled(bool enabled) {
  std::lock_guard lock(m_state->mutex);
  m_state->meteringEnabled = enabled;
  if (!enabled) m_state->levels.clear();
}

bool AudioInputQueue::levelMeteringEnabled() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->meteringEnabled;
}

std::vector<LevelMeterState> AudioInputQueue::currentLevelMeter() const {
  std::lock_guard lock(m_state->mutex);
  // Gives one zero entry per channel, so callers can index by channel before the first capture.
  if (m_state->levels.empty()) return std::vector<LevelMeterState>(m_state->format.channelsPerFrame);
  return m_state->levels;
}

std::shared_ptr<AudioOutputQueue> AudioOutputQueue::create(const StreamDescription& format, Callback callback,
                                                           AudioStatus* status, CallbackThread callbackThread) {
  std::shared_ptr<AudioOutputQueue> queue(new AudioOutputQueue(AudioDirection::output, format, std::move(callback)));
  queue->m_state->self = queue;
  // Set before the stream is opened, so no callback can be posted to the wrong thread.
  queue->m_state->onMainRunLoop = callbackThread == CallbackThread::mainRunLoop;
  AudioStatus result = AudioStatus::ok;
  if (!queue->open(result)) queue.reset();
  if (status) *status = result;
  return queue;
}

}  // namespace kit::audio

namespace kit::audio {

AudioStatus AudioOutputQueue::setVolume(float volume) {
  std::lock_guard lock(m_state->mutex);
  if (m_state->disposed) return AudioStatus::invalidState;
  m_state->volume = std::clamp(volume, 0.0f, 1.0f);
  return AudioStatus::ok;
}

float AudioOutputQueue::volume() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->volume;
}

}  // namespace kit::audio
