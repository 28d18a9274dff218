#pragma once
// The shared voice recorder. For now it holds what the main tab bar's microphone
// probe needs of it: a delegate that can be detached, and a recording that starts
// and stops. Capture to an Ogg Speex file in the user's voice folder comes with
// the media subsystem's own work.
//
// One per process (sharedManager). Main thread only.
#include <memory>
#include <string>

namespace hl {

class RecorderManagerDelegate {
 public:
  virtual ~RecorderManagerDelegate() = default;
  virtual void recordingStopped() {}
  virtual void recordingFinishedWithFileName(const std::string& fileName, double time) {
    (void)fileName;
    (void)time;
  }
  virtual void recordingTimeout() {}
  virtual void recordingFailed(const std::string& failureInfoString) { (void)failureInfoString; }
  virtual void levelMeterChanged(float levelMeter) { (void)levelMeter; }
};

class RecorderManager {
 public:
  static RecorderManager& sharedManager();
  RecorderManager(const RecorderManager&) = delete;
  RecorderManager& operator=(const RecorderManager&) = delete;

  // Null detaches the delegate.
  void setDelegate(std::weak_ptr<RecorderManagerDelegate> delegate) { m_delegate = std::move(delegate); }
  std::shared_ptr<RecorderManagerDelegate> delegate() const { return m_delegate.lock(); }

  void startRecording();
  // Ends a running recording and tells the delegate it stopped.
  void stopRecording();
  // Ends a running recording without a finished callback.
  void cancelRecording();

  bool isRecording() const { return m_recording; }
  int recordingsStarted() const { return m_started; }

 private:
  RecorderManager() = default;

  std::weak_ptr<RecorderManagerDelegate> m_delegate;
  bool m_recording = false;
  int m_started = 0;
};

}  // namespace hl
