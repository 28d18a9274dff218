/*
 * Lays out a line chart from its data source and strokes the lines as far as the run loop's clock
 * has brought them. drawGraph() clears the last drawing, then turns the values into points kept in
 * m_lines and into label, dot and guide subviews. draw() strokes only the lines, cutting each at
 * the share of its length that strokeEnd() works out from the start time and duration stored with
 * it. Progress is computed afresh from the clock on every call, so no animation state has to be
 * kept in step.
 */
#include "kit/ui/LineGraphView.h"

#include <algorithm>
#include <cmath>

#include "kit/foundation/RunLoop.h"

namespace kit {

namespace {

// The platform's ease-in-ease-out timing curve: the cubic Bézier through (0, 0),
// (0.42, 0), (0.58, 1), (1, 1). Solves x(s) = t for s by bisection (x grows with s),
// then gives y(s).
double lineGraphEaseInOut(double t) {
  // Written as a negated comparison so that NaN also gives 0.
  if (!(t > 0)) return 0;
  if (t >= 1) return 1;
  // One coordinate of the curve at parameter s. The end points are 0 and 1, so the term of the
  // first drops out and that of the last is s * s * s.
  const auto bezier = [](double s, double p1, double p2) {
    const double u = 1 - s;
    return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
  };
  double low = 0, high = 1;
  // Fifty halvings narrow the unit interval to about 1e-15, near the limit of a double, so no
  // tolerance test is needed.
  for (int i = 0; i < 50; ++i) {
    const double mid = (low + high) / 2;
    (bezier(mid, 0.42, 0.58) < t ? low : high) = mid;
  }
  return bezier((low + high) / 2, 0.0, 1.0);
}

const Color kLineGraphDotColor = Color::rgb255(0x60, 0xCD, 0xF6);
const Color kLineGraphGuideColor = Color::rgb255(0xF2, 0xF2, 0xF2);

}  // namespace

LineGraphView::LineGraphView() : LineGraphView(Rect()) {}

LineGraphView::LineGraphView(const Rect& frame) : View(frame) { setClipsToBounds(true); }

double LineGraphView::xForIndex(int index, int count, double width) {
  // Avoids dividing by zero; an empty line has its origin at the first point's place.
  if (count <= 0) return kMargin + kLeftRoom;
  // Divides by count, not count - 1, so the last point stays one step short of the right margin. A
  // width of 420 with 8 values gives steps of 350 / 8 = 43.75, from 60 to 366.25.
  return kMargin + kLeftRoom + index * (width - 2 * kMargin - kLeftRoom) / count;
}

double LineGraphView::yForValue(double value, double height) {
  // At a height of 200 the scale spans 156 points: 100 lies at 12, 50 at 90 and 0 at 168. Values
  // are not clamped, so 120 gives -19.2.
  return kTop + (height - kTop - kBottomRoom) * (1 - value / 100);
}

void LineGraphView::removeDrawnViews() {
  // Each view must leave the hierarchy before its vector is cleared; clearing alone would leave it
  // among the subviews.
  for (const auto& label : m_labels) label->removeFromSuperview();
  for (const auto& dot : m_dots) dot->removeFromSuperview();
  for (const auto& guide : m_guides) guide->removeFromSuperview();
  m_labels.clear();
  m_dots.clear();
  m_guides.clear();
}

void LineGraphView::reset() {
  m_lines.clear();
  removeDrawnViews();
  setNeedsDisplay();
}

void LineGraphView::drawGraph() {
  // Comes before the source is checked, so a chart whose source has gone ends up empty. The local
  // shared pointer then keeps the source alive through all the calls below.
  reset();
  const std::shared_ptr<LineGraphDataSource> source = dataSource();
  if (!source) return;
  const double w = bounds().width(), h = bounds().height();
  // Read once, so that all lines start at the same moment.
  const double now = RunLoop::main().now();
  const int count = std::max(0, source->numberOfLines());
  for (int line = 0; line < count; ++line) {
    const std::vector<double> values = source->valuesForLineAtIndex(line);
    const int n = static_cast<int>(values.size());
    Line drawn;
    drawn.color = source->colorForLineAtIndex(line);
    const std::optional<double> duration = source->animationDurationForLineAtIndex(line);
    // A negative, infinite or NaN duration falls back to the default; 0 is kept and shows the line
    // whole at once.
    drawn.duration = duration && std::isfinite(*duration) && *duration >= 0 ? *duration : kDefaultAnimationDuration;
    drawn.startTime = now;
    for (int i = 0; i < n; ++i) {
      // A value that is not finite is plotted as 0 rather than dropped, which keeps the later
      // points at their own index.
      const double value = std::isfinite(values[static_cast<std::size_t>(i)]) ? values[static_cast<std::size_t>(i)] : 0;
      drawn.points.push_back({xForIndex(i, n, w), yForValue(value, h)});
    }
    if (line == 0) {
      for (int i = 0; i < n; ++i) {
        auto label = std::make_shared<Label>(
            Rect(drawn.points[static_cast<std::size_t>(i)].x - kLabelWidth / 2, h - kLabelHeight, kLabelWidth,
                 kLabelHeight));
        label->setText(source->titleForLineAtIndex(i));
        label->setTextAlignment(TextAlignment::Center);
        label->setFont(Font::boldSystem(12));
        label->setTextColor(Color::white(2.0 / 3.0));
        addSubview(label);
        m_labels.push_back(label);
      }
    }
    // Dot, then guide, point by point: both over the line.
    for (const Point& p : drawn.points) {
      auto dot = std::make_shared<View>(Rect(p.x - 2, p.y - 2, kDotSide, kDotSide));
      dot->setBackgroundColor(kLineGraphDotColor);
      dot->setCornerRadius(kDotSide / 2);
      addSubview(dot);
      m_dots.push_back(dot);
      auto guide = std::make_shared<View>(Rect(p.x, kTop, kGuideWidth, kGuideHeight));
      guide->setBackgroundColor(kLineGraphGuideColor);
      addSubview(guide);
      m_guides.push_back(guide);
    }
    m_lines.push_back(std::move(drawn));
  }
}

double LineGraphView::strokeEnd(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= m_lines.size()) return 0;
  const Line& line = m_lines[static_cast<std::size_t>(index)];
  // Without this, a duration of 0 would divide by zero in the next line.
  if (line.duration <= 0) return 1;
  return lineGraphEaseInOut((RunLoop::main().now() - line.startTime) / line.duration);
}

