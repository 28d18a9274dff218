#pragma once
// A row of segments (titles or images) of which one is selected. A tap on a segment
// selects it and sends ValueChanged (a momentary control selects nothing lasting);
// setting the index in code sends nothing. Main thread only.
#include <string>
#include <vector>

#include "kit/ui/Control.h"
#include "kit/ui/Font.h"
#include "kit/ui/Image.h"

namespace kit {

class SegmentedControl : public Control {
 public:
  // No segment selected.
  static constexpr int kNoSegment = -1;

  SegmentedControl();
  explicit SegmentedControl(const std::vector<std::string>& titles);
  explicit SegmentedControl(const Rect& frame);

  int numberOfSegments() const { return static_cast<int>(m_segments.size()); }
  void insertSegment(const std::string& title, int index, bool animated = false);
  void insertSegment(ImagePtr image, int index, bool animated = false);
  void removeSegment(int index, bool animated = false);
  void removeAllSegments();
  std::string titleForSegment(int index) const;
  void setTitle(const std::string& title, int index);
  ImagePtr imageForSegment(int index) const;
  void setImage(ImagePtr image, int index);
  bool isEnabledForSegment(int index) const;
  void setEnabled(bool enabled, int index);
  using Control::setEnabled;
  // 0: the width is shared out evenly.
  double widthForSegment(int index) const;
  void setWidth(double width, int index);

  int selectedSegmentIndex() const { return m_selected; }
  void setSelectedSegmentIndex(int index);
  bool isMomentary() const { return m_momentary; }
  void setMomentary(bool momentary) { m_momentary = momentary; }
  // Title colours and fonts per state (the title text attributes).
  Color titleColor(unsigned state) const;
  void setTitleColor(const Color& color, unsigned state);
  const Font& titleFont() const { return m_font; }
  void setTitleFont(const Font& font) { m_font = font; }

  // The segment under a point of the control (-1 outside).
  int segmentAt(Point point) const;
  Rect frameForSegment(int index) const;
  std::vector<std::string> displayedTexts() const override;

 protected:
  void touchUpInside(const Touch& touch) override;

 private:
  struct Segment {
    std::string title;
    ImagePtr image;
    bool enabled = true;
    double width = 0;
  };
  bool valid(int index) const { return index >= 0 && index < numberOfSegments(); }

  std::vector<Segment> m_segments;
  int m_selected = kNoSegment;
  bool m_momentary = false;
  Color m_normalColor;
  Color m_selectedColor = Color::whiteColor();
  bool m_hasNormalColor = false;
  Font m_font = Font::system(13);
};

}  // namespace kit
