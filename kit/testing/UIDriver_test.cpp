#include "kit/testing/UIDriver.h"

#include <gtest/gtest.h>

#include "kit/foundation/RunLoop.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "kit/image/Bitmap.h"
#include "kit/ui/Button.h"
#include "kit/ui/Image.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextView.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/TapGestureRecognizer.h"
#include "kit/ui/TextField.h"
#include "kit/ui/Window.h"

namespace kit {
namespace {

using Log = std::vector<std::string>;

// A screen with a title label, a "next" button that pushes another screen and a
// "wait" button that shows a message HUD for one second.
class ListScreen : public ViewController {
 public:
  ListScreen(std::string name, Log& log) : m_name(std::move(name)), m_log(log) {}

  void viewDidLoad() override {
    auto title = std::make_shared<Label>(Rect(100, 25, 120, 34));
    title->setText(m_name);
    title->setAccessibilityLabel("title");
    view()->addSubview(title);
    next = std::make_shared<Button>(Rect(20, 100, 120, 44));
    next->setTitle("下一页");
    next->addAction(controlEvent::TouchUpInside, [this](Control&) {
      navigationController()->pushViewController(std::make_shared<ListScreen>(m_name + "+", m_log), true);
    });
    view()->addSubview(next);
    auto wait = std::make_shared<Button>(Rect(20, 160, 120, 44));
    wait->setTitle("提交");
    wait->setTag(7);
    wait->addAction(controlEvent::TouchUpInside, [this](Control&) {
      auto hud = ProgressHUD::showHUDAddedTo(view(), true);
      hud->setMode(HUDMode::Text);
      hud->setLabelText("提交成功");
      hud->setRemoveFromSuperViewOnHide(true);
      hud->hide(true, 1.0);
    });
    view()->addSubview(wait);
    auto banner = std::make_shared<Label>(Rect(0, 300, 320, 40));
    banner->setText("横幅");
    banner->setUserInteractionEnabled(true);
    banner->addGestureRecognizer(
        std::make_shared<TapGestureRecognizer>([this](GestureRecognizer&) { m_log.push_back(m_name + ".banner"); }));
    view()->addSubview(banner);
  }
  // A touch on the screen puts the keyboard away.
  void touchesBegan(const Touch&) override {
    m_log.push_back(m_name + ".touch");
    view()->endEditing(true);
  }
  void viewWillAppear(bool) override { m_log.push_back(m_name + ".willAppear"); }
  void viewDidAppear(bool) override { m_log.push_back(m_name + ".didAppear"); }
  void viewWillDisappear(bool) override { m_log.push_back(m_name + ".willDisappear"); }
  void viewDidDisappear(bool) override { m_log.push_back(m_name + ".didDisappear"); }

  std::shared_ptr<Button> next;

 private:
  std::string m_name;
  Log& m_log;
};

class UIDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RunLoop::main().reset();
    Application::shared().reset();
    window = std::make_shared<Window>();
    home = std::make_shared<ListScreen>("首页", log);
    nav = std::make_shared<NavigationController>(home);
    nav->setNavigationBarHidden(true);
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
  }
  void TearDown() override { Application::shared().reset(); }

  std::shared_ptr<Window> window;
  std::shared_ptr<ListScreen> home;
  std::shared_ptr<NavigationController> nav;
  Log log;
  UIDriver driver;
};

TEST_F(UIDriverTest, TappingAButtonPushesAndTheStackAndLifeCycleFollow) {
  log.clear();
  EXPECT_TRUE(driver.tapText("下一页"));
  EXPECT_EQ(driver.navigationStack().size(), 2u);
  EXPECT_EQ(log, (Log{"首页.willDisappear", "首页+.willAppear"}));
  driver.advance(ViewController::kTransitionDuration);
  EXPECT_EQ(log, (Log{"首页.willDisappear", "首页+.willAppear", "首页.didDisappear", "首页+.didAppear"}));
  EXPECT_EQ(driver.visibleViewController(), nav->topViewController());
  // Only the pushed screen's views are on screen now.
  auto title = std::dynamic_pointer_cast<Label>(driver.findByAccessibilityLabel("title"));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text(), "首页+");
  EXPECT_EQ(driver.findAllByText("下一页").size(), 2u);  // the button and its title label
}

