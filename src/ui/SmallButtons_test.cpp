// The small buttons, labels and text views.
#include <gtest/gtest.h>

#include <string>

#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/render/Renderer.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/Application.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/TextInputMode.h"
#include "kit/ui/Window.h"
#include "ui/ImageViewBtn.h"
#include "ui/LineationLabel.h"
#include "ui/MyButton.h"
#include "ui/ProfileButton.h"
#include "ui/QuartzTextView.h"
#include "ui/UITextViewLengthRestrain.h"
#include "ui/labelInHomeworkCell.h"

namespace hl {
namespace {

class SmallViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::RunLoop::main().reset();
    kit::Application::shared().reset();
    kit::Keyboard::reset();
    window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
    window->makeKeyAndVisible();
  }
  void TearDown() override {
    kit::Application::shared().reset();
    kit::Keyboard::reset();
  }

  std::shared_ptr<kit::Window> window;
  kit::UIDriver driver;
};

struct ProfileRecorder : ProfileButtonDelegate {
  int notified = 0;
  std::vector<bool> stillShownWhenDeleted;
  std::shared_ptr<ProfileButton> button;
  void profileBtnRecvNotific(ProfileButton&) override { ++notified; }
  void deleteVideoBtnActionProfileButtonDelegate(kit::Button&) override {
    stillShownWhenDeleted.push_back(button && button->superviewPtr() != nullptr);
  }
};

TEST_F(SmallViewTest, TheDeleteBadgeTellsTheDelegateThenRemovesTheButton) {
  auto button = std::make_shared<ProfileButton>(kit::Rect(10, 100, 80, 80));
  auto recorder = std::make_shared<ProfileRecorder>();
  recorder->button = button;
  button->setDelegate(recorder);
  window->addSubview(button);
  button->setIsShowDeleteVideoBtn(true);
  EXPECT_EQ(button->deleteVideoBtn()->frame(), kit::Rect(40, 0, 40, 40));
  EXPECT_EQ(button->deleteVideoBtn()->image()->name(), "Add_Send_Back_Btn_Image");
  button->setIsShowDeleteVideoBtn(false);  // keeps the badge made earlier
  EXPECT_EQ(button->deleteVideoBtn()->superviewPtr(), button.get());

  ASSERT_TRUE(driver.tap(button->deleteVideoBtn()));
  EXPECT_EQ(recorder->stillShownWhenDeleted, std::vector<bool>{true});
  EXPECT_EQ(button->superviewPtr(), nullptr);
  recorder->button.reset();
}

TEST_F(SmallViewTest, WithoutADelegateTheBadgeStillRemovesTheButton) {
  auto button = std::make_shared<ProfileButton>(kit::Rect(10, 100, 80, 80));
  window->addSubview(button);
  button->setIsShowDeleteVideoBtn(true);
  ASSERT_TRUE(driver.tap(button->deleteVideoBtn()));
  EXPECT_EQ(button->superviewPtr(), nullptr);
}

TEST_F(SmallViewTest, ButtonsHearEachOthersNotificationsOncePerDelegateSetting) {
  auto first = std::make_shared<ProfileButton>();
  auto second = std::make_shared<ProfileButton>();
  auto a = std::make_shared<ProfileRecorder>(), b = std::make_shared<ProfileRecorder>();
  first->setDelegate(a);
  second->setDelegate(b);
  kit::NotificationCenter::defaultCenter().post(ProfileButton::kNotification, first.get());
  EXPECT_EQ(a->notified, 0);  // its own notification
  EXPECT_EQ(b->notified, 1);

  second->setDelegate(b);  // a second registration
  kit::NotificationCenter::defaultCenter().post(ProfileButton::kNotification, nullptr);
  EXPECT_EQ(a->notified, 1);
  EXPECT_EQ(b->notified, 3);

  second.reset();  // a released button hears nothing more
  EXPECT_EQ(kit::NotificationCenter::defaultCenter().observerCount(ProfileButton::kNotification), 1u);
}

