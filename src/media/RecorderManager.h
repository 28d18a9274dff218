#pragma once
// The one voice recorder of the app. A screen makes itself the delegate, calls
// startRecording when the user presses the record button and stopRecording or
// cancelRecording when the user lets go. The recorder captures 8000 Hz mono 16-bit
// PCM from the microphone through an input queue (PCMAudioQueueRecorder) and hands
// it to the voice file writer (Encapsulator), which makes an Ogg Speex file in the
// signed-in user's voice folder; the delegate then hears the file's path and the
// recorded length. It also reports the input level ten times a second and a
// time-out 30 s after the start (which it reports, not acts upon).
//
// One per process (sharedManager; there is no other way to make one). Main thread
// only. The input queue's callback runs on the queue's thread and only hands bytes
// to the writer. The writer's end (a finished file, or a file it could not write)
// comes on the writer's thread and is carried to the main run loop before the
// delegate hears it, so delegates may touch views in every callback. Each report
// names its file, so a report always goes with its own recording.
//
// Nothing is left behind: a recording started while another runs cancels that one
// first; a file whose writer failed is deleted; a recording whose delegate is gone by
// its 30 s time-out is stopped, and its file, which nobody can take any more, is
// deleted once complete.
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "kit/audio/AudioFormat.h"
#include "kit/audio/AudioSession.h"
#include "kit/foundation/RunLoop.h"
#include "media/Encapsulator.h"

namespace kit::audio {
class AudioQueue;
class AudioInputQueue;
struct AudioQueueBuffer;
}  // namespace kit::audio

namespace hl {

class RecordingDelegate {
 public:
  virtual ~RecordingDelegate() = default;
  // The file is complete.
  virtual void recordingFinishedWithFileName(const std::string& fileName, double time) = 0;
  // 30 s have passed since the start; the recording goes on until it is stopped (by
  // the delegate: only a recording whose delegate is gone stops by itself).
  virtual void recordingTimeout(const std::string& fileName) = 0;
  // A recording was stopped or cancelled (at once, before the file is complete).
  virtual void recordingStopped() = 0;
  // The recording did not start, or its file could not be written.
  virtual void recordingFailed(const std::string& failureInfoString) = 0;
  // The input level, linear from 0.0 (silence) to 1.0 (full scale).
  virtual void levelMeterChanged(float levelMeter) { (void)levelMeter; }
};

// Captures the voice format from the device in use into an Encapsulator: three
// half-second buffers, each handed over whole as it fills.
class PCMAudioQueueRecorder {
 public:
  static constexpr int kBufferCount = 3;
  static constexpr double kBufferSeconds = 0.5;

  PCMAudioQueueRecorder() = default;
  ~PCMAudioQueueRecorder();
  PCMAudioQueueRecorder(const PCMAudioQueueRecorder&) = delete;
  PCMAudioQueueRecorder& operator=(const PCMAudioQueueRecorder&) = delete;

  // Writes the writer's header pages and starts capturing into it; false (the
  // writer cancelled) when the queue cannot be made or started.
  bool start(std::shared_ptr<Encapsulator> encapsulator);
  // Stops capturing at once, handing the writer what was captured up to now (the
  // partly filled buffer too), and ends the writer's input (which completes the file
  // unless the recording was cancelled).
  void stop();

  bool isRunning() const { return m_isRunning; }
  std::int64_t currentPacket() const { return m_currentPacket; }
  const kit::audio::StreamDescription& recordFormat() const { return m_recordFormat; }
  kit::audio::AudioStatus status() const { return m_status; }
  // The levels of the audio captured last (one entry a channel); empty when idle.
  std::vector<kit::audio::LevelMeterState> currentLevelMeter() const;
  // The size of each of the three buffers for a format (8000 bytes for the voice).
  static std::uint32_t bufferByteSize(const kit::audio::StreamDescription& format);

 private:
  void inputCallback(kit::audio::AudioQueue& queue, kit::audio::AudioQueueBuffer* buffer);

