/*
 * Checks affine transforms first by themselves, then on a single view's frame, centre and bounds,
 * and last in a tree of views on a window, where hit tests, point conversion and gestures have to
 * undo the transform. Results that may carry rounding go through helpers with a tolerance of 1e-9,
 * while EXPECT_EQ stands where a value must come out exact. The tree tests share a fixture whose
 * card and button start at fixed places, so the expected points can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "kit/foundation/RunLoop.h"
#include "kit/testing/KeyWindowTest.h"
#include "kit/ui/AffineTransform.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/PanGestureRecognizer.h"
#include "kit/ui/TapGestureRecognizer.h"
#include "kit/ui/View.h"
#include "kit/ui/Window.h"

namespace kit {
namespace {

constexpr double kQuarterTurn = std::numbers::pi / 2;

void expectNear(Point actual, Point expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-9) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-9) << what;
}

void expectNear(const Rect& actual, const Rect& expected, const std::string& what) {
  expectNear(actual.origin, expected.origin, what + " (origin)");
  EXPECT_NEAR(actual.width(), expected.width(), 1e-9) << what;
  EXPECT_NEAR(actual.height(), expected.height(), 1e-9) << what;
}

// --- The transform itself --------------------------------------------------------------------------

TEST(AffineTransformTest, ConcatAppliesTheFirstThenTheSecond) {
  const auto scale = AffineTransform::makeScale(2, 3);
  const auto shift = AffineTransform::makeTranslation(10, -5);
  // (1, 1) is scaled to (2, 3) and then shifted to (12, -2). The other way round it is shifted to
  // (11, -4) and then scaled to (22, -12).
  EXPECT_EQ(scale.concat(shift).apply({1, 1}), (Point{12, -2}));
  EXPECT_EQ(shift.concat(scale).apply({1, 1}), (Point{22, -12}));
  // Clockwise on a y-down screen: right turns into down.
  expectNear(AffineTransform::makeRotation(kQuarterTurn).apply({1, 0}), {0, 1}, "quarter turn");
  EXPECT_TRUE(AffineTransform::identity().isIdentity());
  EXPECT_FALSE(shift.isIdentity());
  EXPECT_TRUE(scale.isScale());
  EXPECT_FALSE(AffineTransform::makeRotation(0.3).isScale());
}

TEST(AffineTransformTest, InvertedUndoesAndASingularTransformStaysAsItIs) {
  // Three different kinds in a row: undoing them in the wrong order would not bring the points
  // back.
  const auto t = AffineTransform::makeRotation(0.7)
                     .concat(AffineTransform::makeScale(0.5, 2))
                     .concat(AffineTransform::makeTranslation(3, 4));
  ASSERT_TRUE(t.isInvertible());
  for (Point p : {Point{0, 0}, Point{12.5, -7}, Point{-100, 40}}) {
    expectNear(t.inverted().apply(t.apply(p)), p, "round trip");
  }
  // A horizontal scale of zero throws x away, so there is nothing to go back to. inverted() then
  // returns the transform itself, and a caller who needs a real inverse has to ask isInvertible()
  // first.
  const auto flat = AffineTransform::makeScale(0, 1);
  EXPECT_FALSE(flat.isInvertible());
  EXPECT_EQ(flat.inverted(), flat);
}

TEST(AffineTransformTest, AppliedToARectGivesItsBoundingBox) {
  // The turn takes (x, y) to (-y, x), so the corner (20, 10) lands on (-10, 20) and the box
  // reaches left of the origin.
  expectNear(AffineTransform::makeRotation(kQuarterTurn).apply(Rect(0, 0, 20, 10)), Rect(-10, 0, 10, 20), "turned");
  // The x range 1 to 4 becomes -2 to -8; the box starts at the smaller end and its width stays
  // positive.
  EXPECT_EQ(AffineTransform::makeScale(-2, 1).apply(Rect(1, 1, 3, 4)), Rect(-8, 1, 6, 4));
}

// --- A view's geometry ----------------------------------------------------------------------------

// The frame is what the transformed bounds cover, about the centre; centre and
// bounds do not move.
TEST(ViewTransformTest, FrameIsTheBoundingBoxOfTheTransformedBounds) {
  // Half of that width, about 56.57, since the expected frame is measured out from the centre on
  // both sides.
  const double half = std::sqrt(2.0) * 80 / 2;  // a 100 × 60 view turned by 45°: (100 + 60) / √2 wide
  struct Case {
    const char* name;
    AffineTransform transform;
    Rect frame;
  };
  // The view's centre is (60, 50). At half size it is 50 × 30, so the frame starts at (60 - 25, 50
  // - 15) = (35, 35); turned by a quarter it is 60 × 100 and starts at (30, 0).
  const Case cases[] = {
      {"half size", AffineTransform::makeScale(0.5, 0.5), Rect(35, 35, 50, 30)},
      {"twice as wide", AffineTransform::makeScale(2, 1), Rect(-40, 20, 200, 60)},
      {"mirrored", AffineTransform::makeScale(-1, 1), Rect(10, 20, 100, 60)},
      {"quarter turn", AffineTransform::makeRotation(kQuarterTurn), Rect(30, 0, 60, 100)},
      {"eighth turn", AffineTransform::makeRotation(kQuarterTurn / 2), Rect(60 - half, 50 - half, 2 * half, 2 * half)},
      {"shifted", AffineTransform::makeTranslation(5, -7), Rect(15, 13, 100, 60)},
      {"shrunk and shifted", AffineTransform::makeScale(0.5, 0.5).concat(AffineTransform::makeTranslation(100, 0)),
       Rect(135, 35, 50, 30)},
  };
  for (const Case& c : cases) {
    View view(Rect(10, 20, 100, 60));
    view.setTransform(c.transform);
    EXPECT_EQ(view.transform(), c.transform) << c.name;
    expectNear(view.frame(), c.frame, c.name);
    // Even a shift leaves the centre alone: it tells where the view is placed before the
    // transform.
    EXPECT_EQ(view.center(), (Point{60, 50})) << c.name;
    EXPECT_EQ(view.bounds(), Rect(0, 0, 100, 60)) << c.name;
  }
}

TEST(ViewTransformTest, SetFrameUnderATransformLandsTheFrameThereAndScalesOnlyForAPlainScale) {
  View scaled(Rect(0, 0, 100, 60));
  scaled.setTransform(AffineTransform::makeScale(0.5, 0.25));
  scaled.setFrame(Rect(10, 10, 40, 30));
  EXPECT_EQ(scaled.frame(), Rect(10, 10, 40, 30));
  // 40 / 0.5 = 80 and 30 / 0.25 = 120: the bounds grow until the scaled view fills the frame asked
  // for.
  EXPECT_EQ(scaled.bounds().size, (Size{80, 120}));
  EXPECT_EQ(scaled.center(), (Point{30, 25}));

  View shifted(Rect(0, 0, 100, 60));
  shifted.setTransform(AffineTransform::makeTranslation(20, 0));
  shifted.setFrame(Rect(0, 0, 100, 60));
  EXPECT_EQ(shifted.frame(), Rect(0, 0, 100, 60));
  // The middle of the frame asked for is (50, 30), and the shift supplies 20 of that x, so the
  // centre has to be at 30.
  EXPECT_EQ(shifted.center(), (Point{30, 30}));

  // Turned: only the centre follows; the size stays.
  View turned(Rect(0, 0, 100, 60));
  turned.setTransform(AffineTransform::makeRotation(kQuarterTurn));
  turned.setFrame(Rect(0, 0, 10, 10));
  EXPECT_EQ(turned.center(), (Point{5, 5}));
  // The view does not cover the frame asked for: about (5, 5) it still spans 60 × 100 when turned.
  EXPECT_EQ(turned.bounds().size, (Size{100, 60}));
}

TEST(ViewTransformTest, ATransformNeitherResizesNorLaysOutAndIdentityRestoresTheFrameExactly) {
  // Sizes that binary fractions cannot hold exactly, so a frame worked out again from centre and
  // bounds could differ in its last digit.
  auto parent = std::make_shared<View>(Rect(0.1, 0.7, 300.3, 200.9));
  auto fill = std::make_shared<View>(Rect(0, 0, 300.3, 200.9));
  fill->setAutoresizingMask(autoresizing::FlexibleWidth | autoresizing::FlexibleHeight);
  parent->addSubview(fill);
  parent->layoutIfNeeded();
  const Rect before = parent->frame();

  parent->setTransform(AffineTransform::makeScale(0.8, 0.8).concat(AffineTransform::makeRotation(0.3)));
  EXPECT_FALSE(parent->needsLayout());
  EXPECT_FALSE(fill->needsLayout());
  // The parent's bounds stay as they were, so autoresizing has no change of size to follow.
  EXPECT_EQ(fill->frame(), Rect(0, 0, 300.3, 200.9));
  parent->setTransform(AffineTransform::identity());
  EXPECT_EQ(parent->frame(), before);
  // And the frame is set as it always was.
  parent->setFrame(Rect(0.3, 0.6, 100.1, 50.2));
  EXPECT_EQ(parent->frame(), Rect(0.3, 0.6, 100.1, 50.2));
}

TEST(ViewTransformTest, ATransformChangedInAnAnimationIsSetAtOnceAndTheAnimationEndsOnTheClock) {
  // The run loop and the animations are shared between tests, so anything left by an earlier one
  // is dropped first.
  RunLoop::main().reset();
  View::resetAnimations();
  View view(Rect(0, 0, 100, 100));
  bool finished = false;
  View::animate(
      0.2, [&] { view.setTransform(AffineTransform::makeScale(0.8, 0.8)); }, [&](bool done) { finished = done; });
  // 80 × 80 about the centre (50, 50), there as soon as animate returns; the completion waits for
  // the clock to reach 0.2 s.
  EXPECT_EQ(view.frame(), Rect(10, 10, 80, 80));
  EXPECT_FALSE(finished);
  RunLoop::main().advance(0.2);
  EXPECT_TRUE(finished);
}

// --- Points between views and touches ----------------------------------------------------------------

// A 200 × 100 card centred at (160, 150) with a button in its top-left corner,
// transformed about the card's centre.
class TransformedTreeTest : public KeyWindowTest {
 protected:
  void SetUp() override {
    KeyWindowTest::SetUp();
    card->addSubview(button);
    window->addSubview(card);
    window->addSubview(other);
  }

  // Made before SetUp runs, which then just joins them. The last view has no transform and serves
  // as a second place to convert to and from.
  std::shared_ptr<View> card = std::make_shared<View>(Rect(60, 100, 200, 100));
  std::shared_ptr<Button> button = std::make_shared<Button>(Rect(0, 0, 40, 20));
  std::shared_ptr<View> other = std::make_shared<View>(Rect(0, 400, 100, 100));
};

TEST_F(TransformedTreeTest, HitTestingAndConversionGoThroughTheTransform) {
  const auto half = AffineTransform::makeScale(0.5, 0.5);
  const auto turned = AffineTransform::makeRotation(kQuarterTurn);
  struct Case {
    const char* name;
    AffineTransform transform;
    Point inWindow;
    std::shared_ptr<View> hit;
    Point inHit;
  };
  // Halved, the card covers (110, 125)–(210, 175) and the button (110, 125)–(130, 135).
  // Turned clockwise, the card covers (110, 50)–(210, 250) and the button
  // (190, 50)–(210, 90).
  const Case cases[] = {
      {"halved: the button", half, {115, 130}, button, {10, 10}},
      {"halved: the card", half, {200, 170}, card, {180, 90}},
      {"halved: where the card was", half, {70, 110}, window, {70, 110}},
      {"turned: the button", turned, {200, 60}, button, {10, 10}},
      {"turned: the card", turned, {150, 240}, card, {190, 60}},
      {"turned: where the card was", turned, {100, 130}, window, {100, 130}},
      {"untransformed: the button", AffineTransform::identity(), {70, 105}, button, {10, 5}},
  };
  // For the turned card, (200, 60) is (40, -90) from the centre (160, 150). Turned back that is
  // (-90, -40), and added to the card's own middle (100, 50) it gives (10, 10).
  for (const Case& c : cases) {
    card->setTransform(c.transform);
    EXPECT_EQ(window->hitTest(c.inWindow), c.hit) << c.name;
    expectNear(c.hit->convertFromWindow(c.inWindow), c.inHit, c.name);
    expectNear(c.hit->convertToWindow(c.inHit), c.inWindow, c.name);
    // Between two views, both ways.
    const Point inOther{c.inWindow.x, c.inWindow.y - 400};
    expectNear(c.hit->convertPoint(c.inHit, other.get()), inOther, c.name);
    expectNear(c.hit->convertPointFrom(inOther, other.get()), c.inHit, c.name);
    expectNear(other->convertPoint(inOther, c.hit.get()), c.inHit, c.name);
  }
}

TEST_F(TransformedTreeTest, ConvertedRectsAreBoundingBoxesAndNestedTransformsCompose) {
  card->setTransform(AffineTransform::makeScale(0.5, 0.5));
  expectNear(button->convertRect(button->bounds(), nullptr), Rect(110, 125, 20, 10), "halved");
  card->setTransform(AffineTransform::makeRotation(kQuarterTurn));
  expectNear(button->convertRect(button->bounds(), nullptr), Rect(190, 50, 20, 40), "turned");
  expectNear(button->convertRect(button->bounds(), other.get()), Rect(190, -350, 20, 40), "turned, into a view");

  // Doubling the button inside the halved card gives it its own size on screen.
  card->setTransform(AffineTransform::makeScale(0.5, 0.5));
  // The button scales about its own centre, which lies at (120, 130) in the window, so at 40 × 20
  // it starts at (100, 120), partly outside the card. The point tested below is inside both.
  button->setTransform(AffineTransform::makeScale(2, 2));
  expectNear(button->convertRect(button->bounds(), nullptr), Rect(100, 120, 40, 20), "undone");
  EXPECT_EQ(window->hitTest({130, 135}), button);
  expectNear(button->convertFromWindow({130, 135}), {30, 15}, "undone");
}

TEST_F(TransformedTreeTest, WithoutTransformsConversionIsExactlyTheFramesArithmetic) {
  card->setFrame(Rect(0.1, 100.3, 200.7, 100));
  // A bounds origin away from zero, as in a scrolled view: conversion takes it off before adding
  // the frame's origin.
  card->setBounds(Rect(0.2, 7.9, 200.7, 100));
  // A transform set and taken back must leave no trace in the arithmetic.
  card->setTransform(AffineTransform::makeScale(3, 3));
  card->setTransform(AffineTransform::identity());
  const Point p{3.3, 4.4};
  const Rect f = card->frame();
  const Point expected{p.x - 0.2 + f.origin.x, p.y - 7.9 + f.origin.y};
  EXPECT_EQ(card->convertToWindow(p), expected);
  EXPECT_EQ(card->convertRect(Rect(p, Size{5.5, 6.6}), nullptr), Rect(expected, Size{5.5, 6.6}));
}

TEST_F(TransformedTreeTest, ASquashedViewTakesNoTouchesAndNoPointMapsIntoIt) {
  // Squashed flat, the card has no inverse, so no window point belongs to one place in it. The
  // conversion answers NaN, even for the button inside, and the hit test falls through to the
  // window.
  card->setTransform(AffineTransform::makeScale(0, 1));
  EXPECT_EQ(card->frame().width(), 0);
  EXPECT_EQ(window->hitTest({160, 150}), window);
  EXPECT_TRUE(std::isnan(button->convertFromWindow({160, 150}).x));
}

TEST_F(TransformedTreeTest, TouchesAndGesturesReportPlacesInTheTransformedView) {
  card->setTransform(AffineTransform::makeScale(0.5, 0.5));
  int pressed = 0;
  button->addAction(controlEvent::TouchUpInside, [&](Control&) { ++pressed; });
  ASSERT_TRUE(window->sendTap({115, 130}));
  EXPECT_EQ(pressed, 1);

  Point tapped;
  card->addGestureRecognizer(std::make_shared<TapGestureRecognizer>(
      [&](GestureRecognizer& recognizer) { tapped = recognizer.locationInView(card.get()); }));
  // (90, 45) on screen from the card's corner, doubled to (180, 90) in its own points.
  ASSERT_TRUE(window->sendTap({200, 170}));
  expectNear(tapped, {180, 90}, "tap");

  // A finger moving 30 points across the screen moves 60 in the halved card.
  Point moved;
  auto pan = std::make_shared<PanGestureRecognizer>([&](GestureRecognizer& recognizer) {
    if (recognizer.state() == GestureState::Ended) moved = static_cast<PanGestureRecognizer&>(recognizer).translation();
  });
  card->addGestureRecognizer(pan);
  ASSERT_TRUE(window->sendPan({200, 170}, {30, -10}, 3));
  expectNear(moved, {60, -20}, "pan");
}

}  // namespace
}  // namespace kit
