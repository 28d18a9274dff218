#pragma once
// The class video recorder "拍视频": one video of 1 to 10 seconds from the rear camera
// with sound, recorded to Documents/uploadFile/<user id>/video/classVideo.mp4 while the
// record button is held, then exported at medium quality to classVideo_small.mp4.
// The screen goes back to the composer as soon as the export starts; the composer
// hears of the finished export by "RecordClassVideoFinish" (userInfo "url": the file
// URL of the full recording), posted from the export's queue.
//
// A 0.05 s clock on the main run loop counts the recorded time: the 200th tick
// reaches 10 s and stops the recording. A recording under a second is refused
// ("时间过短，请重新拍摄"); sliding the finger above the record button cancels it and
// empties the folder. A recording stopped by the back button is thrown away: the
// screen has gone, so nothing is exported or posted and the folder is emptied.
//
// Pushed by the composer (init). Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "app/BaseViewController.h"
#include "kit/foundation/RunLoop.h"
#include "kit/media/CaptureSession.h"
#include "kit/media/MovieFileOutput.h"
#include "kit/ui/Button.h"

namespace kit {
class GestureRecognizer;
class Label;
}  // namespace kit

namespace hl {

// A thin bar that fills from the left: 0 empty, 1 full.
class ClassVideoProgressView : public kit::View {
 public:
  explicit ClassVideoProgressView(const kit::Rect& frame);
  float progress() const { return m_progress; }
  void setProgress(float progress);
  void layoutSubviews() override;

 private:
  std::shared_ptr<kit::View> m_fill;
  float m_progress = 0;
};

// The record button: it remembers where the finger last was, in its own coordinates,
// so that a finger slid off it can be told apart from one released on it.
class ClassVideoRecordButton : public kit::Button {
 public:
  using kit::Button::Button;
  kit::Point lastFinger() const { return m_lastFinger; }
  void touchesBegan(const kit::Touch& touch) override;
  void touchesMoved(const kit::Touch& touch) override;
  void touchesEnded(const kit::Touch& touch) override;

 private:
  kit::Point m_lastFinger;
};

class ClassVideoViewController : public BaseViewController, public kit::media::FileOutputRecordingDelegate {
 public:
  static constexpr const char* kTitle = "拍视频";
  static constexpr const char* kTooShort = "时间过短，请重新拍摄";
  static constexpr const char* kCanceledText = "已取消";
  static constexpr const char* kNoCameraTitle = "提示";
  static constexpr const char* kNoCameraMessage = "请在设置中打开相机权限";
  static constexpr const char* kRecordClassVideoFinish = "RecordClassVideoFinish";
  static constexpr double kClockInterval = 0.05;
  static constexpr float kMaxDuration = 10.0f;
  static constexpr float kMinDuration = 1.0f;

  ClassVideoViewController();
  ~ClassVideoViewController() override;

  void viewDidLoad() override;
  // Stops a running recording (whose file is then thrown away), then goes back.
  void backBtnToClicked() override;

  // --- Recording -------------------------------------------------------------------------
  void startRecording();
  void endRecording();
  // The pan on the bar under the camera: released above the record button cancels,
  // anywhere else stops; "已取消" shows while the finger is above it.
  void cancelRecording(kit::GestureRecognizer& recognizer);
  // The finger held on the record button moved or came up (`inButton` in the
  // button's coordinates): the same rule as the pan.
  void fingerMoved(kit::Point inButton);
  void fingerLifted(kit::Point inButton);
  void handleSwipeFrom();
  void stopCurrentVideoRecording();
  void cancelVideoRecording();
  // One tick of the duration clock.
  void countDur();
  // Pause and resume the duration clock; nothing of the screen calls them.
  void closeTimeClock();
  void openTimeClock();
  // Documents/videos/<yyyyMMddHHmmss>.mp4; nothing of the screen uses it.
  static std::string getVideoSaveFilePathString();

  void didStartRecordingToOutputFileAtURL(kit::media::MovieFileOutput& output, const std::string& fileURL) override;
  void didFinishRecordingToOutputFileAtURL(kit::media::MovieFileOutput& output, const std::string& fileURL,
                                           const std::optional<std::string>& error) override;

  // --- State (read by the tests) ---------------------------------------------------------
  std::string filePath;
  bool isVideoCanceled = false;
  float currentVideoDur = 0;
  int ticks = 0;  // clock ticks of the current recording
  std::shared_ptr<kit::media::CaptureSession> captureSession;
  std::shared_ptr<kit::media::MovieFileOutput> movieFileOutput;
  std::shared_ptr<kit::media::CaptureDeviceInput> videoDeviceInput;
  std::shared_ptr<kit::media::CaptureVideoPreviewLayer> preViewLayer;
  std::shared_ptr<kit::View> cameraView;
  std::shared_ptr<kit::View> bottomVIew;
  std::shared_ptr<ClassVideoRecordButton> videoBtn;
  std::shared_ptr<kit::Button> recordVideoBtn;
  std::shared_ptr<ClassVideoProgressView> playVideoProgress;
  std::shared_ptr<kit::View> upAlertView;
  bool isClockRunning() const { return m_countDurTimer != 0; }

 private:
  void initCapture();
  void initView();
  void startClock();
  void stopClock();

  kit::TimerId m_countDurTimer = 0;
  bool m_clockPaused = false;
  bool m_leaving = false;      // the back button stopped the recording
  bool m_fingerAbove = false;  // "已取消" is showing for this slide
};

}  // namespace hl
