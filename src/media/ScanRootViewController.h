#pragma once
// The QR scan screen. Opening it presents the camera reader with an overlay of its
// own (a hint, the "pick_bg" frame with a scan line sweeping up and down, "取消").
// The first code the reader sees is read again from the captured picture, its text
// mended when it came through as Shift-JIS, and a text that is a class id opens the
// class-joining screen; anything else, a cancel included, leaves the screen.
//
// The scanned text is outside input: only a decimal id of sane length reaches the
// class-joining screen.
//
// The main tab bar's more-functions menu pushes it; owned by that navigation
// controller. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "app/BaseViewController.h"
#include "kit/foundation/RunLoop.h"
#include "kit/ui/ImagePickerController.h"

namespace kit {
class ImageView;
}
namespace kit::media {
class ReaderViewController;
}

namespace hl {

class ScanRootViewController : public BaseViewController, public kit::ImagePickerControllerDelegate {
 public:
  static constexpr const char* kHint = "请将扫描的二维码至于下面的框内\n谢谢！";
  static constexpr double kLineInterval = 0.02;
  static constexpr int kLineSteps = 130;
  // The longest class id taken from a code (the platform's ids are far shorter).
  static constexpr std::size_t kMaxClassIdLength = 18;

  ScanRootViewController();
  ~ScanRootViewController() override;

  // The reported text mended: when it converts to Shift-JIS and those bytes are
  // UTF-8, their UTF-8 reading; otherwise the text as reported.
  static std::string textFromShiftJISReport(const std::string& reported);
  // Whether a scanned text may be handed on as a class id: 1 to 18 decimal digits.
  static bool isClassIdText(const std::string& text);

  // --- Life cycle ----------------------------------------------------------------------
  void viewDidLoad() override;

  // --- The reader ----------------------------------------------------------------------
  void scanBtnAction();
  void animation1();
  // The overlay's cancel button.
  void cancel();
  void imagePickerControllerDidCancel(kit::ImagePickerController& picker) override;
  void didFinishPickingMediaWithInfo(kit::ImagePickerController& picker, const MediaInfo& info) override;

  // --- State (tests) -------------------------------------------------------------------
  const std::shared_ptr<kit::ImageView>& line() const { return m_line; }
  void setLine(std::shared_ptr<kit::ImageView> line) { m_line = std::move(line); }
  int num() const { return m_num; }
  bool upOrdown() const { return m_upOrdown; }
  bool isLineTimerRunning() const { return m_timer != 0; }
  const std::shared_ptr<kit::media::ReaderViewController>& reader() const { return m_reader; }
  // The text of the last code read (mended), nullopt when none was found.
  const std::optional<std::string>& scannedText() const { return m_scannedText; }

 private:
  void stopLine();
  void finishReading(const kit::ImagePtr& picture);
  void leave();

  int m_num = 0;
  bool m_upOrdown = false;
  kit::TimerId m_timer = 0;
  std::shared_ptr<kit::ImageView> m_line;
  std::shared_ptr<kit::media::ReaderViewController> m_reader;
  std::optional<std::string> m_scannedText;
};

}  // namespace hl
