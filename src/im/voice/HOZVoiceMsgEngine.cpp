/*
 * Keeps one engine object per process that records voice messages to files and plays them back;
 * StartRecording() and StartPlay() first stop the other's work. Set-up configures the audio
 * session and creates the recorder, the player, the observers and two timers. Teardown drops them
 * while the object stays, so a later Instance() can set it up again. A recording goes from an
 * exclusively created file under Documents to the relative name StopRecording() hands back.
 * Playback reports through fire(), which tells the proximity monitor, the caller's block and a
 * notification of a start or stop.
 */
#include "im/voice/HOZVoiceMsgEngine.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "im/DocumentPath.h"
#include "im/QuvLog.h"
#include "im/voice/QuvAQRecorder.h"
#include "im/voice/VoiceNotifications.h"
#include "im/voice/VoicePlaybackQueue.h"
#include "kit/audio/ProximityMonitor.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Paths.h"
#include "kit/ui/Application.h"
#include "kit/ui/Device.h"

namespace hl::im {
namespace {

using kit::audio::AudioSession;
using kit::audio::AudioStatus;

// The mutex guards the other fields. Instance() runs the constructor, and with it the first
// set-up, while holding it, so nothing rawInit() does may take it again: std::mutex is not
// recursive.
struct VoiceEngineGlobals {
  std::mutex mutex;
  std::unique_ptr<HOZVoiceMsgEngine> instance;
  std::int8_t nameCounter = 0;   // the recording file names' counter
  double fixedNameTime = -1;     // tests: the names' time (seconds since 2001); negative: the clock
  std::int32_t autoLockTicks = 0;  // ticks counted towards turning auto-lock back on
};

// Never destroyed: the engine lives as long as the process and must not be torn down
// after the audio session it listens to is gone.
VoiceEngineGlobals& voiceEngineGlobals() {
  static auto* globals = new VoiceEngineGlobals;
  return *globals;
}

// "upload/%.0f%d.opus": milliseconds since 1 January 2001 and the signed 8-bit
// counter, used and then raised (after 127 it goes on at -128).
std::string voiceEngineCandidateName() {
  std::int8_t counter;
  double sinceReference;
  {
    auto& g = voiceEngineGlobals();
    std::lock_guard lock(g.mutex);
    counter = g.nameCounter;
    // The sum is made on the unsigned byte and stored back as signed: -1 becomes 255, then 256,
    // and is kept as 0.
    g.nameCounter = static_cast<std::int8_t>(static_cast<std::uint8_t>(g.nameCounter) + 1);
    sinceReference = g.fixedNameTime;
  }
  if (sinceReference < 0) {
    using namespace std::chrono;
    // The clock counts from 1970; 978307200 is the 11323 days from then to 1 January 2001, at
    // 86400 seconds each.
    sinceReference = duration<double>(system_clock::now().time_since_epoch()).count() - 978307200.0;
  }
  char name[96];
  // At 700000000.5 seconds a counter of 3 gives "upload/7000000005003.opus" and one of -1 gives
  // "upload/700000000500-1.opus".
  std::snprintf(name, sizeof name, "upload/%.0f%d.opus", sinceReference * 1000.0, static_cast<int>(counter));
  return name;
}

// A new recording's name, its file made empty (0600) in `documents`. Received voice
// files share the name space (same form, another counter), so a name already taken
// is never opened again: the file is created exclusively and a clash takes the next
// name. Nothing when no file can be made.
std::optional<std::string> voiceEngineRecordName(const std::string& documents) {
  // The counter has 256 values: past them the same millisecond gives no new name.
  for (int attempt = 0; attempt < 256; ++attempt) {
    std::string name = voiceEngineCandidateName();
    const std::string path = kit::paths::join(documents, name);
    // O_EXCL makes the test for an existing file and its creation one step, so two callers offered
    // the same name cannot both get it.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      return name;
    }
    // Only a clash is worth another name; an error such as a missing folder would meet the next
    // name just the same.
    if (errno != EEXIST) {
      QuvLog("voice engine: cannot make a recording file (%s)", std::strerror(errno));
      return std::nullopt;
    }
  }
  QuvLog("voice engine: no free recording name");
  return std::nullopt;
}

std::string voiceEngineJoin(const std::string& folder, const std::string& name) { return kit::paths::join(folder, name); }

// The newer interface's one call: play and record, with Bluetooth input. The first
// failure's status, for the log.
AudioStatus setPlayAndRecord(AudioSession& session) {
  if (AudioStatus status = session.setCategory(AudioSession::Category::playAndRecord); status != AudioStatus::ok) {
    return status;
  }
  return session.setCategoryOptions(AudioSession::kCategoryOptionAllowBluetooth);
}

}  // namespace

