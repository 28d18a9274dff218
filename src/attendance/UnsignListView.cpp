/*
 * Turns a list of texts into rows of label tags and fits the view's height to them. The frames are
 * computed first, without touching the view; the labels are then built from them, so measuring and
 * drawing follow one rule. Setting new tags replaces the old ones.
 */
#include "attendance/UnsignListView.h"

#include <cmath>

#include "ui/NSStringSize.h"
#include "ui/UIColorExpanded.h"

namespace hl {

namespace {

const kit::Font& unsignListFont() {
  static const kit::Font font = kit::Font::boldSystem(15);
  return font;
}

}  // namespace

UnsignListView::UnsignListView(const kit::Rect& frame) : kit::View(frame) {
  setBackgroundColor(kit::Color::whiteColor());
}

std::vector<kit::Rect> UnsignListView::tagFrames(const std::vector<std::string>& tags, double width, double* height) {
  std::vector<kit::Rect> frames;
  kit::Rect previous;
  long total = 0;
  double tagHeight = 0;
  for (const std::string& tag : tags) {
    const kit::Size text = Size::ios67sizeWithFont(tag, unsignListFont(), {1e6, 1e6});
    const double w = text.width + 14;
    tagHeight = text.height + 6;
    kit::Rect frame(previous.maxX() + 10, previous.y(), w, tagHeight);
    // With width 320 and texts of 80 by 18, tags are 94 by 24: three end at 104, 208 and 312, the
    // fourth would end at 416 and goes to x 10, y 34.
    if (frame.maxX() > width) {
      frame.origin = {10, previous.y() + tagHeight + 10};
      total += static_cast<long>(tagHeight + 10);
    }
    frames.push_back(frame);
    previous = frame;
  }
  // Four such tags give 34 + 24 + 10 = 68; an empty list gives 10.
  if (height) *height = static_cast<double>(total) + tagHeight + 10;
  return frames;
}

void UnsignListView::setTagWithTagArray(const std::vector<std::string>& tags) {
  for (auto& label : m_tags) label->removeFromSuperview();
  m_tags.clear();
  double height = 0;
  const std::vector<kit::Rect> frames = tagFrames(tags, bounds().width(), &height);
  const kit::Color textColor = Expanded::colorWithHexString("#494949").value_or(kit::Color::black());
  for (std::size_t i = 0; i < tags.size(); ++i) {
    auto label = std::make_shared<kit::Label>(frames[i]);
    label->setText(tags[i]);
    label->setFont(unsignListFont());
    label->setTextColor(textColor);
    label->setTextAlignment(kit::TextAlignment::Center);
    addSubview(label);
    m_tags.push_back(std::move(label));
    previousFrame = frames[i];
  }
  // The top of the last row: 68 - 24 - 10 = 34 in that example, 0 without tags.
  totalHeight = static_cast<long>(height - (frames.empty() ? 0 : frames.back().height()) - 10);
  setHight(*this, height);
}

void UnsignListView::setHight(kit::View& view, double andHight) {
  kit::Rect frame = view.frame();
  frame.size.height = andHight;
  view.setFrame(frame);
}

}  // namespace hl
