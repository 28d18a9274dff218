#pragma once
// The legend of the ring chart: one coloured dot and one text per value, stacked
// from the top ("~%d%% - %@" with the share cut to whole percent and the title, or
// the title alone). Where it stands beside the ring (`legendPosition`: 0 above,
// 1 right, 2 below, 3 left) is the chart's business; the legend asks the chart for
// its height through its delegate.
//
// Owned by its chart; the delegate is weak. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "attendance/CSPercentageColor.h"
#include "kit/ui/Label.h"
#include "kit/ui/View.h"

namespace hl {

class CSLegendView;

class CSLegendViewDelegate {
 public:
  virtual ~CSLegendViewDelegate() = default;
  virtual double csLegendViewRequiresChartHeight(CSLegendView& legend) = 0;
};

// The dot and the label of one value.
struct CSLegendPair {
  std::shared_ptr<kit::View> colorDot;
  std::shared_ptr<kit::Label> label;
};

class CSLegendView : public kit::View {
 public:
  explicit CSLegendView(const kit::Rect& frame = kit::Rect());

  unsigned legendPosition() const { return m_legendPosition; }
  void setLegendPosition(unsigned position) { m_legendPosition = position; }
  bool showPercentage() const { return m_showPercentage; }
  // Rebuilds the pairs.
  void setShowPercentage(bool show);
  kit::Size dotSize() const { return m_dotSize; }
  void setDotSize(kit::Size size) { m_dotSize = size; }
  const std::vector<CSPercentageColor>& percentageColorArray() const { return m_values; }
  // Stores the values and rebuilds the pairs.
  void setPercentageColorArray(std::vector<CSPercentageColor> values);
  const std::vector<CSLegendPair>& legendPairs() const { return m_legendPairs; }
  std::weak_ptr<CSLegendViewDelegate> delegate() const { return m_delegate; }
  void setDelegate(std::weak_ptr<CSLegendViewDelegate> delegate) { m_delegate = std::move(delegate); }

  // The legend text of one value.
  std::string legendText(const CSPercentageColor& value) const;
  std::shared_ptr<kit::Label> customizedLabelWithText(const std::string& text) const;
  std::shared_ptr<kit::View> customizedColorDotWithColor(const kit::Color& color) const;
  // One pair's frames under `y` in `rect`; returns the next pair's top.
  double previousY(double y, const CSLegendPair& item, kit::Rect& colorFrame, kit::Rect& labelFrame,
                   const kit::Rect& inRect) const;
  // What chart and legend need together for a chart of `size`.
  double heightForChartSize(kit::Size size);

  void redrawSubviews();
  void layoutSubviews() override;

 private:
  unsigned m_legendPosition = 1;
  bool m_showPercentage = true;
  kit::Size m_dotSize{10, 10};
  std::vector<CSPercentageColor> m_values;
  std::vector<CSLegendPair> m_legendPairs;
  std::weak_ptr<CSLegendViewDelegate> m_delegate;
};

}  // namespace hl
