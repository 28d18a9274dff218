#include "ui/NSStringSize.h"

#include "kit/ui/TextMeasure.h"

namespace hl::Size {

kit::Size ios67sizeWithFont(std::string_view self, const kit::Font& font, kit::Size constrainedToSize) {
  // Without the truncation option the platform's bounding rectangle held every
  // line, whatever the maximum height.
  return kit::measureTextExact(self, font, constrainedToSize.width, kit::LineBreak::WordWrap);
}

}  // namespace hl::Size
