/*
 * Exercises the view tree and what the window does with it: order of subviews, attachment, hit
 * testing, taps and gesture recognisers, layout, resizing and animation. Views are built with
 * fixed frames, so each touch point can be worked out by hand against them. Touches go in through
 * the window's sendTap, which runs hit testing and recogniser selection as one touch down and up.
 * Deferred layout and animation ends happen only when a test drains the main run loop or advances
 * its clock.
 */
#include "kit/ui/View.h"

#include <gtest/gtest.h>

#include "kit/foundation/RunLoop.h"
#include "kit/testing/KeyWindowTest.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TapGestureRecognizer.h"
#include "kit/ui/Window.h"

namespace kit {
namespace {

// Supplies the `window` that the tests add their views to.
class ViewTest : public KeyWindowTest {};

// Records the window moves it sees.
class TrackingView : public View {
 public:
  using View::View;
  // A null window means the view is leaving one.
  void willMoveToWindow(Window* w) override { events.push_back(w ? "will-attach" : "will-detach"); }
  // This call carries no window, so the event is told from the view's own state, which must
  // already be updated by then.
  void didMoveToWindow() override { events.push_back(windowPtr() ? "did-attach" : "did-detach"); }
  // Counts the passes, so a test can tell one layout from none or two.
  void layoutSubviews() override { ++layouts; }
  std::vector<std::string> events;
  int layouts = 0;
};

TEST_F(ViewTest, TreeOperationsKeepOrderAndWeakSuperview) {
  auto parent = std::make_shared<View>(Rect(0, 0, 100, 100));
  auto a = std::make_shared<View>(), b = std::make_shared<View>(), c = std::make_shared<View>();
  parent->addSubview(a);
  parent->addSubview(b);
  parent->insertSubview(c, 0);
  // Subviews are listed from back to front, so index 0 puts c behind the others.
  EXPECT_EQ(parent->subviews(), (std::vector<std::shared_ptr<View>>{c, a, b}));
  parent->bringSubviewToFront(c.get());
  EXPECT_EQ(parent->subviews().back(), c);
  parent->sendSubviewToBack(b.get());
  EXPECT_EQ(parent->subviews().front(), b);
  // Inserting a view that is already in the list moves it instead of adding it twice: {b, a, c}
  // becomes {a, b, c}, and the next insertion turns that into {c, a, b}.
  parent->insertSubviewAbove(b, a.get());
  EXPECT_EQ(parent->subviews(), (std::vector<std::shared_ptr<View>>{a, b, c}));
  parent->insertSubviewBelow(c, a.get());
  EXPECT_EQ(parent->subviews(), (std::vector<std::shared_ptr<View>>{c, a, b}));
  EXPECT_EQ(a->superview(), parent);

  // Adding to another parent moves the view.
  auto other = std::make_shared<View>();
  other->addSubview(a);
  EXPECT_EQ(parent->subviews().size(), 2u);
  EXPECT_EQ(a->superview(), other);

  // The parent's death leaves its subviews without a superview, not dangling.
  other.reset();
  EXPECT_EQ(a->superview(), nullptr);
  EXPECT_EQ(a->superviewPtr(), nullptr);

  // No cycles.
  b->addSubview(parent);
  EXPECT_TRUE(b->subviews().empty());
}

TEST_F(ViewTest, ViewWithTagSearchesDepthFirstIncludingSelf) {
  auto root = std::make_shared<View>();
  auto child = std::make_shared<View>();
  auto grandchild = std::make_shared<View>();
  auto later = std::make_shared<View>();
  root->setTag(1);
  grandchild->setTag(171);
  later->setTag(171);
  root->addSubview(child);
  child->addSubview(grandchild);
  root->addSubview(later);
  EXPECT_EQ(root->viewWithTag(1), root);
  // Two views carry tag 171. The grandchild wins although `later` sits higher in the tree, because
  // the first child's whole subtree is searched before its sibling.
  EXPECT_EQ(root->viewWithTag(171), grandchild);
  EXPECT_EQ(root->viewWithTag(5), nullptr);
}

TEST_F(ViewTest, WindowAttachAndDetachReachTheWholeSubtree) {
  auto outer = std::make_shared<TrackingView>();
  auto inner = std::make_shared<TrackingView>();
  outer->addSubview(inner);
  // Joining a parent that is itself in no window is not a window move, so nothing is recorded yet.
  EXPECT_TRUE(inner->events.empty());
  window->addSubview(outer);
  EXPECT_EQ(inner->events, (std::vector<std::string>{"will-attach", "did-attach"}));
  EXPECT_EQ(inner->window(), window);
  outer->removeFromSuperview();
  EXPECT_EQ(inner->events, (std::vector<std::string>{"will-attach", "did-attach", "will-detach", "did-detach"}));
  EXPECT_EQ(inner->window(), nullptr);
}

TEST_F(ViewTest, HitTestFindsDeepestVisibleInteractiveView) {
  auto panel = std::make_shared<View>(Rect(10, 10, 200, 200));
  auto button = std::make_shared<Button>(Rect(20, 20, 50, 50));
  auto label = std::make_shared<Label>(Rect(20, 20, 50, 50));  // on top, not interactive
  panel->addSubview(button);
  panel->addSubview(label);
  window->addSubview(panel);

  EXPECT_EQ(window->hitTest({35, 35}), button);  // window point (35,35) = panel (25,25)
  // Window (15,15) is panel (5,5), which lies outside the button and the label, both starting at
  // 20.
  EXPECT_EQ(window->hitTest({15, 15}), panel);
  EXPECT_EQ(window->hitTest({300, 300}), window);

  struct Case {
    const char* name;
    std::function<void()> change;
    std::shared_ptr<View> expected;
  };
  // Each case makes one view unfit for touches. When it is the button, the panel behind takes the
  // touch; when it is the panel, its whole subtree drops out and the window takes it, though the
  // button itself is unchanged.
  std::vector<Case> cases{
      {"hidden button", [&] { button->setHidden(true); }, panel},
      {"transparent button", [&] { button->setAlpha(0.0); }, panel},
      {"non-interactive button", [&] { button->setUserInteractionEnabled(false); }, panel},
      {"disabled button", [&] { button->setEnabled(false); }, panel},
      {"non-interactive panel", [&] { panel->setUserInteractionEnabled(false); }, window},
      {"hidden panel", [&] { panel->setHidden(true); }, window},
  };
  for (auto& c : cases) {
    c.change();
    EXPECT_EQ(window->hitTest({35, 35}), c.expected) << c.name;
    // Undoes whatever the case changed, so the next one starts with every view touchable.
    button->setHidden(false);
    button->setAlpha(1);
    button->setUserInteractionEnabled(true);
    button->setEnabled(true);
    panel->setUserInteractionEnabled(true);
    panel->setHidden(false);
  }
}

TEST_F(ViewTest, HitTestHonoursScrolledBoundsAndSubviewsOutsideTheirParent) {
  auto scroller = std::make_shared<View>(Rect(0, 100, 320, 100));
  auto content = std::make_shared<View>(Rect(0, 150, 320, 40));
  scroller->addSubview(content);
  window->addSubview(scroller);
  // Window y 160 is 60 inside the scroller, above the content's start at 150.
  EXPECT_EQ(window->hitTest({10, 160}), scroller);  // content lies below the visible part
  scroller->setBounds(Rect(0, 120, 320, 100));      // scrolled down by 120
  EXPECT_EQ(window->hitTest({10, 140}), content);   // 140 - 100 + 120 = 160 in scroller
  // The content's top is at 150 in the scroller: 150 - 120 + 100 = 130 in the window. The next
  // line runs the same sum backwards.
  EXPECT_EQ(content->convertToWindow({0, 0}).y, 130);
  EXPECT_EQ(content->convertFromWindow({0, 130}).y, 0);
}

TEST_F(ViewTest, TapReachesButtonUnlessHiddenOrNonInteractive) {
  auto button = std::make_shared<Button>(Rect(10, 10, 100, 40));
  int taps = 0;
  button->addAction(controlEvent::TouchUpInside, [&](Control&) { ++taps; });
  window->addSubview(button);
  EXPECT_TRUE(window->sendTap({50, 30}));
  EXPECT_EQ(taps, 1);
  button->setHidden(true);
  // The result is not checked, because the touch then lands on what lies behind the button and
  // sendTap still reports a target. The tap count at the end is what shows that the button was
  // skipped.
  window->sendTap({50, 30});
  button->setHidden(false);
  button->setUserInteractionEnabled(false);
  window->sendTap({50, 30});
  button->setUserInteractionEnabled(true);
  button->setEnabled(false);
  window->sendTap({50, 30});
  EXPECT_EQ(taps, 1);
  // None of the touches may leave the button in its pressed look.
  EXPECT_FALSE(button->isHighlighted());
}

TEST_F(ViewTest, ButtonWinsOverTapRecognizerOfItsSuperview) {
  auto panel = std::make_shared<View>(Rect(0, 0, 320, 200));
  auto button = std::make_shared<Button>(Rect(10, 10, 100, 40));
  int buttonTaps = 0, panelTaps = 0;
  button->addAction(controlEvent::TouchUpInside, [&](Control&) { ++buttonTaps; });
  panel->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { ++panelTaps; }));
  panel->addSubview(button);
  window->addSubview(panel);
  window->sendTap({50, 30});
  EXPECT_EQ(buttonTaps, 1);
  // The search for a recogniser walks up from the touched view and stops considering ancestors
  // once it has passed an enabled control, so the panel's recogniser is not even asked.
  EXPECT_EQ(panelTaps, 0);
  window->sendTap({200, 150});
  EXPECT_EQ(panelTaps, 1);
  // A double-tap recogniser does not take single taps.
  auto doubleTap = std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { panelTaps += 10; });
  doubleTap->setNumberOfTapsRequired(2);
  panel->addGestureRecognizer(doubleTap);
  // Sends one touch marked as the second tap. The tap count must match exactly, so the single-tap
  // recogniser stays out of it.
  window->sendTap({200, 150}, 2);
  EXPECT_EQ(panelTaps, 11);
}

