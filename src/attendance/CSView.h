#pragma once
// The ring chart: one arc per value, each as long as its share of the full circle,
// following each other clockwise from `startAngle` (degrees, 270 straight up); an
// optional disc inside the ring, a centred label and image, and a legend beside the
// ring. The shares are not checked: less than 1.0 in all leaves a gap after the last
// arc, more overlaps the first. With no values the ring is one grey share of 1.0.
//
// The geometry (radius, centre, the legend's, the label's and the image's frames)
// is worked out when the chart lays out; a radius of 0 becomes the one that fits the
// view at the first layout and is kept. draw() only reads it.
//
// Owned by its superview. Main thread only.
#include <memory>
#include <vector>

#include "attendance/CSLegendView.h"
#include "attendance/CSPercentageColor.h"
#include "kit/ui/GraphicsContext.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/View.h"

namespace hl {

class CSView : public kit::View, public CSLegendViewDelegate {
 public:
  explicit CSView(const kit::Rect& frame = kit::Rect());

  // --- Values and look
  const std::vector<CSPercentageColor>& percentageColorArray() const { return m_values; }
  // Stores the values, hands them to the legend and asks for a redraw.
  void setPercentageColorArray(std::vector<CSPercentageColor> values);
  float lineWidth() const { return m_lineWidth; }
  void setLineWidth(float width) { m_lineWidth = width; }
  unsigned startAngle() const { return m_startAngle; }
  void setStartAngle(unsigned degrees) { m_startAngle = degrees; }
  const kit::Color& fillColor() const { return m_fillColor; }
  void setFillColor(const kit::Color& color) { m_fillColor = color; }
  float radius() const { return m_radius; }
  void setRadius(float radius) { m_radius = radius; }
  bool showsLegend() const { return m_showsLegend; }
  // Hides or shows the legend and asks for a redraw.
  void setShowsLegend(bool shows);

  const std::shared_ptr<kit::Label>& textLabel() const { return m_textLabel; }
  const std::shared_ptr<kit::ImageView>& imageView() const { return m_imageView; }
  std::shared_ptr<CSLegendView> legendView();

  // --- Drawing
  // The ring's centre as last laid out.
  kit::Point centre() const { return m_centre; }
  // Lays the chart out (drawRect:'s preparation) and draws it into `context`.
  void drawRect(kit::GraphicsContext& context);
  void draw(kit::GraphicsContext& context, const kit::Rect& rect) const override;
  // The arcs, in order (drawRect:'s drawing step).
  void drawCircle(kit::GraphicsContext& context) const;
  // Reads every share and checks nothing.
  void validateData() const;
  double csLegendViewRequiresChartHeight(CSLegendView& legend) override;

  void layoutSubviews() override;

 protected:
  void frameSizeDidChange(kit::Size oldSize) override;

 private:
  void attachLegend();
  std::vector<CSPercentageColor> shownValues() const;

  std::vector<CSPercentageColor> m_values;
  float m_lineWidth = 10;
  unsigned m_startAngle = 270;
  kit::Color m_fillColor = kit::Color::whiteColor();
  float m_radius = 0;
  bool m_showsLegend = true;
  std::shared_ptr<kit::Label> m_textLabel;
  std::shared_ptr<kit::ImageView> m_imageView;
  std::shared_ptr<CSLegendView> m_legendView;
  kit::Point m_centre;
};

}  // namespace hl
