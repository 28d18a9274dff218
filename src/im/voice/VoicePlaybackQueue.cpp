/*
 * Plays one voice file by feeding decoded PCM to an output queue. playFile opens the reader,
 * builds the queue and fills the three buffers by hand before starting; from then on the queue
 * hands each buffer back to fillBuffer, until no bytes are left and it asks for a stop. The end is
 * announced by a notification only: the object counts as playing, and refuses another file, until
 * stopQueue is called.
 */
#include "im/voice/VoicePlaybackQueue.h"

#include <cstdio>

#include "im/QuvLog.h"
#include "im/voice/QuvOpusReader.h"
#include "im/voice/VoiceNotifications.h"
#include "kit/foundation/NotificationCenter.h"

namespace hl::im {
namespace {

// The player's console lines of failures, between double quotes.
void playbackConsole(const char* text) { std::fprintf(stdout, "\"%s\"\n", text); }

}  // namespace

VoicePlaybackQueue::VoicePlaybackQueue() : m_self(std::make_shared<VoicePlaybackQueue*>(this)) {}

VoicePlaybackQueue::~VoicePlaybackQueue() {
  stopQueue();
  releaseQueue();
  *m_self = nullptr;
}

void VoicePlaybackQueue::playFile(const char* path) {
  // The playing test comes first, because opening a file would close the process-wide reader under
  // the running playback.
  if (m_playing || !openFile(path)) return;
  m_endedWhilePriming = false;
  // 18000 bytes fill one buffer and 1616 bytes of the second; the third finds nothing and sets the
  // flag.
  for (auto* buffer : m_buffers) fillBuffer(*m_queue, buffer);
  auto status = m_queue->start();
  if (status != kit::audio::AudioStatus::ok) {
    std::printf("ERROR Starting Playing Queue %d\n", static_cast<int>(status));
    releaseQueue();
    return;
  }
  m_playing = true;
  // A file shorter than three buffers ran out while priming: what was primed plays,
  // then the queue stops.
  if (m_endedWhilePriming) m_queue->stopAsync();
}

bool VoicePlaybackQueue::openFile(const char* path) {
  m_fileOpen = false;
  if (!path || QuvOpusReaderOpen(path) == 0) {
    playbackConsole("Openfile failed");
    releaseQueue();
    return false;
  }
  // From here on releaseQueue also closes the reader, which the failure paths below rely on.
  m_fileOpen = true;
  std::int32_t samples = QuvOpusReaderTotal();
  QuvLog("Duration = %d", samples);
  // The byte counts are 32-bit: a file longer than about 6 hours is refused.
  if (samples < 0 || samples > INT32_MAX / 2) {
    playbackConsole("Openfile failed");
    releaseQueue();
    return false;
  }
  m_totalBytes = samples * 2;
  m_playedBytes = 0;
  m_format = kit::audio::StreamDescription::signed16(48000.0, 1);

  // The callbacks hold a weak reference to a pointer that the destructor nulls, never the object
  // itself.
  std::weak_ptr<VoicePlaybackQueue*> self = m_self;
  m_queue = kit::audio::AudioOutputQueue::create(
      m_format,
      [self](kit::audio::AudioQueue& queue, kit::audio::AudioQueueBuffer* buffer) {
        if (auto p = self.lock(); p && *p) (*p)->fillBuffer(queue, buffer);
      },
      nullptr, kit::audio::AudioOutputQueue::CallbackThread::mainRunLoop);
  if (!m_queue) {
    playbackConsole("AudioQueueNew failed");
    releaseQueue();
    return false;
  }
  m_queue->addIsRunningListener([self](kit::audio::AudioQueue& queue) {
    if (auto p = self.lock(); p && *p) (*p)->runningChanged(queue);
  });
  for (auto*& buffer : m_buffers) {
    buffer = m_queue->allocateBuffer(kBufferBytes);
    if (!buffer) {
      playbackConsole("AudioQueueAllocateBuffer failed");
      releaseQueue();
      return false;
    }
  }
  if (m_queue->setVolume(1.0f) != kit::audio::AudioStatus::ok) {
    playbackConsole("set queue volume");
    releaseQueue();
    return false;
  }
  return true;
}

void VoicePlaybackQueue::fillBuffer(kit::audio::AudioQueue& queue, kit::audio::AudioQueueBuffer* buffer) {
  if (!buffer || buffer->audioDataBytesCapacity != kBufferBytes) return;
  std::int32_t n = static_cast<std::int32_t>(kBufferBytes);
  // Of 99000 bytes, six full buffers take 98304 and the seventh gets 696.
  if (m_totalBytes - m_playedBytes < n) n = m_totalBytes - m_playedBytes;
  if (n > 0) {
    QuvOpusReaderRead(buffer->audioData, n);
    m_playedBytes += n;
    buffer->audioDataByteSize = static_cast<std::uint32_t>(n);
    queue.enqueueBuffer(buffer);
    // Counts bytes handed to the queue, so it runs ahead of what is heard. An empty file never
    // gets here, which keeps the division from a zero total.
    float progress = static_cast<float>(m_playedBytes) / static_cast<float>(m_totalBytes);
    kit::NotificationCenter::defaultCenter().post(HOZNotifyPlaybackProgross, this, kit::Json(progress));
  } else {
    if (!queue.isRunning()) m_endedWhilePriming = true;
    queue.stopAsync();
  }
}

void VoicePlaybackQueue::runningChanged(kit::audio::AudioQueue& queue) {
  if (!queue.isRunning()) kit::NotificationCenter::defaultCenter().post(playbackQueueStopped);
}

void VoicePlaybackQueue::stopQueue() {
  if (!m_playing) return;
  if (m_queue) m_queue->stop();
  releaseQueue();
  // Cleared last: playing() still answers true to whatever runs during the stop.
  m_playing = false;
}

// Also serves half-built states, as each part is released only if it is there. It leaves m_playing
// alone.
void VoicePlaybackQueue::releaseQueue() {
  if (m_queue) {
    m_queue->dispose();
    m_queue.reset();
    for (auto*& buffer : m_buffers) buffer = nullptr;
  }
  if (m_fileOpen) {
    QuvOpusReaderClose();
    m_fileOpen = false;
  }
  m_totalBytes = 0;
  m_playedBytes = 0;
}

void VoicePlaybackQueue::rewindOneSecond() {
  if (m_playing && m_fileOpen && m_totalBytes != 0 && QuvOpusReaderSeek(-48000) == 1) {
    // 48000 samples are 96000 bytes. Both positions move together and both stop at 0, so the bytes
    // still counted as left match what the reader can deliver.
    m_playedBytes -= 96000;
    if (m_playedBytes < 0) m_playedBytes = 0;
  }
}

}  // namespace hl::im
