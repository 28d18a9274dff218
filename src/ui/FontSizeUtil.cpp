/*
 * Both overloads end in one helper that answers a missing text itself and leaves the rest to the
 * kit; they differ only in where the width comes from.
 */
#include "ui/FontSizeUtil.h"

#include "kit/ui/Screen.h"
#include "kit/ui/TextMeasure.h"

namespace hl {
namespace {

kit::Size measure(const std::optional<std::string>& text, const kit::Font& font, double width) {
  if (!text) return {0, 0};
  return kit::measureText(*text, font, width, kit::LineBreak::CharWrap);
}

}  // namespace

kit::Size FontSizeUtil::sizeOfString(const std::optional<std::string>& text, const kit::Font& font) {
  // Read at each call, so no width is cached.
  return measure(text, font, kit::Screen::mainBounds().width());
}

kit::Size FontSizeUtil::sizeOfString(const std::optional<std::string>& text, const kit::Font& font, long width) {
  return measure(text, font, static_cast<double>(width));
}

}  // namespace hl