// Answers the simultaneous-recognition question with a fixed value.
class Simultaneous : public GestureRecognizerDelegate {
 public:
  explicit Simultaneous(bool answer) : m_answer(answer) {}
  bool shouldRecognizeSimultaneouslyWith(GestureRecognizer&, GestureRecognizer&) override { return m_answer; }

 private:
  bool m_answer;
};

// The deepest recogniser takes a tap alone, unless it or the outer one lets both
// recognise it; a control in between still keeps the outer one out.
TEST_F(ViewTest, OuterTapRecognisersJoinOnlyWhenADelegateAllowsIt) {
  auto outer = std::make_shared<View>(Rect(0, 0, 320, 400));
  auto inner = std::make_shared<View>(Rect(0, 0, 200, 200));
  int outerTaps = 0, innerTaps = 0;
  auto outerTap = std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { ++outerTaps; });
  auto innerTap = std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { ++innerTaps; });
  outer->addGestureRecognizer(outerTap);
  inner->addGestureRecognizer(innerTap);
  outer->addSubview(inner);
  window->addSubview(outer);

  // The point lies in both views and no delegate is set yet, so the deeper recogniser takes the
  // tap alone.
  window->sendTap({50, 50});
  EXPECT_EQ(innerTaps, 1);
  EXPECT_EQ(outerTaps, 0);

  auto yes = std::make_shared<Simultaneous>(true);
  auto no = std::make_shared<Simultaneous>(false);
  // Tries the consent on each side in turn: one yes is enough, even when the other delegate says
  // no.
  for (auto [outerDelegate, innerDelegate] : {std::pair{yes, no}, std::pair{no, yes}}) {
    outerTap->setDelegate(outerDelegate);
    innerTap->setDelegate(innerDelegate);
    innerTaps = outerTaps = 0;
    window->sendTap({50, 50});
    EXPECT_EQ(innerTaps, 1);
    EXPECT_EQ(outerTaps, 1);
  }

  // Outside the inner view only the outer one; through a button neither.
  innerTaps = outerTaps = 0;
  window->sendTap({300, 300});
  EXPECT_EQ(outerTaps, 1);
  EXPECT_EQ(innerTaps, 0);
  auto button = std::make_shared<Button>(Rect(0, 0, 100, 100));
  // The delegates of the last round are still set and would let both recognise the tap, so the
  // zero below is due to the button alone.
  inner->addSubview(button);
  innerTaps = outerTaps = 0;
  window->sendTap({50, 50});
  EXPECT_EQ(innerTaps + outerTaps, 0);
}

