/*
 * Measures a label's text in its own font, answering zero for empty text before measuring.
 */
#include "ui/UILabelExpand.h"

#include "kit/ui/TextMeasure.h"

namespace hl::Expand {

kit::Size boundingRectWithSize(const kit::Label& self, kit::Size size) {
  if (self.text().empty()) return {0, 0};
  return kit::measureTextInSize(self.text(), self.font(), size, kit::LineBreak::TruncateTail);
}

}  // namespace hl::Expand
