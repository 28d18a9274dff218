/*
 * Turns a list of values into pairs of dot and label and stacks them from the top. Changing the
 * values or the percentage switch throws the old pairs away, builds new ones and asks for layout.
 * Layout and heightForChartSize walk the pairs in the same way, each passing the top returned by
 * previousY on to the next pair, so the predicted height follows the same rules as the real
 * frames.
 */
#include "attendance/CSLegendView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "ui/NSStringSize.h"

namespace hl {

CSLegendView::CSLegendView(const kit::Rect& frame) : kit::View(frame) { setBackgroundColor(kit::Color::clear()); }

void CSLegendView::setShowPercentage(bool show) {
  m_showPercentage = show;
  redrawSubviews();
}

void CSLegendView::setPercentageColorArray(std::vector<CSPercentageColor> values) {
  m_values = std::move(values);
  redrawSubviews();
}

std::string CSLegendView::legendText(const CSPercentageColor& value) const {
  if (!m_showPercentage) return value.title;
  // The share is cut to whole percent, not rounded: 0.333 gives 33.
  const int percent = static_cast<int>(value.percentage * 100);
  char head[32];
  // 32 bytes are ample: even the longest int needs 11 characters, plus five fixed ones and the
  // terminator. A share of 0.25 titled "A" gives "~25% - A".
  std::snprintf(head, sizeof head, "~%d%% - ", percent);
  return head + value.title;
}

std::shared_ptr<kit::Label> CSLegendView::customizedLabelWithText(const std::string& text) const {
  auto label = std::make_shared<kit::Label>();
  label->setBackgroundColor(kit::Color::clear());
  label->setFont(kit::Font::system(10));
  label->setText(text);
  return label;
}

std::shared_ptr<kit::View> CSLegendView::customizedColorDotWithColor(const kit::Color& color) const {
  auto dot = std::make_shared<kit::View>(kit::Rect(0, 0, m_dotSize.width, m_dotSize.height));
  dot->setBackgroundColor(color);
  // Half the shorter side turns a square into a circle: a 10 by 10 dot gets radius 5.
  dot->setCornerRadius(std::min(m_dotSize.width, m_dotSize.height) / 2);
  return dot;
}

void CSLegendView::redrawSubviews() {
  // The superview holds these views too, so clearing the list alone would leave the old legend on
  // screen under the new one.
  for (auto& pair : m_legendPairs) {
    pair.colorDot->removeFromSuperview();
    pair.label->removeFromSuperview();
  }
  m_legendPairs.clear();
  for (const CSPercentageColor& value : m_values) {
    CSLegendPair pair;
    pair.label = customizedLabelWithText(legendText(value));
    // No line limit, to match the unbounded height with which previousY measures the text.
    pair.label->setNumberOfLines(0);
    addSubview(pair.label);
    pair.colorDot = customizedColorDotWithColor(value.color);
    addSubview(pair.colorDot);
    m_legendPairs.push_back(std::move(pair));
  }
  setNeedsLayout();
}

// With a 10 point dot in a rectangle 120 wide starting at 0, the dot spans 3 to 13, the label
// starts at 16 and its text is measured to wrap at 104. A label 12 high at y = 0 makes the next
// pair start at 15.
double CSLegendView::previousY(double y, const CSLegendPair& item, kit::Rect& colorFrame, kit::Rect& labelFrame,
                               const kit::Rect& inRect) const {
  const double dotWidth = m_dotSize.width, dotHeight = m_dotSize.height;
  kit::Size measured{0, 0};
  if (!item.label->text().empty())
    measured = Size::ios67sizeWithFont(item.label->text(), item.label->font(),
                                       {inRect.width() - dotWidth - 6, std::numeric_limits<double>::max()});
  const double labelWidth = std::min(inRect.width() - dotWidth - 3, measured.width);
  const double labelHeight = measured.height;
  // Centres the dot on the label's height, rounded down to a whole point: a 12 point label puts a
  // 10 point dot 1 point lower. For a label lower than the dot the offset stays 0, so the dot
  // never rises above `y`.
  colorFrame = kit::Rect(inRect.minX() + 3, std::floor(y + std::max((labelHeight - dotHeight) / 2, 0.0)), dotWidth,
                         dotHeight);
  labelFrame = kit::Rect(colorFrame.maxX() + 3, y, labelWidth, labelHeight);
  return labelFrame.maxY() + 3;
}

void CSLegendView::layoutSubviews() {
  kit::View::layoutSubviews();
  double y = 0;
  for (const CSLegendPair& pair : m_legendPairs) {
    kit::Rect dot, label;
    y = previousY(y, pair, dot, label, bounds());
    pair.colorDot->setFrame(dot);
    pair.label->setFrame(label);
  }
}

double CSLegendView::heightForChartSize(kit::Size size) {
  double chartHeight = 0;
  if (auto d = m_delegate.lock()) chartHeight = d->csLegendViewRequiresChartHeight(*this);
  // Without a live delegate, or with an answer of 0 or less, the chart is taken to fill the
  // shorter side.
  if (chartHeight <= 0) chartHeight = std::min(size.width, size.height);
  const bool stacked = m_legendPosition == 0 || m_legendPosition == 2;
  const kit::Rect rect(0, 0, stacked ? size.width : size.width - chartHeight, size.height);
  double y = 0;
  for (const CSLegendPair& pair : m_legendPairs) {
    // These frames are thrown away; only the running `y` matters here.
    kit::Rect dot, label;
    y = previousY(y, pair, dot, label, rect);
  }
  // previousY leaves 3 points under the last pair; the legend's own height ends at it.
  const double legendHeight = m_legendPairs.empty() ? 0 : y - 3;
  // For 300 by 200 with a chart height of 200 and two 12 point lines, the legend is 12 + 3 + 12 =
  // 27 high. Stacked, that gives 227; side by side, the larger value, 200.
  return stacked ? chartHeight + legendHeight : std::max(chartHeight, legendHeight);
}

}  // namespace hl