namespace hozvoice_testing {
void reset() {
  auto& g = voiceEngineGlobals();
  std::unique_ptr<HOZVoiceMsgEngine> engine;
  {
    std::lock_guard lock(g.mutex);
    // Moved out here and destroyed after the lock is released: the teardown can call a status
    // block, and one that calls Instance() would otherwise wait on this mutex for ever.
    engine = std::move(g.instance);
    g.nameCounter = 0;
    g.fixedNameTime = -1;
    g.autoLockTicks = 0;
  }
  engine.reset();
}
void setNameCounter(std::int8_t value) {
  std::lock_guard lock(voiceEngineGlobals().mutex);
  voiceEngineGlobals().nameCounter = value;
}
void setNameTime(double secondsSince2001) {
  std::lock_guard lock(voiceEngineGlobals().mutex);
  voiceEngineGlobals().fixedNameTime = secondsSince2001;
}
bool engineExists() {
  std::lock_guard lock(voiceEngineGlobals().mutex);
  // Stays true after an idle teardown, which drops the recorder and player but leaves the instance
  // in place.
  return voiceEngineGlobals().instance != nullptr;
}
}  // namespace hozvoice_testing

// --- The one engine ---------------------------------------------------------------------

HOZVoiceMsgEngine::HOZVoiceMsgEngine() : m_alive(std::make_shared<HOZVoiceMsgEngine*>(this)) { rawInit(); }

HOZVoiceMsgEngine::~HOZVoiceMsgEngine() {
  // Teardown runs while the object is still whole. Clearing the shared pointer afterwards makes
  // work already queued on the main run loop find null and do nothing.
  rawUninit();
  *m_alive = nullptr;
}

HOZVoiceMsgEngine* HOZVoiceMsgEngine::Instance() {
  HOZVoiceMsgEngine* engine;
  {
    auto& g = voiceEngineGlobals();
    std::lock_guard lock(g.mutex);
    // The constructor already tries the set-up; if that fails, prepare() below tries once more.
    // The pointer returned is never null, but after two failures there is no recorder or player,
    // and StartRecording() and StartPlay() return false.
    if (!g.instance) g.instance.reset(new HOZVoiceMsgEngine());
    engine = g.instance.get();
  }
  engine->prepare();
  return engine;
}

void HOZVoiceMsgEngine::StopAll() {
  HOZVoiceMsgEngine* engine;
  {
    auto& g = voiceEngineGlobals();
    std::lock_guard lock(g.mutex);
    // Only the pointer is read under the lock, because StopPlay() calls the status block, which
    // may come back through Instance(). A torn-down engine is not set up again from here: both
    // stops then find nothing to do.
    engine = g.instance.get();
  }
  if (!engine) return;
  kit::dispatch::main([] { kit::NotificationCenter::defaultCenter().post(HOZNotifyStopAllPlay); });
  engine->StopRecording(true, nullptr);
  engine->StopPlay();
}

std::string HOZVoiceMsgEngine::documentPath() { return hl::im::documentPath(); }

std::string HOZVoiceMsgEngine::printOSStatus(std::int32_t status) {
  auto value = static_cast<std::uint32_t>(status);
  std::string text(4, '\0');
  for (int i = 0; i < 4; ++i) text[static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xff);
  return text;
}

bool HOZVoiceMsgEngine::prepare() {
  if (!m_ok) rawInit();
  m_idleCount = 0;
  return m_ok;
}

bool HOZVoiceMsgEngine::newerPath() const { return kit::Device::systemVersionNumber() >= 7.0; }

// --- Set-up and teardown ----------------------------------------------------------------

