/*
 * Records a short class video while a button is held down and hands an accepted recording to an
 * export. Loading sets up the capture session first and the controls after it, since they are
 * placed under the camera view. Touches start the recording, and the finger's height relative to
 * the button decides between stopping and cancelling; a repeating clock fills the progress bar and
 * stops the recording at the longest duration. These ways of stopping lead to the output's finish
 * callback, which reads m_leaving, isVideoCanceled and currentVideoDur to discard, refuse or
 * export, so the flags must be set before the output is stopped.
 */
#include "feed/ClassVideoViewController.h"

#include <filesystem>
#include <system_error>

#include "feed/SendMoodViewController.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Paths.h"
#include "kit/media/AssetExportSession.h"
#include "kit/media/CaptureDevice.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Button.h"
#include "kit/ui/Device.h"
#include "kit/ui/Label.h"
#include "kit/ui/PanGestureRecognizer.h"
#include "kit/ui/Screen.h"
#include "media/SBCaptureToolKit.h"
#include "ui/UIColorExpanded.h"

namespace hl {

namespace {

// Gives null once the screen is destroyed. The handlers hold the screen through such weak
// references, so a control or the clock does not keep it alive.
std::shared_ptr<ClassVideoViewController> recorderFrom(const std::weak_ptr<kit::ViewController>& weak) {
  return std::dynamic_pointer_cast<ClassVideoViewController>(weak.lock());
}

// A string that does not parse as a colour gives black instead of an error.
kit::Color recorderColor(const char* hex) {
  return Expanded::colorWithHexString(hex).value_or(kit::Color::black());
}

// The export of an accepted recording: the notice goes out from the export's queue
// once the small copy is complete.
void recorderExport(const std::string& recordedPath, const std::string& smallPath) {
  auto session = kit::media::AssetExportSession::exportSessionWithAsset(
      kit::media::fileURLWithPath(recordedPath), kit::media::AssetExportSession::kPresetMediumQuality);
  session->outputURL = kit::media::fileURLWithPath(smallPath);
  session->outputFileType = kit::media::AssetExportSession::kFileTypeQuickTimeMovie;
  // The handler holds the session weakly, so it does not keep alive the object it is given to. If
  // the session is gone when the handler runs, no notice is posted. The handler captures no screen
  // either: the screen goes back right after starting the export.
  std::weak_ptr<kit::media::AssetExportSession> weakSession = session;
  session->exportAsynchronouslyWithCompletionHandler([weakSession, recordedPath] {
    auto done = weakSession.lock();
    if (!done) return;
    if (done->status() != kit::media::AssetExportSession::Status::Completed) {
      kit::log::warning("class video: the export failed: ", done->error());
      return;
    }
    // The url in the notice is that of the full recording, not of the exported copy.
    kit::NotificationCenter::defaultCenter().post(ClassVideoViewController::kRecordClassVideoFinish, nullptr,
                                                  kit::Json{{"url", kit::media::fileURLWithPath(recordedPath)}});
  });
}

}  // namespace

// --- The progress bar ------------------------------------------------------------------------

ClassVideoProgressView::ClassVideoProgressView(const kit::Rect& frame) : kit::View(frame) {
  setBackgroundColor(kit::Color::white(0.3));
  m_fill = std::make_shared<kit::View>(kit::Rect(0, 0, 0, frame.height()));
  m_fill->setBackgroundColor(recorderColor("#7ED215"));
  addSubview(m_fill);
}

// Values outside 0 to 1 are clamped, so the fill cannot run past the bar. The layout is done at
// once: on a bar 320 wide, 0.25 gives a fill of 80.
void ClassVideoProgressView::setProgress(float progress) {
  m_progress = std::clamp(progress, 0.0f, 1.0f);
  layoutSubviews();
}

void ClassVideoProgressView::layoutSubviews() {
  kit::View::layoutSubviews();
  // The width is worked out again from the stored progress, so a resized bar keeps its proportion.
  if (m_fill) m_fill->setFrame(kit::Rect(0, 0, bounds().width() * m_progress, bounds().height()));
}

// --- The record button -------------------------------------------------------------------------

void ClassVideoRecordButton::touchesBegan(const kit::Touch& touch) {
  // Stored before the base call, so an action fired from within that call reads this touch and not
  // the one before. The point is in the button's own coordinates: a negative y is above its top
  // edge.
  m_lastFinger = touch.locationIn(this);
  kit::Button::touchesBegan(touch);
}

void ClassVideoRecordButton::touchesMoved(const kit::Touch& touch) {
  m_lastFinger = touch.locationIn(this);
  kit::Button::touchesMoved(touch);
}

void ClassVideoRecordButton::touchesEnded(const kit::Touch& touch) {
  m_lastFinger = touch.locationIn(this);
  kit::Button::touchesEnded(touch);
}

// --- The screen --------------------------------------------------------------------------------

ClassVideoViewController::ClassVideoViewController() = default;

// The clock sits in the main run loop and has to be cancelled there, or it would go on ticking
// after the screen is gone. m_leaving is set before the stop, so a finish callback arriving during
// it takes the discarding path.
ClassVideoViewController::~ClassVideoViewController() {
  stopClock();
  if (movieFileOutput && movieFileOutput->isRecording()) {
    m_leaving = true;
    movieFileOutput->stopRecording();
    SendMoodViewController::removeVideoFiles();
  }
  if (captureSession) captureSession->stopRunning();
}

void ClassVideoViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
  filePath = SendMoodViewController::recordedVideoPath();
  kit::paths::makePrivateDirectory(SendMoodViewController::videoFolder());
  // initView reads cameraView's frame, which initCapture creates, so this order is fixed.
  initCapture();
  initView();
}