TEST_F(UIDriverTest, HiddenOrNonInteractiveButtonsDoNotFire) {
  home->next->setHidden(true);
  EXPECT_FALSE(driver.tapText("下一页"));  // not found: hidden views are not shown
  EXPECT_FALSE(driver.tap(home->next));
  home->next->setHidden(false);
  home->next->setUserInteractionEnabled(false);
  EXPECT_FALSE(driver.tap(home->next));
  EXPECT_EQ(driver.navigationStack().size(), 1u);
  home->next->setUserInteractionEnabled(true);
  home->next->setEnabled(false);
  EXPECT_FALSE(driver.tap(home->next));
  EXPECT_FALSE(driver.tapText("下一页")) << "the title label of a disabled button reaches nothing either";
  EXPECT_EQ(driver.navigationStack().size(), 1u);
  home->next->setEnabled(true);
  // Covered by another view: the cover takes the tap, and the tap is not reported
  // as the button's.
  int coverTaps = 0;
  auto cover = std::make_shared<View>(Rect(0, 0, 320, 568));
  cover->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { ++coverTaps; }));
  home->view()->addSubview(cover);
  EXPECT_FALSE(driver.tap(home->next));
  EXPECT_FALSE(driver.tapText("下一页"));
  EXPECT_EQ(driver.navigationStack().size(), 1u);
  EXPECT_EQ(coverTaps, 2);
  // The spot itself can be tapped: the cover takes it.
  EXPECT_TRUE(driver.tapAt(home->next));
  EXPECT_EQ(coverTaps, 3);
  // A cover that takes no touches lets them through to the button.
  cover->setUserInteractionEnabled(false);
  EXPECT_TRUE(driver.tap(home->next));
  EXPECT_EQ(driver.navigationStack().size(), 2u);
}

// A label that takes no touches passes them to the view holding it, and the tap
// counts as the label's; a control in between that let them through does not.
TEST_F(UIDriverTest, ALabelsTapGoesToTheViewHoldingIt) {
  int cardTaps = 0;
  auto card = std::make_shared<View>(Rect(0, 400, 320, 80));
  card->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { ++cardTaps; }));
  auto caption = std::make_shared<Label>(Rect(10, 10, 200, 20));
  caption->setText("卡片");
  card->addSubview(caption);
  home->view()->addSubview(card);
  EXPECT_TRUE(driver.tap(caption));
  EXPECT_EQ(cardTaps, 1);
  // A point given in the view's own coordinates.
  EXPECT_TRUE(driver.tapAt(card, Point{300, 70}));
  EXPECT_EQ(cardTaps, 2);
  EXPECT_FALSE(driver.tapAt(card, Point{300, 200})) << "off the screen: nothing takes it";
}

// A finger on a button behind an open alert lands on the alert's dimming, and so do
// the driver's taps; once the alert is gone the button answers again.
TEST_F(UIDriverTest, AnOpenAlertTakesTheTapsMeantForTheScreenBelow) {
  int clicked = -1;
  auto alert = std::make_shared<AlertView>("提示", "网络不可用", std::weak_ptr<AlertViewDelegate>(), "好");
  alert->setCompletion([&](AlertView&, int index) { clicked = index; });
  alert->show();
  EXPECT_FALSE(driver.tap(home->next));
  EXPECT_EQ(driver.navigationStack().size(), 1u);
  EXPECT_TRUE(alert->isVisible());
  EXPECT_TRUE(driver.tapAlertButton("好"));
  EXPECT_EQ(clicked, 0);
  EXPECT_TRUE(driver.tap(home->next));
  EXPECT_EQ(driver.navigationStack().size(), 2u);
  AlertView::removeAll();
}

