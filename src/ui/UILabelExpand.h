#pragma once
// The size of a label's text within a maximum size. Main thread only (labels are
// views).
#include "kit/ui/Geometry.h"
#include "kit/ui/Label.h"

namespace hl::Expand {

// The label's text in the label's font, wrapped at words within `size`; only the
// lines that fit in its height count, the last of them truncated. (0, 0) when the
// label has no text. Unrounded.
kit::Size boundingRectWithSize(const kit::Label& self, kit::Size size);

}  // namespace hl::Expand
