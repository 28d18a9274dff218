// The QR scan screen against pictures of real codes (made with qrencode and zint;
// zbarimg reads each one, so each is known to be valid): the camera is fed the
// picture, the reader finds the code, and only a class id opens the class-joining
// screen. Everything runs on the manual clock.
#include "media/ScanRootViewController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "classes/AddNewClassViewController.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/Paths.h"
#include "kit/media/CaptureDevice.h"
#include "kit/media/ReaderViewController.h"
#include "kit/render/Renderer.h"
#include "kit/testing/KeyWindowTest.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"

namespace hl {
namespace {

// The pictures of codes live with the code reader in kit/media.
std::string scanFixture(const std::string& name) {
  const char* source = std::getenv("HL_SOURCE_DIR");
  return std::string(source ? source : ".") + "/kit/media/testdata/scan/" + name;
}

class ScanRootViewControllerTest : public kit::KeyWindowTest {
 protected:
  void TearDown() override {
    kit::media::CaptureDevice::setFrameSourceFactory(nullptr);
    kit::media::CaptureDevice::resetDevices();
    kit::View::resetAnimations();
    kit::KeyWindowTest::TearDown();
  }

  // The camera sees `picture`; the scan screen is pushed over a first screen.
  std::shared_ptr<ScanRootViewController> openScan(const std::string& picture) {
    kit::media::CaptureDevice::setFrameSourceFactory([picture](kit::media::CapturePosition) {
      return std::make_unique<kit::media::ImageFilesFrameSource>(std::vector<std::string>{picture});
    });
    kit::media::CaptureDevice::resetDevices();
    first = std::make_shared<kit::ViewController>();
    navigation = std::make_shared<kit::NavigationController>(first);
    window->setRootViewController(navigation);
    auto scan = std::make_shared<ScanRootViewController>();
    navigation->pushViewController(scan, false);
    settle();
    return scan;
  }

  void settle() {
    for (int i = 0; i < 5; ++i) {
      kit::ViewController::finishPendingTransitions();
      driver.settle();
    }
  }

  // Lets the camera run for a few frames.
  void runCamera() {
    for (int i = 0; i < 10; ++i) {
      driver.advance(0.05);
      settle();
    }
  }

