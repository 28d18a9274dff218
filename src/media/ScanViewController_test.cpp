// The second scan screen on the camera's metadata output: its layout, its line, and
// the first QR code closing it.
#include "media/ScanViewController.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "kit/media/CaptureDevice.h"
#include "kit/testing/KeyWindowTest.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/ImageView.h"

namespace hl {
namespace {

// Presents the scan screen over a plain root controller, with a picture file standing in for the
// camera. The root is kept as a member so that tests can ask whether the screen is still
// presented.
class ScanViewControllerTest : public kit::KeyWindowTest {
 protected:
  // The frame source factory, the devices and the animation state are static and outlive the
  // fixture, so they are put back here; otherwise the next test would start with this one's
  // picture.
  void TearDown() override {
    kit::media::CaptureDevice::setFrameSourceFactory(nullptr);
    kit::media::CaptureDevice::resetDevices();
    kit::View::resetAnimations();
    kit::KeyWindowTest::TearDown();
  }

  // The factory and the device reset must come before the presentation, because the screen asks
  // for its default device as it appears. Without HL_SOURCE_DIR the fixture path is taken from the
  // working directory.
  std::shared_ptr<ScanViewController> open(const std::string& fixture) {
    const char* source = std::getenv("HL_SOURCE_DIR");
    const std::string path = std::string(source ? source : ".") + "/kit/media/testdata/scan/" + fixture;
    kit::media::CaptureDevice::setFrameSourceFactory([path](kit::media::CapturePosition) {
      return std::make_unique<kit::media::ImageFilesFrameSource>(std::vector<std::string>{path});
    });
    kit::media::CaptureDevice::resetDevices();
    root = std::make_shared<kit::ViewController>();
    window->setRootViewController(root);
    auto scan = std::make_shared<ScanViewController>();
    root->presentViewController(scan, false);
    kit::ViewController::finishPendingTransitions();
    driver.settle();
    return scan;
  }

  std::shared_ptr<kit::ViewController> root;
  kit::UIDriver driver;
};

TEST_F(ScanViewControllerTest, LaysOutThePreviewBelowTheFrameAndSweepsTheLine) {
  auto scan = open("i25-12345678.png");  // no QR code to find
  EXPECT_TRUE(driver.findByText(ScanViewController::kHint));
  EXPECT_TRUE(driver.findByText("取消"));
  ASSERT_TRUE(scan->preview());
  EXPECT_EQ(scan->preview()->frame(), kit::Rect(20, 110, 280, 280));
  EXPECT_EQ(scan->view()->subviews().front(), scan->preview());  // below every view
  EXPECT_EQ(scan->preview()->videoGravity(), kit::media::VideoGravity::ResizeAspectFill);
  EXPECT_TRUE(scan->session()->isRunning());
  // The extra microsecond keeps floating-point rounding from leaving the 140th tick just out of
  // reach. The line is then at its lowest, y = 110 + 2 * 140 = 390.
  driver.advance(0.02 * 140 + 1e-6);
  EXPECT_EQ(scan->num(), 140);
  EXPECT_EQ(scan->line()->frame(), kit::Rect(50, 390, 220, 2));
  EXPECT_EQ(root->presentedViewController(), scan);  // the bar code is not a QR code
  ASSERT_TRUE(driver.tapText("取消"));
  kit::ViewController::finishPendingTransitions();
  EXPECT_FALSE(root->presentedViewController());
  EXPECT_FALSE(scan->isLineTimerRunning());
}

TEST_F(ScanViewControllerTest, TheFirstQrCodeStopsTheCameraAndCloses) {
  auto scan = open("qr-12345.png");
  // No tap is made here: advancing the clock alone must deliver a frame and its code. The screen
  // dismisses itself with animation, so the transition has to be finished before the presented
  // controller is checked.
  driver.advance(0.1);
  kit::ViewController::finishPendingTransitions();
  EXPECT_EQ(scan->scannedText(), "12345");
  EXPECT_FALSE(scan->session()->isRunning());
  EXPECT_FALSE(scan->isLineTimerRunning());
  EXPECT_FALSE(root->presentedViewController());
}

}  // namespace
}  // namespace hl