TEST_F(ViewTest, LayoutRunsOnTheNextPassAfterAChangeOfSize) {
  auto view = std::make_shared<TrackingView>(Rect(0, 0, 10, 10));
  window->addSubview(view);
  // Layout is posted to the run loop rather than run inside addSubview, so it has to be drained
  // before counting.
  RunLoop::main().drain();
  int before = view->layouts;
  // The number of first passes is left open; the checks below compare with it instead of with a
  // fixed count.
  EXPECT_GE(before, 1);
  view->setFrame(Rect(5, 5, 10, 10));  // moved only
  RunLoop::main().drain();
  EXPECT_EQ(view->layouts, before);
  view->setFrame(Rect(5, 5, 20, 10));
  RunLoop::main().drain();
  EXPECT_EQ(view->layouts, before + 1);
}

TEST_F(ViewTest, AutoresizingFollowsTheSuperview) {
  auto parent = std::make_shared<View>(Rect(0, 0, 320, 480));
  auto bar = std::make_shared<View>(Rect(0, 430, 320, 50));
  bar->setAutoresizingMask(autoresizing::FlexibleWidth | autoresizing::FlexibleTopMargin);
  parent->addSubview(bar);
  parent->setFrame(Rect(0, 0, 320, 568));
  // The parent grows by 568 - 480 = 88. The flexible top margin takes all of it, 430 + 88 = 518,
  // and the height stays at 50 because it is not flexible.
  EXPECT_EQ(bar->frame(), Rect(0, 518, 320, 50));
}

