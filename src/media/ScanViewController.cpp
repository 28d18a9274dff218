/*
 * Builds the viewfinder's views and starts the line timer when the view loads, then makes the
 * capture session the first time the screen appears. From there two things run side by side: the
 * timer moves the line through animation1, and the session reports codes to
 * didOutputMetadataObjects. A code or the cancel button ends the screen the same way, by
 * dismissing it and stopping the timer, and the destructor ends whatever is still running.
 */
#include "media/ScanViewController.h"

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

namespace hl {

ScanViewController::~ScanViewController() {
  if (m_timer) kit::RunLoop::main().cancel(m_timer);
  if (m_session) m_session->stopRunning();
}

void ScanViewController::viewDidLoad() {
  kit::ViewController::viewDidLoad();
  auto root = view();
  root->setBackgroundColor(kit::Color::white(0.5));
  // The button and the repeating timer hold only weak references. A strong one in the timer's
  // closure would keep the screen alive as long as the timer runs, and the destructor that cancels
  // the timer would never be reached.
  std::weak_ptr<ScanViewController> weakSelf = std::static_pointer_cast<ScanViewController>(shared_from_this());
  auto back = std::make_shared<kit::Button>(kit::Rect(100, 420, 120, 40));
  back->setTitle("取消");
  back->addAction(kit::controlEvent::TouchUpInside, [weakSelf](kit::Control&) {
    if (auto screen = weakSelf.lock()) screen->backAction();
  });
  root->addSubview(back);
  auto hint = std::make_shared<kit::Label>(kit::Rect(15, 40, 290, 50));
  hint->setNumberOfLines(2);
  hint->setTextColor(kit::Color::whiteColor());
  hint->setBackgroundColor(kit::Color::clear());
  hint->setText(kHint);
  root->addSubview(hint);
  auto frameImage = std::make_shared<kit::ImageView>(kit::Rect(10, 100, 300, 300));
  frameImage->setImage(kit::Image::named("pick_bg"));
  root->addSubview(frameImage);
  m_line = std::make_shared<kit::ImageView>(kit::Rect(50, 110, 220, 2));
  m_line->setImage(kit::Image::named("line.png"));
  root->addSubview(m_line);
  // One sweep takes 140 ticks of 0.02 s, so 2.8 s down and 2.8 s back.
  m_timer = kit::RunLoop::main().every(0.02, [weakSelf] {
    if (auto screen = weakSelf.lock()) screen->animation1();
  });
}

void ScanViewController::viewWillAppear(bool animated) {
  kit::ViewController::viewWillAppear(animated);
  setupCamera();
}

void ScanViewController::setupCamera() {
  if (m_session) return;  // appearing again keeps the session made the first time
  m_device = kit::media::CaptureDevice::defaultDeviceWithMediaType(kit::media::MediaType::Video);
  m_input = kit::media::CaptureDeviceInput::deviceInputWithDevice(m_device);
  m_output = std::make_shared<kit::media::MetadataOutput>();
  // Two casts are needed: the view controller and delegate bases are unrelated, so the pointer
  // goes down to this class before it goes up to the delegate.
  m_output->setMetadataObjectsDelegate(std::static_pointer_cast<kit::media::MetadataOutputObjectsDelegate>(
      std::static_pointer_cast<ScanViewController>(shared_from_this())));
  m_session = std::make_shared<kit::media::CaptureSession>();
  m_session->setSessionPreset(kit::media::CaptureSession::kPresetHigh);
  if (m_session->canAddInput(m_input)) m_session->addInput(m_input);
  if (m_session->canAddOutput(m_output)) m_session->addOutput(m_output);
  m_output->setMetadataObjectTypes({kit::media::kMetadataObjectTypeQRCode});
  m_preview = kit::media::CaptureVideoPreviewLayer::layerWithSession(m_session);
  m_preview->setVideoGravity(kit::media::VideoGravity::ResizeAspectFill);
  m_preview->setFrame(kit::Rect(20, 110, 280, 280));
  // Index 0 puts the picture beneath the hint, frame, line and button, which viewDidLoad has
  // already added.
  view()->insertSubview(m_preview, 0);
  m_session->startRunning();
}

// The direction flips on the tick that reaches an end, so m_num stays within 0 to kLineSteps: 139,
// 140, then 139 again. At 140 the line's y is 110 + 280 = 390.
void ScanViewController::animation1() {
  if (!m_line) return;
  if (!m_upOrdown) {
    ++m_num;
    if (m_num >= kLineSteps) m_upOrdown = true;
  } else {
    --m_num;
    if (m_num <= 0) m_upOrdown = false;
  }
  m_line->setFrame(kit::Rect(50, 110 + 2 * m_num, 220, 2));
}

void ScanViewController::didOutputMetadataObjects(kit::media::MetadataOutput&,
                                                  const std::vector<kit::media::MetadataObject>& objects) {
  if (objects.empty()) return;
  m_scannedText = objects.front().stringValue;
  m_session->stopRunning();
  dismissViewController(true);
  stopLineTimer();
}

void ScanViewController::backAction() {
  dismissViewController(true);
  stopLineTimer();
}

// Zeroing the id lets a second call, or the destructor after this, skip the cancel;
// isLineTimerRunning reads the same zero.
void ScanViewController::stopLineTimer() {
  if (m_timer) kit::RunLoop::main().cancel(m_timer);
  m_timer = 0;
}

}  // namespace hl