TEST_F(SmallViewTest, ATapOnTheMessageLineGoesToItsDelegateOnly) {
  struct Cell : labelInHomeworkCellDelegate {
    int taps = 0;
    void labelInHomeworkCellTouchedCallback() override { ++taps; }
  };
  auto label = std::make_shared<labelInHomeworkCell>(kit::Rect(10, 100, 300, 40));
  label->setText("你好(#微笑)");
  window->addSubview(label);
  ASSERT_TRUE(window->sendTap({50, 120}));  // no delegate: nothing

  auto cell = std::make_shared<Cell>();
  label->m_delegate = cell;
  ASSERT_TRUE(window->sendTap({50, 120}));
  EXPECT_EQ(cell->taps, 1);
}

TEST_F(SmallViewTest, TheStrikeThroughCrossesAtFourTenthsOfTheHeight) {
  LineationLabel label(kit::Rect(0, 0, 80, 20));
  label.setText("¥12.00");
  label.setTextColor(kit::Color::rgb255(153, 153, 153));
  label.drawRect(label.bounds());
  ASSERT_EQ(label.fills().size(), 1u);
  EXPECT_EQ(label.fills()[0].rect, kit::Rect(0, 8, 80, 1));
  EXPECT_EQ(label.fills()[0].color, kit::Color::rgb255(153, 153, 153));
  label.drawLine({30, 40});
  ASSERT_EQ(label.strokes().size(), 1u);
  EXPECT_EQ(label.strokes()[0].to, (kit::Point{30, 40}));
}

TEST_F(SmallViewTest, TheirOwnDrawingReachesTheScreen) {
  kit::render::Renderer renderer;
  kit::render::Options twice;
  twice.scale = 2;

  // The band covers pixel rows 16 and 17 (8 to 9 points) from edge to edge, also
  // past the end of the text.
  auto label = std::make_shared<LineationLabel>(kit::Rect(0, 0, 80, 20));
  label->setText("¥12.00");
  label->setBackgroundColor(kit::Color::whiteColor());
  label->setTextColor(kit::Color::rgb255(153, 153, 153));
  const kit::render::Picture price = renderer.drawView(*label, twice);
  const kit::Rgba grey{153, 153, 153, 255}, white{255, 255, 255, 255};
  for (int x : {0, 40, 100, 159}) {
    EXPECT_EQ(price.pixel(x, 16), grey) << x;
    EXPECT_EQ(price.pixel(x, 17), grey) << x;
  }
  EXPECT_EQ(price.pixel(150, 15), white);
  EXPECT_EQ(price.pixel(150, 18), white);

  // The picture in the top left corner covers the blue there.
  QuartzTextView text(kit::Rect(0, 0, 60, 40));
  const kit::render::Picture quartz = renderer.drawView(text, twice);
  const kit::Rgba blue{0, 0, 255, 255};
  EXPECT_NE(quartz.pixel(10, 10), blue);
  EXPECT_EQ(quartz.pixel(30, 30), blue);
}

TEST_F(SmallViewTest, RestrainLengthWaitsOnlyForAChineseComposition) {
  struct Case {
    std::string text;
    std::size_t n;
    const char* language;
    const char* marked;  // the composition in progress, "" for none
    std::string result;
  };
  const Case cases[] = {
      {"abcdef", 4, "en-US", "", "abcd"},
      {"abcdef", 4, "en-US", "gh", "abcd"},  // only the Chinese keyboard waits
      {"abc", 4, "en-US", "", "abc"},
      {"abcd", 4, "en-US", "", "abcd"},
      {"你好世界朋友", 4, "zh-Hans", "peng", "你好世界朋友"},  // a syllable is being composed
      {"你好世界朋友", 4, "zh-Hans", "", "你好世界"},
      {"你好", 4, "zh-Hans", "", "你好"},
      {"ab😀cd", 3, "en-US", "", "ab"},  // an emoji is not cut in half
      {"ab😀cd", 4, "en-US", "", "ab😀"},
      {"ab😀cd", 3, "zh-Hans", "", "ab"},
  };
  auto view = std::make_shared<kit::TextView>(kit::Rect(10, 100, 300, 100));
  window->addSubview(view);
  ASSERT_TRUE(kit::UIDriver(window).tap(view));
  ASSERT_TRUE(view->isFirstResponder());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " / " + std::to_string(c.n) + " / " + c.language + " / " + c.marked);
    kit::TextInputMode::setCurrentPrimaryLanguage(c.language);
    view->setText(c.text);
    view->setMarkedText(c.marked);
    LengthRestrain::restrainLengthTo(*view, c.n);
    EXPECT_EQ(view->text(), c.result);
  }
}

