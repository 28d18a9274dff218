// Cameras, capture sessions and code reading: frames come from the sources on the
// run loop's clock, outputs and previews get them, and zbar finds codes inside the
// crop for the symbologies switched on, on any bitmap handed to it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "kit/foundation/Config.h"
#include "kit/foundation/RunLoop.h"
#include "kit/image/ImageCodec.h"
#include "kit/image/ImageOps.h"
#include "kit/image/Images.h"
#include "kit/media/CaptureDevice.h"
#include "kit/media/CaptureSession.h"
#include "kit/media/CodeScanner.h"
#include "kit/media/MetadataOutput.h"

namespace kit::media {
namespace {

// Takes the source root from HL_SOURCE_DIR and falls back to the current directory, so without
// that variable the tests must run from the top of the source tree to find the pictures.
std::string captureFixture(const std::string& name) {
  const char* source = std::getenv("HL_SOURCE_DIR");
  return std::string(source ? source : ".") + "/kit/media/testdata/scan/" + name;
}

// Reads the file whole and lets the decoder tell its format. A file that can't be opened reaches
// the decoder as an empty string, not as an exception; the first test asserts each bitmap before
// using it.
BitmapPtr captureFixtureBitmap(const std::string& name) {
  std::ifstream in(captureFixture(name), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return image::decode(bytes).bitmap;
}

// The run loop, the device list, the frame source factory and the settings are shared by the whole
// process, so every test that touches them belongs on this fixture. The scanner tests use plain
// TEST because they work only on their own scanner and bitmaps.
class CaptureTest : public ::testing::Test {
 protected:
  void SetUp() override { RunLoop::main().reset(); }
  void TearDown() override {
    // The factory goes before the devices are reset, so that no camera made afterwards gets its
    // frames from a finished test.
    CaptureDevice::setFrameSourceFactory(nullptr);
    CaptureDevice::resetDevices();
    Config::shared().reset();
    RunLoop::main().reset();
  }
};

// One scanner reads all four pictures in a row, so the test also shows that a scan leaves nothing
// behind for the next one.
TEST(CodeScanner, ReadsEachFixtureWithZbarsDefaults) {
  struct Case {
    const char* fixture;
    Symbology type;
    const char* data;
  } cases[] = {{"qr-12345.png", Symbology::QRCode, "12345"},
               {"qr-url.png", Symbology::QRCode, "http://example.com/class/12345"},
               {"qr-kanji.png", Symbology::QRCode, "日本語テキスト"},
               {"i25-12345678.png", Symbology::I25, "12345678"}};
  ImageScanner scanner;
  for (const auto& c : cases) {
    auto bitmap = captureFixtureBitmap(c.fixture);
    ASSERT_TRUE(bitmap) << c.fixture;
    auto symbols = scanner.scan(*bitmap);
    ASSERT_EQ(symbols.size(), 1u) << c.fixture;
    EXPECT_EQ(symbols[0].type, c.type);
    EXPECT_EQ(symbols[0].data, c.data);
    // Stays at one on the later rounds too, because scan() clears the stored results before it
    // looks at the picture.
    EXPECT_EQ(scanner.results().size(), 1u);
  }
}

TEST(CodeScanner, SymbologiesSwitchOffAndTheCropLimitsTheSearch) {
  ImageScanner scanner;
  // Only I2/5 is named here; the QR code below is still found because unnamed symbologies keep
  // zbar's defaults.
  scanner.setSymbologyEnabled(Symbology::I25, false);
  EXPECT_TRUE(scanner.scan(*captureFixtureBitmap("i25-12345678.png")).empty());
  EXPECT_EQ(scanner.scan(*captureFixtureBitmap("qr-12345.png")).size(), 1u);

  auto corner = captureFixtureBitmap("qr-outside-crop.png");  // the code in the top left corner
  EXPECT_EQ(scanner.scan(*corner).size(), 1u);
  // The same picture gives no code once the crop starts a tenth in from the left and a fifth down,
  // which leaves out part of the corner; the crop on the next line covers the corner and finds it
  // again.
  EXPECT_TRUE(scanner.scan(*corner, Rect(0.1, 0.2, 0.8, 0.8)).empty());
  EXPECT_EQ(scanner.scan(*corner, Rect(0, 0, 0.3, 0.3)).size(), 1u);
  // Crops outside the picture or of no size find nothing and do no harm.
  EXPECT_TRUE(scanner.scan(*corner, Rect(1.5, 1.5, 1, 1)).empty());
  // Left and right edge fall on the same fraction, so nothing is left to scan. In the next case x
  // runs from -3 to -4 and y from -3 to -1; all four edges are clamped to 0, which again gives an
  // empty crop.
  EXPECT_TRUE(scanner.scan(*corner, Rect(0.5, 0.5, 0, 0)).empty());
  EXPECT_TRUE(scanner.scan(*corner, Rect(-3, -3, -1, 2)).empty());

  ImageScanner qrOnly;
  // None stands for all symbologies, so this call must come first; after the QR line it would
  // switch QR codes off again.
  qrOnly.setSymbologyEnabled(Symbology::None, false);
  qrOnly.setSymbologyEnabled(Symbology::QRCode, true);
  EXPECT_TRUE(qrOnly.scan(*captureFixtureBitmap("i25-12345678.png")).empty());
  EXPECT_EQ(qrOnly.scan(*captureFixtureBitmap("qr-12345.png")).size(), 1u);
}

TEST(CodeScanner, StillImagesTurnedOrTransparentAndPlainNoise) {
  ImageScanner scanner;
  auto upright = captureFixtureBitmap("qr-12345.png");
  // Stored on its side with an orientation: read upright.
  auto turned = image::applyOrientation(*Bitmap::make(upright->width(), upright->height(), upright->pixels(), true,
                                                      Orientation::Down));
  // The pixels were turned by half a turn above and are now labelled with that same turn. Applying
  // it a second time restores the upright picture, which is what scanImage() has to do before it
  // reads the code.
  auto stored = Bitmap::make(turned->width(), turned->height(), turned->pixels(), true, Orientation::Down);
  ASSERT_EQ(scanner.scanImage(*image::makeImage(stored)).size(), 1u);
  EXPECT_EQ(scanner.results()[0].data, "12345");
  // No pixels, a blank image, noise: nothing found.
  EXPECT_TRUE(scanner.scanImage(*Image::blank({0, 0})).empty());
  EXPECT_TRUE(scanner.scanImage(*Image::blank({40, 40})).empty());
  // Four bytes a pixel for a picture of 97 by 31, sides that are odd on purpose of no alignment:
  // 12028 bytes.
  std::vector<std::uint8_t> noise(97 * 31 * 4);
  std::uint32_t x = 12345;
  // A linear congruential generator with a fixed seed gives the same noise on every run. The
  // unsigned arithmetic wraps by definition, and the top byte is taken because the low bits of
  // such a generator repeat after short periods.
  for (auto& b : noise) b = static_cast<std::uint8_t>((x = x * 1103515245 + 12345) >> 24);
  EXPECT_TRUE(scanner.scan(*Bitmap::make(97, 31, noise)).empty());
  EXPECT_TRUE(scanner.scan(*Bitmap::filled(1, 1, {0, 0, 0, 255})).empty());
}

TEST_F(CaptureTest, FrameSourcesShowPicturesInTurnAndAMovingPattern) {
  auto a = Bitmap::filled(8, 6, {255, 0, 0, 255});
  auto b = Bitmap::filled(4, 3, {0, 0, 255, 255});  // scaled to the first one's size
  // Each picture is held for two frames, so five frames run a, a, b, b, a: the comparisons below
  // check the hold, the change and the return to the start.
  ImageFilesFrameSource pictures(std::vector<BitmapPtr>{a, b}, 2);
  EXPECT_EQ(pictures.frameWidth(), 8);
  std::vector<Rgba> seen;
  for (int i = 0; i < 5; ++i) {
    auto frame = pictures.nextFrame();
    ASSERT_EQ(frame->width(), 8);
    // The point (2, 2) lies inside both pictures, even the 4 by 3 one before it is scaled.
    seen.push_back(frame->pixel(2, 2));
  }
  EXPECT_EQ(seen[0], seen[1]);
  EXPECT_NE(seen[1], seen[2]);
  EXPECT_EQ(seen[4], seen[0]);
  // A path that can't be read still makes a source, but one without pictures: its frames are null
  // and its width is 0.
  ImageFilesFrameSource none(std::vector<std::string>{"/no/such/picture.png"});
  EXPECT_FALSE(none.nextFrame());
  EXPECT_EQ(none.frameWidth(), 0);

  TestPatternFrameSource pattern(64, 48);
  auto first = pattern.nextFrame(), second = pattern.nextFrame();
  EXPECT_EQ(first->width(), 64);
  // The red value at the origin goes from 0 to 1 between the first two frames, so successive
  // frames can be told apart by one pixel.
  EXPECT_EQ(first->pixel(0, 0).r, 0);
  EXPECT_EQ(second->pixel(0, 0).r, 1);
  EXPECT_NE(first->pixels(), second->pixels());
}

TEST_F(CaptureTest, DevicesFollowTheSettings) {
  Config::shared().set("camera.front.present", false);
  Config::shared().set("camera.back.torch", false);
  Config::shared().set("camera.width", 32);
  Config::shared().set("camera.height", 24);
  // The reset comes after the settings are written, so that the cameras asked for next are made
  // from them.
  CaptureDevice::resetDevices();
  auto cameras = CaptureDevice::devicesWithMediaType(MediaType::Video);
  ASSERT_EQ(cameras.size(), 1u);
  EXPECT_EQ(cameras[0]->position(), CapturePosition::Back);
  EXPECT_FALSE(cameras[0]->hasTorch());
  EXPECT_EQ(cameras[0]->cleanAperture(), (Size{32, 24}));
  EXPECT_TRUE(CaptureDevice::defaultDeviceWithMediaType(MediaType::Audio));

  Config::shared().set("camera.source", "pictures");
  Config::shared().set("camera.pictures", Json::array({captureFixture("qr-12345.png")}));
  CaptureDevice::resetDevices();
  // The 32 by 24 settings still stand, yet the camera reports 640 by 480: with pictures as the
  // source, the size comes from the picture.
  EXPECT_EQ(CaptureDevice::defaultDeviceWithMediaType(MediaType::Video)->cleanAperture(), (Size{640, 480}));
}

TEST_F(CaptureTest, SettingsChangeOnlyUnderTheConfigurationLock) {
  CaptureDevice::resetDevices();
  auto camera = CaptureDevice::defaultDeviceWithMediaType(MediaType::Video);
  // Without the lock the setter changes nothing and says so by returning false.
  EXPECT_FALSE(camera->setTorchMode(TorchMode::On));
  ASSERT_TRUE(camera->lockForConfiguration());
  // The lock does not nest: a second request fails even from the code that already holds it.
  EXPECT_FALSE(camera->lockForConfiguration());  // held
  EXPECT_TRUE(camera->setTorchMode(TorchMode::On));
  // A point outside the picture is accepted and clamped, not refused: x goes from 2 to 1 and y
  // from -1 to 0.
  EXPECT_TRUE(camera->setFocusPointOfInterest({2, -1}));
  EXPECT_EQ(camera->focusPointOfInterest(), (Point{1, 0}));  // kept inside the picture
  camera->unlockForConfiguration();
  EXPECT_EQ(camera->torchMode(), TorchMode::On);
  // The front camera has no torch and no focus point.
  auto front = CaptureDevice::devicesWithMediaType(MediaType::Video).back();
  // Taking the last camera relies on the front one being listed after the back one, so the
  // position is asserted before the rest depends on it.
  ASSERT_EQ(front->position(), CapturePosition::Front);
  ASSERT_TRUE(front->lockForConfiguration());
  EXPECT_FALSE(front->setTorchMode(TorchMode::On));
  EXPECT_FALSE(front->setFocusPointOfInterest({0.3, 0.3}));
  EXPECT_TRUE(front->setExposurePointOfInterest({0.3, 0.3}));
  front->unlockForConfiguration();
}

// Counts what a session hands its outputs.
class CaptureTestOutput : public CaptureOutput {
 public:
  int frames = 0;
  int starts = 0;
  int stops = 0;

 protected:
  // The overrides stay protected as in the base class; the session reaches them through
  // CaptureOutput, which names it a friend.
  void sessionDidStartRunning(CaptureSession&) override { ++starts; }
  void sessionWillStopRunning(CaptureSession&) override { ++stops; }
  void sessionDidCaptureFrame(CaptureSession&, const BitmapPtr&, double) override { ++frames; }
};

TEST_F(CaptureTest, ARunningSessionDeliversFramesOnTheClockToOutputsAndPreviews) {
  // The factory must be in place before the devices are reset, so that the camera fetched below
  // draws on the test pattern.
  CaptureDevice::setFrameSourceFactory([](CapturePosition) { return std::make_unique<TestPatternFrameSource>(16, 12); });
  CaptureDevice::resetDevices();
  auto session = std::make_shared<CaptureSession>();
  auto camera = CaptureDeviceInput::deviceInputWithDevice(CaptureDevice::defaultDeviceWithMediaType(MediaType::Video));
  ASSERT_TRUE(session->canAddInput(camera));
  session->addInput(camera);
  EXPECT_FALSE(session->canAddInput(camera));
  // One input of a kind.
  EXPECT_FALSE(session->canAddInput(
      CaptureDeviceInput::deviceInputWithDevice(CaptureDevice::devicesWithMediaType(MediaType::Video).back())));
  EXPECT_FALSE(CaptureDeviceInput::deviceInputWithDevice(nullptr));
  auto output = std::make_shared<CaptureTestOutput>();
  session->addOutput(output);
  EXPECT_FALSE(std::make_shared<CaptureSession>()->canAddOutput(output));  // already in a session
  // The preview is not added as an output; layerWithSession() alone is enough for it to receive
  // frames.
  auto preview = CaptureVideoPreviewLayer::layerWithSession(session);

  RunLoop::main().advance(1.0);
  EXPECT_EQ(output->frames, 0);  // not running yet
  session->startRunning();
  EXPECT_EQ(output->starts, 1);
  // Thirty frames fall due in a second, the first one interval after the start. The extra
  // microsecond lets the thirtieth through even if its due time, a sum of thirtieths, is rounded
  // to just above 1.0.
  RunLoop::main().advance(1.0 + 1e-6);
  EXPECT_EQ(output->frames, 30);
  ASSERT_TRUE(preview->image());
  // Compares the bitmap pointers: the preview shows the very frame the session holds as its
  // newest.
  EXPECT_EQ(preview->image()->bitmap(), session->lastFrame());
  session->stopRunning();
  EXPECT_EQ(output->stops, 1);
  RunLoop::main().advance(1.0);
  EXPECT_EQ(output->frames, 30);
}

// Records what a metadata output reports.
class CaptureTestMetadata : public MetadataOutputObjectsDelegate {
 public:
  // Collects over all calls, so a code reported again on a later frame appears again; the test
  // therefore looks at the first entry and not at the count.
  std::vector<MetadataObject> objects;
  void didOutputMetadataObjects(MetadataOutput&, const std::vector<MetadataObject>& found) override {
    objects.insert(objects.end(), found.begin(), found.end());
  }
};

TEST_F(CaptureTest, TheMetadataOutputReportsOnlyTheTypesAskedFor) {
  // Both pictures run through the same steps with only QR codes asked for. The I2/5 picture is
  // readable with zbar's defaults, so its empty result comes from the type filter.
  for (const char* fixture : {"qr-12345.png", "i25-12345678.png"}) {
    const std::string path = captureFixture(fixture);
    // The path is captured by value because the factory stays installed after this round's local
    // variables are gone.
    CaptureDevice::setFrameSourceFactory(
        [path](CapturePosition) { return std::make_unique<ImageFilesFrameSource>(std::vector<std::string>{path}); });
    CaptureDevice::resetDevices();
    auto session = std::make_shared<CaptureSession>();
    session->addInput(CaptureDeviceInput::deviceInputWithDevice(CaptureDevice::defaultDeviceWithMediaType(MediaType::Video)));
    auto output = std::make_shared<MetadataOutput>();
    auto delegate = std::make_shared<CaptureTestMetadata>();
    output->setMetadataObjectsDelegate(delegate);
    session->addOutput(output);
    // The types are set once the output is in a session. A name the output doesn't know is dropped
    // without disturbing the others, so one entry remains.
    output->setMetadataObjectTypes({kMetadataObjectTypeQRCode, "no.such.type"});
    EXPECT_EQ(output->metadataObjectTypes(), std::vector<std::string>{kMetadataObjectTypeQRCode});
    session->startRunning();
    // Long enough for one frame at 30 a second, due after about 0.033 seconds, and too short for
    // the second at about 0.067.
    RunLoop::main().advance(0.05);
    // Wrapped in a string so that the text is compared and not the two pointers.
    if (std::string(fixture) == "qr-12345.png") {
      ASSERT_FALSE(delegate->objects.empty());
      EXPECT_EQ(delegate->objects[0].type, kMetadataObjectTypeQRCode);
      EXPECT_EQ(delegate->objects[0].stringValue, "12345");
    } else {
      EXPECT_TRUE(delegate->objects.empty());
    }
    // Ends this session's frames before the next round replaces the factory and the devices.
    session->stopRunning();
  }
}

}  // namespace
}  // namespace kit::media