// Without a camera the alert is shown but the setup goes on: the output, the camera view and the
// preview are still made, because the later code uses them. A missing microphone raises no alert.
void ClassVideoViewController::initCapture() {
  using kit::media::CaptureDevice;
  captureSession = std::make_shared<kit::media::CaptureSession>();
  // The last camera that is not at the front.
  std::shared_ptr<CaptureDevice> camera;
  for (const auto& device : CaptureDevice::devicesWithMediaType(kit::media::MediaType::Video)) {
    if (device->position() != kit::media::CapturePosition::Front) camera = device;
  }
  // The device must be locked before its exposure mode may be changed. If the lock is refused, the
  // camera is still used, with the mode it has.
  if (camera && camera->lockForConfiguration()) {
    if (camera->isExposureModeSupported(kit::media::ExposureMode::ContinuousAutoExposure))
      camera->setExposureMode(kit::media::ExposureMode::ContinuousAutoExposure);
    camera->unlockForConfiguration();
  }
  videoDeviceInput = camera ? kit::media::CaptureDeviceInput::deviceInputWithDevice(camera) : nullptr;
  auto microphone = kit::media::CaptureDeviceInput::deviceInputWithDevice(
      CaptureDevice::defaultDeviceWithMediaType(kit::media::MediaType::Audio));
  if (microphone && captureSession->canAddInput(microphone)) captureSession->addInput(microphone);
  if (videoDeviceInput && captureSession->canAddInput(videoDeviceInput)) {
    captureSession->addInput(videoDeviceInput);
  } else {
    auto alert = std::make_shared<kit::AlertView>(kNoCameraTitle, kNoCameraMessage,
                                                  std::weak_ptr<kit::AlertViewDelegate>(), "确定");
    alert->show();
  }
  movieFileOutput = std::make_shared<kit::media::MovieFileOutput>();
  if (captureSession->canAddOutput(movieFileOutput)) captureSession->addOutput(movieFileOutput);
  captureSession->setSessionPreset(kit::media::CaptureSession::kPresetHigh);

  const kit::Rect screen = kit::Screen::mainBounds();
  // Before system 7 the status bar takes its 20 points from the screen.
  const double statusStrip = kit::Device::compareVersions(kit::Device::systemVersion(), "7.0") < 0 ? 20 : 0;
  // The camera takes half of what remains under the 64-point bar. On a screen 568 high that is
  // (568 - 64) × 0.5 = 252, or 242 with the status strip taken off.
  const double cameraHeight = (screen.height() - 64 - statusStrip) * 0.5;
  cameraView = std::make_shared<kit::View>(kit::Rect(0, 64, screen.width(), cameraHeight));
  cameraView->setBackgroundColor(kit::Color::black());
  view()->addSubview(cameraView);
  preViewLayer = kit::media::CaptureVideoPreviewLayer::layerWithSession(captureSession);
  preViewLayer->setVideoGravity(kit::media::VideoGravity::ResizeAspectFill);
  preViewLayer->setFrame(kit::Rect(0, 0, screen.width(), cameraHeight));
  cameraView->addSubview(preViewLayer);
  captureSession->startRunning();
}