  std::shared_ptr<kit::audio::AudioInputQueue> m_queue;
  kit::audio::AudioQueueBuffer* m_buffers[kBufferCount] = {};
  std::atomic<std::int64_t> m_currentPacket{0};
  kit::audio::StreamDescription m_recordFormat;
  std::atomic<bool> m_isRunning{false};
  kit::audio::AudioStatus m_status{kit::audio::AudioStatus::ok};
  // Set before the queue starts and dropped after it stopped: the callback reads it.
  std::shared_ptr<Encapsulator> m_encapsulator;
};

class RecorderManager : public EncapsulatingDelegate {
 public:
  static constexpr double kLevelMeterInterval = 0.1;
  static constexpr double kTimeoutSeconds = 30.0;
  static constexpr const char* kStartFailedText = "程序错误，无法继续录音，请重启程序试试";

  static RecorderManager& sharedManager();
  RecorderManager(const RecorderManager&) = delete;
  RecorderManager& operator=(const RecorderManager&) = delete;

  // --- Recording ----------------------------------------------------------------------------
  void startRecording();
  // Ends the recording; the file is completed and reported.
  void stopRecording() { stopRecording(false); }
  // Ends the recording and discards it: the partial file is deleted once the writer
  // has stopped, and no finished callback comes.
  void cancelRecording() { stopRecording(true); }
  void stopRecording(bool cancel);
  // Seconds from the start to the stop (or to the start while recording); 0.0 before
  // the first recording.
  double recordedTimeInterval() const;

  // --- The writer's end (the writer's thread) ---------------------------------------------
  void encapsulatingOver(const std::string& fileName) override;
  void encapsulatingFailed(const std::string& fileName) override;

  // --- Properties -----------------------------------------------------------------------------
  // Null detaches the delegate.
  void setDelegate(std::weak_ptr<RecordingDelegate> delegate) { m_delegate = std::move(delegate); }
  std::shared_ptr<RecordingDelegate> delegate() const { return m_delegate.lock(); }
  std::shared_ptr<Encapsulator> encapsulator() const { return m_encapsulator; }
  const std::string& filename() const { return m_filename; }
  bool isRecording() const { return m_recorder && m_recorder->isRunning(); }
  // Recordings started since launch (the frame's tests count its microphone probe).
  int recordingsStarted() const { return m_started; }
  const PCMAudioQueueRecorder* recorder() const { return m_recorder.get(); }
  bool hasTimers() const { return m_timerLevelMeter != 0 || m_timerTimeout != 0; }

  // Back to the state before the first recording: capture stopped, timers cancelled,
  // the session to be set up again, pending reports forgotten (tests).
  void reset();

 private:
  RecorderManager() = default;
  ~RecorderManager() override;
  // The one instance, owned for the process (the writer holds it weakly as its delegate).
  static const std::shared_ptr<RecorderManager>& instance();
  // Once a process: the interruption and route-change listeners, the category.
  void setUpAudioSession();
  void updateLevelMeter();
  void timeoutCheck();
  void cancelTimers();
  // stopRecording without telling the delegate.
  void endRecording(bool cancel);
  // The writer's end, on the main run loop.
  void reportFinished(std::uint64_t generation, const std::string& fileName);
  void reportFailed(std::uint64_t generation, const std::string& fileName);

  // A normal stop waiting for its writer: the path and length to report, and whether
  // a delegate started it (one that is gone by the report leaves the file to nobody).
  struct PendingFile {
    std::string path;
    double time = 0;
    bool owned = false;
  };

  std::weak_ptr<RecordingDelegate> m_delegate;
  std::shared_ptr<Encapsulator> m_encapsulator;
  std::string m_filename;
  std::optional<double> m_dateStartRecording;  // on the run loop's clock
  std::optional<double> m_dateStopRecording;
  kit::TimerId m_timerLevelMeter{0};
  kit::TimerId m_timerTimeout{0};
  std::unique_ptr<PCMAudioQueueRecorder> m_recorder;
  kit::audio::LevelMeterState m_levelMeterStates;  // the level buffer
  bool m_sessionReady{false};
  kit::audio::AudioSession::ListenerId m_interruptionListener{0};
  kit::audio::AudioSession::ListenerId m_routeListener{0};
  std::deque<PendingFile> m_pendingFiles;
  bool m_recordingOwned{false};  // the running recording was started with a delegate
  std::atomic<std::uint64_t> m_generation{0};  // raised by reset(): older writer reports are dropped
  int m_started{0};
};

}  // namespace hl
