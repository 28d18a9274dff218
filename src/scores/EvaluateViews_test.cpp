// The evaluation charts on their own: what a ring draws for a share, with and without
// its detail; the strip's pages, their places and captions, built once per list; and
// the gestures each reports (or not, without a delegate).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "classes/ClassDetailView.h"
#include "kit/foundation/Config.h"
#include "kit/testing/KeyWindowTest.h"
#include "kit/testing/UIDriver.h"
#include "scores/EvaluateCircleView.h"
#include "scores/EvaluateTotalView.h"

namespace hl {
namespace {

constexpr double kEvaluatePi = std::numbers::pi;

// Keeps the reports in the order they arrive. As the strip's delegate type derives from the
// ring's, one recorder can listen to a strip or to a single ring.
class EvaluateGestureRecorder : public EvaluateTotalViewDelegate {
 public:
  void OnShowNewComment(int direction) override { swipes.push_back(direction); }
  void OnShowCommentInfo(int tag) override { taps.push_back(tag); }
  std::vector<int> swipes;
  std::vector<int> taps;
};

// Builds a record in the form the strip reads: the day and four choices, where 1 is positive and 0
// is not.
kit::Json evaluateRecord(const char* date, int t1, int t2, int t3, int t4) {
  return {{"date", date}, {"t1", t1}, {"t2", t2}, {"t3", t3}, {"t4", t4}};
}

// Draws into a recorder instead of onto a screen and checks the recorded calls by kind: the discs,
// the sector, the shadow changes and the texts.
TEST(EvaluateCircleViewTest, ARingDrawsTheShareFromTheTopWithItsCentreAndText) {
  struct Case {
    float p;
    bool detail;
    // Where the blue sector ends, in radians.
    double endAngle;
    const char* text;
    double fontSize;
  };
  // The end angle is 2π × p / 100 - π/2: 25 gives 0, and 62.5 gives 1.25π - 0.5π = 0.75π. At 0 the
  // sector spans the whole circle, and at 100 it ends where it starts. The text drops the
  // fraction, so 62.5 reads "62%". The font is 24 with the detail, otherwise 14 for exactly 100
  // and 18 for the rest.
  const Case cases[] = {
      {0, false, -kEvaluatePi / 2, "0%", 18},       {0, true, -kEvaluatePi / 2, "0%", 24},
      {25, false, 0, "25%", 18},                    {62.5f, false, 0.75 * kEvaluatePi, "62%", 18},
      {100, false, 1.5 * kEvaluatePi, "100%", 14},  {100, true, 1.5 * kEvaluatePi, "100%", 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p << (c.detail ? " with detail" : ""));
    // The sizes the rings have in use: 190 in the strip and 80 on the evaluation screen.
    const double side = c.detail ? 190 : 80;
    EvaluateCircleView ring(kit::Rect(0, 0, side, side), "", 0, c.p, c.detail);
    kit::DrawingRecorder recorder;
    ring.draw(recorder, ring.bounds());

    ASSERT_EQ(recorder.all<kit::DrawingRecorder::Cleared>().size(), 1u);
    const auto ellipses = recorder.all<kit::DrawingRecorder::Ellipse>();
    // The order matters, since later shapes cover earlier ones: the yellow disc has to come first
    // and the white centre second.
    ASSERT_EQ(ellipses.size(), 2u);
    EXPECT_EQ(ellipses[0].rect, kit::Rect(0, 0, side, side));
    EXPECT_EQ(ellipses[0].color, kit::Color::rgba(1, 1, 0));
    EXPECT_EQ(ellipses[1].rect, kit::Rect(side / 4, side / 4, side / 2, side / 2));
    EXPECT_EQ(ellipses[1].color, kit::Color::whiteColor());

    // The blue rest: centre, arc from the top through decreasing angles, back.
    const auto sectors = recorder.all<kit::DrawingRecorder::FilledPath>();
    ASSERT_EQ(sectors.size(), 1u);
    EXPECT_EQ(sectors[0].color, kit::Color::rgb255(144, 198, 222));
    const auto& elements = sectors[0].path.elements();
    ASSERT_EQ(elements.size(), 3u);
    EXPECT_EQ(elements[0].kind, kit::Path::Kind::Move);
    EXPECT_EQ(elements[0].point, (kit::Point{side / 2, side / 2}));
    EXPECT_EQ(elements[1].kind, kit::Path::Kind::Arc);
    EXPECT_EQ(elements[1].radius, side / 2);
    EXPECT_DOUBLE_EQ(elements[1].startAngle, 1.5 * kEvaluatePi);
    // Compared with a tolerance, because the ring and the table reach the angle by different
    // floating-point steps.
    EXPECT_NEAR(elements[1].endAngle, c.endAngle, 1e-9);
    EXPECT_FALSE(elements[1].clockwise);
    EXPECT_EQ(elements[2].kind, kit::Path::Kind::Close);

    // The shadow only under the white disc.
    const auto shadows = recorder.all<kit::DrawingRecorder::ShadowChange>();
    // One change switches the shadow on and one switches it off again, so it does not reach the
    // texts.
    ASSERT_EQ(shadows.size(), 2u);
    EXPECT_TRUE(shadows[0].on);
    EXPECT_EQ(shadows[0].shadow.offset, (kit::Size{0, 5}));
    EXPECT_EQ(shadows[0].shadow.blur, 5);
    EXPECT_FALSE(shadows[1].on);

    const auto texts = recorder.all<kit::DrawingRecorder::Text>();
    // The link text is drawn only with the detail, after the percentage.
    ASSERT_EQ(texts.size(), c.detail ? 2u : 1u);
    EXPECT_EQ(texts[0].string, c.text);
    EXPECT_EQ(texts[0].font, kit::Font::system(c.fontSize));
    EXPECT_EQ(texts[0].color, kit::Color::rgba(1, 0, 0));
    // For a side of 80 this is a box of 40 by 40 at (20, 30).
    EXPECT_EQ(texts[0].rect, kit::Rect(side / 4, 0.375 * side, side / 2, side / 2));
    EXPECT_EQ(texts[0].layout.alignment, kit::TextAlignment::Center);
    if (c.detail) {
      EXPECT_EQ(texts[1].string, "详情");
      EXPECT_EQ(texts[1].font, kit::Font::system(19));
      // For a side of 190 the link starts at (75.5, 107.5), below and to the right of the
      // percentage's origin.
      EXPECT_EQ(texts[1].rect.origin, (kit::Point{side / 4 + 28, side / 4 + 60}));
      EXPECT_EQ(texts[1].rect.width(), 80);
    }
  }
}

// The setter only stores the share. The test calls draw itself, so it does not need the
// setNeedsDisplay that a ring on screen does.
TEST(EvaluateCircleViewTest, ANewShareIsDrawnOnTheNextDrawing) {
  EvaluateCircleView ring(kit::Rect(0, 0, 80, 80), "", 0, 100, false);
  ring.setM_posivitePercent(75);
  kit::DrawingRecorder recorder;
  ring.draw(recorder, ring.bounds());
  EXPECT_EQ(recorder.all<kit::DrawingRecorder::Text>().at(0).string, "75%");
}

class EvaluateTotalViewTest : public kit::KeyWindowTest {
 protected:
  // Undoes the screen height that one test sets; otherwise the tests after it could be laid out
  // for a screen of 480.
  void TearDown() override {
    kit::Config::shared().reset();
    kit::KeyWindowTest::TearDown();
  }
};

TEST_F(EvaluateTotalViewTest, ThreeRecordsMakeThreePagesOpeningOnTheLastOnceHoweverOftenItDraws) {
  auto strip = std::make_shared<EvaluateTotalView>(
      kit::Rect(0, 100, 320, 300), kit::Json::array({evaluateRecord("2026-12-01 16:00:00", 1, 1, 1, 1),
                                                     evaluateRecord("2026-12-02 16:00:00", 1, 1, 1, 0),
                                                     evaluateRecord("2026-3-1", 0, 0, 0, 0)}));
  window->addSubview(strip);
  // The constructor sets the content width from the list, 3 × 320, before a single page exists.
  EXPECT_EQ(strip->contentSize().width, 960);
  // The first call builds the pages. The second call and the layout pass find them built and
  // change nothing.
  strip->drawRect();
  strip->drawRect();
  window->layoutPass();
  ASSERT_EQ(strip->charts().size(), 3u);
  ASSERT_EQ(strip->captions().size(), 3u);
  // Counts the rings among the subviews and not only in charts(), so a leftover ring that the
  // strip no longer lists would be noticed.
  int charts = 0;
  for (const auto& view : strip->subviews()) charts += dynamic_cast<EvaluateCircleView*>(view.get()) != nullptr;
  EXPECT_EQ(charts, 3);
  // A margin of (320 - 190) / 2 = 65 on each page, plus 320 for every page before it.
  const double xs[] = {65, 385, 705};
  // Four, three and none of four choices positive.
  const float shares[] = {100, 75, 0};
  const char* captions[] = {"2026-12-01", "2026-12-02", "2026-3-1"};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(strip->charts()[i]->frame(), kit::Rect(xs[i], 0, 190, 190));
    EXPECT_EQ(strip->charts()[i]->tag(), static_cast<int>(i));
    EXPECT_EQ(strip->charts()[i]->m_posivitePercent(), shares[i]);
    EXPECT_TRUE(strip->charts()[i]->m_isNeedShowDetail());
    EXPECT_EQ(strip->captions()[i]->frame(), kit::Rect(320.0 * static_cast<double>(i) + 20, 0, 110, 20));
    EXPECT_EQ(strip->captions()[i]->text(), captions[i]);  // a short date shows whole
  }
  // The last of three pages starts at 2 × 320.
  EXPECT_EQ(strip->contentOffset(), (kit::Point{640, 0}));

