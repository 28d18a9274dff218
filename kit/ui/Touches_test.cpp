// A finger over time on the window: long presses, holds, drags inside scroll views
// and touches that nothing takes, each as a table of what a person does.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kit/foundation/RunLoop.h"
#include "kit/testing/KeyWindowTest.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/LongPressGestureRecognizer.h"
#include "kit/ui/PanGestureRecognizer.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/SwipeGestureRecognizer.h"
#include "kit/ui/TapGestureRecognizer.h"
#include "kit/ui/TextField.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"

namespace kit {
namespace {

// Runs each test on a manual clock, so a press lasts as long as the test advances time and not as
// long as the code takes to run.
class TouchesTest : public KeyWindowTest {
 protected:
  void SetUp() override {
    KeyWindowTest::SetUp();
    RunLoop::main().setManualClock(true);
  }

  UIDriver driver;
};

// --- Long press ------------------------------------------------------------------------------------

TEST_F(TouchesTest, LongPressBeginsAfterItsDurationWithTheFingerStillDownAndNotBefore) {
  struct Case {
    const char* name;
    double minimum;
    Point moveBy;  // where the finger slides while held
    bool begins;
  };
  const Case cases[] = {
      {"held still, half a second", 0.5, {0, 0}, true},
      {"held still, a second", 1.0, {0, 0}, true},
      {"a small tremble", 0.5, {4, 3}, true},
      {"slid beyond the allowable movement", 0.5, {0, 20}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh view and recognizer for each case, taken away again at the end so the next case
    // starts with no old recognizer under the finger.
    auto view = std::make_shared<View>(Rect(20, 100, 200, 120));
    window->addSubview(view);
    std::vector<GestureState> states;
    auto press = std::make_shared<LongPressGestureRecognizer>(
        [&](GestureRecognizer& r) { states.push_back(r.state()); });
    press->setMinimumPressDuration(c.minimum);
    view->addGestureRecognizer(press);

    const Point at{120, 160};
    ASSERT_TRUE(window->touchDown(at));
    // The finger moves before the clock does, so the slide counts against a press that has not
    // begun. The tremble of (4, 3) is 5 points long and stays allowed; 20 points are too many.
    window->touchMove({at.x + c.moveBy.x, at.y + c.moveBy.y});
    // Stops 0.02 s short of the duration, then goes 0.02 s past it: 0.48 and 0.52 for a
    // half-second press.
    driver.advance(c.minimum - 0.02);
    EXPECT_TRUE(states.empty()) << "began before its duration";
    driver.advance(0.04);
    // Began has to arrive while the finger is still down; lifting it then adds Ended.
    ASSERT_TRUE(window->isTouching());
    EXPECT_EQ(states, c.begins ? std::vector<GestureState>{GestureState::Began} : std::vector<GestureState>{});
    window->touchUp({at.x + c.moveBy.x, at.y + c.moveBy.y});
    EXPECT_EQ(states, c.begins ? (std::vector<GestureState>{GestureState::Began, GestureState::Ended})
                               : std::vector<GestureState>{});
    EXPECT_FALSE(window->isTouching());
    view->removeFromSuperview();
  }
}

TEST_F(TouchesTest, ALongPressTakesTheTouchFromTheTapOfItsView) {
  auto view = std::make_shared<View>(Rect(20, 100, 200, 120));
  window->addSubview(view);
  int taps = 0, presses = 0;
  view->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { ++taps; }));
  view->addGestureRecognizer(std::make_shared<LongPressGestureRecognizer>([&](GestureRecognizer& r) {
    if (r.state() == GestureState::Began) ++presses;
  }));
  ASSERT_TRUE(driver.hold(view, 0.2));  // too short: a tap
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(presses, 0);
  // Long enough for the press, which must then keep the lift from counting as a tap: taps stays at
  // 1.
  ASSERT_TRUE(driver.hold(view, 0.8));
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(presses, 1);
}

// --- Hold to talk ------------------------------------------------------------------------------------

// A hold-to-talk button in a scrolling page: down starts, up inside sends, up
// outside cancels, and the edges are crossed on the way.
class HoldToTalkTest : public TouchesTest {
 protected:
  void SetUp() override {
    TouchesTest::SetUp();
    page = std::make_shared<ScrollView>(Rect(0, 0, 320, 568));
    // Taller than its 568-point frame, so the page can scroll and competes with the button for the
    // finger.
    page->setContentSize({320, 1500});
    window->addSubview(page);
    button = std::make_shared<Button>(Rect(60, 300, 200, 44));
    button->setTitle("按住 说话");
    page->addSubview(button);
    const std::pair<unsigned, const char*> events[] = {
        {controlEvent::TouchDown, "down"},       {controlEvent::TouchDragExit, "exit"},
        {controlEvent::TouchDragEnter, "enter"}, {controlEvent::TouchUpInside, "send"},
        {controlEvent::TouchUpOutside, "cancel"}, {controlEvent::TouchCancel, "taken away"},
    };
    // The init-capture makes a plain copy of the name; before C++20 a lambda could not capture a
    // structured binding directly. The copied pointer stays valid since it points at a string
    // literal.
    for (auto [event, name] : events) button->addAction(event, [this, name = name](Control&) { log.push_back(name); });
    driver.settle();
  }

