#include "media/RecorderManager.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "kit/audio/AudioQueue.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Log.h"
#include "media/PlayerManager.h"
#include "store/LocalImageHelper.h"

namespace hl {

// --- PCMAudioQueueRecorder ----------------------------------------------------------------------

PCMAudioQueueRecorder::~PCMAudioQueueRecorder() {
  if (m_queue) m_queue->dispose();
  m_encapsulator.reset();
}

std::uint32_t PCMAudioQueueRecorder::bufferByteSize(const kit::audio::StreamDescription& format) {
  const double frames = std::ceil(kBufferSeconds * format.sampleRate);
  if (format.bytesPerFrame > 0) return static_cast<std::uint32_t>(frames * format.bytesPerFrame);
  // Without a fixed frame size: the largest packet times the packets of half a second.
  const std::uint32_t packetBytes = std::max<std::uint32_t>(format.bytesPerPacket, 1);
  const std::uint32_t framesPerPacket = std::max<std::uint32_t>(format.framesPerPacket, 1);
  const auto packets = std::max<std::uint32_t>(static_cast<std::uint32_t>(frames / framesPerPacket), 1);
  return packetBytes * packets;
}

bool PCMAudioQueueRecorder::start(std::shared_ptr<Encapsulator> encapsulator) {
  m_encapsulator = std::move(encapsulator);
  m_encapsulator->prepareForEncapsulating();
  m_recordFormat = kit::audio::StreamDescription::voice();
  m_queue = kit::audio::AudioInputQueue::create(
      m_recordFormat,
      [this](kit::audio::AudioQueue& queue, kit::audio::AudioQueueBuffer* buffer) { inputCallback(queue, buffer); },
      &m_status);
  if (m_queue) {
    m_recordFormat = m_queue->streamDescription();
    m_queue->setLevelMeteringEnabled(true);
    const std::uint32_t bytes = bufferByteSize(m_recordFormat);
    for (auto*& buffer : m_buffers) {
      buffer = m_queue->allocateBuffer(bytes);
      m_queue->enqueueBuffer(buffer);
    }
    m_isRunning = true;
    m_status = m_queue->start();
    if (m_status == kit::audio::AudioStatus::ok) return true;
    m_isRunning = false;
    m_queue->dispose();
    m_queue.reset();
  }
  kit::log::print("recorder: the input queue did not start (", kit::audio::describe(m_status), ")");
  m_encapsulator->stopEncapsulating(true);
  m_encapsulator.reset();
  return false;
}

void PCMAudioQueueRecorder::stop() {
  m_isRunning = false;
  if (m_queue) {
    // The half-filled buffer holds up to the last half second of the note: the queue
    // hands it (and any full one not yet taken) to the callback inside this call.
    m_queue->stopDelivering();
    m_queue->dispose();  // immediate: no callback runs once it returns
    m_queue.reset();
  }
  for (auto*& buffer : m_buffers) buffer = nullptr;
  if (m_encapsulator) m_encapsulator->stopEncapsulating(false);
  m_encapsulator.reset();
}

std::vector<kit::audio::LevelMeterState> PCMAudioQueueRecorder::currentLevelMeter() const {
  return m_queue ? m_queue->currentLevelMeter() : std::vector<kit::audio::LevelMeterState>{};
}

void PCMAudioQueueRecorder::inputCallback(kit::audio::AudioQueue& queue, kit::audio::AudioQueueBuffer* buffer) {
  const std::uint32_t packetBytes = std::max<std::uint32_t>(m_recordFormat.bytesPerPacket, 1);
  const std::uint32_t packets = buffer->audioDataByteSize / packetBytes;
  if (packets > 0) {
    m_encapsulator->inputPCMDataFromBuffer(buffer->audioData, buffer->audioDataByteSize);
    m_currentPacket += packets;
  }
  if (m_isRunning) queue.enqueueBuffer(buffer);
}

// --- RecorderManager -------------------------------------------------------------------------------

const std::shared_ptr<RecorderManager>& RecorderManager::instance() {
  static const auto* manager =
      new std::shared_ptr<RecorderManager>(new RecorderManager(), [](RecorderManager* m) { delete m; });
  return *manager;
}

RecorderManager& RecorderManager::sharedManager() { return *instance(); }

RecorderManager::~RecorderManager() {
  cancelTimers();
  m_recorder.reset();
  m_encapsulator.reset();
}

void RecorderManager::setUpAudioSession() {
  using Session = kit::audio::AudioSession;
  Session& session = Session::shared();
  m_interruptionListener = session.addInterruptionListener([](Session::Interruption interruption) {
    RecorderManager& self = sharedManager();
    if (interruption == Session::Interruption::began && self.isRecording()) self.stopRecording();
  });
  if (session.setCategory(Session::Category::playAndRecord) != kit::audio::AudioStatus::ok)
    kit::log::print("couldn't set audio category!");
  m_routeListener = session.addRouteChangeListener([](const Session::RouteChange& change) {
    RecorderManager& self = sharedManager();
    // A headset plugged in or pulled out ends the recording normally; a change of
    // category (the player's doing) does not.
    if (self.isRecording() && change.reason != kit::audio::kRouteChangeReasonCategoryChange) self.stopRecording();
  });
  if (session.setActive(true) != kit::audio::AudioStatus::ok) kit::log::print("AudioSessionSetActive (true) failed");
  m_sessionReady = true;
}

void RecorderManager::startRecording() {
  // Ends any voice playback and leaves the session in play-and-record.
  PlayerManager::sharedManager().stopPlaying();
  if (!m_recorder) m_recorder = std::make_unique<PCMAudioQueueRecorder>();
  if (!m_sessionReady) setUpAudioSession();
  ++m_started;
  // A recording nobody stopped (its finger lifted before it started, or its screen
  // went) would share the writer with this one and leave its reports to it.
  if (isRecording()) {
    kit::log::print("recorder: a recording was still running; it is discarded");
    endRecording(true);
  }

  const std::string folder = LocalImageHelper::getStoredFilePath(false);
  m_filename = folder + "/" + LocalImageHelper::getAudioNameFromCurrentTime() + ".spx";
  std::error_code ignored;
  if (!std::filesystem::is_directory(folder, ignored)) {
    // Nowhere to write: the writer would lose every page.
    kit::log::print("recorder: the voice folder is missing");
    if (auto delegate = m_delegate.lock()) delegate->recordingFailed(kStartFailedText);
    return;
  }
  if (m_encapsulator) {
    m_encapsulator->resetWithFileName(m_filename);
  } else {
    m_encapsulator = Encapsulator::initWithFileName(m_filename);
    m_encapsulator->setDelegete(instance());
  }
  const double now = kit::RunLoop::main().now();
  m_dateStartRecording = now;
  m_dateStopRecording = now;
  m_recordingOwned = !m_delegate.expired();

  if (!m_recorder->isRunning() && !m_recorder->start(m_encapsulator)) {
    if (auto delegate = m_delegate.lock()) delegate->recordingFailed(kStartFailedText);
    return;
  }
  cancelTimers();
  m_timerLevelMeter = kit::RunLoop::main().every(kLevelMeterInterval, [] { sharedManager().updateLevelMeter(); });
  m_timerTimeout = kit::RunLoop::main().after(kTimeoutSeconds, [] { sharedManager().timeoutCheck(); });
}

void RecorderManager::stopRecording(bool cancel) {
  if (auto delegate = m_delegate.lock()) delegate->recordingStopped();
  endRecording(cancel);
}

void RecorderManager::endRecording(bool cancel) {
  const bool wasRecording = isRecording();
  if (cancel && m_encapsulator) m_encapsulator->stopEncapsulating(true);
  cancelTimers();
  m_dateStopRecording = kit::RunLoop::main().now();
  if (!wasRecording) return;
  if (!cancel) m_pendingFiles.push_back({m_filename, recordedTimeInterval(), m_recordingOwned});
  m_recorder->stop();
  if (cancel && m_encapsulator) {
    // The user discarded it and nothing else reads it: once the writer has let go
    // of the file (it stops at its next chunk), the file goes.
    m_encapsulator->waitUntilFinished();
    LocalImageHelper::deleteCurrentFile(m_filename);
  }
}

double RecorderManager::recordedTimeInterval() const {
  if (!m_dateStartRecording || !m_dateStopRecording) return 0.0;
  return *m_dateStopRecording - *m_dateStartRecording;
}

void RecorderManager::cancelTimers() {
  if (m_timerLevelMeter) kit::RunLoop::main().cancel(m_timerLevelMeter);
  if (m_timerTimeout) kit::RunLoop::main().cancel(m_timerTimeout);
  m_timerLevelMeter = 0;
  m_timerTimeout = 0;
}

void RecorderManager::updateLevelMeter() {
  auto delegate = m_delegate.lock();
  if (!delegate || !m_recorder) return;
  auto levels = m_recorder->currentLevelMeter();
  m_levelMeterStates = levels.empty() ? kit::audio::LevelMeterState{} : levels.front();
  delegate->levelMeterChanged(m_levelMeterStates.peakPower);
}

void RecorderManager::timeoutCheck() {
  m_timerTimeout = 0;
  if (auto delegate = m_delegate.lock()) {
    delegate->recordingTimeout(m_filename);
    return;
  }
  // Nobody is there to stop it (its screen is gone): it would record until the app
  // ends. A normal stop completes the file; a file whose owner is gone is then deleted.
  if (isRecording()) endRecording(false);
}

// --- The writer's end -----------------------------------------------------------------------------

void RecorderManager::encapsulatingOver(const std::string& fileName) {
  kit::dispatch::main(
      [generation = m_generation.load(), fileName] { sharedManager().reportFinished(generation, fileName); });
}

void RecorderManager::encapsulatingFailed(const std::string& fileName) {
  kit::dispatch::main(
      [generation = m_generation.load(), fileName] { sharedManager().reportFailed(generation, fileName); });
}

void RecorderManager::reportFinished(std::uint64_t generation, const std::string& fileName) {
  if (generation != m_generation) return;
  // Files complete in the order their recordings stopped; a stop whose file never
  // came before this one will not come any more.
  auto it = std::find_if(m_pendingFiles.begin(), m_pendingFiles.end(),
                         [&](const PendingFile& pending) { return pending.path == fileName; });
  if (it == m_pendingFiles.end()) return;  // a file nobody waits for (a discarded recording)
  PendingFile file = std::move(*it);
  m_pendingFiles.erase(m_pendingFiles.begin(), it + 1);
  if (auto delegate = m_delegate.lock()) {
    delegate->recordingFinishedWithFileName(file.path, file.time);
  } else if (file.owned) {
    LocalImageHelper::deleteCurrentFile(file.path);  // its screen is gone: nobody will take it
  }
}

void RecorderManager::reportFailed(std::uint64_t generation, const std::string& fileName) {
  if (generation != m_generation) return;
  kit::log::print("recorder: the voice file could not be written");
  auto it = std::find_if(m_pendingFiles.begin(), m_pendingFiles.end(),
                         [&](const PendingFile& pending) { return pending.path == fileName; });
  if (it != m_pendingFiles.end()) m_pendingFiles.erase(m_pendingFiles.begin(), it + 1);
  // What was written of it is no recording.
  LocalImageHelper::deleteCurrentFile(fileName);
  // A file with lost pages is no recording: the user is asked to record again.
  if (auto delegate = m_delegate.lock()) delegate->recordingFailed(kStartFailedText);
}

void RecorderManager::reset() {
  cancelTimers();
  if (m_recorder) m_recorder->stop();
  if (m_encapsulator) m_encapsulator->waitUntilFinished();
  if (m_sessionReady) {
    kit::audio::AudioSession::shared().removeListener(m_interruptionListener);
    kit::audio::AudioSession::shared().removeListener(m_routeListener);
  }
  m_sessionReady = false;
  m_pendingFiles.clear();
  m_dateStartRecording.reset();
  m_dateStopRecording.reset();
  m_delegate.reset();
  ++m_generation;
}

}  // namespace hl
