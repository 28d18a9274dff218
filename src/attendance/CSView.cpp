/*
 * Draws a ring of coloured arcs and fits a legend, a label and an image around and inside it.
 * Changing the values, the legend's visibility or the size marks the view for layout and display.
 * Layout turns the bounds, line width and legend position into a radius, a centre and the
 * subviews' frames, which the drawing methods then use. drawRect lays out first, whereas a direct
 * call of draw relies on an earlier layout.
 */
#include "attendance/CSView.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace hl {

namespace {

// The smallest rectangle of whole points that holds `rect`.
kit::Rect csViewIntegral(const kit::Rect& rect) {
  // A span from 2.5 to 7.5 becomes 2 to 8: both edges move outwards, so the width grows from 5 to
  // 6.
  const double x = std::floor(rect.minX()), y = std::floor(rect.minY());
  return kit::Rect(x, y, std::ceil(rect.maxX()) - x, std::ceil(rect.maxY()) - y);
}

}  // namespace

CSView::CSView(const kit::Rect& frame) : kit::View(frame) {
  setOpaque(false);
  setAutoresizesSubviews(true);
  m_imageView = std::make_shared<kit::ImageView>();
  m_imageView->setContentMode(kit::ContentMode::ScaleAspectFit);
  m_imageView->setBackgroundColor(kit::Color::clear());
  m_legendView = std::make_shared<CSLegendView>(bounds());
  m_textLabel = std::make_shared<kit::Label>();
  m_textLabel->setTextAlignment(kit::TextAlignment::Center);
  m_textLabel->setBackgroundColor(kit::Color::clear());
  // The label last, so it lies on top.
  addSubview(m_imageView);
  addSubview(m_legendView);
  addSubview(m_textLabel);
}

void CSView::attachLegend() {
  // The chart is its legend's delegate; a chart is always held by a shared pointer,
  // but not yet while it is being made, so the link is made on first use.
  if (m_legendView->delegate().lock()) return;
  // Reached only when the legend has no live delegate, so one set from elsewhere is kept.
  auto self = std::static_pointer_cast<CSView>(shared_from_this());
  m_legendView->setDelegate(std::static_pointer_cast<CSLegendViewDelegate>(self));
}

std::shared_ptr<CSLegendView> CSView::legendView() {
  // Linked before it is handed out, so that a caller can ask the legend for heightForChartSize at
  // once and get the chart's own height.
  attachLegend();
  return m_legendView;
}

void CSView::setPercentageColorArray(std::vector<CSPercentageColor> values) {
  m_values = std::move(values);
  // The legend gets the values as given, not those of shownValues, so an empty chart shows a grey
  // ring without a legend entry for it.
  m_legendView->setPercentageColorArray(m_values);
  setNeedsLayout();
  setNeedsDisplay();
}

void CSView::setShowsLegend(bool shows) {
  m_showsLegend = shows;
  m_legendView->setHidden(!shows);
  setNeedsLayout();
  setNeedsDisplay();
}

void CSView::frameSizeDidChange(kit::Size oldSize) {
  (void)oldSize;
  setNeedsLayout();
  setNeedsDisplay();
}

void CSView::validateData() const {
  float total = 0;
  for (const CSPercentageColor& value : m_values) total += value.percentage;
  (void)total;
}

std::vector<CSPercentageColor> CSView::shownValues() const {
  if (!m_values.empty()) return m_values;
  return {CSPercentageColor("Gray", kit::Color::white(0.5), 1.0f)};
}

