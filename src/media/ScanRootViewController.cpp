/*
 * Drives one scan from the camera to the class id. Loading the view builds the reader with its
 * overlay, starts the line timer and posts the presentation. From there control comes back through
 * the overlay's button, the picker's cancel callback or a captured picture. All three stop the
 * line and dismiss the reader if it is up; the picture is then decoded again, and its text either
 * opens the joining screen or leaves this one. The screen must be owned by a shared_ptr, since
 * these paths call shared_from_this().
 */
#include "media/ScanRootViewController.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

#include "classes/AddNewClassViewController.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Text.h"
#include "kit/media/CodeScanner.h"
#include "kit/media/ReaderViewController.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Device.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"

namespace hl {

namespace {

// The text converted to Shift-JIS; nullopt when some character has no Shift-JIS form.
std::optional<std::string> scanRootToShiftJIS(const std::string& text) {
  // iconv_open takes the target encoding first and the source second.
  iconv_t cd = iconv_open("SHIFT_JIS", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  // Shift-JIS needs at most two bytes a character, so this always has room. The three UTF-8 bytes
  // of "あ" give a buffer of 14; two are used, and the resize below cuts off the other 12.
  std::string out(text.size() * 2 + 8, '\0');
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  char* outPtr = out.data();
  std::size_t outLeft = out.size();
  const std::size_t done = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  // Unconvertible or incomplete input makes iconv return -1. Input left over also counts as
  // failure, so a partly converted text is never returned.
  if (done == static_cast<std::size_t>(-1) || inLeft != 0) return std::nullopt;
  out.resize(out.size() - outLeft);
  return out;
}

}  // namespace

ScanRootViewController::ScanRootViewController() = default;

ScanRootViewController::~ScanRootViewController() {
  // The run loop would otherwise go on firing the timer after the screen is gone.
  if (m_timer) kit::RunLoop::main().cancel(m_timer);
}

std::string ScanRootViewController::textFromShiftJISReport(const std::string& reported) {
  // Undoes a wrong decoding: if UTF-8 bytes were read as Shift-JIS, encoding the text back to
  // Shift-JIS yields the original bytes. Digits are the same in both encodings, so "123" stays
  // "123".
  auto shiftJIS = scanRootToShiftJIS(reported);
  // Bytes that are no UTF-8 (ordinary kana and kanji texts) keep the text as
  // reported rather than turning it into nothing.
  if (!shiftJIS || !kit::text::isValidUtf8(*shiftJIS)) return reported;
  return *shiftJIS;
}

bool ScanRootViewController::isClassIdText(const std::string& text) {
  // The empty text needs its own test, because all_of is true for an empty range.
  return !text.empty() && text.size() <= kMaxClassIdLength &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// --- Life cycle ------------------------------------------------------------------------

void ScanRootViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  view()->setBackgroundColor(kit::Color::whiteColor());
  scanBtnAction();
}

// --- The reader ------------------------------------------------------------------------

void ScanRootViewController::scanBtnAction() {
  // The sweep starts from the top each time, since every call also makes a new reader and a new
  // line.
  m_num = 0;
  m_upOrdown = false;
  m_reader = std::make_shared<kit::media::ReaderViewController>();
  m_reader->view()->setBackgroundColor(kit::Color::whiteColor());
  auto self = std::static_pointer_cast<ScanRootViewController>(shared_from_this());
  m_reader->setDelegate(std::static_pointer_cast<kit::ImagePickerControllerDelegate>(self));
  m_reader->setShowsHelpOnFail(false);
  m_reader->setShowsCameraControls(false);
  m_reader->setShowsReaderControls(false);
  m_reader->setScanCrop(kit::Rect(0.1, 0.2, 0.8, 0.8));
  m_reader->scanner().setSymbologyEnabled(kit::media::Symbology::I25, false);

  const kit::Rect bounds = view()->bounds();
  const double w = bounds.width(), h = bounds.height();
  auto overlay = std::make_shared<kit::View>(bounds);
  overlay->setBackgroundColor(kit::Color::clear());
  // The screen holds the reader, which holds the overlay and its button. A strong reference in the
  // button's action would close that circle and keep the screen alive.
  std::weak_ptr<ScanRootViewController> weakSelf = self;
  auto cancelButton = std::make_shared<kit::Button>(kit::Rect(w / 2 - 30, h - 40, 60, 30));
  cancelButton->setTitle("取消");
  cancelButton->setTitleColor(kit::Color::black());
  cancelButton->addAction(kit::controlEvent::TouchUpInside, [weakSelf](kit::Control&) {
    if (auto screen = weakSelf.lock()) screen->cancel();
  });
  overlay->addSubview(cancelButton);
  auto hint = std::make_shared<kit::Label>(kit::Rect(20, 20, w - 40, 40));
  hint->setTextColor(kit::Color::whiteColor());
  hint->setTextAlignment(kit::TextAlignment::Center);
  hint->setLineBreakMode(kit::LineBreak::WordWrap);
  hint->setNumberOfLines(2);
  hint->setBackgroundColor(kit::Color::clear());
  hint->setText(kHint);
  overlay->addSubview(hint);
  auto frameImage = std::make_shared<kit::ImageView>(kit::Rect(20, 80, w - 40, w - 40));
  frameImage->setImage(kit::Image::named("pick_bg"));
  overlay->addSubview(frameImage);
  m_line = std::make_shared<kit::ImageView>(kit::Rect(30, 10, w - 100, 2));
  m_line->setImage(kit::Image::named("line"));
  frameImage->addSubview(m_line);
  m_reader->setCameraOverlayView(overlay);

  // A second call must not leave the earlier timer running, or two timers would move the same
  // line.
  if (m_timer) kit::RunLoop::main().cancel(m_timer);
  m_timer = kit::RunLoop::main().every(kLineInterval, [weakSelf] {
    if (auto screen = weakSelf.lock()) screen->animation1();
  });
  // The screen is being pushed while its view loads: the reader goes up once the
  // push has settled, on the next turn of the run loop.
  kit::RunLoop::main().post([weakSelf] {
    auto screen = weakSelf.lock();
    // Checked when the task runs, not when it is posted: by then the screen may be gone or the
    // reader already up.
    if (!screen || !screen->m_reader || screen->m_reader->presentingViewController()) return;
    screen->presentViewController(screen->m_reader, true);
  });
}

void ScanRootViewController::animation1() {
  if (!m_line) return;
  if (!m_upOrdown) {
    ++m_num;
    // The count runs from 0 to 130 and back. At 0.02 s a step, one sweep takes 2.6 s and moves the
    // line from y = 10 to y = 270.
    if (m_num >= kLineSteps) m_upOrdown = true;
  } else {
    --m_num;
    if (m_num <= 0) m_upOrdown = false;
  }
  m_line->setFrame(kit::Rect(30, 10 + 2 * m_num, 220, 2));
}

void ScanRootViewController::cancel() {
  stopLine();
  // Keeps this object alive to the end of the method, as leave() may make the navigation
  // controller drop its reference.
  auto self = shared_from_this();
  if (m_reader && m_reader->presentingViewController()) m_reader->dismissViewController(true);
  leave();
}

void ScanRootViewController::imagePickerControllerDidCancel(kit::ImagePickerController&) {
  stopLine();
  if (kit::Device::systemVersionNumber() >= 7.0)
    kit::Application::shared().setStatusBarStyle(kit::StatusBarStyle::LightContent);
  auto self = std::static_pointer_cast<ScanRootViewController>(shared_from_this());
  auto reader = m_reader;
  if (reader && reader->presentingViewController())
    reader->dismissViewController(true, [reader] { reader->removeFromParentViewController(); });
  leave();
}

void ScanRootViewController::didFinishPickingMediaWithInfo(kit::ImagePickerController&, const MediaInfo& info) {
  if (kit::Device::systemVersionNumber() >= 7.0)
    kit::Application::shared().setStatusBarStyle(kit::StatusBarStyle::LightContent);
  stopLine();
  auto self = std::static_pointer_cast<ScanRootViewController>(shared_from_this());
  auto reader = m_reader;
  // Held separately because the completion below may run after the info reference has expired.
  kit::ImagePtr picture = info.originalImage;
  if (!reader || !reader->presentingViewController()) {
    finishReading(picture);
    return;
  }
  // The picture is handled only once the dismissal is over, so pushing or leaving does not overlap
  // with it. The captured pointers keep screen and reader alive until then.
  reader->dismissViewController(true, [self, reader, picture] {
    reader->removeFromParentViewController();
    self->finishReading(picture);
  });
}

// The captured picture is read again with the still-image reader; its first symbol's
// text, mended, is the class id.
void ScanRootViewController::finishReading(const kit::ImagePtr& picture) {
  // Clears the previous result, so a picture without a code does not leave an old text behind.
  m_scannedText.reset();
  if (picture) {
    kit::media::ImageScanner still;
    auto symbols = still.scanImage(*picture);
    if (!symbols.empty()) m_scannedText = textFromShiftJISReport(symbols.front().data);
  }
  auto navigation = navigationController();
  // A code is anyone's text: only one that can be a class id goes on to the joining
  // request; any other leaves the scanner as a cancel does.
  if (!m_scannedText || !isClassIdText(*m_scannedText)) {
    if (m_scannedText) kit::log::info("scan: the code holds no class id");
    leave();
    return;
  }
  kit::log::info("scan: joining class ", *m_scannedText);
  if (navigation) navigation->pushViewController(std::make_shared<AddNewClassViewController>(*m_scannedText), true);
}

void ScanRootViewController::stopLine() {
  if (m_timer) kit::RunLoop::main().cancel(m_timer);
  // Zero stands for no timer, both here and in isLineTimerRunning(), so stopping twice does no
  // harm.
  m_timer = 0;
  if (m_line) {
    const double w = view()->bounds().width();
    m_line->setFrame(kit::Rect(30, 10, w - 100, 2));
  }
  m_num = 0;
  m_upOrdown = false;
}

void ScanRootViewController::leave() {
  auto navigation = navigationController();
  if (!navigation) return;
  const auto& stack = navigation->viewControllers();
  // Leaves only while this screen is on top. If another has been pushed over it, or it has already
  // been popped, nothing happens.
  if (!stack.empty() && stack.back().get() == this) leaveScreen();
}

}  // namespace hl
