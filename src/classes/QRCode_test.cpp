// The class invitation screen without a server: the invitation text's split, what
// copying puts on the pasteboard, the chooser's height and a teacher with no class.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "classes/QRCodeViewController.h"
#include "kit/image/Bitmap.h"
#include "kit/media/CodeScanner.h"
#include "kit/media/QRCodeMaker.h"
#include "kit/testing/KeyWindowTest.h"
#include "kit/testing/UIDriver.h"
#include "kit/foundation/Paths.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TextView.h"
#include "kit/ui/TableView.h"
#include "store/SqliteDataManager.h"

namespace hl {
namespace {

TEST(QRCodeInvitationText, TheTextIsSplitAtItsFirstLinkAndCopiedWithOneBlank) {
  const struct {
    const char* text;
    const char* words;
    const char* link;
    const char* copied;
  } cases[] = {
      // Words, a blank and a link: the blank stays with the words, copying adds one more.
      {"加入一年级一班 http://a.example/d", "加入一年级一班 ", "http://a.example/d", "加入一年级一班  http://a.example/d"},
      // A second link ends the first.
      {"W http://one/http://two", "W ", "http://one/", "W  http://one/"},
      // No link: all words, and copying puts the words alone.
      {"只有文字", "只有文字", "", "只有文字"},
      {"", "", "", ""},
      // A text that is only a link has no words.
      {"http://x", "", "http://x", " http://x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto split = QRCodeViewController::splitInvitationText(c.text);
    EXPECT_EQ(split.words, c.words);
    EXPECT_EQ(split.link, c.link);
    EXPECT_EQ(QRCodeViewController::copyTextFor(split), c.copied);
  }
}

TEST(QRCodeInvitationText, TheChooserGrowsByARowPerClassUpToSixClasses) {
  EXPECT_EQ(QRCodeViewController::chooserHeightFor(0), 0);
  EXPECT_EQ(QRCodeViewController::chooserHeightFor(2), 88);
  EXPECT_EQ(QRCodeViewController::chooserHeightFor(5), 220);
  EXPECT_EQ(QRCodeViewController::chooserHeightFor(6), 264);
  EXPECT_EQ(QRCodeViewController::chooserHeightFor(40), 264);
}

TEST(QRCodeMaker, ACodeReadsBackAsItsText) {
  for (const char* text : {"7", "1000123", "邀请您加入一年级一班 http://127.0.0.1:1/download"}) {
    SCOPED_TRACE(text);
    const auto bitmap = kit::media::qrCodeBitmap(text, 4);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->width(), bitmap->height());
    kit::media::ImageScanner scanner;
    const auto found = scanner.scan(*bitmap);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.front().data, text);
  }
  EXPECT_EQ(kit::media::qrCodeBitmap(""), nullptr);
  EXPECT_EQ(kit::media::qrCodeBitmap("7", 0), nullptr);
  EXPECT_EQ(kit::media::qrCodeBitmap(std::string(8000, 'a')), nullptr);
  EXPECT_TRUE(kit::media::qrCodePNG("7").has_value());
}

class QRCodeScreenTest : public kit::KeyWindowTest {
 protected:
  void SetUp() override {
    kit::KeyWindowTest::SetUp();
    m_previousHome = kit::paths::home();
    m_home = (std::filesystem::temp_directory_path() / "hl-qrcode-XXXXXX").string();
    ASSERT_NE(mkdtemp(m_home.data()), nullptr);
    kit::paths::setHome(m_home);
    SqliteDataManager::resetSharedInstance();
  }
  void TearDown() override {
    SqliteDataManager::resetSharedInstance();
    kit::paths::setHome(m_previousHome);
    std::error_code ec;
    std::filesystem::remove_all(m_home, ec);
    kit::KeyWindowTest::TearDown();
  }

  std::string m_previousHome, m_home;
};

TEST_F(QRCodeScreenTest, ATeacherWithoutAClassIsToldSoAndTheScreenCloses) {
  auto root = std::make_shared<kit::ViewController>();
  auto navigation = std::make_shared<kit::NavigationController>(root);
  window->setRootViewController(navigation);
  auto screen = std::make_shared<QRCodeViewController>();
  navigation->pushViewController(screen, false);
  kit::UIDriver driver(window);
  driver.settle();
  driver.advance(1);
  EXPECT_TRUE(screen->classroomListArr().empty());
  EXPECT_EQ(navigation->topViewController(), root);
  EXPECT_EQ(screen->switchTableview()->frame().height(), 0);

  // The failure state: the failure picture, no texts, no copy button, nothing to save.
  screen->requestClazzQrcodeFailed();
  ASSERT_NE(screen->imageView()->image(), nullptr);
  EXPECT_EQ(screen->imageView()->image()->name(), QRCodeViewController::kFailedImageName);
  EXPECT_EQ(screen->httplbl()->text(), "");
  EXPECT_EQ(screen->downloadLbl()->text(), "");
  EXPECT_TRUE(screen->copyBtn()->isHidden());
  EXPECT_FALSE(screen->isCodeLoaded());
}

}  // namespace
}  // namespace hl
