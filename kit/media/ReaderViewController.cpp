#include "kit/media/ReaderViewController.h"

#include "kit/image/Images.h"
#include "kit/ui/Label.h"

namespace kit::media {

// Brings the session's frames to the reader; holds it weakly.
class ReaderViewController::FrameScanOutput : public CaptureOutput {
 public:
  explicit FrameScanOutput(std::weak_ptr<ReaderViewController> reader) : m_reader(std::move(reader)) {}

 protected:
  void sessionDidCaptureFrame(CaptureSession&, const BitmapPtr& frame, double) override {
    if (auto reader = m_reader.lock()) reader->frameCaptured(frame);
  }

 private:
  std::weak_ptr<ReaderViewController> m_reader;
};

ReaderViewController::ReaderViewController() : m_scanner(std::make_unique<ImageScanner>()) {
  setSourceType(SourceType::Camera);
}

ReaderViewController::~ReaderViewController() {
  if (m_session) m_session->stopRunning();
}

void ReaderViewController::setCameraOverlayView(std::shared_ptr<View> overlay) {
  if (m_overlay) m_overlay->removeFromSuperview();
  m_overlay = std::move(overlay);
  if (m_overlay && isViewLoaded()) view()->addSubview(m_overlay);
}

void ReaderViewController::viewDidLoad() {
  ImagePickerController::viewDidLoad();
  m_session = std::make_shared<CaptureSession>();
  const bool hasCamera = [&] {
    auto input = CaptureDeviceInput::deviceInputWithDevice(CaptureDevice::defaultDeviceWithMediaType(MediaType::Video));
    if (input) m_session->addInput(input);
    return input != nullptr;
  }();
  if (!hasCamera) {
    // A device without a camera says so, as the picker's camera screen does.
    auto unavailable = std::make_shared<Label>(Rect(20, view()->bounds().midY() - 20, view()->bounds().width() - 40, 40));
    unavailable->setText(kNoCameraText);
    unavailable->setTextColor(Color::whiteColor());
    unavailable->setTextAlignment(TextAlignment::Center);
    unavailable->setFont(Font::system(17));
    view()->addSubview(unavailable);
  }
  auto self = std::static_pointer_cast<ReaderViewController>(shared_from_this());
  m_session->addOutput(std::make_shared<FrameScanOutput>(self));
  m_preview = CaptureVideoPreviewLayer::layerWithSession(m_session);
  m_preview->setVideoGravity(VideoGravity::ResizeAspectFill);
  m_preview->setFrame(view()->bounds());
  m_preview->setAutoresizingMask(autoresizing::FlexibleWidth | autoresizing::FlexibleHeight);
  // The caller's overlay is drawn for a live picture, which is neither black nor white:
  // its marks may be dark (a black "取消") or light (a white hint). Without a camera the
  // picture is a mid grey that keeps both readable, not the black of a viewfinder
  // waiting for its first frame.
  if (!hasCamera) m_preview->setBackgroundColor(kNoCameraPictureColor);
  view()->insertSubview(m_preview, 0);
  if (m_overlay) view()->addSubview(m_overlay);
}

void ReaderViewController::viewWillAppear(bool animated) {
  ImagePickerController::viewWillAppear(animated);
  startScanning();
}

void ReaderViewController::viewDidDisappear(bool animated) {
  ImagePickerController::viewDidDisappear(animated);
  stopScanning();
}

void ReaderViewController::startScanning() {
  m_finished = false;
  if (m_session) m_session->startRunning();
}

void ReaderViewController::stopScanning() {
  if (m_session) m_session->stopRunning();
}

void ReaderViewController::frameCaptured(const BitmapPtr& frame) {
  if (m_finished || !frame) return;
  auto symbols = m_scanner->scan(*frame, m_scanCrop);
  if (symbols.empty()) return;
  m_finished = true;
  m_results = std::move(symbols);
  stopScanning();
  ImagePickerControllerDelegate::MediaInfo info;
  info.mediaType = kMediaTypeImage;
  info.originalImage = image::makeImage(frame);
  // The delegate may dismiss and release the reader.
  auto self = shared_from_this();
  finishPicking(info);
}

}  // namespace kit::media