void LineGraphView::draw(GraphicsContext& context, const Rect& rect) const {
  (void)rect;
  for (std::size_t index = 0; index < m_lines.size(); ++index) {
    const Line& line = m_lines[index];
    if (!line.color || line.points.size() < 2) continue;
    // The part of the polyline up to the stroke end, measured along its length.
    double total = 0;
    for (std::size_t i = 1; i < line.points.size(); ++i)
      total += std::hypot(line.points[i].x - line.points[i - 1].x, line.points[i].y - line.points[i - 1].y);
    // Progress is shared out by length, not by point: with segments of 30 and 10 at one half, 20
    // is left, and the first segment is cut at two thirds.
    double left = total * strokeEnd(static_cast<int>(index));
    if (left <= 0) continue;
    Path path;
    path.moveTo(line.points[0]);
    for (std::size_t i = 1; i < line.points.size() && left > 0; ++i) {
      const Point a = line.points[i - 1], b = line.points[i];
      const double length = std::hypot(b.x - a.x, b.y - a.y);
      if (length <= left) {
        path.lineTo(b);
      } else {
        const double f = left / length;
        path.lineTo({a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f});
      }
      // Goes below zero after a cut segment, which ends the loop.
      left -= length;
    }
    context.strokePath(path, *line.color, m_lineWidth, LineCap::Round, LineJoin::Round);
  }
}

}  // namespace kit
