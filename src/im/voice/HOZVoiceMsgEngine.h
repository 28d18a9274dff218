#pragma once
// The instant-messaging library's voice engine: one per process, it records voice
// messages into Ogg Opus files and plays them back. It configures the audio session
// (play and record, Bluetooth input, the speaker override), chooses between loud
// speaker and earpiece (proximity, headset, route changes), keeps the device from
// auto-locking while a message plays, and handles interruptions, route changes and
// media-services resets. After five idle minutes (five ticks of its 60 s timer with no
// Instance() between, none of them while recording or playing) it tears itself down;
// the next Instance() sets it up again.
//
// Called by the kit facade on the main thread. The session's events, the timers and
// the player's callbacks arrive on the main run loop; the record level comes from the
// recorder's audio thread. Two set-up paths follow the platform version (D13): below
// 7.0 the older session interface's decisions, else the newer one's.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "kit/audio/AudioSession.h"
#include "kit/foundation/RunLoop.h"

namespace hl::im {

class QuvAQRecorder;
class VoicePlaybackQueue;

namespace hozvoice_testing {
void reset();
void setNameCounter(std::int8_t value);
// The recording names' time (seconds since 1 January 2001); negative: the clock.
void setNameTime(double secondsSince2001);
bool engineExists();
}  // namespace hozvoice_testing

class HOZVoiceMsgEngine {
 public:
  using ProgressBlock = std::function<void(float progress)>;
  using StatusBlock = std::function<void(bool started)>;
  using RecordLevelBlock = std::function<void(std::int32_t level)>;

  // --- The one engine --------------------------------------------------------------------
  // Creates the engine on first use; every call prepares it (set-up when not ready).
  static HOZVoiceMsgEngine* Instance();
  // Cancels any recording and stops playback; nothing while no engine exists.
  static void StopAll();
  // The Documents folder, with its "upload" folder made.
  static std::string documentPath();
  // The status's four bytes, least significant first ('fmt?' gives "?tmf").
  static std::string printOSStatus(std::int32_t status);

  ~HOZVoiceMsgEngine();
  HOZVoiceMsgEngine(const HOZVoiceMsgEngine&) = delete;
  HOZVoiceMsgEngine& operator=(const HOZVoiceMsgEngine&) = delete;

  bool prepare();
  void rawInit();
  void rawUninit();
  bool ok() const { return m_ok; }

  // --- Recording ---------------------------------------------------------------------------
  bool StartRecording(RecordLevelBlock block);
  // The recording's name (relative to Documents) when kept; nil when cancelled, missing
  // or when nothing records. `Duration` gets the length in seconds.
  std::optional<std::string> StopRecording(bool cancel, std::int32_t* Duration);
  bool rawStartRecord(const std::string& path);
  void rawStopRecord(std::int32_t* length);

  // --- Playback ----------------------------------------------------------------------------
  bool StartPlay(const std::string& file, std::uint64_t Tag, ProgressBlock progressBlock, StatusBlock StatusBlock);
  void StopPlay();
  bool rawStartPlay(const std::string& path);
  void rawStopPlay();
  void fire(bool start, const std::optional<std::string>& File, std::uint64_t Tag);

  // --- Route and screen --------------------------------------------------------------------
  void setAutoBlackScreen(bool autoBlackScreen, bool AutoChangeSpeaker);
  void setLoudSpeaker(bool loud);
  void rawSetLoudSpeaker(bool loud);
  bool hasHeadset() const;
  void setForceDisableAutoLock(bool value) { m_forceDisableAutoLock = value; }
  bool forceDisableAutoLock() const { return m_forceDisableAutoLock; }
  void setAutoLoudSpeakerMode(bool value) { m_autoLoudSpeakerMode = value; }
  bool autoLoudSpeakerMode() const { return m_autoLoudSpeakerMode; }

  // --- State (tests and the kit) -----------------------------------------------------------
  bool currLoud() const { return m_currLoud; }
  bool currWantedLoud() const { return m_currWantedLoud; }
  const std::optional<std::string>& recordTmpFile() const { return m_recordTmpFile; }
  const std::optional<std::string>& playingFile() const { return m_playingFile; }
  std::uint64_t tag() const { return m_tag; }
  kit::TimerId disableAutoLockTimer() const { return m_disableAutoLockTimer; }
  kit::TimerId idleTimer() const { return m_idleTimer; }
  std::int32_t idleCount() const { return m_idleCount; }
  float inputGain() const { return m_inputGain; }
  QuvAQRecorder* recorder() const { return m_recorder.get(); }
  VoicePlaybackQueue* player() const { return m_player.get(); }

 private:
  friend void hozvoice_testing::reset();
  HOZVoiceMsgEngine();
  bool newerPath() const;
  void observe();
  void applyLoudSpeaker(bool loud);  // the body of rawSetLoudSpeaker, on the main run loop

  // Handlers.
  void handleAudioSessionInterruption(kit::audio::AudioSession::Interruption type);
  void handleAudioSessionRouteChange(const kit::audio::AudioSession::RouteChange& change);
  void handleMediaServicesReset();
  // The older interface's "audio input available" property: logged; a recording
  // stops when input goes.
  void handleInputAvailability(bool available);
  void sensorStateChange();
  void disableTimerFunc();
  void idleTimerFunc();
  void recordLevel(std::int32_t level);
  void backProgress(float progress);
  void playbackQueueStopped();

  bool m_ok = false;
  std::unique_ptr<QuvAQRecorder> m_recorder;
  std::unique_ptr<VoicePlaybackQueue> m_player;
  bool m_currLoud = false;
  bool m_currWantedLoud = false;
  float m_inputGain = 0;
  bool m_autoBlackScreen = false;
  bool m_autoChangeLoud = false;
  std::int32_t m_idleCount = 0;
  bool m_forceDisableAutoLock = false;
  bool m_autoLoudSpeakerMode = false;
  std::optional<std::string> m_recordTmpFile;
  std::optional<std::string> m_playingFile;
  kit::TimerId m_disableAutoLockTimer = 0;
  kit::TimerId m_idleTimer = 0;
  ProgressBlock m_progressBlock;
  StatusBlock m_statusBlock;
  std::mutex m_levelMutex;  // the record-level block is called on the audio thread
  RecordLevelBlock m_recordLevelBlock;
  std::uint64_t m_tag = 0;

  std::vector<kit::audio::AudioSession::ListenerId> m_sessionListeners;
  // Work posted to the main run loop checks that the engine still exists.
  std::shared_ptr<HOZVoiceMsgEngine*> m_alive;
};

}  // namespace hl::im
