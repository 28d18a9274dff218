/*
 * Captures 16 kHz, 16-bit mono PCM and passes it to the Opus writer in 60 ms frames. Begin() opens
 * the input queue, the writer and a ring buffer, in that order, and starts the queue last. The
 * queue's callback puts audio into the ring, posts a level and takes whole frames out; End() lets
 * it drain the rest before closing. The ring, the frame and the flags are process-wide, so only
 * one recorder may run at a time.
 */
#include "im/voice/QuvAQRecorder.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "im/QuvLog.h"
#include "im/voice/QuvOpusWriter.h"
#include "im/voice/RingBuffer.h"
#include "im/voice/VoiceNotifications.h"
#include "kit/foundation/NotificationCenter.h"

namespace hl::im {
namespace {

constexpr std::int32_t kRecorderFrameBytes = 1920;  // 960 samples, 60 ms at 16 kHz

// The recording's process-wide state: the ring, the frame buffer and the two flags.
struct RecorderRing {
  RingBuffer* ring = nullptr;
  std::vector<std::uint8_t> frame;
  bool firstBufferSeen = false;
  bool draining = false;
};

RecorderRing& recorderRing() {
  static RecorderRing state;
  return state;
}

// The console lines of the recorder's failures, between double quotes.
void recorderConsole(const char* text) { std::fprintf(stdout, "\"%s\"\n", text); }

}  // namespace

int QuvVoiceRingOpen(std::int32_t capacity, std::int32_t frameBytes) {
  QuvVoiceRingClose();
  auto& r = recorderRing();
  // A failure closes again, so afterwards ring and frame are either both there or both gone. The
  // frame size is tested after the ring is made, so that case has a ring to release.
  if (RingBufferCreate(&r.ring, capacity) != 0 || frameBytes <= 0) {
    QuvVoiceRingClose();
    return -1;
  }
  r.frame.assign(static_cast<std::size_t>(frameBytes), 0);
  return 0;
}

void QuvVoiceRingClose() {
  auto& r = recorderRing();
  RingBufferDestroy(r.ring);
  r.ring = nullptr;
  r.frame.clear();
  r.frame.shrink_to_fit();
}

QuvAQRecorder::~QuvAQRecorder() {
  // Only the queue is let go here. The ring and the writer are closed by End(), which has to come
  // first while a recording runs.
  if (m_queue) m_queue->dispose();
}

void QuvAQRecorder::SetupFormat(std::uint32_t formatID) {
  m_format = kit::audio::StreamDescription{};
  m_format.formatID = formatID;
  if (formatID != kit::audio::StreamDescription::kLinearPCM) return;
  m_format.sampleRate = 16000.0;
  m_format.bitsPerChannel = 16;
  m_format.channelsPerFrame = 1;
  m_format.framesPerPacket = 1;
  // One channel of 16 bits gives 1 * 16 / 8 = 2 bytes a frame, and with one frame a packet also 2
  // bytes a packet; the callback's division by 2 rests on this.
  m_format.bytesPerFrame = m_format.channelsPerFrame * m_format.bitsPerChannel / 8;
  m_format.bytesPerPacket = m_format.framesPerPacket * m_format.bytesPerFrame;
  m_format.formatFlags = kit::audio::StreamDescription::kFlagSignedInteger | kit::audio::StreamDescription::kFlagPacked;
}

std::int32_t QuvAQRecorder::ComputeBufferBytes(const kit::audio::StreamDescription& format, float seconds) {
  // 0.1f is slightly more than 0.1, so at 16000 Hz the product lies just above 1600 and ceil gives
  // 1601 frames, or 3202 bytes at 2 bytes a frame.
  auto frames = static_cast<std::int32_t>(std::ceil(static_cast<double>(seconds) * format.sampleRate));
  if (format.bytesPerFrame > 0) return frames * static_cast<std::int32_t>(format.bytesPerFrame);
  // Our queues carry linear PCM only: a packet size must be known.
  if (format.bytesPerPacket == 0) {
    recorderConsole("couldn't get queue's maximum output packet size");
    return 0;
  }
  std::int32_t packets = format.framesPerPacket > 0 ? frames / static_cast<std::int32_t>(format.framesPerPacket) : frames;
  if (packets < 1) packets = 1;
  return packets * static_cast<std::int32_t>(format.bytesPerPacket);
}

void QuvAQRecorder::Begin(const char* path) {
  if (m_running) return;
  m_running = true;
  m_stopping = false;
  recorderRing().firstBufferSeen = false;
  recorderRing().draining = false;
  m_recordedFrames = 0;
  SetupFormat(kit::audio::StreamDescription::kLinearPCM);

  bool writerOpened = false;
  // Undoes what has been set up so far and clears m_running, from which the caller learns of the
  // failure.
  auto fail = [&](const char* text) {
    recorderConsole(text);
    QuvVoiceRingClose();
    if (writerOpened) QuvOpusWriterClose();
    if (m_queue) {
      m_queue->dispose();
      m_queue.reset();
    }
    m_level.Reset();
    m_running = false;
    std::fprintf(stderr, "An unknown error occurred\n");
  };

  kit::audio::AudioStatus status = kit::audio::AudioStatus::ok;
  m_queue = kit::audio::AudioInputQueue::create(
      m_format,
      [this](kit::audio::AudioQueue& queue, kit::audio::AudioQueueBuffer* buffer) {
        QuvAQRecorderInput(this, queue, buffer);
      },
      &status);
  if (!m_queue) return fail("AudioQueueNewInput failed");
  m_format = m_queue->streamDescription();
  if (!path || QuvOpusWriterOpen(path) == 0) {
    writerOpened = path != nullptr;
    return fail("couldn't create record file");
  }
  writerOpened = true;
  m_bufferBytes = ComputeBufferBytes(m_format, 0.1f);
  for (auto*& buffer : m_buffers) {
    buffer = m_queue->allocateBuffer(static_cast<std::uint32_t>(m_bufferBytes));
    if (!buffer) return fail("AudioQueueAllocateBuffer failed");
    if (m_queue->enqueueBuffer(buffer) != kit::audio::AudioStatus::ok) return fail("AudioQueueEnqueueBuffer failed");
  }
  // The ring must exist before the queue starts, since the callback skips audio without one. Less
  // than one 1920-byte frame stays behind after a pass, so another 3202-byte buffer fits easily
  // into the 9606 bytes.
  if (QuvVoiceRingOpen(3 * m_bufferBytes, kRecorderFrameBytes) != 0) return fail("Lack of memory");
  auto started = m_queue->start();
  QuvLog("AudioQueueStart %d", static_cast<int>(started));
  if (started != kit::audio::AudioStatus::ok) return fail("AudioQueueStart failed");
}

void QuvAQRecorder::QuvAQRecorderInput(QuvAQRecorder* recorder, kit::audio::AudioQueue& queue,
                                       kit::audio::AudioQueueBuffer* buffer) {
  if (!recorder) {
    QuvLog("QuvAQRecorder::data dropped %u", buffer ? buffer->audioDataByteSize : 0u);
    return;
  }
  std::uint32_t packets = buffer->audioDataByteSize / 2;  // one 16-bit mono frame a packet
  if (packets > 0) {
    auto& r = recorderRing();
    if (recorder->m_stopping) r.draining = true;
    if (r.ring && !r.frame.empty()) {
      if (!r.firstBufferSeen) {
        r.firstBufferSeen = true;  // the first buffer of every recording is dropped
      } else {
        RingBufferWrite(r.ring, buffer->audioData, static_cast<std::int32_t>(buffer->audioDataByteSize));
        recorder->level(reinterpret_cast<const std::int16_t*>(buffer->audioData),
                        static_cast<std::int32_t>(buffer->audioDataByteSize / 2));
      }
      // With 3202-byte buffers the first one kept yields one frame and leaves 1282 bytes; the next
      // makes 4484, giving two frames and leaving 644. While draining, the loop runs until a read
      // returns 0, so the last frame may be short.
      for (;;) {
        if (RingBufferDataSize(r.ring) < kRecorderFrameBytes && !r.draining) break;
        std::int32_t got = RingBufferRead(r.ring, r.frame.data(), kRecorderFrameBytes);
        if (got == 0) break;
        QuvOpusWriterWrite(reinterpret_cast<const std::int16_t*>(r.frame.data()), got);
      }
    }
    // The dropped first buffer is counted too: this is what was captured, not what was written.
    recorder->m_recordedFrames += packets;
  }
  if (!recorder->m_stopping && queue.enqueueBuffer(buffer) != kit::audio::AudioStatus::ok) {
    recorderConsole("AudioQueueEnqueueBuffer failed");
  }
}

void QuvAQRecorder::level(const std::int16_t* samples, std::int32_t count) {
  m_level.Process(samples, count);
  kit::NotificationCenter::defaultCenter().post(HOZNotifyRecordLevel, this, kit::Json(static_cast<int>(m_level.Level())));
}

std::int32_t QuvAQRecorder::End() {
  if (!m_running) return 0;
  // Set before stopDelivering(), because the callback reads it to drain the ring and to stop
  // handing buffers back to the queue.
  m_stopping = true;
  // The queue hands over what it captured, the last buffer inside this call, where
  // the callback drains the ring into the writer.
  if (m_queue) m_queue->stopDelivering();
  if (m_queue) {
    m_queue->dispose();
    m_queue.reset();
  }
  // The queue is disposed of first, so that no callback is left to use the ring or the writer.
  QuvVoiceRingClose();
  QuvOpusWriterClose();
  m_level.Reset();
  m_running = false;
  std::int64_t frames = m_recordedFrames.load();
  QuvLog("Recorded packets : %lld", static_cast<long long>(frames));
  if (m_bufferBytes <= 0) return 0;
  // m_bufferBytes stands for 0.1 s of sound, and the result is cut to whole seconds: at 3202
  // bytes, 59 full buffers are 188918 bytes or 5.9 s, and give 5.
  return static_cast<std::int32_t>(std::trunc((static_cast<double>(frames) * 2 * 0.1) / m_bufferBytes));
}

}  // namespace hl::im
