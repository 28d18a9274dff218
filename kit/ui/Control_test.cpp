/*
 * Drives buttons, a switch, a segmented control, a page control and gesture recognizers with
 * simulated input and checks the values, rectangles and events that come out. Input arrives
 * through the driver, through window->sendTap at window coordinates, or through the button's touch
 * methods called directly. Callbacks append to a local log or raise a counter, and a log is
 * compared as a whole, so a missing, extra or misplaced event fails the test.
 */
#include "kit/ui/Control.h"

#include <gtest/gtest.h>

#include "kit/foundation/RunLoop.h"
#include "kit/testing/KeyWindowTest.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/LongPressGestureRecognizer.h"
#include "kit/ui/PageControl.h"
#include "kit/ui/PanGestureRecognizer.h"
#include "kit/ui/SegmentedControl.h"
#include "kit/ui/SwipeGestureRecognizer.h"
#include "kit/ui/Switch.h"
#include "kit/ui/Window.h"

namespace kit {
namespace {

class ControlTest : public KeyWindowTest {
 protected:
  UIDriver driver;
};

TEST_F(ControlTest, ButtonShowsPerStateValuesFallingBackToNormal) {
  auto button = std::make_shared<Button>(Rect(0, 0, 70, 64));
  button->setTitle("关注");
  button->setTitle("已关注", controlState::Selected);
  button->setTitleColor(Color::black());
  button->setBackgroundImage(Image::named("setting"));
  EXPECT_EQ(button->currentTitle(), "关注");
  button->setSelected(true);
  EXPECT_EQ(button->currentTitle(), "已关注");
  EXPECT_EQ(button->titleLabel()->text(), "已关注");
  EXPECT_EQ(button->currentTitleColor(), Color::black());
  // Disabling keeps the selected flag, so the state is now a combination of two. The title set for
  // Selected alone does not answer for it, and the lookup goes straight back to the normal title.
  button->setEnabled(false);
  EXPECT_EQ(button->state(), controlState::Selected | controlState::Disabled);
  EXPECT_EQ(button->currentTitle(), "关注");  // no value for that exact state
  EXPECT_EQ(button->currentBackgroundImage()->name(), "setting");
}

TEST_F(ControlTest, ButtonLaysOutItsImageInsideTheInsets) {
  auto button = std::make_shared<Button>(Rect(0, 0, 70, 64));
  button->setImage(Image::blank({12, 20}, "back"));
  // Insets run top, left, bottom, right: 70 - 10 - 34 leaves 26 across and 64 - 30 - 10 leaves 24
  // down. Centring then puts x at 10 + (26 - 12) / 2 = 17 and y at 30 + (24 - 20) / 2 = 32.
  button->setImageEdgeInsets({30, 10, 10, 34});
  window->addSubview(button);
  window->layoutPass();
  // The area (10, 30, 26, 24) holds the 12 x 20 image in its middle.
  EXPECT_EQ(button->imageRect(), Rect(17, 32, 12, 20));
}

TEST_F(ControlTest, ButtonInsetsWiderThanItselfLeaveNothingNegativeOrOutside) {
  // Plain subtraction would fail in these cases: in the first, 30 - 10 - 34 is -14 points of
  // width, and in the second the left edge would lie at 50 on a button 30 wide.
  struct Case {
    const char* what;
    Rect frame;
    EdgeInsets content, image, title;
  } cases[] = {
      {"the base back arrow's insets on a 30-point button", Rect(0, 0, 30, 60), {}, {30, 10, 10, 34}, {}},
      {"a left inset past the right edge", Rect(0, 0, 30, 40), {}, {0, 50, 0, 0}, {0, 50, 0, 0}},
      {"a top inset past the bottom edge", Rect(0, 0, 40, 30), {}, {45, 0, 0, 0}, {45, 0, 0, 0}},
      {"content insets wider than the button", Rect(0, 0, 30, 30), {0, 40, 0, 40}, {}, {}},
  };
  for (const Case& c : cases) {
    auto button = std::make_shared<Button>(c.frame);
    button->setImage(Image::blank({20, 20}, "back"));
    button->setTitle("返回");
    button->setContentEdgeInsets(c.content);
    button->setImageEdgeInsets(c.image);
    button->setTitleEdgeInsets(c.title);
    window->addSubview(button);
    window->layoutPass();
    const Rect bounds = button->bounds();
    for (const Rect& part : {button->imageRect(), button->titleRect()}) {
      EXPECT_GE(part.width(), 0) << c.what;
      EXPECT_GE(part.height(), 0) << c.what;
      EXPECT_GE(part.x(), bounds.x()) << c.what;
      EXPECT_GE(part.y(), bounds.y()) << c.what;
      EXPECT_LE(part.x() + part.width(), bounds.maxX()) << c.what;
      EXPECT_LE(part.y() + part.height(), bounds.maxY()) << c.what;
    }
    button->removeFromSuperview();
  }
}

TEST_F(ControlTest, ActionsRunPerEventInOrderAndCanBeRemoved) {
  auto button = std::make_shared<Button>(Rect(0, 0, 100, 44));
  window->addSubview(button);
  std::vector<std::string> log;
  auto first = button->addAction(controlEvent::TouchUpInside, [&](Control&) { log.push_back("first"); });
  // One mask covers two events, so a tap runs this action twice: on the touch down, while the
  // button is highlighted, and on the release, when it no longer is. On the release it follows
  // first, which was added earlier.
  button->addAction(controlEvent::TouchUpInside | controlEvent::TouchDown,
                    [&](Control& sender) { log.push_back(sender.isHighlighted() ? "second(down)" : "second(up)"); });
  driver.tap(button);
  EXPECT_EQ(log, (std::vector<std::string>{"second(down)", "first", "second(up)"}));
  button->removeAction(first);
  // Strips only the touch-down half of the second action, which is why its release entry still
  // appears below.
  button->removeActions(controlEvent::TouchDown);
  log.clear();
  driver.tap(button);
  EXPECT_EQ(log, (std::vector<std::string>{"second(up)"}));
}

// A finger that leaves the control and comes back: exit once on the way out, enter
// once on the way back, the drags in between.
TEST_F(ControlTest, DraggingAcrossTheEdgeSendsExitAndEnterOnce) {
  auto button = std::make_shared<Button>(Rect(10, 10, 100, 44));
  window->addSubview(button);
  std::vector<std::string> log;
  const std::pair<unsigned, const char*> events[] = {
      {controlEvent::TouchDragExit, "exit"},      {controlEvent::TouchDragEnter, "enter"},
      {controlEvent::TouchDragInside, "inside"},  {controlEvent::TouchDragOutside, "outside"},
      {controlEvent::TouchUpInside, "up inside"}, {controlEvent::TouchUpOutside, "up outside"}};
  for (const auto& [event, name] : events)
    button->addAction(event, [&log, name = std::string(name)](Control&) { log.push_back(name); });
  auto at = [&](double x, double y) {
    Touch touch;
    touch.windowLocation = {x, y};
    touch.view = button.get();
    return touch;
  };
  button->touchesBegan(at(20, 20));
  // The button spans y 10 to 54 in the window. The first move stays inside, 200 crosses out (exit,
  // then outside), 220 is only outside, and 30 comes back (enter, then inside).
  for (auto [x, y] : std::vector<std::pair<double, double>>{{30, 20}, {30, 200}, {30, 220}, {40, 30}})
    button->touchesMoved(at(x, y));
  button->touchesEnded(at(40, 30));
  EXPECT_EQ(log, (std::vector<std::string>{"inside", "exit", "outside", "outside", "enter", "inside", "up inside"}));
}

TEST_F(ControlTest, SwitchSegmentsAndPagesChangeOnTapsOnly) {
  auto toggle = std::make_shared<Switch>(Rect(10, 10, 100, 100));
  auto segments = std::make_shared<SegmentedControl>(std::vector<std::string>{"作业", "通知"});
  segments->setFrame(Rect(10, 100, 200, 30));
  auto pages = std::make_shared<PageControl>(Rect(10, 200, 100, 37));
  pages->setNumberOfPages(3);
  for (auto v : std::vector<std::shared_ptr<View>>{toggle, segments, pages}) window->addSubview(v);
  int changes = 0;
  for (auto c : std::vector<std::shared_ptr<Control>>{toggle, segments, pages})
    c->addAction(controlEvent::ValueChanged, [&](Control&) { ++changes; });

  EXPECT_EQ(toggle->frame().size, Switch::kSize);
  // Setting the value in code sends no event; the tap that follows turns the switch off again and
  // is the first counted change.
  toggle->setOn(true);
  EXPECT_EQ(changes, 0);
  driver.tap(toggle);
  EXPECT_FALSE(toggle->isOn());

  EXPECT_EQ(segments->selectedSegmentIndex(), SegmentedControl::kNoSegment);
  window->sendTap({160, 115});  // the second half
  EXPECT_EQ(segments->selectedSegmentIndex(), 1);
  window->sendTap({160, 115});  // already selected: no change
  EXPECT_EQ(changes, 2);

  // The control spans x 10 to 110, so 100 is right of its middle at 60.
  window->sendTap({100, 218});  // right half: next page
  EXPECT_EQ(pages->currentPage(), 1);
  // Pages count from 0, so with three of them 7 is held to 2. The counter stays at the 3 reached
  // by the taps, as this change comes from code.
  pages->setCurrentPage(7);
  EXPECT_EQ(pages->currentPage(), 2);
  EXPECT_EQ(changes, 3);
}

TEST_F(ControlTest, GesturesReachTheirRecognizers) {
  auto view = std::make_shared<ImageView>(Rect(0, 0, 320, 300));
  view->setUserInteractionEnabled(true);
  window->addSubview(view);
  std::vector<std::string> log;
  auto swipe = std::make_shared<SwipeGestureRecognizer>([&](GestureRecognizer&) { log.push_back("swipe"); });
  // A state other than Began is logged as ended, so a stray callback in between would show up as
  // an extra entry.
  auto press = std::make_shared<LongPressGestureRecognizer>(
      [&](GestureRecognizer& r) { log.push_back(r.state() == GestureState::Began ? "press began" : "press ended"); });
  auto pan = std::make_shared<PanGestureRecognizer>([&](GestureRecognizer& r) {
    // Only the end of a pan is logged, giving one entry per drag with its whole translation.
    if (r.state() != GestureState::Ended) return;
    const Point moved = static_cast<PanGestureRecognizer&>(r).translation();
    log.push_back("pan " + std::to_string(static_cast<int>(moved.x)) + "," + std::to_string(static_cast<int>(moved.y)));
  });
  view->addGestureRecognizer(swipe);
  view->addGestureRecognizer(press);
  view->addGestureRecognizer(pan);
  // Name lookup before :: skips variables, so swipe::Left names the direction despite the local
  // called swipe.
  driver.swipe(view, swipe::Left);  // not the swipe's direction: the pan has it
  driver.swipe(view, swipe::Right);
  driver.longPress(view, 0.2);  // too short
  driver.longPress(view, 0.6);
  driver.pan(view, {0, 40}, 4);  // a drag the swipe does not take
  EXPECT_EQ(log, (std::vector<std::string>{"pan -100,0", "swipe", "press began", "press ended", "pan 0,40"}));
}

}  // namespace
}  // namespace kit