void HOZVoiceMsgEngine::rawInit() {
  if (m_ok) return;
  QuvLog("HOZVoiceMsgEngine init");
  // Zero stands for no gain to restore: rawStartRecord() sets the gain only when this is something
  // else.
  m_inputGain = 0;
  bool speaker = false;
  auto& session = AudioSession::shared();
  if (!newerPath()) {
    // The older interface: initialising our session cannot fail.
    if (session.setCategory(AudioSession::Category::playAndRecord) != AudioStatus::ok) {
      std::printf("couldn't set audio category!\n");
    }
    session.setCategoryOptions(AudioSession::kCategoryOptionAllowBluetooth);
    if (session.overrideOutputAudioRoute(m_autoLoudSpeakerMode ? AudioSession::RouteOverride::speaker
                                                               : AudioSession::RouteOverride::none) != AudioStatus::ok) {
      std::printf("couldn't set speaker playing!\n");
    }
    speaker = m_autoLoudSpeakerMode;
    // Activation is the one step whose failure ends the set-up; earlier ones are only logged.
    // Observers, recorder, player and timers come after it on both paths, so returning here leaves
    // m_ok false and nothing to undo, and prepare() can start over.
    if (session.setActive(true) != AudioStatus::ok) {
      std::printf("AudioSessionSetActive (true) failed\n");
      return;
    }
    if (!session.isInputGainSettable()) QuvLog("AudioSessionGetProperty ios5 - cannot set input gain");
    else m_inputGain = session.inputGain();
  } else {
    if (AudioStatus status = setPlayAndRecord(session); status != AudioStatus::ok) {
      QuvLog("AVAudioSession error setting category:%s", kit::audio::describe(status));
    }
    // A headset keeps the speaker off for now, but m_currWantedLoud below still takes the mode.
    // When the headset goes, the route change finds wanted true against current false and switches
    // the speaker on.
    speaker = m_autoLoudSpeakerMode && !hasHeadset();
    if (AudioStatus status = session.overrideOutputAudioRoute(speaker ? AudioSession::RouteOverride::speaker
                                                                      : AudioSession::RouteOverride::none);
        status != AudioStatus::ok) {
      QuvLog("AVAudioSession error overrideOutputAudioPort:%s", kit::audio::describe(status));
    }
    if (AudioStatus status = session.setActive(true); status != AudioStatus::ok) {
      QuvLog("AVAudioSession error activating: %s", kit::audio::describe(status));
      return;
    }
    m_inputGain = session.inputGain();
  }

  observe();
  m_autoChangeLoud = true;
  m_currWantedLoud = m_autoLoudSpeakerMode;
  m_currLoud = speaker;
  m_recorder = std::make_unique<QuvAQRecorder>();
  m_player = std::make_unique<VoicePlaybackQueue>();
  m_ok = true;
  // A forced setting lasts only until the next set-up; a caller that still wants it after an idle
  // teardown has to set it again.
  m_forceDisableAutoLock = false;

  // The timers hold this weak reference instead of `this`. The constructor fills m_alive before it
  // calls this method, so it is valid even on the first set-up.
  std::weak_ptr<HOZVoiceMsgEngine*> alive = m_alive;
  if (m_disableAutoLockTimer == 0) {
    m_disableAutoLockTimer = kit::RunLoop::main().every(1.0, [alive] {
      if (auto p = alive.lock(); p && *p) (*p)->disableTimerFunc();
    });
  }
  m_idleCount = 0;
  if (m_idleTimer == 0) {
    m_idleTimer = kit::RunLoop::main().every(60.0, [alive] {
      if (auto p = alive.lock(); p && *p) (*p)->idleTimerFunc();
    });
  }
}