void ClassVideoViewController::initView() {
  const kit::Rect screen = kit::Screen::mainBounds();
  const double top = cameraView->frame().maxY();
  view()->setBackgroundColor(recorderColor("#212527"));
  if (navigationBG) navigationBG->setBackgroundColor(recorderColor("#212527"));

  playVideoProgress = std::make_shared<ClassVideoProgressView>(kit::Rect(0, top, screen.width(), 4));
  view()->addSubview(playVideoProgress);

  bottomVIew = std::make_shared<kit::View>(kit::Rect(0, top + 4, screen.width(), screen.height() - top - 4));
  view()->addSubview(bottomVIew);
  upAlertView = std::make_shared<kit::Label>(kit::Rect(0, 10, screen.width(), 20));
  std::static_pointer_cast<kit::Label>(upAlertView)->setText("上滑取消");
  std::static_pointer_cast<kit::Label>(upAlertView)->setTextColor(kit::Color::whiteColor());
  std::static_pointer_cast<kit::Label>(upAlertView)->setTextAlignment(kit::TextAlignment::Center);
  upAlertView->setHidden(true);
  bottomVIew->addSubview(upAlertView);

  const double side = 100;
  // The button is centred in the lower area but starts no higher than 40, which keeps it clear of
  // the hint at 10 to 30. On a screen 568 high the area is 568 - 316 - 4 = 248, giving (248 - 100)
  // × 0.5 = 74.
  const double buttonTop = std::max(40.0, (bottomVIew->frame().height() - side) * 0.5);
  videoBtn = std::make_shared<ClassVideoRecordButton>(kit::Rect((screen.width() - side) * 0.5, buttonTop, side, side));
  videoBtn->setBorderWidth(0.1);
  videoBtn->setBorderColor(recorderColor("#7ED215"));
  // Half of side, which makes the button a disc; the two have to change together.
  videoBtn->setCornerRadius(50);
  videoBtn->setBackgroundColor(kit::Color::white(0.95));
  bottomVIew->addSubview(videoBtn);
  recordVideoBtn = std::make_shared<kit::Button>(kit::Rect(0, 0, side, side));
  recordVideoBtn->setTitle("按住拍");
  // The title stands on the button's near-white disc: the screen's dark ground colour.
  recordVideoBtn->setTitleColor(recorderColor("#212527"));
  // This view covers the whole record button and is there for its title. With interaction on, it
  // would take the touches meant for videoBtn underneath.
  recordVideoBtn->setUserInteractionEnabled(false);
  videoBtn->addSubview(recordVideoBtn);

  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  videoBtn->addAction(kit::controlEvent::TouchDown, [weak](kit::Control&) {
    if (auto self = recorderFrom(weak)) self->startRecording();
  });
  videoBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto self = recorderFrom(weak)) self->endRecording();
  });
  // A finger slid off the button: above it cancels, anywhere else stops.
  videoBtn->addAction(kit::controlEvent::TouchDragInside | kit::controlEvent::TouchDragOutside, [weak](kit::Control&) {
    if (auto self = recorderFrom(weak)) self->fingerMoved(self->videoBtn->lastFinger());
  });
  videoBtn->addAction(kit::controlEvent::TouchUpOutside, [weak](kit::Control&) {
    if (auto self = recorderFrom(weak)) self->fingerLifted(self->videoBtn->lastFinger());
  });
  // The pan covers the whole lower area and works beside the button's own drag events. Both end in
  // fingerMoved and fingerLifted, and the shared m_fingerAbove keeps the cancel message to one per
  // crossing.
  auto pan = std::make_shared<kit::PanGestureRecognizer>([weak](kit::GestureRecognizer& recognizer) {
    if (auto self = recorderFrom(weak)) self->cancelRecording(recognizer);
  });
  bottomVIew->addGestureRecognizer(pan);
  playVideoProgress->setProgress(0);
}

