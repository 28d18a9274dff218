/*
 * Marks the ranges of runs with named attributes and tells the view which runs are shown as
 * pictures.
 */
#include "ui/RichTextRun.h"

namespace hl {

void RichTextBaseRun::replaceTextWithAttributedString(kit::AttributedString& attributedString) const {
  kit::TextAttributes marker;
  marker.custom[kRichTextRunAttribute] = std::to_string(type);
  attributedString.addAttributes(range, marker);
}

bool RichTextBaseRun::drawRunWithRect(const kit::Rect& rect) const {
  (void)rect;
  return false;
}

void RichTextImageRun::replaceTextWithAttributedString(kit::AttributedString& attributedString) const {
  kit::TextAttributes picture;
  picture.custom[kRichTextImageAttribute] = imageName;
  attributedString.addAttributes(range, picture);
  // The base adds its marker to the same range, so a picture carries both attributes.
  RichTextBaseRun::replaceTextWithAttributedString(attributedString);
}

bool RichTextImageRun::drawRunWithRect(const kit::Rect& rect) const {
  (void)rect;
  // Draws nothing itself: true tells RichTextView::draw to place the picture, and a run without a
  // name is passed over.
  return !imageName.empty();
}

}  // namespace hl
