/*
 * Keeps a row of segments, works out each one's frame and turns a tap into a new selection. A
 * released touch goes through segmentAt, which tests the frames from frameForSegment, and then
 * through the enabled check before ValueChanged is sent. The selection is an index into the
 * segment list, so inserting and removing shift it to stay on the same segment.
 */
#include "kit/ui/SegmentedControl.h"

#include <algorithm>

namespace kit {

SegmentedControl::SegmentedControl() : SegmentedControl(Rect()) {}

SegmentedControl::SegmentedControl(const std::vector<std::string>& titles) : SegmentedControl(Rect()) {
  for (const auto& title : titles) m_segments.push_back({title, nullptr, true, 0});
  // Each title gets 60 points, so three titles make a control 180 wide and 29 high.
  setFrame(Rect(0, 0, 60.0 * static_cast<double>(titles.size()), 29));
}

SegmentedControl::SegmentedControl(const Rect& frame) : Control(frame) {}

void SegmentedControl::insertSegment(const std::string& title, int index, bool animated) {
  (void)animated;
  // An index past either end is pulled in: with three segments, 9 appends at 3 and -2 inserts at
  // 0.
  index = std::clamp(index, 0, numberOfSegments());
  m_segments.insert(m_segments.begin() + index, {title, nullptr, true, 0});
  // kNoSegment is -1 and index is at least 0 here, so an empty selection is never shifted.
  if (m_selected >= index) ++m_selected;
}

void SegmentedControl::insertSegment(ImagePtr image, int index, bool animated) {
  (void)animated;
  index = std::clamp(index, 0, numberOfSegments());
  m_segments.insert(m_segments.begin() + index, {{}, std::move(image), true, 0});
  if (m_selected >= index) ++m_selected;
}

void SegmentedControl::removeSegment(int index, bool animated) {
  (void)animated;
  if (!valid(index)) return;
  m_segments.erase(m_segments.begin() + index);
  // Losing the selected segment leaves none selected; losing an earlier one moves the selection
  // down by one. No event is sent in either case.
  if (m_selected == index) {
    m_selected = kNoSegment;
  } else if (m_selected > index) {
    --m_selected;
  }
}

void SegmentedControl::removeAllSegments() {
  m_segments.clear();
  m_selected = kNoSegment;
}

std::string SegmentedControl::titleForSegment(int index) const {
  return valid(index) ? m_segments[static_cast<std::size_t>(index)].title : std::string();
}

void SegmentedControl::setTitle(const std::string& title, int index) {
  if (valid(index)) m_segments[static_cast<std::size_t>(index)].title = title;
}

ImagePtr SegmentedControl::imageForSegment(int index) const {
  return valid(index) ? m_segments[static_cast<std::size_t>(index)].image : nullptr;
}

void SegmentedControl::setImage(ImagePtr image, int index) {
  if (valid(index)) m_segments[static_cast<std::size_t>(index)].image = std::move(image);
}

bool SegmentedControl::isEnabledForSegment(int index) const {
  return valid(index) && m_segments[static_cast<std::size_t>(index)].enabled;
}

void SegmentedControl::setEnabled(bool enabled, int index) {
  if (valid(index)) m_segments[static_cast<std::size_t>(index)].enabled = enabled;
}

double SegmentedControl::widthForSegment(int index) const {
  return valid(index) ? m_segments[static_cast<std::size_t>(index)].width : 0;
}

void SegmentedControl::setWidth(double width, int index) {
  // A negative width becomes 0, which frameForSegment treats as a share of the free room.
  if (valid(index)) m_segments[static_cast<std::size_t>(index)].width = std::max(0.0, width);
}

void SegmentedControl::setSelectedSegmentIndex(int index) { m_selected = valid(index) ? index : kNoSegment; }

Color SegmentedControl::titleColor(unsigned state) const {
  if (state & controlState::Selected) return m_selectedColor;
  return m_hasNormalColor ? m_normalColor : tintColor();
}

void SegmentedControl::setTitleColor(const Color& color, unsigned state) {
  if (state & controlState::Selected) {
    m_selectedColor = color;
  } else {
    m_normalColor = color;
    m_hasNormalColor = true;
  }
}

Rect SegmentedControl::frameForSegment(int index) const {
  if (!valid(index)) return {};
  // Fixed widths first; the others share what is left evenly.
  double fixed = 0;
  int flexible = 0;
  for (const auto& s : m_segments) {
    if (s.width > 0) {
      fixed += s.width;
    } else {
      ++flexible;
    }
  }
  // In a control 300 wide with widths 100, 0 and 0, share is 100; fixed widths beyond the
  // control's width leave a share of 0.
  double share = flexible > 0 ? std::max(0.0, bounds().width() - fixed) / flexible : 0;
  double x = 0;
  for (int i = 0; i < index; ++i) {
    const auto& s = m_segments[static_cast<std::size_t>(i)];
    x += s.width > 0 ? s.width : share;
  }
  const auto& s = m_segments[static_cast<std::size_t>(index)];
  return Rect(x, 0, s.width > 0 ? s.width : share, bounds().height());
}

int SegmentedControl::segmentAt(Point point) const {
  for (int i = 0; i < numberOfSegments(); ++i)
    if (frameForSegment(i).contains(point)) return i;
  return kNoSegment;
}

void SegmentedControl::touchUpInside(const Touch& touch) {
  int index = segmentAt(touch.locationIn(this));
  // A touch outside the segments gives kNoSegment, which also fails this check.
  if (!isEnabledForSegment(index)) return;
  if (m_momentary) {
    // Listeners can read the tapped index only while ValueChanged is being sent.
    m_selected = index;
    sendActions(controlEvent::ValueChanged);
    m_selected = kNoSegment;
    return;
  }
  if (index == m_selected) return;
  m_selected = index;
  sendActions(controlEvent::ValueChanged);
}

std::vector<std::string> SegmentedControl::displayedTexts() const {
  std::vector<std::string> titles;
  // Image-only segments are left out, so positions here need not match segment indexes.
  for (const auto& s : m_segments)
    if (!s.title.empty()) titles.push_back(s.title);
  return titles;
}

}  // namespace kit