  std::shared_ptr<ScrollView> page;
  std::shared_ptr<Button> button;
  std::vector<std::string> log;
};

TEST_F(HoldToTalkTest, ReleaseInsideSendsAndReleaseOutsideCancels) {
  // The middle of the 200 × 44 button, at (160, 322) in the window while the page is unscrolled.
  // The point above is at 232, 68 points over the button's top edge at 300.
  const Point centre = button->convertToWindow({100, 22});
  const Point above{centre.x, centre.y - 90};
  struct Case {
    const char* name;
    std::vector<Point> path;
    double holdFirst;
    std::vector<std::string> expected;
    double scrolled;  // the page's offset afterwards
  };
  // A finger held for a second first stays with the button, which then sees it cross the edges.
  // Moved at once, it goes to the page: the button gets a cancel in place of an up event, and the
  // page scrolls by the full 90 points.
  const Case cases[] = {
      {"held and lifted", {centre, centre}, 1.0, {"down", "send"}, 0},
      {"held, slid out and lifted", {centre, {centre.x, centre.y - 40}, above}, 1.0, {"down", "exit", "cancel"}, 0},
      {"held, out and back in", {centre, above, centre}, 1.0, {"down", "exit", "enter", "send"}, 0},
      {"moved at once: the page scrolls", {centre, {centre.x, centre.y - 50}, above}, 0, {"down", "taken away"}, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    // The path was worked out once for an unscrolled page. Without this reset, the offset of 90
    // left by a scrolling case would put the button elsewhere under the same points.
    page->setContentOffset({0, 0});
    ASSERT_TRUE(driver.dragAt(c.path, c.holdFirst));
    EXPECT_EQ(log, c.expected);
    EXPECT_EQ(page->contentOffset().y, c.scrolled);
    // Whichever way the touch ended, the button must not stay looking pressed.
    EXPECT_FALSE(button->isHighlighted());
  }
}

TEST_F(HoldToTalkTest, TheDriversHoldsGoThroughTheButton) {
  ASSERT_TRUE(driver.hold(button, 2));
  EXPECT_EQ(log, (std::vector<std::string>{"down", "send"}));
  log.clear();
  // The title's own label is what shows the words; the finger on it presses the button.
  ASSERT_TRUE(driver.holdAndSlideOut(button->titleLabel(), 1.5));
  EXPECT_EQ(log, (std::vector<std::string>{"down", "exit", "cancel"}));
}

// --- Drags inside a scroll view ---------------------------------------------------------------------

class ScrollDelegateLog : public ScrollViewDelegate {
 public:
  void scrollViewWillBeginDragging(ScrollView&) override { add("will-begin"); }
  void scrollViewDidScroll(ScrollView&) override { add("scroll"); }
  // The flag says whether the list goes on moving after the finger lifts, so the two endings get
  // different names.
  void scrollViewDidEndDragging(ScrollView&, bool decelerate) override {
    add(decelerate ? "end-decelerating" : "end");
  }
  void scrollViewWillBeginDecelerating(ScrollView&) override { add("will-decelerate"); }
  void scrollViewDidEndDecelerating(ScrollView&) override { add("did-decelerate"); }
  // Repeated did-scrolls read as one.
  void add(const std::string& what) {
    // Just neighbours are merged: a scroll after another event is logged anew, which keeps the
    // drag and the spring back apart.
    if (what == "scroll" && !log.empty() && log.back() == "scroll") return;
    log.push_back(what);
  }
  std::vector<std::string> log;
};

TEST_F(TouchesTest, AHorizontalDragOnARowReachesItsRecognizerWhileAVerticalOneScrolls) {
  auto list = std::make_shared<ScrollView>(Rect(0, 0, 320, 568));
  // As wide as its frame, so the list has room to scroll down but none to scroll sideways.
  list->setContentSize({320, 2000});
  auto delegate = std::make_shared<ScrollDelegateLog>();
  list->setDelegate(delegate);
  window->addSubview(list);
  auto swipeRow = std::make_shared<View>(Rect(0, 100, 320, 60));
  auto panRow = std::make_shared<View>(Rect(0, 200, 320, 60));
  list->addSubview(swipeRow);
  list->addSubview(panRow);
  std::vector<std::string> gestures;
  auto swipe = std::make_shared<SwipeGestureRecognizer>([&](GestureRecognizer&) { gestures.push_back("swipe"); });
  // The variable of the same name does not hide the namespace here: lookup of a name before ::
  // ignores variables.
  swipe->setDirection(swipe::Left);
  swipeRow->addGestureRecognizer(swipe);
  panRow->addGestureRecognizer(std::make_shared<PanGestureRecognizer>([&](GestureRecognizer& r) {
    if (r.state() == GestureState::Ended)
      gestures.push_back("pan " + std::to_string(static_cast<int>(static_cast<PanGestureRecognizer&>(r).translation().x)));
  }));
  driver.settle();

  struct Case {
    const char* name;
    Point from;
    Point by;
    std::vector<std::string> gestures;
    double scrolled;
  };
  // The larger part of the movement decides in these cases. (-90, 6) is a swipe and leaves the
  // list at 0; (8, -120) scrolls it by 120 and the row hears nothing. A move to the right is lost
  // on both, as the row wants left and the list cannot go sideways.
  const Case cases[] = {
      {"left along the swipe row", {250, 130}, {-90, 6}, {"swipe"}, 0},
      {"right on the swipe row: not its direction, not the list's", {100, 130}, {90, 0}, {}, 0},
      {"up over the swipe row", {160, 130}, {8, -120}, {}, 120},
      {"sideways along the pan row", {250, 230}, {-60, 10}, {"pan -60"}, 0},
      {"up over the pan row", {160, 230}, {0, -80}, {}, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gestures.clear();
    delegate->log.clear();
    list->setContentOffset({0, 0});
    // Cleared a second time because putting the offset back may itself report a scroll, which is
    // not part of the drag.
    delegate->log.clear();
    std::vector<Point> path{c.from};
    for (int i = 1; i <= 4; ++i) path.push_back({c.from.x + c.by.x * i / 4, c.from.y + c.by.y * i / 4});
    ASSERT_TRUE(driver.dragAt(path));
    EXPECT_EQ(gestures, c.gestures);
    EXPECT_EQ(list->contentOffset().y, c.scrolled);
    EXPECT_EQ(delegate->log.empty(), c.scrolled == 0) << "the list's delegate hears only its own drags";
  }
}

TEST_F(TouchesTest, ADragCallsTheScrollDelegateInOrder) {
  auto list = std::make_shared<ScrollView>(Rect(0, 0, 320, 568));
  // Leaves 432 points of room below the frame, so drags of 200 and 150 end inside the content and
  // need no spring back.
  list->setContentSize({320, 1000});
  auto delegate = std::make_shared<ScrollDelegateLog>();
  list->setDelegate(delegate);
  window->addSubview(list);
  auto row = std::make_shared<Button>(Rect(0, 40, 320, 44));  // the finger may start on a control
  list->addSubview(row);
  driver.settle();
  struct Case {
    const char* name;
    Point start;
    Point by;
    std::vector<std::string> expected;
    double offset;
  };
  // Pulling down at the top takes the offset below zero, so lifting starts a return to 0 with
  // scrolls of its own; hence the second scroll entry. The other two drags stop where the finger
  // leaves them.
  const Case cases[] = {
      {"up the page", {160, 400}, {0, -200}, {"will-begin", "scroll", "end"}, 200},
      {"down past the top: springs back",
       {160, 300},
       {0, 100},
       {"will-begin", "scroll", "end-decelerating", "will-decelerate", "scroll", "did-decelerate"},
       0},
      {"from a button, at once", {160, 62}, {0, -150}, {"will-begin", "scroll", "end"}, 150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    list->setContentOffset({0, 0});
    delegate->log.clear();
    std::vector<Point> path{c.start};
    for (int i = 1; i <= 5; ++i) path.push_back({c.start.x + c.by.x * i / 5, c.start.y + c.by.y * i / 5});
    ASSERT_TRUE(driver.dragAt(path));
    EXPECT_EQ(delegate->log, c.expected);
    EXPECT_EQ(list->contentOffset().y, c.offset);
    EXPECT_FALSE(list->isDragging());
  }
  // The driver's drag and scroll go the same way.
  delegate->log.clear();
  // Starts from the 150 points the last case left, so this is again a drag up the page with
  // nothing to spring back.
  ASSERT_TRUE(driver.scrollTo(list, {0, 300}));
  EXPECT_EQ(delegate->log, (std::vector<std::string>{"will-begin", "scroll", "end"}));
  EXPECT_EQ(list->contentOffset().y, 300);
  ASSERT_TRUE(driver.scrollTo(list, {0, 295}));  // a short way: out past the slop and back
  EXPECT_EQ(list->contentOffset().y, 295);
}

// --- Touches nobody takes ----------------------------------------------------------------------------

class TouchedScreen : public ViewController {
 public:
  // Counts the touch, then passes it on, so the base class still does its own handling.
  void touchesBegan(const Touch& touch) override {
    ++began;
    ViewController::touchesBegan(touch);
  }
  void touchesEnded(const Touch& touch) override {
    ++ended;
    ViewController::touchesEnded(touch);
  }
  int began = 0;
  int ended = 0;
};

TEST_F(TouchesTest, ATouchOnAnEmptySpotReachesTheScreensTouchesBegan) {
  auto screen = std::make_shared<TouchedScreen>();
  window->setRootViewController(screen);
  auto panel = std::make_shared<View>(Rect(0, 0, 320, 300));
  auto caption = std::make_shared<Label>(Rect(20, 20, 200, 30));
  caption->setText("班级");
  panel->addSubview(caption);
  auto button = std::make_shared<Button>(Rect(20, 100, 120, 44));
  button->setTitle("发送");
  panel->addSubview(button);
  auto field = std::make_shared<TextField>(Rect(20, 200, 280, 40));
  panel->addSubview(field);
  screen->view()->addSubview(panel);
  driver.settle();

  struct Case {
    const char* name;
    Point at;
    bool reachesScreen;
  };
  // The panel ends at 300, so (160, 500) lies on the screen's own view. The label does not take
  // touches and counts as empty, while (80, 122) and (160, 220) fall in the middle of controls
  // that keep them.
  const Case cases[] = {
      {"an empty spot of a panel", {250, 150}, true},
      {"a label", {60, 35}, true},
      {"below everything", {160, 500}, true},
      {"a button", {80, 122}, false},
      {"a text field", {160, 220}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    screen->began = screen->ended = 0;
    ASSERT_TRUE(window->sendTap(c.at));
    EXPECT_EQ(screen->began, c.reachesScreen ? 1 : 0);
    EXPECT_EQ(screen->ended, c.reachesScreen ? 1 : 0);
  }
}

}  // namespace
}  // namespace kit