TEST_F(ViewTest, AnimationSetsFinalValuesAtOnceAndCompletesOnTheClock) {
  auto view = std::make_shared<View>(Rect(0, 0, 10, 10));
  bool finished = false;
  View::animate(
      1.0, [&] { view->setAlpha(0); }, [&](bool done) { finished = done; });
  EXPECT_EQ(view->alpha(), 0);
  EXPECT_EQ(View::runningAnimations(), 1);
  // Stops just short of the end. The next step brings the total to the full 1.0, which must be
  // enough to finish.
  RunLoop::main().advance(0.99);
  EXPECT_FALSE(finished);
  RunLoop::main().advance(0.01);
  EXPECT_TRUE(finished);
  EXPECT_EQ(View::runningAnimations(), 0);

  bool stopped = false;
  // The begin and commit form must behave like the block form above: the frame change made between
  // the two calls holds at once, and the stop callback waits for the clock.
  View::beginAnimations("ResizeView");
  View::setAnimationDuration(0.3);
  View::setAnimationDidStop([&] { stopped = true; });
  view->setFrame(Rect(0, -116, 10, 126));
  View::commitAnimations();
  EXPECT_EQ(view->frame().y(), -116);
  // The name given at the start is recorded on commit, so a test can check which animation ran.
  EXPECT_EQ(View::committedAnimationNames().back(), "ResizeView");
  RunLoop::main().advance(0.3);
  EXPECT_TRUE(stopped);
}

}  // namespace
}  // namespace kit