void CSView::layoutSubviews() {
  kit::View::layoutSubviews();
  attachLegend();
  const kit::Rect box = bounds();
  // The stroke lies half outside the radius. In a 200 by 120 view with line width 10 the radius is
  // (120 - 10) / 2 = 55, and the outer edge at 60 just touches the bounds.
  if (m_radius == 0) m_radius = static_cast<float>((std::min(box.width(), box.height()) - m_lineWidth) / 2);
  m_centre = kit::Point{std::floor(box.midX()), std::floor(box.midY())};
  if (m_showsLegend) {
    // The outer radius, cut to whole points: 55 + 5 = 60 in the example above.
    const double r = static_cast<long>(m_radius + m_lineWidth / 2);
    kit::Rect legend = box;
    // Pushes the ring against the side opposite the legend and leaves the legend the rest. For
    // position 1 in that 200 by 120 view the centre moves to x = 60 and the legend takes x from
    // 120 to 200. An unknown position keeps the ring centred and gives the legend the whole box.
    switch (m_legendView->legendPosition()) {
      case 0:
        m_centre.y = box.maxY() - r;
        legend.size.height -= 2 * r;
        break;
      case 1:
        m_centre.x = box.minX() + r;
        legend.origin.x += 2 * r;
        legend.size.width -= 2 * r;
        break;
      case 2:
        m_centre.y = box.minY() + r;
        legend.origin.y += 2 * r;
        legend.size.height -= 2 * r;
        break;
      case 3:
        m_centre.x = box.maxX() - r;
        legend.size.width -= 2 * r;
        break;
      default:
        break;
    }
    m_legendView->setFrame(legend);
  }
  // The square around the ring's inner edge: 2 * 55 - 10 = 100 points a side.
  const double side = 2 * m_radius - m_lineWidth;
  const kit::Rect inside(m_centre.x - m_radius + m_lineWidth / 2, m_centre.y - m_radius + m_lineWidth / 2, side, side);
  m_textLabel->setFrame(csViewIntegral(inside));
  // Taken off each side of that square, so radius 55 leaves the image 100 - 55 = 45 points before
  // rounding outwards.
  const double inset = m_radius / 2;
  m_imageView->setFrame(
      csViewIntegral(kit::Rect(inside.x() + inset, inside.y() + inset, side - 2 * inset, side - 2 * inset)));
}

void CSView::drawRect(kit::GraphicsContext& context) {
  // Called directly, so the geometry is current even while a requested layout is still pending.
  layoutSubviews();
  draw(context, bounds());
}

void CSView::draw(kit::GraphicsContext& context, const kit::Rect& rect) const {
  validateData();
  // Cleared first, since a translucent background would otherwise let the previous drawing show
  // through.
  context.clearRect(rect);
  context.fillRect(rect, backgroundColor());
  // The disc reaches just to the ring's inner edge and is drawn before the arcs; a clear fill
  // colour skips it.
  if (!(m_fillColor == kit::Color::clear())) {
    const double side = 2 * m_radius - m_lineWidth;
    context.fillEllipse(
        kit::Rect(m_centre.x - m_radius + m_lineWidth / 2, m_centre.y - m_radius + m_lineWidth / 2, side, side),
        m_fillColor);
  }
  drawCircle(context);
}

void CSView::drawCircle(kit::GraphicsContext& context) const {
  // In radians, with 0 pointing right. From 270 degrees, shares of 0.25 and 0.5 run from 270 to
  // 360 and from 360 to 540: top to right, then through the bottom to the left.
  double angle = m_startAngle * std::numbers::pi / 180.0;
  for (const CSPercentageColor& value : shownValues()) {
    const double end = angle + value.percentage * 2 * std::numbers::pi;
    kit::Path arc;
    // The platform's clockwise flag was off in its flipped coordinates: on screen
    // the arcs run clockwise.
    arc.addArc(m_centre, m_radius, angle, end, true);
    context.strokePath(arc, value.color, m_lineWidth);
    // Each arc starts exactly where the one before ended; the angle is not wrapped at a full turn.
    angle = end;
  }
}

double CSView::csLegendViewRequiresChartHeight(CSLegendView& legend) {
  (void)legend;
  // The ring's outer diameter, 2 * 55 + 10 = 120 for radius 55. The radius must have been set or
  // laid out before this means anything.
  return 2 * m_radius + m_lineWidth;
}

}  // namespace hl
