/*
 * Records clips one after another, keeps their list and total length, and merges or deletes them.
 * Construction sets up the capture session; starting a recording starts the movie output and a
 * timer whose ticks add up the clip's length and stop it at the limit. The clip is listed or
 * dropped in the output's finish callback, not in the call that stops it. Slow file and camera
 * work goes to the global queue, and results for the delegate come back through the main queue,
 * holding the recorder weakly.
 */
#include "media/SBVideoRecorder.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Log.h"
#include "kit/media/MovieComposition.h"
#include "media/SBCaptureToolKit.h"

namespace hl {

namespace {

// The 15 s test tolerates the float sums of 0.05 steps (14.9 + 0.1 is not exactly
// 15.0 in float).
constexpr float kVideoRecorderTolerance = 1e-4f;

}  // namespace

// Shared ownership is required: the timer, the output and the queued work all use
// weak_from_this(), which is empty for a recorder not held by a shared_ptr, so its ticks would do
// nothing.
std::shared_ptr<SBVideoRecorder> SBVideoRecorder::create() { return std::make_shared<SBVideoRecorder>(); }

// weak_from_this() is still empty while the constructor runs, so initCapture() must not hand it to
// anything.
SBVideoRecorder::SBVideoRecorder() { initCapture(); }

SBVideoRecorder::~SBVideoRecorder() {
  if (m_countDurTimer) kit::RunLoop::main().cancel(m_countDurTimer);
  if (m_captureSession) m_captureSession->stopRunning();
}

template <typename Call>
void SBVideoRecorder::tellDelegate(Call call) {
  // The lock keeps the delegate alive for the length of the call; if it is already gone, the call
  // is dropped.
  if (auto delegate = m_delegate.lock()) call(*delegate);
}

// The back camera (the front one only marks support), the microphone and a movie
// output, running at once.
void SBVideoRecorder::initCapture() {
  using kit::media::CaptureDevice;
  m_captureSession = std::make_shared<kit::media::CaptureSession>();
  std::shared_ptr<CaptureDevice> camera;
  // Any device not at the front counts as the back camera, and the last one found wins.
  for (const auto& device : CaptureDevice::devicesWithMediaType(kit::media::MediaType::Video)) {
    if (device->position() == kit::media::CapturePosition::Front)
      m_isFrontCameraSupported = true;
    else
      camera = device;
  }
  // Without such a camera the session exists but is not started, and the output and preview layer
  // stay null. The other methods test for that.
  if (camera) {
    m_isCameraSupported = true;
    m_isTorchSupported = camera->hasTorch();
    // The lock is tried last, so it is taken only when there is a mode to set, and it is released
    // right after.
    if (camera->isExposureModeSupported(kit::media::ExposureMode::ContinuousAutoExposure) &&
        camera->lockForConfiguration()) {
      camera->setExposureMode(kit::media::ExposureMode::ContinuousAutoExposure);
      camera->unlockForConfiguration();
    }
    m_videoDeviceInput = kit::media::CaptureDeviceInput::deviceInputWithDevice(camera);
    if (m_captureSession->canAddInput(m_videoDeviceInput)) m_captureSession->addInput(m_videoDeviceInput);
    auto microphone = kit::media::CaptureDeviceInput::deviceInputWithDevice(
        CaptureDevice::defaultDeviceWithMediaType(kit::media::MediaType::Audio));
    if (m_captureSession->canAddInput(microphone)) m_captureSession->addInput(microphone);
    m_movieFileOutput = std::make_shared<kit::media::MovieFileOutput>();
    if (m_captureSession->canAddOutput(m_movieFileOutput)) m_captureSession->addOutput(m_movieFileOutput);
    m_captureSession->setSessionPreset(kit::media::CaptureSession::kPresetHigh);
    m_preViewLayer = kit::media::CaptureVideoPreviewLayer::layerWithSession(m_captureSession);
    m_preViewLayer->setVideoGravity(kit::media::VideoGravity::ResizeAspectFill);
    m_captureSession->startRunning();
  }
}

// --- Recording -------------------------------------------------------------------------

void SBVideoRecorder::startRecordingToOutputFileURL(const std::string& fileURL) {
  // Counts finished clips only: a total of 14.99995 is refused, while 14.9 still allows a short
  // last clip.
  if (m_totalVideoDur >= kMaxTotalDuration - kVideoRecorderTolerance) {
    kit::log::info("video: the clips already last 15 s; nothing more is recorded");
    return;
  }
  if (!m_movieFileOutput) return;
  m_movieFileOutput->startRecordingToOutputFileURL(fileURL, weak_from_this());
  // The length starts from zero for each clip. The finish callback reads this same field, so it
  // has to stay untouched until that callback has run.
  m_currentVideoDur = 0;
  startCountDurTimer();
}

void SBVideoRecorder::stopCurrentVideoRecording() {
  // The timer stops before the output does, so no later tick adds to the length the finish
  // callback will store.
  stopCountDurTimer();
  if (m_movieFileOutput) m_movieFileOutput->stopRecording();
}

void SBVideoRecorder::cancelVideoRecording() {
  // Set before the output is stopped, so that the finish callback sees it however soon it comes.
  m_isVideoCanceled = true;
  stopCountDurTimer();
  if (m_movieFileOutput) m_movieFileOutput->stopRecording();
}

void SBVideoRecorder::startCountDurTimer() {
  // Ends an earlier timer first; two running together would count the clip's time twice.
  stopCountDurTimer();
  std::weak_ptr<SBVideoRecorder> weakSelf = weak_from_this();
  m_countDurTimer = kit::RunLoop::main().every(kTimerInterval, [weakSelf] {
    if (auto self = weakSelf.lock()) self->onTimer();
  });
  m_countDurTimerPaused = false;
}

void SBVideoRecorder::stopCountDurTimer() {
  if (m_countDurTimer) kit::RunLoop::main().cancel(m_countDurTimer);
  // Zero means no timer. A paused timer keeps its old id, so isCountDurTimerRunning() still
  // returns true during a pause.
  m_countDurTimer = 0;
  m_countDurTimerPaused = false;
}

// The platform moved the fire date to the distant future: the timer stays, silent.
void SBVideoRecorder::closeTimeClock() {
  if (!m_countDurTimer || m_countDurTimerPaused) return;
  kit::RunLoop::main().cancel(m_countDurTimer);
  m_countDurTimerPaused = true;
}

// … and to the distant past: it fires at once, then every 0.05 s again.
void SBVideoRecorder::openTimeClock() {
  if (!m_countDurTimerPaused) return;
  m_countDurTimerPaused = false;
  std::weak_ptr<SBVideoRecorder> weakSelf = weak_from_this();
  m_countDurTimer = kit::RunLoop::main().every(kTimerInterval, [weakSelf] {
    if (auto self = weakSelf.lock()) self->onTimer();
  });
  // The immediate tick is posted, not called, so openTimeClock() returns first. Comparing ids
  // drops it if the timer was stopped or replaced in the meantime.
  kit::RunLoop::main().post([weakSelf, timer = m_countDurTimer] {
    auto self = weakSelf.lock();
    if (self && self->m_countDurTimer == timer) self->onTimer();
  });
}

void SBVideoRecorder::onTimer() {
  // Length is counted in ticks and not read from the file: 20 ticks make about 1 s. With 14 s
  // already recorded, the clip is stopped at about its 20th tick.
  m_currentVideoDur += static_cast<float>(kTimerInterval);
  tellDelegate([&](SBVideoRecorderDelegate& d) {
    // The total passed here leaves out the running clip, while the finish callback's total
    // includes it. With 4 s recorded and 2.5 s running, a tick reports 2.5 and 4, and the finish
    // reports 2.5 and 6.5.
    d.videoRecorderDidRecordingToOutPutFileAtURL(*this, m_currentFileURL, m_currentVideoDur, m_totalVideoDur);
  });
  if (m_totalVideoDur + m_currentVideoDur >= kMaxTotalDuration - kVideoRecorderTolerance) stopCurrentVideoRecording();
}

void SBVideoRecorder::didStartRecordingToOutputFileAtURL(kit::media::MovieFileOutput&, const std::string& fileURL) {
  m_currentFileURL = fileURL;
  tellDelegate([&](SBVideoRecorderDelegate& d) { d.videoRecorderDidStartRecordingToOutPutFileAtURL(*this, fileURL); });
}

void SBVideoRecorder::didFinishRecordingToOutputFileAtURL(kit::media::MovieFileOutput&, const std::string& fileURL,
                                                          const std::optional<std::string>& error) {
  // The flag is cleared here so that it affects one clip only. The early return skips the total,
  // the list and the delegate.
  if (m_isVideoCanceled) {
    // A cancelled clip leaves nothing behind, its file included.
    m_isVideoCanceled = false;
    std::error_code ec;
    std::filesystem::remove(kit::media::pathOfFileURL(fileURL), ec);
    return;
  }
  m_totalVideoDur += m_currentVideoDur;
  if (!error) m_videoFileDataArray.push_back({m_currentVideoDur, fileURL});
  tellDelegate([&](SBVideoRecorderDelegate& d) {
    d.videoRecorderDidFinishRecordingToOutPutFileAtURL(*this, fileURL, m_currentVideoDur, m_totalVideoDur, error);
  });
}

// --- The clips -------------------------------------------------------------------------

void SBVideoRecorder::deleteLastVideo() {
  if (m_videoFileDataArray.empty()) return;
  // A copy, because pop_back() would leave a reference to the last clip dangling.
  SBVideoData last = m_videoFileDataArray.back();
  m_videoFileDataArray.pop_back();
  m_totalVideoDur -= last.duration;
  // The total is taken now, so the delegate gets the value as of this deletion even if clips are
  // added before the file is gone.
  const float total = m_totalVideoDur;
  std::weak_ptr<SBVideoRecorder> weakSelf = weak_from_this();
  kit::dispatch::global([weakSelf, url = last.fileURL, total] {
    const std::string path = kit::media::pathOfFileURL(url);
    std::error_code ec;
    // If the file is already missing, the delegate hears nothing, though the clip has left the
    // list. A failed removal is reported with its error, and the clip is not put back.
    if (!std::filesystem::exists(path, ec)) return;
    std::optional<std::string> error;
    if (!std::filesystem::remove(path, ec)) error = ec ? ec.message() : std::string("the file could not be removed");
    kit::dispatch::main([weakSelf, url, total, error] {
      if (auto self = weakSelf.lock())
        self->tellDelegate([&](SBVideoRecorderDelegate& d) {
          d.videoRecorderDidRemoveVideoFileAtURL(*self, url, total, error);
        });
    });
  });
}

void SBVideoRecorder::deleteAllVideo() {
  std::vector<std::string> paths;
  // The paths are copied out before the list is cleared, and the queued work needs nothing from
  // the recorder. Unlike deleteLastVideo(), this tells the delegate nothing and ignores failures.
  for (const auto& clip : m_videoFileDataArray) paths.push_back(kit::media::pathOfFileURL(clip.fileURL));
  // The list and the total go with the files.
  m_videoFileDataArray.clear();
  m_totalVideoDur = 0;
  if (paths.empty()) return;
  kit::dispatch::global([paths] {
    for (const auto& path : paths) {
      std::error_code ec;
      std::filesystem::remove(path, ec);
    }
  });
}

void SBVideoRecorder::mergeVideoFiles() {
  std::vector<std::string> urls;
  // The order of the list is the order of recording, and so the order in which clips enter the
  // movie. The clips stay listed after the merge.
  for (const auto& clip : m_videoFileDataArray) urls.push_back(clip.fileURL);
  mergeAndExportVideosAtFileURLs(urls);
}

void SBVideoRecorder::mergeAndExportVideosAtFileURLs(const std::vector<std::string>& fileURLs) {
  SBCaptureToolKit::createVideoFolderIfNotExist();
  // The name is reserved before the work is queued, so two merges asked for within one second
  // write to different files.
  const std::string outputURL = kit::media::fileURLWithPath(SBCaptureToolKit::getVideoMergeFilePathString());
  std::weak_ptr<SBVideoRecorder> weakSelf = weak_from_this();
  kit::dispatch::global([weakSelf, fileURLs, outputURL] {
    kit::media::MovieComposition composition;
    for (const auto& url : fileURLs) composition.addClip(url);
    auto result = composition.exportSquareMovie(outputURL);
    if (!result.ok) {
      // No movie: the delegate is not told of one.
      kit::log::warning("video: the clips could not be merged: ", result.error);
      return;
    }
    // The export runs on the global queue; only the news of it goes to the main queue. If the
    // recorder is gone by then, the movie stays on disk and no one is told.
    kit::dispatch::main([weakSelf, outputURL] {
      if (auto self = weakSelf.lock())
        self->tellDelegate(
            [&](SBVideoRecorderDelegate& d) { d.videoRecorderDidFinishMergingVideosToOutPutFileAtURL(*self, outputURL); });
    });
  });
}

// --- The camera ------------------------------------------------------------------------

void SBVideoRecorder::switchCamera() {
  // Switching needs a camera on both sides and an input to replace; otherwise nothing changes.
  if (!m_isFrontCameraSupported || !m_isCameraSupported || !m_videoDeviceInput) return;
  if (m_isTorchOn) openTorch(false);
  // The old input leaves before the new one is offered, and both changes sit between begin and
  // commit so that the session takes them as one.
  m_captureSession->beginConfiguration();
  m_captureSession->removeInput(m_videoDeviceInput);
  m_isUsingFrontCamera = !m_isUsingFrontCamera;
  auto device = getCameraDevice(m_isUsingFrontCamera);
  if (device && device->isExposureModeSupported(kit::media::ExposureMode::ContinuousAutoExposure) &&
      device->lockForConfiguration()) {
    device->setExposureMode(kit::media::ExposureMode::ContinuousAutoExposure);
    device->unlockForConfiguration();
  }
  m_videoDeviceInput = kit::media::CaptureDeviceInput::deviceInputWithDevice(device);
  if (m_captureSession->canAddInput(m_videoDeviceInput)) m_captureSession->addInput(m_videoDeviceInput);
  m_captureSession->commitConfiguration();
}

std::shared_ptr<kit::media::CaptureDevice> SBVideoRecorder::getCameraDevice(bool front) const {
  const auto wanted = front ? kit::media::CapturePosition::Front : kit::media::CapturePosition::Back;
  for (const auto& device : kit::media::CaptureDevice::devicesWithMediaType(kit::media::MediaType::Video))
    if (device->position() == wanted) return device;
  // Reached when no video device sits at the wanted position, so callers must test for null.
  return nullptr;
}

void SBVideoRecorder::openTorch(bool on) {
  m_isTorchOn = on;
  if (!m_isTorchSupported) return;
  kit::dispatch::global([on] {
    auto camera = kit::media::CaptureDevice::defaultDeviceWithMediaType(kit::media::MediaType::Video);
    if (!camera || !camera->hasTorch() || !camera->lockForConfiguration()) return;
    camera->setTorchMode(on ? kit::media::TorchMode::On : kit::media::TorchMode::Off);
    camera->unlockForConfiguration();
  });
}

void SBVideoRecorder::focusInPoint(kit::Point touchPoint) {
  // Converted before anything is queued, because the result depends on the preview layer's present
  // size and gravity.
  const kit::Point pointOfInterest = convertToPointOfInterestFromViewCoordinates(touchPoint);
  focusWithMode(kit::media::FocusMode::AutoFocus, kit::media::ExposureMode::ContinuousAutoExposure, pointOfInterest,
                true);
}

// The camera's sensor lies on its side: x of the point of interest runs down the
// view, y across it from the right.
kit::Point SBVideoRecorder::convertToPointOfInterestFromViewCoordinates(kit::Point point) const {
  kit::Point interest{0.5, 0.5};
  if (!m_preViewLayer) return interest;
  const kit::Size frameSize = m_preViewLayer->frame().size;
  // Written as "not greater than zero" so that a NaN size is refused as well as an empty one. The
  // centre is then returned.
  if (!(frameSize.width > 0) || !(frameSize.height > 0)) return interest;
  const auto gravity = m_preViewLayer->videoGravity();
  if (gravity == kit::media::VideoGravity::Resize)
    return {point.y / frameSize.height, 1.0 - point.x / frameSize.width};

  auto camera = m_videoDeviceInput ? m_videoDeviceInput->device() : nullptr;
  const kit::Size aperture = camera ? camera->cleanAperture() : kit::Size{};
  if (!(aperture.width > 0) || !(aperture.height > 0)) return interest;
  // The aperture is given in the sensor's sideways position, so height over width is the picture's
  // upright ratio: 1280 x 720 gives 0.5625, to be compared with the view's width over height.
  const double apertureRatio = aperture.height / aperture.width;
  const double viewRatio = frameSize.width / frameSize.height;
  double xc = 0.5, yc = 0.5;
  if (gravity == kit::media::VideoGravity::ResizeAspect) {
    if (viewRatio > apertureRatio) {
      // Bars left and right.
      const double y2 = frameSize.height, x2 = frameSize.height * apertureRatio;
      const double bar = (frameSize.width - x2) / 2;
      // A touch on a bar keeps the centre. In a 320 x 320 view with a 1280 x 720 aperture the
      // picture is 180 wide with bars of 70: x = 70 gives yc = 1, and x = 30 stays at 0.5.
      if (point.x >= bar && point.x <= bar + x2) {
        xc = point.y / y2;
        yc = 1.0 - (point.x - bar) / x2;
      }
    } else {
      // Bars above and below.
      const double y2 = frameSize.width / apertureRatio, x2 = frameSize.width;
      const double bar = (frameSize.height - y2) / 2;
      if (point.y >= bar && point.y <= bar + y2) {
        xc = (point.y - bar) / y2;
        yc = 1.0 - point.x / x2;
      }
    }
  } else {
    // Aspect fill, the gravity initCapture() sets. The picture overflows the view, so half the
    // hidden part is added to the touch. For a 320 x 320 view and a 1280 x 720 aperture, y2 is
    // about 568.9 with 124.4 hidden above, so y = 0 gives xc of about 0.219.
    if (viewRatio > apertureRatio) {
      const double y2 = aperture.width * (frameSize.width / aperture.height);
      xc = (point.y + (y2 - frameSize.height) / 2) / y2;
      yc = (frameSize.width - point.x) / frameSize.width;
    } else {
      // Here the sides are cut off. A 180 x 640 view gives x2 = 360 with 90 hidden on each side,
      // so x = 0 gives yc = 0.75 and x = 180 gives 0.25.
      const double x2 = aperture.height * (frameSize.height / aperture.width);
      yc = 1.0 - (point.x + (x2 - frameSize.width) / 2) / x2;
      xc = point.y / frameSize.height;
    }
  }
  return {xc, yc};
}

void SBVideoRecorder::focusWithMode(kit::media::FocusMode focusMode, kit::media::ExposureMode exposureMode,
                                    kit::Point point, bool monitorSubjectAreaChange) {
  auto camera = m_videoDeviceInput ? m_videoDeviceInput->device() : nullptr;
  if (!camera) return;
  // The camera is captured itself, so a switch made before this runs does not redirect the setting
  // to the other camera. If the lock is refused, nothing is changed and there is no retry.
  kit::dispatch::global([camera, focusMode, exposureMode, point, monitorSubjectAreaChange] {
    if (!camera->lockForConfiguration()) {
      kit::log::info("video: the camera is busy; focus unchanged");
      return;
    }
    if (camera->isFocusPointOfInterestSupported() && camera->isFocusModeSupported(focusMode)) {
      camera->setFocusMode(focusMode);
      camera->setFocusPointOfInterest(point);
    }
    // Exposure is tested apart from focus, so a camera that supports just one of them still gets
    // that one.
    if (camera->isExposurePointOfInterestSupported() && camera->isExposureModeSupported(exposureMode)) {
      camera->setExposureMode(exposureMode);
      camera->setExposurePointOfInterest(point);
    }
    camera->setSubjectAreaChangeMonitoringEnabled(monitorSubjectAreaChange);
    camera->unlockForConfiguration();
  });
}

}  // namespace hl