TEST_F(SmallViewTest, MyButtonOpensItsInputViewLikeAKeyboard) {
  auto button = std::make_shared<MyButton>(kit::Rect(10, 100, 100, 40));
  auto picker = std::make_shared<kit::View>(kit::Rect(0, 0, 320, 216));
  auto bar = std::make_shared<kit::View>(kit::Rect(0, 0, 320, 44));
  auto done = std::make_shared<kit::Button>(kit::Rect(260, 0, 60, 44));
  int doneTaps = 0;
  // As its owners wire it: a tap on the button opens its input, the bar's button
  // closes it.
  std::weak_ptr<MyButton> weakButton = button;
  button->addAction(kit::controlEvent::TouchUpInside, [weakButton](kit::Control&) {
    if (auto b = weakButton.lock()) b->becomeFirstResponder();
  });
  done->addAction(kit::controlEvent::TouchUpInside, [&doneTaps, weakButton](kit::Control&) {
    ++doneTaps;
    if (auto b = weakButton.lock()) b->resignFirstResponder();
  });
  bar->addSubview(done);
  button->setInputView(picker);
  button->setInputAccessoryView(bar);
  window->addSubview(button);
  EXPECT_TRUE(button->canBecomeFirstResponder());

  kit::UIDriver driver(window);
  ASSERT_TRUE(driver.tap(button));
  ASSERT_TRUE(button->isFirstResponder());
  EXPECT_TRUE(kit::Keyboard::isVisible());
  EXPECT_EQ(picker->window(), window);
  EXPECT_EQ(picker->convertRect(picker->bounds(), nullptr), kit::Keyboard::shownFrame());
  EXPECT_TRUE(window->sendTap({290, 330}));  // the bar sits right above the picker
  EXPECT_EQ(doneTaps, 1);

  EXPECT_FALSE(button->isFirstResponder());
  EXPECT_FALSE(kit::Keyboard::isVisible());
  EXPECT_EQ(picker->superview(), nullptr);
  window->sendTap({290, 330});
  EXPECT_EQ(doneTaps, 1);
}

TEST_F(SmallViewTest, UnusedViewsKeepWhatTheyAreGiven) {
  ImageViewBtn button(kit::Rect(5, 6, 70, 80));
  EXPECT_EQ(button.currentImageView()->frame(), kit::Rect(5, 6, 70, 80));
  button.setFrame(kit::Rect(1, 2, 30, 40));
  EXPECT_EQ(button.currentImageView()->frame(), kit::Rect(1, 2, 30, 40));
  EXPECT_EQ(button.currentImageView()->superviewPtr(), &button);

  QuartzTextView text;
  EXPECT_FALSE(text.isEditable());
  EXPECT_EQ(text.font(), kit::Font::system(15));
  EXPECT_EQ(text.backgroundColor(), kit::Color::rgba(0, 0, 1));
  EXPECT_FALSE(text.showsVerticalScrollIndicator());
  text.drawRect(text.bounds());
  ASSERT_EQ(text.drawnImages().size(), 1u);
  EXPECT_EQ(text.drawnImages()[0].name, "smile");
  EXPECT_EQ(text.drawnImages()[0].rect, kit::Rect(0, 0, 10, 10));
}

}  // namespace
}  // namespace hl
