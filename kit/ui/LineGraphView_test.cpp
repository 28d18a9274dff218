/*
 * Checks the chart's layout against worked-out frames, and the growth of its stroke against the
 * run loop's manual clock. A fixture builds a chart over a one-line source and draws it at once,
 * so a line's time starts when the fixture is made and each test then advances the clock from
 * there. What draw() strokes is read back from a DrawingRecorder, while labels, dots and guides
 * are inspected as subviews.
 */
#include "kit/ui/LineGraphView.h"

#include <gtest/gtest.h>

#include <utility>

#include "kit/foundation/RunLoop.h"

namespace kit {
namespace {

// One line of the values given, labelled "L0", "L1", ...
class LineGraphTestSource : public LineGraphDataSource {
 public:
  explicit LineGraphTestSource(std::vector<double> values, std::optional<double> duration = std::nullopt)
      : m_values(std::move(values)), m_duration(duration) {}
  int numberOfLines() override { return 1; }
  std::vector<double> valuesForLineAtIndex(int) override { return m_values; }
  std::optional<Color> colorForLineAtIndex(int) override { return Color::rgb255(0x1A, 0xBC, 0x9C); }
  std::optional<double> animationDurationForLineAtIndex(int) override { return m_duration; }
  std::string titleForLineAtIndex(int index) override { return "L" + std::to_string(index); }

 private:
  std::vector<double> m_values;
  std::optional<double> m_duration;
};

struct LineGraphFixture {
  // Held here because the graph keeps only a weak reference; without it the source would be gone
  // before a later drawGraph().
  std::shared_ptr<LineGraphTestSource> source;
  std::shared_ptr<LineGraphView> graph;

