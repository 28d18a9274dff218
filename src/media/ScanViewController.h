#pragma once
// The second QR scan screen, on the camera's own code reading (a metadata output of
// QR codes) instead of the reader screen: a grey screen with a hint, the "pick_bg"
// frame with a sweeping line over the live picture, and "取消". The first code seen
// stops the camera and closes the screen; its text is not used further. Nothing in
// the system opens it.
//
// Owned by whoever presents it. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "kit/foundation/RunLoop.h"
#include "kit/media/CaptureSession.h"
#include "kit/media/MetadataOutput.h"
#include "kit/ui/ViewController.h"

namespace kit {
class ImageView;
}

namespace hl {

class ScanViewController : public kit::ViewController, public kit::media::MetadataOutputObjectsDelegate {
 public:
  static constexpr const char* kHint = "将二维码图像置于矩形方框内，离手机摄像头10CM左右，系统会自动识别。";
  static constexpr int kLineSteps = 140;

  ~ScanViewController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void setupCamera();
  void animation1();
  void backAction();
  void didOutputMetadataObjects(kit::media::MetadataOutput& output,
                                const std::vector<kit::media::MetadataObject>& objects) override;

  // --- State (tests) -------------------------------------------------------------------
  const std::shared_ptr<kit::ImageView>& line() const { return m_line; }
  int num() const { return m_num; }
  bool isLineTimerRunning() const { return m_timer != 0; }
  const std::shared_ptr<kit::media::CaptureSession>& session() const { return m_session; }
  const std::shared_ptr<kit::media::CaptureVideoPreviewLayer>& preview() const { return m_preview; }
  const std::optional<std::string>& scannedText() const { return m_scannedText; }

 private:
  void stopLineTimer();

  int m_num = 0;
  bool m_upOrdown = false;
  kit::TimerId m_timer = 0;
  std::shared_ptr<kit::ImageView> m_line;
  std::shared_ptr<kit::media::CaptureDevice> m_device;
  std::shared_ptr<kit::media::CaptureDeviceInput> m_input;
  std::shared_ptr<kit::media::MetadataOutput> m_output;
  std::shared_ptr<kit::media::CaptureSession> m_session;
  std::shared_ptr<kit::media::CaptureVideoPreviewLayer> m_preview;
  std::optional<std::string> m_scannedText;
};

}  // namespace hl