// Whatever is registered here has to be undone in rawUninit(): the first group by
// removeObserver(this), the session listeners by their kept ids. Otherwise a second set-up would
// leave two of each, and an event would be handled twice.
void HOZVoiceMsgEngine::observe() {
  auto& center = kit::NotificationCenter::defaultCenter();
  center.addObserver(this, HOZNotifyPlaybackProgross, [this](const kit::Notification& n) {
    backProgress(n.userInfo.is_number() ? n.userInfo.get<float>() : 0.0f);
  });
  center.addObserver(this, hl::im::playbackQueueStopped, [this](const kit::Notification&) { playbackQueueStopped(); });
  center.addObserver(this, kit::audio::ProximityStateDidChangeNotification,
                     [this](const kit::Notification&) { sensorStateChange(); });
  center.addObserver(this, HOZNotifyRecordLevel, [this](const kit::Notification& n) {
    recordLevel(n.userInfo.is_number_integer() ? n.userInfo.get<std::int32_t>() : 0);
  });
  // The session's events (both paths: the older interface's listeners are ours too,
  // and like the newer ones they go with the teardown).
  auto& session = AudioSession::shared();
  std::weak_ptr<HOZVoiceMsgEngine*> alive = m_alive;
  m_sessionListeners.push_back(session.addInterruptionListener([alive](AudioSession::Interruption type) {
    if (auto p = alive.lock(); p && *p) (*p)->handleAudioSessionInterruption(type);
  }));
  m_sessionListeners.push_back(session.addRouteChangeListener([alive](const AudioSession::RouteChange& change) {
    if (auto p = alive.lock(); p && *p) (*p)->handleAudioSessionRouteChange(change);
  }));
  m_sessionListeners.push_back(session.addMediaServicesResetListener([alive] {
    if (auto p = alive.lock(); p && *p) (*p)->handleMediaServicesReset();
  }));
  // Only the older interface tells the engine when audio input comes and goes.
  if (!newerPath()) {
    m_sessionListeners.push_back(session.addInputAvailabilityListener([alive](bool available) {
      if (auto p = alive.lock(); p && *p) (*p)->handleInputAvailability(available);
    }));
  }
}

void HOZVoiceMsgEngine::rawUninit() {
  QuvLog("HOZVoiceMsgEngine uninit");
  kit::RunLoop::main().cancel(m_disableAutoLockTimer);
  kit::RunLoop::main().cancel(m_idleTimer);
  m_disableAutoLockTimer = 0;
  m_idleTimer = 0;
  if (m_recorder) {
    if (m_recorder->IsRecording()) rawStopRecord(nullptr);
    m_recorder.reset();
  }
  // A player that is not playing skips StopPlay(), so the blocks, the tag and the file name
  // survive the teardown; StartPlay() counts on that for its retry.
  if (m_player) {
    if (m_player->playing()) StopPlay();
    m_player.reset();
  }
  kit::NotificationCenter::defaultCenter().removeObserver(this);
  for (auto id : m_sessionListeners) AudioSession::shared().removeListener(id);
  m_sessionListeners.clear();
  m_ok = false;
}

// --- Recording ----------------------------------------------------------------------------

bool HOZVoiceMsgEngine::StartRecording(RecordLevelBlock block) {
  // False both when the engine is not set up and while a recording runs, which then goes on
  // undisturbed.
  if (!m_recorder || m_recorder->IsRecording()) return false;
  StopPlay();
  const std::string documents = documentPath();
  m_recordTmpFile = voiceEngineRecordName(documents);
  if (!m_recordTmpFile) return false;
  const std::string path = voiceEngineJoin(documents, *m_recordTmpFile);
  if (!rawStartRecord(path)) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);  // the empty file made for it
    m_recordTmpFile.reset();
    return false;
  }
  // The block goes in only once the recorder runs; levels that arrive earlier find none and are
  // dropped.
  std::lock_guard lock(m_levelMutex);
  m_recordLevelBlock = std::move(block);
  return true;
}

bool HOZVoiceMsgEngine::rawStartRecord(const std::string& path) {
  if (!m_recorder || m_recorder->IsRecording()) return false;
  auto& session = AudioSession::shared();
  if (m_inputGain != 0) session.setInputGain(m_inputGain);
  session.setMode("default");
  // Begin() returns nothing, so a failed start shows only in IsRecording().
  m_recorder->Begin(path.c_str());
  return m_recorder->IsRecording();
}

void HOZVoiceMsgEngine::rawStopRecord(std::int32_t* length) {
  if (length) *length = 0;
  if (!m_recorder) return;
  // End() can still deliver buffers, and their levels reach recordLevel(), which takes
  // m_levelMutex. Holding the lock across this call could block both, so it is taken afterwards.
  std::int32_t seconds = m_recorder->End();
  if (length) *length = seconds;
  std::lock_guard lock(m_levelMutex);
  m_recordLevelBlock = nullptr;
}