// Serves the user's back button and also the finish callback after an accepted recording, when the
// output is no longer recording and the discarding branch is skipped.
void ClassVideoViewController::backBtnToClicked() {
  if (movieFileOutput && movieFileOutput->isRecording()) {
    // The screen is leaving: what was recorded goes nowhere.
    m_leaving = true;
    stopCurrentVideoRecording();
    SendMoodViewController::removeVideoFiles();
  }
  BaseViewController::backBtnToClicked();
}

// --- Recording -----------------------------------------------------------------------------------

void ClassVideoViewController::startRecording() {
  // A second press during a recording is ignored, and so is a press once the screen is leaving.
  if (!movieFileOutput || movieFileOutput->isRecording() || m_leaving) return;
  recordVideoBtn->setHidden(true);
  std::error_code ec;
  // The error_code form does not throw when there is no earlier file; the result is left unread on
  // purpose, since a missing file is the normal case.
  std::filesystem::remove(filePath, ec);
  SendMoodViewController::removeVideoFiles();
  // Made after the clearing, since the folder must exist when the output opens filePath.
  kit::paths::makePrivateDirectory(SendMoodViewController::videoFolder());
  isVideoCanceled = false;
  movieFileOutput->startRecordingToOutputFileURL(kit::media::fileURLWithPath(filePath),
                                                 std::dynamic_pointer_cast<FileOutputRecordingDelegate>(
                                                     kit::shared_from(this)));
  startClock();
}

void ClassVideoViewController::endRecording() { stopCurrentVideoRecording(); }

void ClassVideoViewController::cancelRecording(kit::GestureRecognizer& recognizer) {
  // Measured in the button's coordinates, like lastFinger(), so both sources share the test y < 0.
  const kit::Point finger = recognizer.locationInView(videoBtn.get());
  if (recognizer.state() == kit::GestureState::Ended)
    fingerLifted(finger);
  else if (recognizer.state() == kit::GestureState::Began || recognizer.state() == kit::GestureState::Changed)
    fingerMoved(finger);
}

// Moving above the button only shows the message; the recording runs on until the finger is
// lifted, so sliding back down still keeps it. Exactly y = 0 counts as on the button.
void ClassVideoViewController::fingerMoved(kit::Point inButton) {
  const bool above = inButton.y < 0;
  // Shown once each time the finger goes above the button.
  if (above && !m_fingerAbove && movieFileOutput && movieFileOutput->isRecording()) showMsg(kCanceledText);
  m_fingerAbove = above;
}

void ClassVideoViewController::fingerLifted(kit::Point inButton) {
  m_fingerAbove = false;
  if (inButton.y < 0)
    cancelVideoRecording();
  else
    stopCurrentVideoRecording();
}

void ClassVideoViewController::handleSwipeFrom() { cancelVideoRecording(); }

// Ends the recording without judging it: the finish callback decides whether it is long enough.
// The elapsed time is left standing for that check.
void ClassVideoViewController::stopCurrentVideoRecording() {
  playVideoProgress->setProgress(0);
  if (movieFileOutput) movieFileOutput->stopRecording();
  stopClock();
}

void ClassVideoViewController::cancelVideoRecording() {
  // Without a running recording there is nothing to cancel: marking one cancelled here
  // would throw away the next recording.
  if (!movieFileOutput || !movieFileOutput->isRecording()) return;
  // Set before the stop, because the finish callback reads it to tell a cancelled recording from a
  // good one.
  isVideoCanceled = true;
  playVideoProgress->setProgress(0);
  movieFileOutput->stopRecording();
  upAlertView->setHidden(true);
  stopClock();
}

