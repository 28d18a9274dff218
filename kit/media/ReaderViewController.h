#pragma once
// The camera reader of codes: a screen presented modally that shows the camera's
// live picture with the caller's overlay on top, scans every frame inside the scan
// crop and, on the first frame with a symbol, stops and hands the caller the
// captured picture through the image picker's delegate (media type "public.image",
// the frame as the original image); the symbols are kept in results(). The picker's
// cancel reaches the delegate as a cancel.
//
// The reader makes its own capture session on the default camera when it appears
// and stops it when it disappears. Owned by whoever presents it; main thread only.
#include <memory>
#include <vector>

#include "kit/media/CaptureSession.h"
#include "kit/media/CodeScanner.h"
#include "kit/ui/ImagePickerController.h"

namespace kit::media {

class ReaderViewController : public ImagePickerController {
 public:
  ReaderViewController();
  ~ReaderViewController() override;

  // What the live picture shows on a device without a camera.
  static inline const Color kNoCameraPictureColor = Color::white(0.46);

  // The scanner's symbology settings (zbar's defaults until changed).
  ImageScanner& scanner() { return *m_scanner; }
  // The part of the picture searched, as fractions of its width and height.
  const Rect& scanCrop() const { return m_scanCrop; }
  void setScanCrop(const Rect& crop) { m_scanCrop = crop; }
  bool showsHelpOnFail() const { return m_showsHelpOnFail; }
  void setShowsHelpOnFail(bool shows) { m_showsHelpOnFail = shows; }
  bool showsCameraControls() const { return m_showsCameraControls; }
  void setShowsCameraControls(bool shows) { m_showsCameraControls = shows; }
  bool showsReaderControls() const { return m_showsReaderControls; }
  void setShowsReaderControls(bool shows) { m_showsReaderControls = shows; }
  // Laid over the live picture, above everything of the reader's own.
  const std::shared_ptr<View>& cameraOverlayView() const { return m_overlay; }
  void setCameraOverlayView(std::shared_ptr<View> overlay);

  const std::shared_ptr<CaptureSession>& session() const { return m_session; }
  const std::shared_ptr<CaptureVideoPreviewLayer>& readerView() const { return m_preview; }
  // What the last successful frame held, first symbol first.
  const std::vector<Symbol>& results() const { return m_results; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

 protected:
  // The reader draws the live picture and the caller's overlay instead.
  void loadCameraScreen() override {}

 private:
  class FrameScanOutput;
  void frameCaptured(const BitmapPtr& frame);
  void startScanning();
  void stopScanning();

  std::unique_ptr<ImageScanner> m_scanner;
  Rect m_scanCrop{0, 0, 1, 1};
  bool m_showsHelpOnFail = true;
  bool m_showsCameraControls = true;
  bool m_showsReaderControls = true;
  std::shared_ptr<View> m_overlay;
  std::shared_ptr<CaptureSession> m_session;
  std::shared_ptr<CaptureVideoPreviewLayer> m_preview;
  std::vector<Symbol> m_results;
  bool m_finished = false;
};

}  // namespace kit::media