TEST_F(UIDriverTest, HudTextsComeAndGoWithTheClock) {
  EXPECT_TRUE(driver.tap(driver.findByTag(7)));
  EXPECT_EQ(driver.hudTexts(), (std::vector<std::string>{"提交成功"}));
  driver.advance(1.0);
  EXPECT_TRUE(driver.hudTexts().empty());  // fading out
  driver.advance(ProgressHUD::kAnimationDuration);
  EXPECT_EQ(driver.findOf<ProgressHUD>(), nullptr);
}

TEST_F(UIDriverTest, TapRecognizerOnALabelAndFindingByClass) {
  EXPECT_TRUE(driver.tapText("横幅"));
  EXPECT_EQ(log.back(), "首页.banner");
  EXPECT_EQ(driver.findAllOf<Button>().size(), 2u);
  auto texts = driver.visibleTexts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "提交"), texts.end());
}

// A tap lands on the middle of what the button covers on screen, through the
// transform of a view it sits in.
TEST_F(UIDriverTest, TappingFindsAButtonInsideAScaledView) {
  auto card = std::make_shared<View>(Rect(0, 300, 320, 200));
  auto button = std::make_shared<Button>(Rect(0, 0, 100, 40));
  int pressed = 0;
  button->addAction(controlEvent::TouchUpInside, [&](Control&) { ++pressed; });
  card->addSubview(button);
  home->view()->addSubview(card);
  // Halved about (160, 400): the button now covers (80, 350)–(130, 370), clear of
  // where it stood untransformed.
  card->setTransform(AffineTransform::makeScale(0.5, 0.5));
  EXPECT_TRUE(driver.tap(button));
  EXPECT_EQ(pressed, 1);
  EXPECT_NE(log.empty() ? "" : log.back(), "首页.banner");
}

TEST_F(UIDriverTest, TabsAndNavigationInsideThem) {
  auto tabs = std::make_shared<TabBarController>();
  auto second = std::make_shared<ListScreen>("消息", log);
  second->setTitle("消息");
  auto innerNav = std::make_shared<NavigationController>(second);
  tabs->setViewControllers({std::make_shared<ListScreen>("班级", log), innerNav});
  nav->pushViewController(tabs, false);
  log.clear();
  EXPECT_TRUE(driver.tapTab(1));
  EXPECT_EQ(log, (Log{"班级.willDisappear", "消息.willAppear", "班级.didDisappear", "消息.didAppear"}));
  EXPECT_EQ(driver.navigationController(), innerNav);
  EXPECT_EQ(driver.visibleViewController(), second);
  EXPECT_FALSE(driver.tapTab(5));
}

TEST_F(UIDriverTest, ModalScreenCoversTheStack) {
  auto modal = std::make_shared<ListScreen>("弹出", log);
  home->presentViewController(modal, false);
  EXPECT_EQ(driver.topViewController(), modal);
  EXPECT_EQ(driver.visibleViewController(), modal);
  auto title = std::dynamic_pointer_cast<Label>(driver.findByAccessibilityLabel("title"));
  EXPECT_EQ(title->text(), "弹出");
  modal->dismissViewController(false);
  EXPECT_EQ(driver.visibleViewController(), home);
}

TEST_F(UIDriverTest, TypingNeedsAFieldThatCanBeTapped) {
  auto field = std::make_shared<TextField>(Rect(20, 400, 280, 30));
  field->setPlaceholder("手机号");
  home->view()->addSubview(field);
  auto found = std::dynamic_pointer_cast<TextField>(driver.findByText("手机号"));
  ASSERT_EQ(found, field);
  EXPECT_TRUE(driver.typeText(found, "你好"));
  EXPECT_EQ(field->text(), "你好");
  ASSERT_TRUE(driver.tapEmptySpot(home->view()));
  EXPECT_FALSE(field->isFirstResponder());
  EXPECT_EQ(log.back(), "首页.touch");
}