std::optional<std::string> HOZVoiceMsgEngine::StopRecording(bool cancel, std::int32_t* Duration) {
  // The pending name, not IsRecording(), tells whether there is something to hand over: an
  // interruption stops the recorder but leaves the name, so the file can still be collected. This
  // return comes before Duration is written, so the caller's value then stays as it was.
  if (!m_recorder || !m_recordTmpFile) return std::nullopt;
  if (Duration) *Duration = 0;
  rawStopRecord(Duration);
  std::string name = *m_recordTmpFile;
  std::string path = voiceEngineJoin(documentPath(), name);
  m_recordTmpFile.reset();
  std::error_code error;
  if (!cancel && std::filesystem::exists(path, error)) return name;
  std::filesystem::remove(path, error);
  return std::nullopt;
}

void HOZVoiceMsgEngine::recordLevel(std::int32_t level) {
  // The block runs with the lock held, so once rawStopRecord() has cleared it no call is still in
  // progress. In turn the block must not call StartRecording() or StopRecording(), which take the
  // same mutex.
  std::lock_guard lock(m_levelMutex);
  if (m_recordLevelBlock) m_recordLevelBlock(level);
}

// --- Playback -----------------------------------------------------------------------------

bool HOZVoiceMsgEngine::StartPlay(const std::string& file, std::uint64_t Tag, ProgressBlock progressBlock,
                                  StatusBlock StatusBlock) {
  if (!m_player) return false;
  StopRecording(true, nullptr);
  if (m_player->playing()) {
    // Compared before StopPlay(), which sets m_tag to 0. With tag 7 playing, a call with 7 only
    // stops it and returns false; a call with 8 stops 7 and goes on to play 8.
    bool other = Tag != m_tag;
    StopPlay();
    if (!other) return false;
  }
  // These are set before rawStartPlay(), whose fire() call reads the status block, the tag and the
  // file name.
  m_progressBlock = std::move(progressBlock);
  m_statusBlock = std::move(StatusBlock);
  m_tag = Tag;
  m_playingFile = file;
  std::string path = voiceEngineJoin(documentPath(), file);
  if (rawStartPlay(path)) return true;
  // One retry on a fresh set-up.
  rawUninit();
  // The blocks, tag and file name are still there for the second try, since nothing was playing.
  // If this set-up fails there is no player, and rawStartPlay() returns false.
  rawInit();
  return rawStartPlay(path);
}

bool HOZVoiceMsgEngine::rawStartPlay(const std::string& path) {
  if (!m_player) return false;
  m_player->playFile(path.c_str());
  if (!m_player->playing()) return false;
  fire(true, m_playingFile, m_tag);
  return true;
}

void HOZVoiceMsgEngine::StopPlay() {
  // Without a playback no stop is reported. playbackQueueStopped() calls rawStopPlay() directly,
  // so the queue's own end is reported even if playing() is already false.
  if (m_player && m_player->playing()) rawStopPlay();
}

void HOZVoiceMsgEngine::rawStopPlay() {
  m_playingFile.reset();
  if (m_player) m_player->stopQueue();
  // Comes before the tag and blocks are cleared, because it needs them to report the stop. A stop
  // carries no file name, so its notification has no "file" entry.
  fire(false, std::nullopt, m_tag);
  m_tag = 0;
  m_progressBlock = nullptr;
  m_statusBlock = nullptr;
}

void HOZVoiceMsgEngine::fire(bool start, const std::optional<std::string>& File, std::uint64_t Tag) {
  setAutoBlackScreen(start, start);
  kit::Json status = {{"start", start}, {"tag", Tag}};
  if (File) status["file"] = *File;
  if (m_statusBlock) {
    // A stop from inside the block clears m_statusBlock; without the copy that would destroy the
    // function while it runs.
    auto block = m_statusBlock;  // the block may start or stop playback itself
    block(start);
  }
  kit::dispatch::main([status] {
    kit::NotificationCenter::defaultCenter().post(HOZNotifyVoiceStatus, nullptr, status);
  });
}

void HOZVoiceMsgEngine::playbackQueueStopped() {
  QuvLog("playbackQueueStopped");
  rawStopPlay();
}

void HOZVoiceMsgEngine::backProgress(float progress) {
  if (m_progressBlock) m_progressBlock(progress);
}

// --- Route and screen ---------------------------------------------------------------------

void HOZVoiceMsgEngine::setAutoBlackScreen(bool autoBlackScreen, bool AutoChangeSpeaker) {
  m_autoBlackScreen = autoBlackScreen;
  m_autoChangeLoud = autoBlackScreen && AutoChangeSpeaker;
  auto& proximity = kit::audio::ProximityMonitor::shared();
  if (proximity.isMonitoringEnabled() != autoBlackScreen) proximity.setMonitoringEnabled(autoBlackScreen);
}

