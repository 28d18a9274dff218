// Screens as a person sees them: texts readable on what they stand on, whole where
// there is room, clear of the marks beside them, and bar buttons below the status
// bar's texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/TeacherMainViewController.h"
#include "attendance/PCheckInTableViewCell.h"
#include "attendance/RollCallViewController.h"
#include "community/ActivityViewController.h"
#include "feed/ClassVideoViewController.h"
#include "feed/SendMoodViewController.h"
#include "feed/ShareToClassZoneViewController.h"
#include "kit/foundation/Config.h"
#include "kit/image/Bitmap.h"
#include "kit/image/Images.h"
#include "kit/media/CaptureDevice.h"
#include "kit/testing/KeyWindowTest.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TextMeasure.h"
#include "kit/ui/TextView.h"
#include "standin/Platform.h"
#include "store/LoginUserUtil.h"

namespace hl {
namespace {

// The contrast of two opaque colours (1 to 21), as the accessibility guides measure it.
double screenLooksContrast(const kit::Color& a, const kit::Color& b) {
  auto luminance = [](const kit::Color& c) {
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.red) + 0.7152 * channel(c.green) + 0.0722 * channel(c.blue);
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool screenLooksOverlap(const kit::Rect& a, const kit::Rect& b) {
  return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

// The colour at the centre of a named picture.
kit::Color screenLooksPictureCentre(const char* name) {
  kit::ImagePtr picture = kit::Image::named(name);
  kit::BitmapPtr pixels = picture ? kit::image::pixelsOf(*picture) : nullptr;
  if (!pixels) return kit::Color::clear();
  const std::size_t at =
      (static_cast<std::size_t>(pixels->height() / 2) * pixels->width() + pixels->width() / 2) * kit::Bitmap::kBytesPerPixel;
  const auto& p = pixels->pixels();
  return kit::Color::rgb255(p[at], p[at + 1], p[at + 2]);
}

class ScreenLooksTest : public kit::KeyWindowTest {
 protected:
  // The teacher's page asks the platform: the shared request manager is made on the
  // stand-in's addresses, as every other test of the process expects it.
  static void SetUpTestSuite() { standin::testPlatform(); }

  void TearDown() override {
    window->setRootViewController(nullptr);
    navigation.reset();
    kit::AlertView::removeAll();
    kit::RunLoop::main().drain();
    kit::media::CaptureDevice::resetDevices();
    KeyWindowTest::TearDown();
  }

  template <class Screen>
  std::shared_ptr<Screen> push(std::shared_ptr<Screen> screen) {
    auto home = std::make_shared<kit::ViewController>();
    navigation = std::make_shared<kit::NavigationController>(home);
    navigation->setNavigationBarHidden(true);
    window->setRootViewController(navigation);
    navigation->pushViewController(screen, false);
    for (int i = 0; i < 3; ++i) {
      kit::ViewController::finishPendingTransitions();
      driver.settle();
    }
    return screen;
  }

  std::shared_ptr<kit::NavigationController> navigation;
  kit::UIDriver driver;
};

// "按住拍" reads on the recorder's near-white disc.
TEST_F(ScreenLooksTest, TheRecordersHoldTitleReadsOnItsDisc) {
  auto recorder = push(std::make_shared<ClassVideoViewController>());
  ASSERT_TRUE(recorder->recordVideoBtn && recorder->videoBtn);
  EXPECT_EQ(recorder->recordVideoBtn->title(), "按住拍");
  EXPECT_GE(screenLooksContrast(recorder->recordVideoBtn->titleColor(), recorder->videoBtn->backgroundColor()), 4.5);
}

// The share screen's counter is shown whole at its longest; the feed composer's typed
// text has the size of the hint it replaces.
TEST_F(ScreenLooksTest, TheShareCounterIsWholeAndTheComposersTextMatchesItsHint) {
  ShareInformationDTO item;
  item.title = "春游";
  auto share = push(std::make_shared<ShareToClassZoneViewController>("", "", item));
  auto counter = share->inputTextNumberRemindLabel;
  ASSERT_TRUE(counter);
  EXPECT_EQ(counter->text(), "您还可以输入250个字");
  EXPECT_LE(kit::measureText(counter->text(), counter->font(), kit::kUnboundedWidth).width, counter->frame().width());

  auto composer = push(std::make_shared<SendMoodViewController>());
  ASSERT_TRUE(composer->writePad && composer->pleaseContentLabel);
  EXPECT_EQ(composer->writePad->font().pointSize, composer->pleaseContentLabel->font().pointSize);
}

// Words typed into the share screen are set as large as the feed composer's.
TEST_F(ScreenLooksTest, TheShareScreensWordsAreTypedAtTheFeedComposersSize) {
  auto composer = push(std::make_shared<SendMoodViewController>());
  ASSERT_TRUE(composer->writePad);
  const double composerSize = composer->writePad->font().pointSize;
  ShareInformationDTO item;
  item.title = "春游";
  auto share = push(std::make_shared<ShareToClassZoneViewController>("", "", item));
  ASSERT_TRUE(driver.typeText(share->shareContentInputText, "春游快乐"));
  EXPECT_EQ(share->shareContentInputText->text(), "春游快乐");
  EXPECT_EQ(share->shareContentInputText->font().pointSize, composerSize);
  EXPECT_EQ(composerSize, 16);
  // A touch on the background puts the keyboard away.
  ASSERT_TRUE(driver.tapAt(share->view(), kit::Point{160, 330}));
  EXPECT_FALSE(share->shareContentInputText->isFirstResponder());
}

// An activity row's right-end mark stands clear of the title, which reaches the row's end.
TEST_F(ScreenLooksTest, TheActivityRowsMarkIsClearOfItsTitle) {
  ActivityInfo info;
  info.title = "二零二六年冬季亲子运动会暨家长开放日活动报名";
  info.timeout = "0";
  ActivityCell row(info);
  const kit::Rect title = row.activityTitleLabel->frame();
  const kit::Rect mark = row.accessoryImageView->frame();
  EXPECT_EQ(title.maxX(), kit::Screen::mainBounds().width()) << "the title is as wide as the row";
  EXPECT_FALSE(screenLooksOverlap(title, mark));
  EXPECT_FALSE(screenLooksOverlap(row.stateLabel->frame(), mark));
}

// The roll call's cream bar: a dark back arrow and dark status texts while it is
// shown; the app's light texts come back when it goes.
TEST_F(ScreenLooksTest, TheRollCallsCreamBarHasADarkArrowAndDarkStatusTexts) {
  kit::Application::shared().setStatusBarStyle(kit::StatusBarStyle::LightContent);
  auto rollCall = push(std::make_shared<RollCallViewController>(RollCallRows{}, ADTIMGroup{}));
  EXPECT_EQ(kit::Application::shared().statusBarStyle(), kit::StatusBarStyle::Default);
  ASSERT_TRUE(rollCall->backBtn() && rollCall->backBtn()->image());
  kit::BitmapPtr arrow = kit::image::pixelsOf(*rollCall->backBtn()->image());
  ASSERT_TRUE(arrow);
  int inked = 0, light = 0;
  const auto& p = arrow->pixels();
  for (std::size_t at = 0; at + 3 < p.size(); at += kit::Bitmap::kBytesPerPixel) {
    if (p[at + 3] < 128) continue;
    ++inked;
    light += p[at] > 128;
  }
  EXPECT_GT(inked, 0);
  EXPECT_EQ(light, 0) << "the arrow is dark on the cream bar";
  navigation->popViewController(false);
  driver.settle();
  EXPECT_EQ(kit::Application::shared().statusBarStyle(), kit::StatusBarStyle::LightContent);
}

// The teacher's class page keeps its "+" and gear in the navigation bar, below the
// status bar's texts.
TEST_F(ScreenLooksTest, TheTeacherClassPagesButtonsAreBelowTheStatusTexts) {
  ASSERT_TRUE(LoginUserUtil::writeDictionaryToPlist(
      kit::Json{{"userId", "1001"}, {"type", 2}, {"userName", "王老师"}, {"id", "1001"}}));
  auto page = push(std::make_shared<TeacherMainViewController>());
  ASSERT_TRUE(page->createClassBtn());
  for (const auto& button : {page->createClassBtn(), page->m_rightBtn}) {
    const kit::Rect frame = button->convertRect(button->bounds(), nullptr);
    EXPECT_GE(frame.minY(), 20) << "below the 20-point status strip";
    EXPECT_LE(frame.maxY(), 64) << "inside the bar";
  }
}

// The check-in's "查看照片" reads on its button picture.
TEST_F(ScreenLooksTest, TheCheckInsLookPhotoTitleReadsOnItsButton) {
  auto cell = std::make_shared<PCheckInTableViewCell>("look");
  KqListDataModelDTO record;
  record.photo = "http://127.0.0.1/p.jpg";
  cell->creatPCheckInTableViewCellLookPhotoItem(record);
  auto button = cell->rightBtn();
  ASSERT_TRUE(button);
  EXPECT_EQ(button->title(), "查看照片");
  EXPECT_GE(screenLooksContrast(button->titleColor(), screenLooksPictureCentre("attendance_look_photo_btn_image")),
            1.8);
}

}  // namespace
}  // namespace hl
