#include "media/PlayerManager.h"

#include <filesystem>

#include "kit/audio/AudioFilePlayer.h"
#include "kit/audio/AudioSession.h"
#include "kit/audio/ProximityMonitor.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/NotificationCenter.h"

namespace hl {
namespace {

using PlayerSession = kit::audio::AudioSession;

}  // namespace

PlayerManager& PlayerManager::sharedManager() {
  static PlayerManager* manager = new PlayerManager();  // lives for the process
  return *manager;
}

PlayerManager::PlayerManager() {
  PlayerSession& session = PlayerSession::shared();
  session.setCategory(PlayerSession::Category::playback);
  session.overrideOutputAudioRoute(PlayerSession::RouteOverride::speaker);
  session.setActive(true);
  kit::NotificationCenter::defaultCenter().addObserver(this, kit::audio::ProximityStateDidChangeNotification,
                                                       [this](const kit::Notification&) { sensorStateChange(); });
}

PlayerManager::~PlayerManager() { kit::NotificationCenter::defaultCenter().removeObserver(this); }

// --- Playing ------------------------------------------------------------------------------------

void PlayerManager::playAudioWithFileName(const std::string& fileName,
                                          const std::shared_ptr<PlayingDelegate>& delegate) {
  if (fileName.empty()) return;
  PlayerSession& session = PlayerSession::shared();
  if (fileName.find(".spx") != std::string::npos) {
    session.setActive(true);
    stopPreviousPlaying();
    setPlayingDelegate(delegate);
    m_decapsulator = Decapsulator::initWithFileName(fileName);
    m_readerEnd = std::make_shared<ReaderEnd>(++m_playback);
    m_decapsulator->setDelegate(m_readerEnd);
    session.setCategory(PlayerSession::Category::playback);
    // A missing or broken file ends at once through the reader's normal end.
    m_decapsulator->play();
    return;
  }
  if (fileName.find(".mp3") != std::string::npos) {
    std::error_code ignored;
    const bool exists = std::filesystem::is_regular_file(fileName, ignored);
    // One sound at a time: a note still playing through the .spx road ends here, its
    // delegate hearing the stop just below.
    if (m_decapsulator) {
      m_decapsulator->stopPlaying();
      m_decapsulator.reset();
      m_readerEnd.reset();
    }
    if (auto old = m_delegate.lock()) old->playingStoped();
    if (!exists) {
      if (delegate) delegate->playingStoped();
      return;
    }
    setDelegate(delegate);
    if (m_avAudioPlayer) m_avAudioPlayer->stop();
    m_avAudioPlayer = kit::audio::AudioFilePlayer::createWithContentsOfFile(fileName);
    if (!m_avAudioPlayer) {
      if (delegate) delegate->playingStoped();
      return;
    }
    session.setCategory(PlayerSession::Category::playback);
    session.setActive(true);
    // The end of an .mp3 is not reported: only a later stop or play ends it.
    m_avAudioPlayer->play();
    startProximityMonitering();
    return;
  }
  if (auto old = m_delegate.lock()) old->playingStoped();
}

void PlayerManager::stopPlaying() { stopAll(false); }

void PlayerManager::stopPreviousPlaying() { stopAll(true); }

void PlayerManager::stopAll(bool previous) {
  stopProximityMonitering();
  if (m_decapsulator) {
    m_decapsulator->stopPlaying();
    m_decapsulator.reset();
    m_readerEnd.reset();
  }
  if (m_avAudioPlayer) {
    m_avAudioPlayer->stop();
    m_avAudioPlayer.reset();
  }
  // Cleared before the delegate hears it: a delegate that starts a new playback in
  // its answer keeps that one.
  std::shared_ptr<PlayingDelegate> delegate = m_delegate.lock();
  setDelegate(nullptr);
  if (delegate) {
    if (previous) delegate->previousPlayingStop();
    else delegate->playingStoped();
  }
}

bool PlayerManager::isPlaying() const { return m_avAudioPlayer && m_avAudioPlayer->isPlaying(); }

void PlayerManager::ReaderEnd::decapsulatingAndPlayingOver() {
  kit::dispatch::main([playback = m_playback] { PlayerManager::sharedManager().decapsulatingAndPlayingOver(playback); });
}

void PlayerManager::decapsulatingAndPlayingOver(std::uint64_t playback) {
  // A reader cut off since has nothing more to say.
  if (!m_decapsulator || playback != m_playback) return;
  // The reader and the delegate stay until the next stop or play.
  if (auto delegate = m_delegate.lock()) delegate->playingStoped();
  stopProximityMonitering();
}

// --- The proximity sensor -------------------------------------------------------------------------

void PlayerManager::sensorStateChange() {
  PlayerSession::shared().setCategory(kit::audio::ProximityMonitor::shared().proximityState()
                                          ? PlayerSession::Category::playAndRecord
                                          : PlayerSession::Category::playback);
}

void PlayerManager::startProximityMonitering() { kit::audio::ProximityMonitor::shared().setMonitoringEnabled(true); }

void PlayerManager::stopProximityMonitering() {
  PlayerSession::shared().setCategory(PlayerSession::Category::playAndRecord);
  kit::audio::ProximityMonitor::shared().setMonitoringEnabled(false);
}

// --- Properties -------------------------------------------------------------------------------------

void PlayerManager::setPlayingDelegate(const std::shared_ptr<PlayingDelegate>& delegate) {
  if (auto old = m_delegate.lock()) old->forcePriviousPlayerStop();
  setDelegate(delegate);
}

void PlayerManager::setDecapsulator(std::shared_ptr<Decapsulator> decapsulator) {
  m_decapsulator = std::move(decapsulator);
  m_readerEnd.reset();
  ++m_playback;
}

void PlayerManager::reset() {
  if (m_decapsulator) m_decapsulator->stopPlaying();
  if (m_avAudioPlayer) m_avAudioPlayer->stop();
  m_decapsulator.reset();
  m_readerEnd.reset();
  m_avAudioPlayer.reset();
  setDelegate(nullptr);
  ++m_playback;
}

}  // namespace hl
