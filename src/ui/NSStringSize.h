#pragma once
// Measuring a text with a font inside a maximum size, the way the platform's
// attribute-based measuring did (line-fragment origin, the font's leading), without
// rounding the result. Safe on any thread.
#include <string_view>

#include "kit/ui/Font.h"
#include "kit/ui/Geometry.h"

namespace hl::Size {

// The size of the text's bounding rectangle when laid out at the maximum size's
// width, wrapping at words; the height is that of all its lines. On systems before
// 7.0 the older measuring: only the whole lines within the maximum height, rounded
// up to whole points.
kit::Size ios67sizeWithFont(std::string_view self, const kit::Font& font, kit::Size constrainedToSize);

}  // namespace hl::Size