  explicit LineGraphFixture(std::vector<double> values, std::optional<double> duration = std::nullopt) {
    // The size must be read before the values are moved into the source on the next line.
    const double n = static_cast<double>(values.size());
    source = std::make_shared<LineGraphTestSource>(std::move(values), duration);
    // Each value adds 40 to the width: one gives 140, eight give 420.
    graph = std::make_shared<LineGraphView>(Rect(0, 0, 100 + 40 * n, 200));
    graph->setDataSource(source);
    graph->drawGraph();
  }
};

TEST(LineGraphViewTest, OneExamStandsSixtyPointsInWithItsLabelDotAndGuide) {
  LineGraphFixture one({50});
  EXPECT_EQ(one.graph->frame().width(), 140);
  ASSERT_EQ(one.graph->labels().size(), 1u);
  // The point is at x = 60 and, for 50 on the scale, y = 12 + 156 / 2 = 90. The label is centred
  // on that x, from 40 to 80, and fills the bottom 12 points; the dot starts 2 left of and 2 above
  // the point.
  EXPECT_EQ(one.graph->labels()[0]->frame(), Rect(40, 188, 40, 12));
  EXPECT_EQ(one.graph->labels()[0]->text(), "L0");
  ASSERT_EQ(one.graph->dots().size(), 1u);
  EXPECT_EQ(one.graph->dots()[0]->frame(), Rect(58, 88, 5, 5));
  EXPECT_EQ(one.graph->dots()[0]->cornerRadius(), 2.5);
  ASSERT_EQ(one.graph->guides().size(), 1u);
  EXPECT_EQ(one.graph->guides()[0]->frame(), Rect(60, 12, 0.5, 154));

  // A single point has no segment to stroke, however long the clock runs.
  RunLoop::main().advance(2);
  DrawingRecorder recorder;
  one.graph->draw(recorder, one.graph->bounds());
  EXPECT_TRUE(recorder.all<DrawingRecorder::StrokedPath>().empty());
}

TEST(LineGraphViewTest, EightExamsSpreadOverFourHundredAndTwentyPoints) {
  LineGraphFixture eight({100, 0, 120, 50, 50, 50, 50, 50});
  EXPECT_EQ(eight.graph->frame().width(), 420);
  ASSERT_EQ(eight.graph->dots().size(), 8u);
  ASSERT_EQ(eight.graph->labels().size(), 8u);
  // x(i) = 60 + i × 350 / 8
  for (int i = 0; i < 8; ++i) {
    // The step of 43.75 is exact in binary, so the frames can be compared without a tolerance.
    const double x = 60 + i * 350.0 / 8;
    EXPECT_EQ(eight.graph->labels()[static_cast<std::size_t>(i)]->frame(), Rect(x - 20, 188, 40, 12)) << i;
    EXPECT_EQ(eight.graph->guides()[static_cast<std::size_t>(i)]->frame(), Rect(x, 12, 0.5, 154)) << i;
    EXPECT_EQ(eight.graph->dots()[static_cast<std::size_t>(i)]->frame().x(), x - 2) << i;
  }
  // 100 on the top scale line, 0 on the bottom one, 120 above the bounds (clipped).
  const auto& points = eight.graph->lines()[0].points;
  EXPECT_EQ(points[0].y, 12);
  EXPECT_EQ(points[1].y, 168);
  EXPECT_LT(points[2].y, 0);
  // 120 lies a fifth of the 156-point scale above its top line, at about -19.2.
  EXPECT_DOUBLE_EQ(points[2].y, 12 - 156 * 0.2);
  EXPECT_TRUE(eight.graph->clipsToBounds());
  // Dot then guide, point by point, all above the line drawn by the view itself.
  const auto& subviews = eight.graph->subviews();
  const auto dotAt = std::find(subviews.begin(), subviews.end(), eight.graph->dots()[3]);
  ASSERT_NE(dotAt, subviews.end());
  // Subviews are in the order they were added, so a dot's own guide comes straight after it.
  EXPECT_EQ(*(dotAt + 1), eight.graph->guides()[3]);
}

TEST(LineGraphViewTest, ResetTakesAwayLinesLabelsDotsAndGuides) {
  LineGraphFixture graph({10, 20, 30});
  // Three points give three labels, three dots and three guides.
  ASSERT_EQ(graph.graph->subviews().size(), 9u);
  graph.graph->reset();
  EXPECT_TRUE(graph.graph->subviews().empty());
  EXPECT_TRUE(graph.graph->lines().empty());
  // Drawing again does not pile up a second set.
  graph.graph->drawGraph();
  // The second call finds the first one's views in place and must clear them itself, or there
  // would be 18.
  graph.graph->drawGraph();
  EXPECT_EQ(graph.graph->subviews().size(), 9u);
}

TEST(LineGraphViewTest, TheStrokeGrowsEasedInAndOutOverTheLinesDuration) {
  LineGraphFixture graph({0, 100}, 2.0);
  // Measures straight from the first path element to the last, which equals the stroked length
  // only because this line has a single segment. With nothing stroked it gives 0.
  const auto strokedLength = [&graph] {
    DrawingRecorder recorder;
    graph.graph->draw(recorder, graph.graph->bounds());
    const auto strokes = recorder.all<DrawingRecorder::StrokedPath>();
    if (strokes.empty()) return 0.0;
    EXPECT_EQ(strokes[0].cap, LineCap::Round);
    EXPECT_EQ(strokes[0].join, LineJoin::Round);
    EXPECT_EQ(strokes[0].width, 1.0);
    const auto& elements = strokes[0].path.elements();
    return std::hypot(elements.back().point.x - elements.front().point.x,
                      elements.back().point.y - elements.front().point.y);
  };
  // The chart is 180 wide, so the second point is at 60 + 110 / 2 = 115 and the segment spans 55
  // across and 156 up, about 165.4 long.
  const double whole = std::hypot(LineGraphView::xForIndex(1, 2, 180) - 60, 156.0);
  EXPECT_EQ(graph.graph->strokeEnd(0), 0);
  EXPECT_EQ(strokedLength(), 0);
  RunLoop::main().advance(0.5);
  // A quarter of the time has passed, half a second out of two.
  const double quarter = graph.graph->strokeEnd(0);
  EXPECT_GT(quarter, 0);
  EXPECT_LT(quarter, 0.25);  // slow at the start
  RunLoop::main().advance(0.5);
  // The curve is symmetric, so half the time is half the length; the tolerance allows for the
  // numeric solving of the curve.
  EXPECT_NEAR(graph.graph->strokeEnd(0), 0.5, 1e-6);
  EXPECT_NEAR(strokedLength(), whole / 2, 1e-6);
  RunLoop::main().advance(1.0);
  // Exact, since from the full duration on the easing returns 1 without solving the curve.
  EXPECT_EQ(graph.graph->strokeEnd(0), 1);
  EXPECT_NEAR(strokedLength(), whole, 1e-9);
}

TEST(LineGraphViewTest, WithoutADurationALineTakesOneSecond) {
  // The source returns no duration here, so the chart's default applies and half a second is half
  // way.
  LineGraphFixture graph({0, 100});
  RunLoop::main().advance(0.5);
  EXPECT_NEAR(graph.graph->strokeEnd(0), 0.5, 1e-6);
  RunLoop::main().advance(0.5);
  EXPECT_EQ(graph.graph->strokeEnd(0), 1);
}

}  // namespace
}  // namespace kit