  // A tap on the second ring reports its place; without a delegate nothing is told.
  auto recorder = std::make_shared<EvaluateGestureRecorder>();
  strip->setM_delegate(recorder);
  kit::UIDriver driver(window);
  // The strip opens on the third page, so the second ring has to be brought into view before it
  // can be tapped.
  ASSERT_TRUE(driver.scrollTo(strip, {320, 0}));  // back a page to the second ring
  ASSERT_TRUE(driver.tap(strip->charts()[1]));
  EXPECT_EQ(recorder->taps, std::vector<int>{1});

  // A new list replaces the pages.
  strip->setM_arrEvaluate(kit::Json::array({evaluateRecord("2026-12-03", 1, 0, 1, 0)}));
  // setM_arrEvaluate only marks the pages as outdated; this pass removes the old three and builds
  // the new one.
  window->layoutPass();
  ASSERT_EQ(strip->charts().size(), 1u);
  // Two of the four choices are positive.
  EXPECT_EQ(strip->charts()[0]->m_posivitePercent(), 50);
  // With one page left, the last page is also the first, so the offset returns from 320 to 0.
  EXPECT_EQ(strip->contentOffset(), (kit::Point{0, 0}));
}

TEST_F(EvaluateTotalViewTest, OnAShortScreenTheRingsAre175) {
  // Has to be set before drawRect, which asks for the screen height when it sizes the rings.
  kit::Config::shared().set("device.screenHeight", 480);
  auto strip = std::make_shared<EvaluateTotalView>(kit::Rect(0, 0, 320, 300),
                                                   kit::Json::array({evaluateRecord("2026-12-01", 1, 1, 1, 1)}));
  // Called directly, since the strip is in no window here and gets no layout pass from one.
  strip->drawRect();
  ASSERT_EQ(strip->charts().size(), 1u);
  // The narrower ring leaves a margin of (320 - 175) / 2 = 72.5.
  EXPECT_EQ(strip->charts()[0]->frame(), kit::Rect(72.5, 0, 175, 175));
}

TEST_F(EvaluateTotalViewTest, WithoutRecordsThereIsNothingAndNoOffset) {
  // Null, an empty list, and a single record outside a list. The last one is a valid record but
  // still counts as no list, so it makes no page.
  for (const kit::Json& none : {kit::Json(nullptr), kit::Json::array(), kit::Json{{"date", "2026-12-01"}}}) {
    auto strip = std::make_shared<EvaluateTotalView>(kit::Rect(0, 0, 320, 300), none);
    window->addSubview(strip);
    strip->drawRect();
    EXPECT_TRUE(strip->charts().empty());
    EXPECT_TRUE(strip->subviews().empty() || strip->captions().empty());
    EXPECT_EQ(strip->contentOffset(), (kit::Point{0, 0}));
    // Taken out again so that the strips of the three rounds do not pile up in the window.
    strip->removeFromSuperview();
  }
}

// Covers both levels: a ring inside a strip, which reports through the strip, and a ring with a
// delegate of its own.
TEST_F(EvaluateTotalViewTest, ASwipeOnARingIsReportedOnlyToADelegate) {
  auto strip = std::make_shared<EvaluateTotalView>(
      kit::Rect(0, 0, 320, 300), kit::Json::array({evaluateRecord("2026-12-01", 1, 1, 1, 1)}));
  window->addSubview(strip);
  window->layoutPass();
  ASSERT_EQ(strip->charts().size(), 1u);
  kit::UIDriver driver(window);
  // No delegate: the swipe and the touch go nowhere, and nothing breaks.
  EXPECT_TRUE(driver.swipe(strip->charts()[0], kit::swipe::Left));
  auto recorder = std::make_shared<EvaluateGestureRecorder>();
  strip->setM_delegate(recorder);
  EXPECT_TRUE(driver.swipe(strip->charts()[0], kit::swipe::Left));
  EXPECT_TRUE(driver.swipe(strip->charts()[0], kit::swipe::Right));
  // Holds just the two swipes made after the delegate was set; the earlier one was not kept for
  // later.
  EXPECT_EQ(recorder->swipes, (std::vector<int>{static_cast<int>(kit::swipe::Left), static_cast<int>(kit::swipe::Right)}));
  EXPECT_TRUE(driver.tap(strip->charts()[0]));
  // The tag is the ring's place in the strip, 0 for the only one.
  EXPECT_EQ(recorder->taps, std::vector<int>{0});

  // A ring on its own tells its own delegate; once that is taken away it ignores both.
  auto ring = std::make_shared<EvaluateCircleView>(kit::Rect(0, 320, 80, 80), "", 0, 100, false);
  // A tag that no ring of the strip has, so a report cannot be mistaken for one of the strip's.
  // The ring also sits at y = 320, below the strip's 300 points, so the gestures do not land on
  // the strip.
  ring->setTag(7);
  window->addSubview(ring);
  auto own = std::make_shared<EvaluateGestureRecorder>();
  ring->setM_delegate(own);
  EXPECT_TRUE(driver.swipe(ring, kit::swipe::Right));
  EXPECT_TRUE(driver.tap(ring));
  EXPECT_EQ(own->swipes, std::vector<int>{static_cast<int>(kit::swipe::Right)});
  EXPECT_EQ(own->taps, std::vector<int>{7});
  // An empty weak pointer: locking it gives null, which the ring treats as having no delegate.
  ring->setM_delegate({});
  EXPECT_TRUE(driver.swipe(ring, kit::swipe::Right));
  EXPECT_TRUE(driver.tap(ring));
  // Still the counts from before the delegate was removed.
  EXPECT_EQ(own->swipes.size(), 1u);
  EXPECT_EQ(own->taps.size(), 1u);
  // The strip's delegate hears nothing of a ring that is not the strip's.
  EXPECT_EQ(recorder->swipes.size(), 2u);
  EXPECT_EQ(recorder->taps.size(), 1u);
}

// The class page's header passes the strip's gestures on, and moves its page control.
TEST_F(EvaluateTotalViewTest, TheClassHeaderPassesTheTagAndTheSwipeOn) {
  // Records what leaves the header, so the test sees the whole way from the strip through the
  // header to the header's delegate.
  class HeaderRecorder : public ClassDetailViewDelegate {
   public:
    void OnShowNewComment(int direction) override { swipes.push_back(direction); }
    void OnShowCommentInfo(int tag) override { taps.push_back(tag); }
    std::vector<int> swipes, taps;
  };
  ADTIMGroup group;
  group.m_strGroupId = "1";
  auto header = ClassDetailView::initWithFrame(kit::Rect(0, 0, 320, 500), group);
  auto recorder = std::make_shared<HeaderRecorder>();
  header->m_delegate = recorder;
  // Calls the strip's own handlers in place of real gestures, as a ring would, so the header needs
  // neither a window nor records.
  header->m_evaAllView()->OnShowCommentInfo(2);
  header->m_evaAllView()->OnShowNewComment(static_cast<int>(kit::swipe::Right));
  // The tag arrives unchanged, although no ring with that tag was touched.
  EXPECT_EQ(recorder->taps, std::vector<int>{2});
  EXPECT_EQ(recorder->swipes, std::vector<int>{static_cast<int>(kit::swipe::Right)});
  EXPECT_EQ(header->m_page()->currentPage(), 2);  // from the last of four, one back
}

}  // namespace
}  // namespace hl
