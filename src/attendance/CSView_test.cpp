/*
 * Draws a CSView into a drawing recorder and reads back what was painted, or lays it out and reads
 * the frames of its parts. The drawing tests build a chart with ringChart, hide the legend and
 * look at the recorded arcs or discs. The layout tests call layoutIfNeeded before reading the
 * radius, the centre or a frame. Angles are in radians with 1.5π at the top, and growing angles
 * run clockwise. Sizes follow from a ring 10 wide that just fits the shorter side of the view.
 */
#include "attendance/CSView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "kit/ui/GraphicsContext.h"

namespace hl {
namespace {

constexpr double kRingPi = std::numbers::pi;

// Setting the values here is enough for the legend to hold its dot and label pairs: the legend
// text test reads them without any layout.
std::shared_ptr<CSView> ringChart(kit::Rect frame, std::vector<CSPercentageColor> values) {
  auto chart = std::make_shared<CSView>(frame);
  chart->setPercentageColorArray(std::move(values));
  return chart;
}

// Calls drawRect directly, so no window or display pass is involved. The recorder belongs to the
// caller, and the result holds everything stroked into it, so a recorder used twice would also
// return the arcs of the first drawing.
std::vector<kit::DrawingRecorder::StrokedPath> ringArcs(CSView& chart, kit::DrawingRecorder& recorder) {
  chart.drawRect(recorder);
  return recorder.all<kit::DrawingRecorder::StrokedPath>();
}

// Both runs expect the same geometry, a turn of 2π from 1.5π to 3.5π, and differ only in the
// colour. An empty chart therefore still strokes one arc.
TEST(RingChartTest, OneWholeShareIsAFullRingFromTheTopAndNoValuesAGreyOne) {
  for (bool empty : {false, true}) {
    auto chart = ringChart(kit::Rect(0, 0, 200, 200),
                           empty ? std::vector<CSPercentageColor>{}
                                 : std::vector<CSPercentageColor>{{"出勤", kit::Color::rgb255(255, 0, 0), 1.0f}});
    chart->setShowsLegend(false);
    kit::DrawingRecorder recorder;
    auto arcs = ringArcs(*chart, recorder);
    ASSERT_EQ(arcs.size(), 1u);
    const auto& arc = arcs[0].path.elements().at(0);
    EXPECT_DOUBLE_EQ(arc.startAngle, 1.5 * kRingPi);
    EXPECT_DOUBLE_EQ(arc.endAngle, 3.5 * kRingPi);
    EXPECT_TRUE(arc.clockwise);
    EXPECT_EQ(arc.point, (kit::Point{100, 100}));
    EXPECT_EQ(arcs[0].width, 10);
    EXPECT_EQ(arcs[0].color, empty ? kit::Color::white(0.5) : kit::Color::rgb255(255, 0, 0));
  }
}

// A share takes its fraction of 2π and starts where the one before ended: 0.25 covers 0.5π, from
// 1.5π to 2.0π, then 0.5 covers π, up to 3.0π. The shares add up to 0.75 and are not stretched to
// fill the ring, so the last quarter stays open. Both fractions are exact as floats, which lets
// the angles be compared this closely.
TEST(RingChartTest, SharesFollowEachOtherClockwiseAndAreNotChecked) {
  auto chart = ringChart(kit::Rect(0, 0, 200, 200), {{"a", kit::Color::black(), 0.25f}, {"b", kit::Color::black(), 0.5f}});
  chart->setShowsLegend(false);
  kit::DrawingRecorder recorder;
  auto arcs = ringArcs(*chart, recorder);
  ASSERT_EQ(arcs.size(), 2u);
  EXPECT_DOUBLE_EQ(arcs[0].path.elements()[0].startAngle, 1.5 * kRingPi);  // 12 o'clock
  EXPECT_DOUBLE_EQ(arcs[0].path.elements()[0].endAngle, 2.0 * kRingPi);    // 3 o'clock
  EXPECT_DOUBLE_EQ(arcs[1].path.elements()[0].endAngle, 3.0 * kRingPi);    // 9 o'clock, a gap after it
}

// In a view 100 high the radius is 100 / 2 less half the stroke of 10, which gives 45. The stroke
// is centred on the radius, so its outer edge then touches the border of the view.
TEST(RingChartTest, TheRadiusFitsTheViewOnceAndIsKept) {
  auto chart = ringChart(kit::Rect(0, 0, 200, 100), {});
  chart->layoutIfNeeded();
  EXPECT_EQ(chart->radius(), 45);
  chart->setFrame(kit::Rect(0, 0, 400, 400));
  chart->layoutIfNeeded();
  // Fitting 400 by 400 anew would give 195. The first layout decides, and later frames leave the
  // radius alone.
  EXPECT_EQ(chart->radius(), 45);
  EXPECT_EQ(chart->legendView()->delegate().lock().get(), chart.get());
  // The chart height follows the kept radius too: 2 × (45 + 5) = 100, although the view is now 400
  // high.
  EXPECT_EQ(chart->csLegendViewRequiresChartHeight(*chart->legendView()), 100);
}

// R is here the outer radius, 45 + 5 = 50. Position 1 puts the centre at x = 50 and starts the
// legend at x = 100 with the remaining 100 of the width; position 3 mirrors this. Positions 0 and
// 2 keep the centre at x = 100 and leave the legend a height of 100 − 100 = 0. The unlisted value
// 7 moves nothing and gives the legend the whole view.
TEST(RingChartTest, TheLegendPositionMovesTheCentreByRAndTheLegendByTwoR) {
  struct Case {
    unsigned position;
    kit::Point centre;
    kit::Rect legend;
  } cases[] = {{0, {100, 50}, kit::Rect(0, 0, 200, 0)},   {1, {50, 50}, kit::Rect(100, 0, 100, 100)},
               {2, {100, 50}, kit::Rect(0, 100, 200, 0)}, {3, {150, 50}, kit::Rect(0, 0, 100, 100)},
               {7, {100, 50}, kit::Rect(0, 0, 200, 100)}};
  for (const Case& c : cases) {
    auto chart = ringChart(kit::Rect(0, 0, 200, 100), {{"a", kit::Color::black(), 1.0f}});
    chart->legendView()->setLegendPosition(c.position);
    chart->layoutIfNeeded();
    EXPECT_EQ(chart->centre(), c.centre) << c.position;
    EXPECT_EQ(chart->legendView()->frame(), c.legend) << c.position;
  }
  auto chart = ringChart(kit::Rect(0, 0, 200, 100), {});
  chart->layoutIfNeeded();
  // The label fills the square around the inner edge of the ring: centre 50, inner radius 45 − 5 =
  // 40, so it runs from 10 to 90.
  EXPECT_EQ(chart->textLabel()->frame(), kit::Rect(10, 10, 80, 80));
  // 45 / 2 = 22.5 on each side turns 10..90 into 32.5..67.5, which widens to 32..68, a side of 36.
  EXPECT_EQ(chart->imageView()->frame(), kit::Rect(32, 32, 36, 36)) << "inset by R/2, whole points outwards";
}

TEST(RingChartTest, TheInnerDiscIsDrawnUnlessTheFillIsClear) {
  auto chart = ringChart(kit::Rect(0, 0, 200, 200), {{"a", kit::Color::black(), 1.0f}});
  chart->setShowsLegend(false);
  kit::DrawingRecorder white;
  chart->drawRect(white);
  auto discs = white.all<kit::DrawingRecorder::Ellipse>();
  ASSERT_EQ(discs.size(), 1u);
  // The radius is 95 in this view, so the inner edge lies at 90 and the disc runs from 100 − 90 =
  // 10 over 180 points, meeting the ring without overlapping it.
  EXPECT_EQ(discs[0].rect, kit::Rect(10, 10, 180, 180));
  EXPECT_EQ(discs[0].color, kit::Color::whiteColor());
  chart->setFillColor(kit::Color::clear());
  // A second recorder is needed, because the first still holds the white disc.
  kit::DrawingRecorder clear;
  chart->drawRect(clear);
  EXPECT_TRUE(clear.all<kit::DrawingRecorder::Ellipse>().empty());
}

// The percentage is cut, not rounded: 0.333 gives 33, and 0.999 gives 99 where rounding would show
// 100.
TEST(RingChartTest, LegendTextsCutTheShareAndCanDropIt) {
  auto chart = ringChart(kit::Rect(0, 0, 300, 100),
                         {{"出勤", kit::Color::black(), 0.333f}, {"请假", kit::Color::black(), 0.999f}});
  auto legend = chart->legendView();
  ASSERT_EQ(legend->legendPairs().size(), 2u);
  EXPECT_EQ(legend->legendPairs()[0].label->text(), "~33% - 出勤");
  EXPECT_EQ(legend->legendPairs()[1].label->text(), "~99% - 请假");
  EXPECT_EQ(legend->legendPairs()[0].label->font(), kit::Font::system(10));
  EXPECT_EQ(legend->legendPairs()[0].colorDot->cornerRadius(), 5);
  legend->setShowPercentage(false);
  ASSERT_EQ(legend->legendPairs().size(), 2u);
  EXPECT_EQ(legend->legendPairs()[0].label->text(), "出勤");
  // Two pairs of one dot and one label make 4 subviews. Changing the setting rebuilds the pairs,
  // and 8 would mean that the old views had stayed in the legend.
  EXPECT_EQ(legend->subviews().size(), 4u) << "the old pairs are gone";
}

TEST(RingChartTest, LegendPairsStackUnderEachOtherAndTheNeededHeightDependsOnThePosition) {
  auto chart = ringChart(kit::Rect(0, 0, 300, 100), {{"a", kit::Color::black(), 0.5f}, {"b", kit::Color::black(), 0.5f}});
  chart->layoutIfNeeded();
  auto legend = chart->legendView();
  legend->layoutIfNeeded();
  // Called directly so that the pairs are placed even when no layout is pending.
  legend->layoutSubviews();
  const auto& first = legend->legendPairs()[0];
  const auto& second = legend->legendPairs()[1];
  EXPECT_EQ(first.colorDot->frame().x(), 3);
  EXPECT_EQ(first.label->frame().x(), 16);
  EXPECT_EQ(second.label->frame().y(), first.label->frame().maxY() + 3);
  // The line height depends on the font, so it is measured from the label and not written as a
  // number. The check that it is above zero keeps the sum below from passing with labels that were
  // never laid out.
  const double lineHeight = first.label->frame().height();
  ASSERT_GT(lineHeight, 0);
  EXPECT_EQ(legend->heightForChartSize({300, 100}), 100) << "beside the ring: the larger";
  legend->setLegendPosition(2);
  EXPECT_DOUBLE_EQ(legend->heightForChartSize({300, 100}), 100 + 2 * lineHeight + 3) << "below: the sum";
}

}  // namespace
}  // namespace hl