TEST_F(UIDriverTest, AnInputMethodComposesThenCommitsAndTheDeleteKeyTakesItBack) {
  auto view = std::make_shared<TextView>(Rect(20, 300, 280, 80));
  home->view()->addSubview(view);
  // Not shown yet as text while composing; the candidate takes the composition's place.
  ASSERT_TRUE(driver.typeComposed(view, "nihao", ""));
  EXPECT_EQ(view->markedText(), "nihao");
  EXPECT_EQ(view->text(), "");
  ASSERT_TRUE(driver.typeComposed(view, "ma", "吗"));
  EXPECT_FALSE(view->hasMarkedText());
  EXPECT_EQ(view->text(), "吗");
  ASSERT_TRUE(driver.typeText(view, "好"));
  EXPECT_TRUE(driver.deleteBackward(view));
  EXPECT_EQ(view->text(), "吗");
  ASSERT_TRUE(driver.tapEmptySpot(home->view()));
  EXPECT_FALSE(driver.deleteBackward(view));  // no keyboard once editing ended
}

TEST_F(UIDriverTest, AnEmptySpotIsOneNoControlOrRecognizerTakes) {
  auto field = std::make_shared<TextField>(Rect(20, 400, 280, 30));
  home->view()->addSubview(field);
  ASSERT_TRUE(driver.tap(field));
  ASSERT_TRUE(field->isFirstResponder());
  // A screen covered by a titled button or a tap-taking label has no empty spot.
  auto cover = std::make_shared<Button>(home->view()->bounds());
  cover->setTitle("遮挡");
  home->view()->addSubview(cover);
  log.clear();
  EXPECT_FALSE(driver.tapEmptySpot(home->view()));
  EXPECT_TRUE(field->isFirstResponder());
  auto covered = std::make_shared<Label>(home->view()->bounds());
  covered->setUserInteractionEnabled(true);
  covered->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([](GestureRecognizer&) {}));
  cover->removeFromSuperview();
  home->view()->addSubview(covered);
  EXPECT_FALSE(driver.tapEmptySpot(home->view()));
  EXPECT_TRUE(log.empty());
  // A plain label lets the touch through to the screen.
  covered->removeFromSuperview();
  auto plain = std::make_shared<Label>(home->view()->bounds());
  plain->setText("说明");
  home->view()->addSubview(plain);
  ASSERT_TRUE(driver.tapEmptySpot(home->view()));
  EXPECT_FALSE(field->isFirstResponder());
  EXPECT_EQ(log, Log{"首页.touch"});
  // A button that draws nothing is the screen as a person sees it: it takes the touch.
  int hides = 0;
  auto invisible = std::make_shared<Button>(home->view()->bounds());
  invisible->addAction(controlEvent::TouchUpInside, [&](Control&) { ++hides; });
  home->view()->addSubview(invisible);
  ASSERT_TRUE(driver.tapEmptySpot(home->view()));
  EXPECT_EQ(hides, 1);
  // One that shows an icon or a label put on it is seen, and so is not empty.
  invisible->removeFromSuperview();
  for (bool withIcon : {true, false}) {
    SCOPED_TRACE(withIcon ? "icon" : "label");
    auto drawnOn = std::make_shared<Button>(home->view()->bounds());
    int taps = 0;
    drawnOn->addAction(controlEvent::TouchUpInside, [&](Control&) { ++taps; });
    if (withIcon) {
      auto icon = std::make_shared<ImageView>(Rect(0, 0, 20, 20));
      icon->setImage(Image::withBitmap(Bitmap::filled(4, 4, {200, 0, 0, 255}), Size(4, 4)));
      drawnOn->addSubview(icon);
    } else {
      auto words = std::make_shared<Label>(Rect(0, 0, 80, 20));
      words->setText("评论");
      drawnOn->addSubview(words);
    }
    home->view()->addSubview(drawnOn);
    EXPECT_FALSE(driver.tapEmptySpot(home->view()));
    EXPECT_EQ(taps, 0);
    drawnOn->removeFromSuperview();
  }
}

}  // namespace
}  // namespace kit
