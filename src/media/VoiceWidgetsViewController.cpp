/*
 * Wires a record widget, a round play button and a level overlay to the shared recorder. Starting
 * a recording makes this page the recorder's delegate; the recorder's callbacks later hand the
 * finished file to both players, discard it when too short, or show a failure. m_recording is set
 * at the start and cleared when the recorder reports a stop or a failure, and it decides whether a
 * cancel or stop is passed on.
 */
#include "media/VoiceWidgetsViewController.h"

#include <cmath>
#include <filesystem>

#include "kit/ui/Label.h"
#include "store/LocalImageHelper.h"
#include "ui/PubllicMaskViewHelper.h"

namespace hl {
namespace {

std::shared_ptr<kit::Label> voiceWidgetsCaption(double y, const std::string& text) {
  auto label = std::make_shared<kit::Label>(kit::Rect(20, y, 280, 20));
  label->setFont(kit::Font::system(14));
  label->setTextColor(kit::Color::white(0.3));
  label->setText(text);
  return label;
}

}  // namespace

VoiceWidgetsViewController::VoiceWidgetsViewController() { setTitle("语音控件"); }

VoiceWidgetsViewController::~VoiceWidgetsViewController() = default;

void VoiceWidgetsViewController::viewDidLoad() {
  auto root = view();
  root->setBackgroundColor(kit::Color::whiteColor());
  root->addSubview(voiceWidgetsCaption(80, "CircleUploadAudioView"));
  m_uploadAudioView = std::make_shared<CircleUploadAudioView>(kit::Rect(20, 105, 120, 60));
  m_uploadAudioView->setBackgroundColor(kit::Color::white(0.85));
  // shared_from_this needs a shared_ptr that already owns the page, so this wiring cannot move
  // into the constructor.
  m_uploadAudioView->setDelegate(std::dynamic_pointer_cast<CircleUploadAudioViewDelegate>(shared_from_this()));
  root->addSubview(m_uploadAudioView);

  root->addSubview(voiceWidgetsCaption(185, "CircleAudioButton"));
  m_circleAudioButton = std::make_shared<CircleAudioButton>();
  m_circleAudioButton->freshView(kit::Rect(20, 210, 80, 40), "", 0, "");
  root->addSubview(m_circleAudioButton);

  m_recordTipView = std::make_shared<RecordTipView>(kit::Rect(80, 260, 160, 140));
  m_recordTipView->setHidden(true);
  root->addSubview(m_recordTipView);
}

void VoiceWidgetsViewController::viewWillDisappear(bool animated) {
  kit::ViewController::viewWillDisappear(animated);
  RecorderManager& recorder = RecorderManager::sharedManager();
  // The cancel goes out while the page is still the delegate; if it were detached first, it could
  // miss recordingStopped and keep m_recording set.
  if (m_recording) recorder.cancelRecording();
  // Only the page's own registration is removed; a delegate set by someone else since then stays.
  if (recorder.delegate().get() == static_cast<RecordingDelegate*>(this)) recorder.setDelegate({});
}

// --- The widget's touches ------------------------------------------------------------------------

void VoiceWidgetsViewController::startRecord() {
  RecorderManager& recorder = RecorderManager::sharedManager();
  recorder.setDelegate(std::dynamic_pointer_cast<RecordingDelegate>(shared_from_this()));
  // The flag and the overlay are set before the recorder starts, so a failure reported from inside
  // startRecording is not overwritten afterwards.
  m_recording = true;
  m_recordTipView->setWhiteState();
  m_recordTipView->setHidden(false);
  recorder.startRecording();
}

void VoiceWidgetsViewController::cancenRecord() {
  if (m_recording) RecorderManager::sharedManager().cancelRecording();
  hideRecordTip();
}

void VoiceWidgetsViewController::endRecordAndSend(const void*) {
  // m_recording is not cleared here; that waits for the recorder's recordingStopped.
  if (m_recording) RecorderManager::sharedManager().stopRecording();
  hideRecordTip();
}

void VoiceWidgetsViewController::deleteFilePath() {
  LocalImageHelper::deleteCurrentFile(RecorderManager::sharedManager().filename());
  m_circleAudioButton->freshView(m_circleAudioButton->frame(), "", 0, "");
}

void VoiceWidgetsViewController::setAudioRecprdingTipViewStateIn(bool red) {
  if (red) m_recordTipView->setRedState();
  else m_recordTipView->setWhiteState();
}

void VoiceWidgetsViewController::hideRecordTip() { m_recordTipView->setHidden(true); }

// --- The recorder ----------------------------------------------------------------------------------

void VoiceWidgetsViewController::recordingStopped() { m_recording = false; }

void VoiceWidgetsViewController::recordingFinishedWithFileName(const std::string& fileName, double time) {
  // A 0.5 second note is deleted and reaches neither player, while one of exactly 1.0 is kept.
  if (time < kShortestRecording) {
    LocalImageHelper::deleteCurrentFile(fileName);
    auto tooShort = std::make_shared<RoecordTimeTooShortTipView>(kit::Rect(80, 260, 160, 140));
    view()->addSubview(tooShort);
    // The timer holds the tip weakly, so it does not keep the tip alive if the page goes away
    // within the second.
    std::weak_ptr<kit::View> weak = tooShort;
    kit::RunLoop::main().after(1.0, [weak] {
      if (auto shown = weak.lock()) shown->removeFromSuperview();
    });
    return;
  }
  // Part seconds round up before the cap: 1.5 becomes 2, and 30.2 becomes 31 and is cut to 30.
  const int seconds = std::min(kLongestRecording, static_cast<int>(std::ceil(time)));
  m_uploadAudioView->setAudioPath(fileName);
  m_uploadAudioView->setAudioDuration(seconds);
  m_uploadAudioView->refresh();
  // The round button finds its note by the file's stem; its address is the file.
  m_circleAudioButton->freshView(m_circleAudioButton->frame(), "file://" + fileName, seconds,
                                 std::filesystem::path(fileName).stem().string());
}

void VoiceWidgetsViewController::recordingTimeout(const std::string&) {
  // Reaching the time limit ends the recording as letting go does. Once recordingStopped has
  // arrived, the later lift of the finger finds the flag clear and only hides the overlay again.
  if (m_recording) RecorderManager::sharedManager().stopRecording();
  hideRecordTip();
}

void VoiceWidgetsViewController::recordingFailed(const std::string&) {
  // Cleared here as well, so that lifting the finger after a failure sends no stop to the
  // recorder.
  m_recording = false;
  hideRecordTip();
  PubllicMaskViewHelper::showTipViewWith("录音失败,请重录", view(), 1);
}

void VoiceWidgetsViewController::levelMeterChanged(float levelMeter) {
  m_recordTipView->setVolumeIndex(RecordTipView::volumeIndexForLevel(levelMeter));
}

}  // namespace hl
