#pragma once
// The developer menu's voice page: the voice widgets that no screen of the app
// shows (the question bar's CircleUploadAudioView and the round CircleAudioButton),
// wired to the recorder as the question bar wires them. Hold the record button to
// record (the overlay shows the level; slide up and let go to cancel), let go to
// keep the note; the widget's box and the round button then play it back.
//
// Made by the developer menu; owned by the navigation controller that shows it.
// Main thread only.
#include <memory>
#include <string>

#include "kit/ui/ViewController.h"
#include "media/CircleAudioButton.h"
#include "media/CircleUploadAudioView.h"
#include "media/RecordTipView.h"
#include "media/RecorderManager.h"

namespace hl {

class VoiceWidgetsViewController : public kit::ViewController,
                                   public CircleUploadAudioViewDelegate,
                                   public RecordingDelegate {
 public:
  // Below this a recording is too short and is discarded.
  static constexpr double kShortestRecording = 1.0;
  static constexpr int kLongestRecording = 30;

  VoiceWidgetsViewController();
  ~VoiceWidgetsViewController() override;

  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;

  // --- The widget's touches -----------------------------------------------------------------
  void startRecord() override;
  void cancenRecord() override;
  void endRecordAndSend(const void* msg) override;
  void deleteFilePath() override;
  void setAudioRecprdingTipViewStateIn(bool red) override;

  // --- The recorder ---------------------------------------------------------------------------
  void recordingFinishedWithFileName(const std::string& fileName, double time) override;
  void recordingTimeout(const std::string& fileName) override;
  void recordingStopped() override;
  void recordingFailed(const std::string& failureInfoString) override;
  void levelMeterChanged(float levelMeter) override;

  const std::shared_ptr<CircleUploadAudioView>& uploadAudioView() const { return m_uploadAudioView; }
  const std::shared_ptr<CircleAudioButton>& circleAudioButton() const { return m_circleAudioButton; }
  const std::shared_ptr<RecordTipView>& recordTipView() const { return m_recordTipView; }

 private:
  void hideRecordTip();

  std::shared_ptr<CircleUploadAudioView> m_uploadAudioView;
  std::shared_ptr<CircleAudioButton> m_circleAudioButton;
  std::shared_ptr<RecordTipView> m_recordTipView;
  bool m_recording{false};
};

}  // namespace hl