// Stopping first ensures that two clocks never count the same recording. That stop also hides the
// hint, so the hint is shown last.
void ClassVideoViewController::startClock() {
  stopClock();
  currentVideoDur = 0;
  ticks = 0;
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  m_countDurTimer = kit::RunLoop::main().every(kClockInterval, [weak] {
    if (auto self = recorderFrom(weak)) self->countDur();
  });
  upAlertView->setHidden(false);
}

// Also runs from the destructor, possibly before any view exists, hence the null check on the
// hint. currentVideoDur is not reset here; startClock does that.
void ClassVideoViewController::stopClock() {
  if (m_countDurTimer) kit::RunLoop::main().cancel(m_countDurTimer);
  m_countDurTimer = 0;
  m_clockPaused = false;
  // The hint above the button goes with every stop, not only a cancel: after a normal
  // stop it would otherwise stay over a recording that has ended.
  if (upAlertView) upAlertView->setHidden(true);
}

// The duration is the number of ticks times the interval, not the length of the file: 20 ticks of
// 0.05 s count as about 1 s. At the limit the recording stops by itself even with the finger still
// down.
void ClassVideoViewController::countDur() {
  ++ticks;
  currentVideoDur += static_cast<float>(kClockInterval);
  if (currentVideoDur >= kMaxDuration) {
    stopCurrentVideoRecording();
  } else {
    playVideoProgress->setProgress(currentVideoDur / kMaxDuration);
  }
}

// The platform moved the fire date far into the future: the clock stays, silent.
void ClassVideoViewController::closeTimeClock() {
  // The timer's number is kept after the cancel, as the sign that a clock exists to be resumed.
  // The recording itself is not paused, and time spent here is not added to currentVideoDur.
  if (!m_countDurTimer || m_clockPaused) return;
  kit::RunLoop::main().cancel(m_countDurTimer);
  m_clockPaused = true;
}

// … and far into the past: it ticks at once, then every 0.05 s again.
void ClassVideoViewController::openTimeClock() {
  if (!m_clockPaused) return;
  m_clockPaused = false;
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  m_countDurTimer = kit::RunLoop::main().every(kClockInterval, [weak] {
    if (auto self = recorderFrom(weak)) self->countDur();
  });
  // The immediate tick is posted with the new timer's number. If the clock is stopped or restarted
  // before it runs, the numbers differ and the tick is dropped instead of counting towards another
  // recording.
  kit::RunLoop::main().post([weak, timer = m_countDurTimer] {
    auto self = recorderFrom(weak);
    if (self && self->m_countDurTimer == timer) self->countDur();
  });
}

std::string ClassVideoViewController::getVideoSaveFilePathString() {
  return SBCaptureToolKit::getVideoSaveFilePathString();
}

// Nothing to do: startRecording has already started the clock.
void ClassVideoViewController::didStartRecordingToOutputFileAtURL(kit::media::MovieFileOutput&, const std::string&) {}

void ClassVideoViewController::didFinishRecordingToOutputFileAtURL(kit::media::MovieFileOutput&,
                                                                   const std::string& fileURL,
                                                                   const std::optional<std::string>& error) {
  (void)fileURL;
  // Leaving is tested before the other outcomes, and it returns without touching the views.
  if (m_leaving) {
    // Stopped by the back button: the screen has already gone back.
    SendMoodViewController::removeVideoFiles();
    return;
  }
  if (isVideoCanceled) {
    isVideoCanceled = false;
    SendMoodViewController::removeVideoFiles();
  } else if (error) {
    playVideoProgress->setProgress(0);
  } else if (currentVideoDur < kMinDuration) {
    // A short recording stays on disk for now; the next startRecording clears it.
    showMsg(kTooShort);
  } else {
    recorderExport(filePath, SendMoodViewController::compressedVideoPath());
    backBtnToClicked();
  }
  // Brings back the title hidden by startRecording, whatever the outcome, except when the screen
  // was already leaving.
  recordVideoBtn->setHidden(false);
}

}  // namespace hl
