#pragma once
// The segment video recorder: records a short video as a series of clips from the
// camera and the microphone, at most 15 s in all, and merges the clips into one
// square MPEG-4 movie. A self-contained component; no screen of the system makes it.
//
// The clip being recorded is timed by a 0.05 s timer on the run loop's clock; it is
// stopped when the clips reach 15 s together. A cancelled clip is dropped: neither
// listed nor counted, and its file is removed. File deletions and the merge run on
// the global queue; the delegate hears of them on the main run loop.
//
// Made with create(); owned by its caller. Main thread only; the delegate is weak.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/foundation/RunLoop.h"
#include "kit/media/CaptureSession.h"
#include "kit/media/MovieFileOutput.h"
#include "media/SBVideoData.h"

namespace hl {

class SBVideoRecorder;

// Every call is optional.
class SBVideoRecorderDelegate {
 public:
  virtual ~SBVideoRecorderDelegate() = default;
  virtual void videoRecorderDidStartRecordingToOutPutFileAtURL(SBVideoRecorder& recorder, const std::string& fileURL) {
    (void)recorder;
    (void)fileURL;
  }
  virtual void videoRecorderDidFinishRecordingToOutPutFileAtURL(SBVideoRecorder& recorder, const std::string& fileURL,
                                                                float duration, float totalDur,
                                                                const std::optional<std::string>& error) {
    (void)recorder, (void)fileURL, (void)duration, (void)totalDur, (void)error;
  }
  virtual void videoRecorderDidRecordingToOutPutFileAtURL(SBVideoRecorder& recorder, const std::string& fileURL,
                                                          float duration, float recordedVideosTotalDur) {
    (void)recorder, (void)fileURL, (void)duration, (void)recordedVideosTotalDur;
  }
  virtual void videoRecorderDidRemoveVideoFileAtURL(SBVideoRecorder& recorder, const std::string& fileURL,
                                                    float totalDur, const std::optional<std::string>& error) {
    (void)recorder, (void)fileURL, (void)totalDur, (void)error;
  }
  virtual void videoRecorderDidFinishMergingVideosToOutPutFileAtURL(SBVideoRecorder& recorder,
                                                                    const std::string& fileURL) {
    (void)recorder;
    (void)fileURL;
  }
};

class SBVideoRecorder : public kit::media::FileOutputRecordingDelegate,
                        public std::enable_shared_from_this<SBVideoRecorder> {
 public:
  static constexpr float kMaxTotalDuration = 15.0f;
  static constexpr double kTimerInterval = 0.05;

  // init: the capture set up and running, no clips, a total of 0.
  static std::shared_ptr<SBVideoRecorder> create();
  SBVideoRecorder();  // use create()
  ~SBVideoRecorder() override;

  // --- Recording -----------------------------------------------------------------------
  void startRecordingToOutputFileURL(const std::string& fileURL);
  void stopCurrentVideoRecording();
  void cancelVideoRecording();
  void startCountDurTimer();
  void stopCountDurTimer();
  // Pause and resume the duration timer (a resumed timer fires at once).
  void closeTimeClock();
  void openTimeClock();
  void onTimer();

  // --- The clips -----------------------------------------------------------------------
  void deleteLastVideo();
  void deleteAllVideo();
  void mergeVideoFiles();
  void mergeAndExportVideosAtFileURLs(const std::vector<std::string>& fileURLs);
  float getTotalVideoDuration() const { return m_totalVideoDur; }
  int getVideoCount() const { return static_cast<int>(m_videoFileDataArray.size()); }

  // --- The camera ----------------------------------------------------------------------
  void switchCamera();
  std::shared_ptr<kit::media::CaptureDevice> getCameraDevice(bool front) const;
  void openTorch(bool on);
  void focusInPoint(kit::Point touchPoint);
  kit::Point convertToPointOfInterestFromViewCoordinates(kit::Point viewCoordinates) const;
  void focusWithMode(kit::media::FocusMode focusMode, kit::media::ExposureMode exposureMode, kit::Point point,
                     bool monitorSubjectAreaChange);

  // --- The movie output's delegate ----------------------------------------------------
  void didStartRecordingToOutputFileAtURL(kit::media::MovieFileOutput& output, const std::string& fileURL) override;
  void didFinishRecordingToOutputFileAtURL(kit::media::MovieFileOutput& output, const std::string& fileURL,
                                           const std::optional<std::string>& error) override;

  // --- Accessors -----------------------------------------------------------------------
  std::weak_ptr<SBVideoRecorderDelegate> delegate() const { return m_delegate; }
  void setDelegate(std::weak_ptr<SBVideoRecorderDelegate> delegate) { m_delegate = std::move(delegate); }
  const std::shared_ptr<kit::media::CaptureSession>& captureSession() const { return m_captureSession; }
  const std::shared_ptr<kit::media::CaptureDeviceInput>& videoDeviceInput() const { return m_videoDeviceInput; }
  const std::shared_ptr<kit::media::MovieFileOutput>& movieFileOutput() const { return m_movieFileOutput; }
  const std::shared_ptr<kit::media::CaptureVideoPreviewLayer>& preViewLayer() const { return m_preViewLayer; }
  float currentVideoDur() const { return m_currentVideoDur; }
  void setCurrentVideoDur(float seconds) { m_currentVideoDur = seconds; }
  const std::string& currentFileURL() const { return m_currentFileURL; }
  float totalVideoDur() const { return m_totalVideoDur; }
  void setTotalVideoDur(float seconds) { m_totalVideoDur = seconds; }
  const std::vector<SBVideoData>& videoFileDataArray() const { return m_videoFileDataArray; }
  bool isCameraSupported() const { return m_isCameraSupported; }
  bool isFrontCameraSupported() const { return m_isFrontCameraSupported; }
  bool isTorchSupported() const { return m_isTorchSupported; }
  bool isTorchOn() const { return m_isTorchOn; }
  bool isUsingFrontCamera() const { return m_isUsingFrontCamera; }
  bool isVideoCanceled() const { return m_isVideoCanceled; }
  bool isCountDurTimerRunning() const { return m_countDurTimer != 0; }

 private:
  void initCapture();
  template <typename Call>
  void tellDelegate(Call call);

  std::weak_ptr<SBVideoRecorderDelegate> m_delegate;
  std::shared_ptr<kit::media::CaptureSession> m_captureSession;
  std::shared_ptr<kit::media::CaptureDeviceInput> m_videoDeviceInput;
  std::shared_ptr<kit::media::MovieFileOutput> m_movieFileOutput;
  std::shared_ptr<kit::media::CaptureVideoPreviewLayer> m_preViewLayer;
  kit::TimerId m_countDurTimer = 0;
  bool m_countDurTimerPaused = false;
  float m_currentVideoDur = 0;
  std::string m_currentFileURL;
  float m_totalVideoDur = 0;
  std::vector<SBVideoData> m_videoFileDataArray;
  bool m_isCameraSupported = false;
  bool m_isFrontCameraSupported = false;
  bool m_isTorchSupported = false;
  bool m_isTorchOn = false;
  bool m_isUsingFrontCamera = false;
  bool m_isVideoCanceled = false;
};

}  // namespace hl
