#pragma once
// A line chart on a fixed 0–100 scale: one or more lines of values, a dot and a
// thin vertical guide at each point, and a label under each point of the first
// line. The lines draw themselves in: each line's stroke grows from its first point
// to its last over the line's duration, eased in and out, on the run loop's clock.
//
// The values, colours, durations and labels come from a data source, asked when
// drawGraph() is called; reset() takes everything away again. The chart clips to
// its bounds, so a value above 100 is drawn above the top and cut at the edge.
//
// Owned by its superview; the data source is weak. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/ui/Color.h"
#include "kit/ui/GraphicsContext.h"
#include "kit/ui/Label.h"
#include "kit/ui/View.h"

namespace kit {

class LineGraphDataSource {
 public:
  virtual ~LineGraphDataSource() = default;
  virtual int numberOfLines() = 0;
  virtual std::vector<double> valuesForLineAtIndex(int index) = 0;
  // A line without a colour is not stroked (its dots and guides still show).
  virtual std::optional<Color> colorForLineAtIndex(int index) {
    (void)index;
    return std::nullopt;
  }
  // Seconds the line takes to draw itself in; none gives kDefaultAnimationDuration.
  virtual std::optional<double> animationDurationForLineAtIndex(int index) {
    (void)index;
    return std::nullopt;
  }
  // The label under point `index` of the first line.
  virtual std::string titleForLineAtIndex(int index) {
    (void)index;
    return {};
  }
};

class LineGraphView : public View {
 public:
  static constexpr double kDefaultAnimationDuration = 1.0;
  // Room left of the first point, and the margin on either side.
  static constexpr double kMargin = 10;
  static constexpr double kLeftRoom = 50;
  // The scale's top and the room below its bottom, for the labels.
  static constexpr double kTop = 12;
  static constexpr double kBottomRoom = 32;
  static constexpr double kLabelWidth = 40, kLabelHeight = 12;
  static constexpr double kDotSide = 5;
  static constexpr double kGuideWidth = 0.5, kGuideHeight = 154;

  // One line as drawn: its points in the view's coordinates.
  struct Line {
    std::vector<Point> points;
    std::optional<Color> color;
    double duration = kDefaultAnimationDuration;
    double startTime = 0;  // on the run loop's clock
  };

  LineGraphView();
  explicit LineGraphView(const Rect& frame);

  void setDataSource(const std::weak_ptr<LineGraphDataSource>& dataSource) { m_dataSource = dataSource; }
  std::shared_ptr<LineGraphDataSource> dataSource() const { return m_dataSource.lock(); }
  double lineWidth() const { return m_lineWidth; }
  void setLineWidth(double width) { m_lineWidth = width; }

  // Takes away the lines, labels, dots and guides of the last drawing.
  void reset();
  // Asks the data source and lays out the lines, labels, dots and guides; the lines
  // start drawing themselves in now.
  void drawGraph();

  // --- Geometry ----------------------------------------------------------------------
  // Point `index` of a line of `count` values, in a chart `width` wide.
  static double xForIndex(int index, int count, double width);
  // The height of `value` in a chart `height` high.
  static double yForValue(double value, double height);

  // --- What was drawn ------------------------------------------------------------------
  const std::vector<Line>& lines() const { return m_lines; }
  const std::vector<std::shared_ptr<Label>>& labels() const { return m_labels; }
  const std::vector<std::shared_ptr<View>>& dots() const { return m_dots; }
  const std::vector<std::shared_ptr<View>>& guides() const { return m_guides; }
  // How much of line `index` is drawn now, from 0 to 1 (eased in and out).
  double strokeEnd(int index) const;

  using View::draw;
  void draw(GraphicsContext& context, const Rect& rect) const override;

 private:
  void removeDrawnViews();

  std::weak_ptr<LineGraphDataSource> m_dataSource;
  double m_lineWidth = 1.0;
  std::vector<Line> m_lines;
  std::vector<std::shared_ptr<Label>> m_labels;
  std::vector<std::shared_ptr<View>> m_dots;
  std::vector<std::shared_ptr<View>> m_guides;
};

}  // namespace kit