void HOZVoiceMsgEngine::setLoudSpeaker(bool loud) {
  // Kept even when a headset blocks the switch. On the newer path, asking for the speaker with a
  // headset on changes only this, and the route change on unplugging then applies it.
  m_currWantedLoud = loud;
  if (m_currLoud != loud && !hasHeadset()) rawSetLoudSpeaker(loud);
}

void HOZVoiceMsgEngine::rawSetLoudSpeaker(bool loud) {
  std::weak_ptr<HOZVoiceMsgEngine*> alive = m_alive;
  // m_currLoud changes only when the posted call has succeeded, so it must not be taken for the
  // new state right after this returns.
  kit::dispatch::main([alive, loud] {
    if (auto p = alive.lock(); p && *p) (*p)->applyLoudSpeaker(loud);
  });
}

void HOZVoiceMsgEngine::applyLoudSpeaker(bool loud) {
  QuvLog("setLoudSpeaker %d", loud ? 1 : 0);
  // Proximity events get here without setLoudSpeaker(), so the wanted state has to follow. Left at
  // true after a switch to the earpiece, it would make the next route change turn the speaker back
  // on.
  m_currWantedLoud = loud;
  auto& session = AudioSession::shared();
  auto route = loud ? AudioSession::RouteOverride::speaker : AudioSession::RouteOverride::none;
  if (!newerPath()) {
    if (AudioStatus s = session.setCategory(AudioSession::Category::playAndRecord); s != AudioStatus::ok) {
      QuvLog("AudioSessionSetProperty couldn't set audio category:%s", printOSStatus(static_cast<std::int32_t>(s)).c_str());
      return;
    }
    session.setCategoryOptions(AudioSession::kCategoryOptionAllowBluetooth);
    if (AudioStatus s = session.overrideOutputAudioRoute(route); s != AudioStatus::ok) {
      QuvLog("AudioSessionSetProperty couldn't set speaker playing:%s", printOSStatus(static_cast<std::int32_t>(s)).c_str());
      return;
    }
  } else {
    if (AudioStatus status = setPlayAndRecord(session); status != AudioStatus::ok) {
      QuvLog("AVAudioSession error setting category:%s", kit::audio::describe(status));
      return;
    }
    if (AudioStatus status = session.overrideOutputAudioRoute(route); status != AudioStatus::ok) {
      QuvLog("AVAudioSession error overrideOutputAudioPort:%s", kit::audio::describe(status));
      return;
    }
  }
  // Reached only when the route was set. After a failure the old value stays, so a later
  // setLoudSpeaker() still sees a difference and tries again.
  m_currLoud = loud;
  // A second is played again so that words lost in the switch are heard on the new output.
  if (m_player && m_player->playing()) m_player->rewindOneSecond();
}

bool HOZVoiceMsgEngine::hasHeadset() const {
  std::string route = AudioSession::shared().routeName();
  if (route.empty()) {
    QuvLog("AudioRoute: SILENT, do nothing!");
    return false;
  }
  QuvLog("AudioRoute: %s", route.c_str());
  // A case-sensitive substring match: "HeadsetInOut" and "HeadphonesAndMicrophone" count,
  // "Speaker" does not.
  return route.find("Headphone") != std::string::npos || route.find("Headset") != std::string::npos;
}

// --- Session events -----------------------------------------------------------------------

void HOZVoiceMsgEngine::handleAudioSessionInterruption(AudioSession::Interruption type) {
  if (!m_ok) return;
  bool began = type == AudioSession::Interruption::began;
  if (newerPath()) QuvLog(began ? "AVAudioSessionInterruptionTypeBegan" : "AVAudioSessionInterruptionTypeEnded");
  else QuvLog(began ? "kAudioSessionBeginInterruption" : "kAudioSessionEndInterruption");
  // The end of an interruption resumes nothing and is only announced. rawStopRecord() is used
  // instead of StopRecording() so that the file and its name stay for the caller.
  if (began) {
    if (m_recorder && m_recorder->IsRecording()) rawStopRecord(nullptr);
    if (m_player && m_player->playing()) StopPlay();
  }
  kit::Json info = {{"InterruptionType", began ? 1 : 0}};
  kit::dispatch::main([info] { kit::NotificationCenter::defaultCenter().post(HOZNotifyInterruption, nullptr, info); });
}

