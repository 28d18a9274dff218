#include "ui/NSStringSize.h"

#include <cmath>

#include "kit/ui/Device.h"
#include "kit/ui/TextMeasure.h"

namespace hl::Size {

kit::Size ios67sizeWithFont(std::string_view self, const kit::Font& font, kit::Size constrainedToSize) {
  if (kit::Device::systemVersionNumber() < 7.0) {
    // Before attribute-based measuring: the older font-based measuring, which kept
    // to the maximum size (whole lines that fit) and returned whole points.
    kit::Size s = kit::measureTextInSize(self, font, constrainedToSize, kit::LineBreak::WordWrap);
    return {std::ceil(s.width), std::ceil(s.height)};
  }
  // Without the truncation option the platform's bounding rectangle held every
  // line, whatever the maximum height.
  return kit::measureTextExact(self, font, constrainedToSize.width, kit::LineBreak::WordWrap);
}

}  // namespace hl::Size
