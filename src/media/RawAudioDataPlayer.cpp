/*
 * Moves decoded PCM into the output queue from two sides: new input fills at most one waiting
 * buffer, and a buffer the queue gives back is parked and refilled, both through readPCMAndPlay.
 * Input may be stored before startPlay, but the over flag must be set after it, because prepare
 * clears that flag. The end is claimed with takeEnd under the lock and posted after release, since
 * an observer calling back into the player would otherwise lock a non-recursive mutex twice.
 */
#include "media/RawAudioDataPlayer.h"

#include <algorithm>
#include <cstring>

#include "kit/audio/AudioQueue.h"
#include "kit/foundation/NotificationCenter.h"

namespace hl {

using kit::audio::AudioQueueBuffer;

RawAudioDataPlayer::RawAudioDataPlayer() : m_audioDescription(kit::audio::StreamDescription::voice()) {}

RawAudioDataPlayer::~RawAudioDataPlayer() { stopPlay(); }

bool RawAudioDataPlayer::initAudio() {
  // The player owns the queue, so a strong reference in the callback would keep both alive. The
  // weak one is empty unless a shared_ptr owns the player, and returned buffers are then ignored.
  std::weak_ptr<RawAudioDataPlayer> weak = weak_from_this();
  auto queue = kit::audio::AudioOutputQueue::create(m_audioDescription,
                                                    [weak](kit::audio::AudioQueue&, AudioQueueBuffer* buffer) {
                                                      if (auto self = weak.lock()) self->outputCallback(buffer);
                                                    });
  std::lock_guard lock(m_synlock);
  m_audioQueue = queue;
  for (auto*& buffer : m_audioQueueBuffers) buffer = queue ? queue->allocateBuffer(kBufferBytes) : nullptr;
  return queue != nullptr;
}

void RawAudioDataPlayer::prepare() {
  std::lock_guard lock(m_synlock);
  m_isDataInputOver = false;
  m_overPosted = false;
  m_readedBytes = 0;
  m_emptyAudioQueueBufferIndexs.clear();
}

void RawAudioDataPlayer::startPlay() {
  stopPlay();  // a queue of an earlier playback goes first
  bool made = initAudio();
  prepare();
  std::shared_ptr<kit::audio::AudioOutputQueue> queue;
  {
    std::lock_guard lock(m_synlock);
    queue = m_audioQueue;
  }
  // Without a queue the short circuit keeps start from being called on null. No buffer is parked
  // on this path, so later input is only stored.
  if (!made || queue->start() != kit::audio::AudioStatus::ok) {
    bool post;
    {
      std::lock_guard lock(m_synlock);
      post = takeEnd();
    }
    if (post) postPlayingOver();
    return;
  }
  bool over = false;
  {
    std::lock_guard lock(m_synlock);
    // readPCMAndPlay fills parked buffers only, so all four are parked before the first read.
    for (auto* buffer : m_audioQueueBuffers) putEmptyBuffer(buffer);
    for (auto* buffer : m_audioQueueBuffers) over = readPCMAndPlay(buffer) || over;
  }
  if (over) postPlayingOver();
}

// Posts no end itself. Repeating it is harmless: the second call finds no queue to dispose.
void RawAudioDataPlayer::stopPlay() {
  std::shared_ptr<kit::audio::AudioOutputQueue> queue;
  {
    std::lock_guard lock(m_synlock);
    queue.swap(m_audioQueue);
    // The buffers die with the queue: nothing may fill them afterwards.
    std::fill(std::begin(m_audioQueueBuffers), std::end(m_audioQueueBuffers), nullptr);
    m_emptyAudioQueueBufferIndexs.clear();
  }
  // Outside the lock: stopping waits for a callback in progress, which takes it.
  if (queue) queue->dispose();
}

// At the end the queue stays until stopPlay, because disposing waits for a running callback and
// this is one.
void RawAudioDataPlayer::outputCallback(AudioQueueBuffer* buffer) {
  bool over;
  {
    std::lock_guard lock(m_synlock);
    if (checkUsedQueueBuffer(buffer) < 0) return;  // a buffer of a disposed queue
    putEmptyBuffer(buffer);
    over = readPCMAndPlay(buffer);
  }
  if (over) postPlayingOver();
}

void RawAudioDataPlayer::inputNewDataFromBuffer(const std::uint8_t* buffer, std::size_t size) {
  bool over = false;
  {
    std::lock_guard lock(m_synlock);
    m_mPcmData.insert(m_mPcmData.end(), buffer, buffer + size);
    // With four buffers parked, 3000 new bytes enqueue just 1000 here; the rest leaves with later
    // input, returned buffers or the end of input.
    if (!m_emptyAudioQueueBufferIndexs.empty())
      over = readPCMAndPlay(m_audioQueueBuffers[m_emptyAudioQueueBufferIndexs.front()]);
  }
  if (over) postPlayingOver();
}

void RawAudioDataPlayer::setIsDataInputOver(bool over) {
  bool ended = false;
  {
    std::lock_guard lock(m_synlock);
    m_isDataInputOver = over;
    if (!over) return;
    // A tail shorter than a block waits in no parked buffer any longer: it is played.
    while (!m_emptyAudioQueueBufferIndexs.empty() && m_mPcmData.size() > m_readedBytes) {
      std::size_t parked = m_emptyAudioQueueBufferIndexs.size();
      readPCMAndPlay(m_audioQueueBuffers[m_emptyAudioQueueBufferIndexs.front()]);
      // A feed that used no buffer would leave the loop condition unchanged and spin under the
      // lock.
      if (m_emptyAudioQueueBufferIndexs.size() == parked) break;
    }
    if (static_cast<int>(m_emptyAudioQueueBufferIndexs.size()) == kBufferCount && m_mPcmData.size() == m_readedBytes)
      ended = takeEnd();
  }
  if (ended) {
    stopPlay();
    postPlayingOver();
  }
}

bool RawAudioDataPlayer::isDataInputOver() const {
  std::lock_guard lock(m_synlock);
  return m_isDataInputOver;
}

// Example: 2300 bytes arrive at once, then the input ends before any buffer returns. The blocks
// are 1000, 1000 and 300 bytes, and one buffer stays parked. The three returning buffers raise the
// parked count to 2, 3 and 4, and the last one yields true.
bool RawAudioDataPlayer::readPCMAndPlay(AudioQueueBuffer* buffer) {
  if (!m_audioQueue || !buffer) return false;
  std::size_t available = m_mPcmData.size() - m_readedBytes;
  if (available < kBlockBytes && !m_isDataInputOver) {
    putEmptyBuffer(buffer);
    return false;
  }
  if (!isParked(buffer)) return false;
  if (available == 0) {
    // With fewer than four parked, a buffer is still out with the queue and its sound may not be
    // finished.
    return static_cast<int>(m_emptyAudioQueueBufferIndexs.size()) == kBufferCount && takeEnd();
  }
  removeEmptyBuffer(buffer);
  auto n = static_cast<std::uint32_t>(std::min<std::size_t>(available, kBlockBytes));
  std::memcpy(buffer->audioData, m_mPcmData.data() + m_readedBytes, n);
  buffer->audioDataByteSize = n;
  m_readedBytes += n;
  m_enqueuedBlocks.push_back(n);
  m_audioQueue->enqueueBuffer(buffer);
  return false;
}

void RawAudioDataPlayer::putEmptyBuffer(AudioQueueBuffer* buffer) {
  int index = checkUsedQueueBuffer(buffer);
  // No index may be listed twice, as the end test compares the list's size with kBufferCount.
  if (index >= 0 && !isParked(buffer)) m_emptyAudioQueueBufferIndexs.push_back(index);
}

void RawAudioDataPlayer::removeEmptyBuffer(AudioQueueBuffer* buffer) {
  int index = checkUsedQueueBuffer(buffer);
  std::erase(m_emptyAudioQueueBufferIndexs, index);
}

int RawAudioDataPlayer::checkUsedQueueBuffer(AudioQueueBuffer* buffer) const {
  // After stopPlay the slots are null, so a null buffer would otherwise match slot 0.
  if (!buffer) return -1;
  for (int i = 0; i < kBufferCount; ++i)
    if (m_audioQueueBuffers[i] == buffer) return i;
  return -1;
}

bool RawAudioDataPlayer::isParked(AudioQueueBuffer* buffer) const {
  int index = checkUsedQueueBuffer(buffer);
  return std::find(m_emptyAudioQueueBufferIndexs.begin(), m_emptyAudioQueueBufferIndexs.end(), index) !=
         m_emptyAudioQueueBufferIndexs.end();
}

bool RawAudioDataPlayer::takeEnd() {
  if (m_overPosted) return false;
  m_overPosted = true;
  return true;
}

void RawAudioDataPlayer::postPlayingOver() {
  kit::NotificationCenter::defaultCenter().post(kPlayingOverNotification, this);
}

std::vector<std::uint32_t> RawAudioDataPlayer::enqueuedBlocks() const {
  std::lock_guard lock(m_synlock);
  return m_enqueuedBlocks;
}

}  // namespace hl