void HOZVoiceMsgEngine::handleAudioSessionRouteChange(const AudioSession::RouteChange& change) {
  if (!m_ok) return;
  std::printf("%d\n", static_cast<int>(change.reason));
  if (newerPath()) {
    if (change.reason == kit::audio::kRouteChangeReasonRouteConfigurationChange) {
      rawSetLoudSpeaker(m_currLoud);
      return;
    }
    // With a headset on, only the record is corrected and no route is set. m_currWantedLoud is
    // left alone, so unplugging finds a difference and brings the speaker back if it was wanted.
    if (hasHeadset()) m_currLoud = false;
    else if (m_currWantedLoud != m_currLoud) rawSetLoudSpeaker(m_currWantedLoud);
  } else {
    // applyLoudSpeaker() sets the category itself; without this return, a route change reported
    // for that would end a running recording below.
    if (change.reason == kit::audio::kRouteChangeReasonCategoryChange) return;
    if (change.reason == kit::audio::kRouteChangeReasonOldDeviceUnavailable && m_player && m_player->playing()) {
      StopPlay();
    }
    if (m_recorder && m_recorder->IsRecording()) rawStopRecord(nullptr);
  }
  if (!change.newOutputs.empty() && change.newOutputs.front().portType == "Headphones") {
    kit::dispatch::main([] {
      kit::NotificationCenter::defaultCenter().post(HOZNotifyRouteChange, nullptr, kit::Json{{"portType", "Headphones"}});
    });
  }
}

void HOZVoiceMsgEngine::handleInputAvailability(bool available) {
  if (!m_ok) return;
  QuvLog("Recording available: %lu", available ? 1ul : 0ul);
  if (!available && m_recorder && m_recorder->IsRecording()) rawStopRecord(nullptr);
}

void HOZVoiceMsgEngine::handleMediaServicesReset() {
  if (!m_ok) return;
  if (!newerPath()) QuvLog("AudioSession Server Died: %lu", 1ul);
  // Audio objects made before a reset cannot be used any more, so they are dropped. The set-up
  // waits for the next Instance() or prepare().
  rawUninit();
}

void HOZVoiceMsgEngine::sensorStateChange() {
  bool near = kit::audio::ProximityMonitor::shared().proximityState();
  QuvLog("sensorstate %d", near ? 1 : 0);
  if (!m_autoBlackScreen) kit::audio::ProximityMonitor::shared().setMonitoringEnabled(false);
  // In automatic mode the earpiece is used while the device is near the ear, the speaker once it
  // is away.
  if (m_autoChangeLoud && m_autoLoudSpeakerMode) rawSetLoudSpeaker(!near);
}

// --- Timers -------------------------------------------------------------------------------

void HOZVoiceMsgEngine::disableTimerFunc() {
  auto& app = kit::Application::shared();
  if (m_forceDisableAutoLock || (m_player && m_player->playing())) {
    if (!app.isIdleTimerDisabled()) {
      QuvLog("disable auto lock");
      app.setIdleTimerDisabled(true);
    }
    return;
  }
  // The first tick after a playback only counts and the second restores auto-lock, so a short gap
  // between two messages need not toggle it. The count is copied to a local so that the
  // application is called without the lock.
  if (app.isIdleTimerDisabled()) {
    std::int32_t ticks;
    {
      std::lock_guard lock(voiceEngineGlobals().mutex);
      ticks = ++voiceEngineGlobals().autoLockTicks;
      if (ticks >= 2) voiceEngineGlobals().autoLockTicks = 0;
    }
    if (ticks >= 2) {
      QuvLog("enable auto lock");
      app.setIdleTimerDisabled(false);
    }
  }
}

void HOZVoiceMsgEngine::idleTimerFunc() {
  // A recording or a playback in progress is use, however long it runs: tearing down
  // would cut it off.
  if ((m_recorder && m_recorder->IsRecording()) || (m_player && m_player->playing())) {
    m_idleCount = 0;
    return;
  }
  ++m_idleCount;
  std::printf("%d*********\n", m_idleCount);
  // Teardown cancels this timer too, so the count rests at 5 until a set-up or prepare() clears
  // it.
  if (m_idleCount >= 5) rawUninit();
}

}  // namespace hl::im
