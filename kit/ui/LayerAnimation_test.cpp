// Layer animations: the timing curves, a turn in space drawn flat, a group's
// transform over its time, and a view's keyed animations and transitions on the
// run loop's manual clock.
#include "kit/ui/LayerAnimation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "kit/foundation/RunLoop.h"
#include "kit/testing/KeyWindowTest.h"
#include "kit/ui/View.h"

namespace kit {
namespace {

// The tolerance of 1e-9 takes up rounding in the sines and cosines: cos(pi / 2) comes out near
// 6e-17, not 0. The checks do not stop the test, so one call reports every entry that is off, each
// with `what` to name the case.
void expectLayerTransformNear(const AffineTransform& actual, const AffineTransform& expected,
                              const std::string& what) {
  EXPECT_NEAR(actual.a, expected.a, 1e-9) << what;
  EXPECT_NEAR(actual.b, expected.b, 1e-9) << what;
  EXPECT_NEAR(actual.c, expected.c, 1e-9) << what;
  EXPECT_NEAR(actual.d, expected.d, 1e-9) << what;
  EXPECT_NEAR(actual.tx, expected.tx, 1e-9) << what;
  EXPECT_NEAR(actual.ty, expected.ty, 1e-9) << what;
}

TEST(LayerAnimationTest, TimingCurvesRunFromNothingToAllAndEaseWhereNamed) {
  struct Case {
    TimingFunction curve;
    // Ease-in and ease-out mirror each other through the middle of the curve, so their two values
    // add up to 1 (0.3153 + 0.6847).
    double atHalf;  // progress at half the time
  } cases[] = {
      {TimingFunction::Linear, 0.5},
      // The platform's ease-in (0.42, 0, 1, 1): slow at first.
      {TimingFunction::EaseIn, 0.3153},
      {TimingFunction::EaseOut, 0.6847},
      {TimingFunction::EaseInEaseOut, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.curve));
    // The ends are compared exactly, not within a tolerance: a curve that stopped a hair short of
    // 1 would leave a layer slightly off its final value. Times outside 0 to 1 must give the same
    // exact ends.
    EXPECT_EQ(timingProgress(c.curve, 0), 0);
    EXPECT_EQ(timingProgress(c.curve, 1), 1);
    EXPECT_EQ(timingProgress(c.curve, -1), 0);
    EXPECT_EQ(timingProgress(c.curve, 2), 1);
    EXPECT_NEAR(timingProgress(c.curve, 0.5), c.atHalf, 1e-3);
    // Samples every twentieth of the time; equal neighbours pass, a step backwards does not.
    double last = 0;
    for (int i = 1; i <= 20; ++i) {
      const double progress = timingProgress(c.curve, i / 20.0);
      EXPECT_GE(progress, last);
      last = progress;
    }
  }
  // At half time this curve gives 0.5, just as the linear one does, so only the quarter points
  // tell the two apart.
  EXPECT_LT(timingProgress(TimingFunction::EaseInEaseOut, 0.25), 0.25);
  EXPECT_GT(timingProgress(TimingFunction::EaseInEaseOut, 0.75), 0.75);
}

TEST(LayerAnimationTest, ATurnInSpaceIsDrawnAsItsShadowOnTheLayersPlane) {
  const double pi = std::numbers::pi;
  struct Case {
    const char* what;
    Rotation3D turn;
    // What remains of a turn about y is a horizontal scale by the cosine of its angle: -1 at pi, 0
    // at pi / 2. The turn about x does the same vertically, and cos(-pi) is -1 too, so the sign of
    // a half turn does not show.
    AffineTransform flat;
  } cases[] = {
      {"about z: the flat turn", {pi / 3, 0, 0, 1}, AffineTransform::makeRotation(pi / 3)},
      {"about z, axis not of unit length", {pi / 3, 0, 0, 5}, AffineTransform::makeRotation(pi / 3)},
      {"half a turn about y: mirrored left to right", {pi, 0, 1, 0}, AffineTransform::makeScale(-1, 1)},
      {"half a turn about x: upside down", {-pi, 1, 0, 0}, AffineTransform::makeScale(1, -1)},
      {"a quarter turn about y: edge on", {pi / 2, 0, 1, 0}, AffineTransform::makeScale(0, 1)},
      {"no angle", {0, 0.7, 0.3, 0.4}, AffineTransform::identity()},
      {"no axis", {pi, 0, 0, 0}, AffineTransform::identity()},
  };
  for (const Case& c : cases) expectLayerTransformNear(c.turn.flattened(), c.flat, c.what);

  // A slanted axis: the drawn shadow is the rotation matrix's upper block.
  const Rotation3D slanted{150 * pi / 180, 0.7, 0.3, 0.4};
  const AffineTransform flat = slanted.flattened();
  // The axis has length sqrt(0.74), about 0.86, and must be divided by it before it enters the
  // matrix.
  const double n = std::sqrt(0.7 * 0.7 + 0.3 * 0.3 + 0.4 * 0.4);
  const double x = 0.7 / n, y = 0.3 / n, z = 0.4 / n, c = std::cos(slanted.angle), s = std::sin(slanted.angle);
  // The entries go in the order a, b, c, d, so the first two are where the x unit vector lands and
  // the last two where the y unit vector lands. That is why z * s is added in b and subtracted in
  // c; swapping them would turn the other way.
  expectLayerTransformNear(flat, AffineTransform{c + x * x * (1 - c), y * x * (1 - c) + z * s,
                                                 x * y * (1 - c) - z * s, c + y * y * (1 - c), 0, 0},
                           "slanted");
}

TEST(LayerAnimationTest, AGroupScalesAndTurnsAlongItsCurveAndEndsAsTheLayerWas) {
  const double pi = std::numbers::pi;
  LayerAnimation group;
  group.duration = 0.4;
  group.timing = TimingFunction::EaseIn;
  group.animations.push_back(LayerPropertyAnimation::scale(0.3, 1.0));
  // The empty braces are a default Rotation3D, whose angle is 0, so the group unwinds from half a
  // turn to none while it grows.
  group.animations.push_back(LayerPropertyAnimation::rotation({pi, 0, 0, 1}, {}));
  EXPECT_DOUBLE_EQ(group.totalDuration(), 0.4);

  // At the start: 0.3 and half a turn about z.
  expectLayerTransformNear(group.transformAt(0), AffineTransform::makeScale(-0.3, -0.3), "start");
  // Half the time: eased in, less than half the way.
  const double p = timingProgress(TimingFunction::EaseIn, 0.5);
  // With p about 0.3153 the scale is about 0.52 and some 123 degrees of the turn remain. The scale
  // is equal in both directions, so scaling before or after the turn gives the same matrix.
  const AffineTransform half =
      AffineTransform::makeScale(0.3 + 0.7 * p, 0.3 + 0.7 * p).concat(AffineTransform::makeRotation(pi * (1 - p)));
  expectLayerTransformNear(group.transformAt(0.2), half, "half");
  // Over: the layer as it was, and so before the start.
  expectLayerTransformNear(group.transformAt(0.4), AffineTransform::identity(), "end");
  // Before its start the group does not hold its first value, which would be a scale of -0.3 both
  // ways.
  expectLayerTransformNear(group.transformAt(-0.1), AffineTransform::identity(), "before");

  // A turn to none keeps the axis of the turn it comes from.
  const auto back = LayerPropertyAnimation::rotation({pi, 0, 1, 0}, {});
  // A default Rotation3D lies along z, so a y of 1 here can only have been taken over from the
  // other turn.
  EXPECT_EQ(back.toRotation.y, 1);
  expectLayerTransformNear(back.transformAt(0), AffineTransform::makeScale(-1, 1), "from the back");

  // Played twice: the second play starts again.
  group.repeatCount = 2;
  EXPECT_DOUBLE_EQ(group.totalDuration(), 0.8);
  // 0.6 seconds is 0.2 into the second play of 0.4, hence the same transform as `half`.
  expectLayerTransformNear(group.transformAt(0.6), half, "second play");
}

// The count of running animations is shared by all views, so it is cleared on both sides of a
// test; one left over would upset the exact counts checked below. The base fixture is set up first
// and torn down last, so both resets happen while it is in place.
class LayerAnimationViewTest : public KeyWindowTest {
 protected:
  void SetUp() override {
    KeyWindowTest::SetUp();
    View::resetAnimations();
  }
  void TearDown() override {
    View::resetAnimations();
    KeyWindowTest::TearDown();
  }
};

TEST_F(LayerAnimationViewTest, AKeyedAnimationRunsItsTimeThenGoesAndAnotherOfItsKeyReplacesIt) {
  auto view = std::make_shared<View>(Rect(0, 0, 100, 100));
  window->addSubview(view);
  LayerAnimation grow;
  grow.duration = 0.4;
  grow.animations.push_back(LayerPropertyAnimation::scale(0.5, 1.0));
  int stops = 0;
  // The three callbacks add 1, 10 and 100, so the total shows which of them ran and how often.
  addLayerAnimation(*view, "grow", grow, [&] { ++stops; });
  ASSERT_NE(layerAnimationForKey(*view, "grow"), nullptr);
  EXPECT_EQ(layerAnimationKeys(*view), std::vector<std::string>{"grow"});
  EXPECT_EQ(View::runningAnimations(), 1);
  expectLayerTransformNear(presentationTransform(*view), AffineTransform::makeScale(0.5, 0.5), "start");
  // The view's own values do not change.
  EXPECT_TRUE(view->transform().isIdentity());
  EXPECT_EQ(view->frame(), Rect(0, 0, 100, 100));

  // The timing is left at its linear default, so half the time gives 0.5 + 0.5 * 0.5 = 0.75.
  RunLoop::main().advance(0.2);
  expectLayerTransformNear(presentationTransform(*view), AffineTransform::makeScale(0.75, 0.75), "half");
  // Added again under the key: the first never ends, the second runs its own time.
  addLayerAnimation(*view, "grow", grow, [&] { stops += 10; });
  EXPECT_EQ(layerAnimationKeys(*view).size(), 1u);
  // This is the moment the first animation would have ended; its replacement is only half way
  // through.
  RunLoop::main().advance(0.2);
  EXPECT_EQ(stops, 0);
  ASSERT_NE(layerAnimationForKey(*view, "grow"), nullptr);
  RunLoop::main().advance(0.2);
  EXPECT_EQ(stops, 10);
  EXPECT_EQ(layerAnimationForKey(*view, "grow"), nullptr);
  EXPECT_TRUE(presentationTransform(*view).isIdentity());
  EXPECT_EQ(View::runningAnimations(), 0);

  // Removed: gone at once, without its end.
  addLayerAnimation(*view, "grow", grow, [&] { stops += 100; });
  removeLayerAnimation(*view, "grow");
  EXPECT_EQ(layerAnimationForKey(*view, "grow"), nullptr);
  // Runs the clock for the removed animation's whole duration, so a callback still waiting would
  // add its 100.
  RunLoop::main().advance(0.4);
  EXPECT_EQ(stops, 10);
}

TEST_F(LayerAnimationViewTest, AViewThatGoesTakesItsAnimationsWithIt) {
  LayerAnimation grow;
  grow.duration = 0.4;
  grow.animations.push_back(LayerPropertyAnimation::scale(0.5, 1.0));
  bool stopped = false;
  auto view = std::make_shared<View>(Rect(0, 0, 10, 10));
  addLayerAnimation(*view, "grow", grow, [&] { stopped = true; });
  // The view was never added to the window, so this drops its only reference and destroys it with
  // the animation still running.
  view.reset();
  // A new view, perhaps at the same address, has none.
  auto next = std::make_shared<View>(Rect(0, 0, 10, 10));
  EXPECT_TRUE(layerAnimationKeys(*next).empty());
  EXPECT_TRUE(presentationTransform(*next).isIdentity());
  // Passes the time at which the lost animation would have ended, to show that its callback went
  // with the view.
  RunLoop::main().advance(0.4);
  EXPECT_FALSE(stopped);
  EXPECT_EQ(View::runningAnimations(), 0);
}

TEST_F(LayerAnimationViewTest, AFlipFromTheLeftChangesTheContentAtOnceAndTurnsTheBackRound) {
  auto card = std::make_shared<View>(Rect(10, 10, 100, 60));
  window->addSubview(card);
  auto front = std::make_shared<View>(Rect(0, 0, 100, 60));
  auto back = std::make_shared<View>(Rect(0, 0, 100, 60));
  card->addSubview(front);
  card->addSubview(back);
  // Takes the value passed to the completion, so it turns true only when that is called with true.
  bool finished = false;
  transitionWithView(
      card, 0.4, ViewTransition::FlipFromLeft, [&] { card->exchangeSubviews(0, 1); },
      [&](bool done) { finished = done; });
  // The clock has not moved yet, so the exchange must have happened inside the call itself.
  EXPECT_EQ(card->subviews()[0], back);
  EXPECT_EQ(card->subviews()[1], front);
  ASSERT_NE(layerAnimationForKey(*card, kTransitionAnimationKey), nullptr);
  EXPECT_EQ(View::runningAnimations(), 1);
  // Seen from behind at first, edge on half way, upright at the end.
  expectLayerTransformNear(presentationTransform(*card), AffineTransform::makeScale(-1, 1), "start");
  // Half the time is half the progress on this symmetric curve: a quarter turn is left, whose
  // cosine of 0 squeezes the width to nothing.
  RunLoop::main().advance(0.2);
  expectLayerTransformNear(presentationTransform(*card), AffineTransform::makeScale(0, 1), "half");
  EXPECT_FALSE(finished);
  RunLoop::main().advance(0.2);
  EXPECT_TRUE(finished);
  EXPECT_EQ(layerAnimationForKey(*card, kTransitionAnimationKey), nullptr);
  EXPECT_TRUE(presentationTransform(*card).isIdentity());
  EXPECT_EQ(card->frame(), Rect(10, 10, 100, 60));
  EXPECT_EQ(View::runningAnimations(), 0);
}

}  // namespace
}  // namespace kit
