// The score page's trend row: filling it (graph reset, labels, dots and guides laid
// out) and drawing it, for 8 and for 50 exams, beside a view that draws the same
// number of plain line segments through the same points on the same renderer.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "Pair.h"
#include "kit/render/Renderer.h"
#include "kit/ui/GraphicsContext.h"
#include "kit/ui/LineGraphView.h"
#include "scores/PScoreShowTableViewCell.h"

namespace {

// The bare side: one view, its segments drawn as plain lines.
class ScoresBenchPlainLines : public kit::View {
 public:
  using kit::View::View;
  std::vector<kit::Point> points;
  void draw(kit::GraphicsContext& context, const kit::Rect&) const override {
    for (std::size_t i = 1; i < points.size(); ++i) {
      context.strokeLine(points[i - 1], points[i], kit::Color::rgb255(26, 188, 156), 1.0);
    }
  }
};

void BM_TrendRowBesidePlainLines(benchmark::State& state) {
  const int exams = static_cast<int>(state.range(0));
  std::vector<std::string> labels;
  std::vector<double> values;
  for (int i = 0; i < exams; ++i) {
    labels.push_back("05-" + std::to_string(10 + i % 20));
    values.push_back(40 + (i * 37) % 60);
  }
  const std::vector<std::vector<double>> lines{values};
  const double width = 100 + 40.0 * exams;

  hl::PScoreStatisticsDTO statistics;
  auto row = std::make_shared<hl::PScoreShowTableViewCell>(hl::PScoreShowTableViewCell::kCurveIdentifier);
  row->setFrame(kit::Rect(0, 0, 320, 220));
  auto plain = std::make_shared<ScoresBenchPlainLines>(kit::Rect(0, 0, 320, 220));
  auto plainChart = std::make_shared<ScoresBenchPlainLines>(kit::Rect(0, 20, width, 200));
  plain->addSubview(plainChart);
  for (int i = 0; i < exams; ++i) {
    const double value = values[static_cast<std::size_t>(i)];
    plainChart->points.push_back(
        {kit::LineGraphView::xForIndex(i, exams, width), kit::LineGraphView::yForValue(value, 200)});
  }
  kit::render::Renderer renderer;
  kit::render::Options options;
  options.scale = 2.0;
  bench::runPair(
      state, "trend row, " + std::to_string(exams) + " exams (fill and draw)", "a view of as many plain lines",
      [&] {
        row->creatDailyTestItem(&statistics, &labels, &lines);
        benchmark::DoNotOptimize(renderer.drawView(*row, options));
      },
      [&] { benchmark::DoNotOptimize(renderer.drawView(*plain, options)); });
}
BENCHMARK(BM_TrendRowBesidePlainLines)->Arg(8)->Arg(50)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