  std::shared_ptr<kit::ViewController> first;
  std::shared_ptr<kit::NavigationController> navigation;
  kit::UIDriver driver;
};

TEST_F(ScanRootViewControllerTest, OpeningPresentsTheReaderWithItsOverlayAndSettings) {
  auto scan = openScan(scanFixture("qr-12345.png"));
  auto reader = scan->reader();
  ASSERT_TRUE(reader);
  EXPECT_EQ(navigation->presentedViewController(), reader);
  EXPECT_EQ(reader->scanCrop(), kit::Rect(0.1, 0.2, 0.8, 0.8));
  EXPECT_FALSE(reader->showsHelpOnFail());
  EXPECT_FALSE(reader->showsCameraControls());
  EXPECT_FALSE(reader->showsReaderControls());
  EXPECT_TRUE(driver.findByText(ScanRootViewController::kHint));
  EXPECT_TRUE(driver.findByText("取消"));
  auto frameImage = driver.find([](kit::View& v) {
    auto* image = dynamic_cast<kit::ImageView*>(&v);
    return image && image->image() && image->image()->name() == "pick_bg";
  });
  ASSERT_TRUE(frameImage);
  EXPECT_EQ(frameImage->frame(), kit::Rect(20, 80, 280, 280));
  EXPECT_EQ(scan->line()->frame(), kit::Rect(30, 10, 220, 2));
  EXPECT_EQ(scan->line()->superviewPtr(), frameImage.get());
}

// The contrast of a text colour over a drawn pixel (1 to 21), as legibility guides
// count it.
double scanTextContrast(const kit::Color& text, const kit::Rgba& ground) {
  auto luminance = [](double r, double g, double b) {
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
  };
  const double a = luminance(text.red, text.green, text.blue);
  const double b = luminance(ground.r / 255.0, ground.g / 255.0, ground.b / 255.0);
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// Without a camera (none, or pictures that cannot be read) every text over the
// viewfinder reads on what is drawn beside it: the overlay's white hint and black
// "取消" (the colours the scan screen gives them) and the reader's "no camera" line.
TEST_F(ScanRootViewControllerTest, WithoutACameraEveryTextOverTheViewfinderReads) {
  struct ScanNoCameraCleanup {
    ~ScanNoCameraCleanup() { kit::Config::shared().reset(); }
  } cleanup;
  const std::vector<std::pair<std::string, kit::Json>> settings = {
      {"none", kit::Json::array()},
      {"pictures", kit::Json::array({scanFixture("no-such-code.png")})},
  };
  for (const auto& [source, pictures] : settings) {
    SCOPED_TRACE(source);
    kit::Config::shared().set("camera.source", source);
    kit::Config::shared().set("camera.pictures", pictures);
    kit::media::CaptureDevice::resetDevices();
    first = std::make_shared<kit::ViewController>();
    navigation = std::make_shared<kit::NavigationController>(first);
    window->setRootViewController(navigation);
    navigation->pushViewController(std::make_shared<ScanRootViewController>(), false);
    settle();
    auto cancel = std::dynamic_pointer_cast<kit::Button>(driver.find([](kit::View& v) {
      auto* button = dynamic_cast<kit::Button*>(&v);
      return button && button->title() == "取消";
    }));
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->titleColor(), kit::Color::black());
    kit::render::Renderer renderer;
    kit::render::Options options;
    options.scale = 1;
    options.drawStatusBar = false;
    const kit::render::Picture shot = renderer.drawScreen(options);
    struct Text {
      std::string text;
      kit::Color colour;
      kit::Point beside;  // a spot of the text's own box that no glyph covers
    };
    std::vector<Text> texts;
    // The hint's lines run nearly across its box, the centred "no camera" line not: the
    // spot is at the hint's very left, and a little way in for the line (clear of the
    // frame picture's edge under it).
    const std::vector<std::pair<const char*, double>> labels = {
        {ScanRootViewController::kHint, 2}, {kit::media::ReaderViewController::kNoCameraText, 40}};
    for (const auto& [text, inset] : labels) {
      auto label = std::dynamic_pointer_cast<kit::Label>(driver.findByText(text));
      ASSERT_TRUE(label) << text;
      texts.push_back({text, label->textColor(), label->convertToWindow({inset, label->bounds().height() / 2})});
    }
    texts.push_back({"取消", cancel->titleLabel()->textColor(),
                     cancel->convertToWindow({2, cancel->bounds().height() / 2})});
    for (const Text& t : texts) {
      SCOPED_TRACE(t.text);
      const kit::Rgba ground = shot.pixel(static_cast<int>(t.beside.x), static_cast<int>(t.beside.y));
      EXPECT_GE(scanTextContrast(t.colour, ground), 3.0);
    }
    ASSERT_TRUE(driver.tap(cancel));
    settle();
  }
}

TEST_F(ScanRootViewControllerTest, TheScanLineSweepsDownAndBackInStepsOfTwoPoints) {
  auto scan = openScan(scanFixture("qr-outside-crop.png"));  // nothing to find
  struct Step {
    double seconds;
    int num;
    bool up;
  } steps[] = {{0.02, 1, false}, {0.02 * 129, 130, true}, {0.02, 129, true}, {0.02 * 129, 0, false}};
  for (const auto& step : steps) {
    driver.advance(step.seconds + 1e-6);
    EXPECT_EQ(scan->num(), step.num);
    EXPECT_EQ(scan->upOrdown(), step.up);
    EXPECT_EQ(scan->line()->frame(), kit::Rect(30, 10 + 2.0 * step.num, 220, 2));
  }
}

TEST_F(ScanRootViewControllerTest, TheTableOfCodes) {
  struct Case {
    const char* fixture;
    std::optional<std::string> read;  // the text taken from the code (mended)
    std::optional<std::string> classId;  // the class-joining screen's id; none: popped
  } cases[] = {
      {"qr-12345.png", "12345", "12345"},
      // zbar reports these UTF-8 bytes as Shift-JIS; the mend gives the UTF-8 reading.
      {"qr-chinese-utf8.png", "班级", std::nullopt},
      // Kanji that are no UTF-8 in Shift-JIS are kept, then are no id.
      {"qr-kanji.png", "日本語テキスト", std::nullopt},
      {"qr-url.png", "http://example.com/class/12345", std::nullopt},
      {"i25-12345678.png", std::nullopt, std::nullopt},  // Interleaved 2 of 5 is off
      {"qr-outside-crop.png", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    auto scan = openScan(scanFixture(c.fixture));
    runCamera();
    if (!c.read) {
      // Nothing recognised: the reader is still up, scanning.
      EXPECT_TRUE(navigation->presentedViewController());
      EXPECT_TRUE(scan->reader()->results().empty());
      continue;
    }
    EXPECT_FALSE(navigation->presentedViewController());
    EXPECT_EQ(scan->scannedText(), c.read);
    EXPECT_FALSE(scan->isLineTimerRunning());
    if (c.classId) {
      auto joining = std::dynamic_pointer_cast<AddNewClassViewController>(navigation->topViewController());
      ASSERT_TRUE(joining);
      EXPECT_EQ(joining->selectClassId(), c.classId);
      EXPECT_EQ(navigation->viewControllers().size(), 3u);
    } else {
      EXPECT_EQ(navigation->topViewController(), first);
    }
  }
}

TEST_F(ScanRootViewControllerTest, CancelReturnsToThePushingScreen) {
  auto scan = openScan(scanFixture("qr-outside-crop.png"));
  ASSERT_TRUE(driver.tapText("取消"));
  settle();
  EXPECT_FALSE(navigation->presentedViewController());
  EXPECT_EQ(navigation->topViewController(), first);
  EXPECT_FALSE(scan->isLineTimerRunning());
}

TEST_F(ScanRootViewControllerTest, TheReadersOwnCancelAlsoLeaves) {
  auto scan = openScan(scanFixture("qr-outside-crop.png"));
  scan->reader()->cancel();
  settle();
  EXPECT_FALSE(navigation->presentedViewController());
  EXPECT_EQ(navigation->topViewController(), first);
}

TEST(ScanRootViewController, ShiftJISMendAndClassIdRule) {
  struct Case {
    std::string reported;
    std::string mended;
  } mends[] = {
      {"12345", "12345"},
      {"迴ｭ郤ｧ", "班级"},                  // UTF-8 bytes read as Shift-JIS
      {"日本語テキスト", "日本語テキスト"},  // Shift-JIS bytes are no UTF-8: kept
      {"班级", "班级"},                      // no Shift-JIS form: kept
      {"", ""},
  };
  for (const auto& m : mends) EXPECT_EQ(ScanRootViewController::textFromShiftJISReport(m.reported), m.mended) << m.reported;

  struct IdCase {
    std::string text;
    bool id;
  } ids[] = {{"12345", true}, {"1", true}, {"", false}, {"12a45", false}, {"-1", false}, {"1 2", false},
             {"123456789012345678", true}, {"1234567890123456789", false}, {"http://x/1", false}, {"１２３", false}};
  for (const auto& c : ids) EXPECT_EQ(ScanRootViewController::isClassIdText(c.text), c.id) << c.text;
}

// Every fixture is a valid code: zbarimg reads each (the I25 code with its default
// settings, which have Interleaved 2 of 5 on).
TEST(ScanRootViewController, ZbarimgReadsEveryFixture) {
  if (std::system("command -v zbarimg >/dev/null 2>&1") != 0) GTEST_SKIP() << "zbarimg is not installed";
  struct Case {
    const char* fixture;
    const char* expected;
  } cases[] = {{"qr-12345.png", "QR-Code:12345"},
               {"qr-chinese-utf8.png", "QR-Code:迴ｭ郤ｧ"},
               {"qr-kanji.png", "QR-Code:日本語テキスト"},
               {"qr-url.png", "QR-Code:http://example.com/class/12345"},
               {"qr-demo-class.png", "QR-Code:1"},
               {"qr-outside-crop.png", "QR-Code:12345"},
               {"i25-12345678.png", "I2/5:12345678"}};
  const std::string out = kit::paths::tmp() + "/zbarimg.txt";
  for (const auto& c : cases) {
    const std::string command = "zbarimg -q '" + scanFixture(c.fixture) + "' >'" + out + "' 2>/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << c.fixture;
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), std::string(c.expected) + "\n") << c.fixture;
  }
}

}  // namespace
}  // namespace hl
