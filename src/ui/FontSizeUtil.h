#pragma once
// The size a text takes in a font within a width, wrapping at characters: what the
// screens use to size labels, cells and the chat tip. Class methods only; main
// thread (the width of the main screen is read from the screen).
#include <optional>
#include <string>

#include "kit/ui/Font.h"
#include "kit/ui/Geometry.h"

namespace hl {

class FontSizeUtil {
 public:
  FontSizeUtil() = delete;

  // Laid out at the width of the main screen's bounds, unbounded height; (0, 0) for
  // a nil text. Extents are rounded up to whole points.
  static kit::Size sizeOfString(const std::optional<std::string>& text, const kit::Font& font);
  // The same at `width` points.
  static kit::Size sizeOfString(const std::optional<std::string>& text, const kit::Font& font, long width);
};

}  // namespace hl
