/*
 * Does range arithmetic on UTF-16 units, converting the text to them and, for replace, back again.
 */
#include "kit/ui/TextInput.h"

#include <algorithm>

#include "kit/foundation/Text.h"
#include "kit/ui/AttributedString.h"

namespace kit::textedit {

TextRange clamp(TextRange range, std::size_t length) {
  std::size_t from = std::min(range.location, length);
  // A range starting past the end becomes empty at the end: {5, 2} in 3 units gives {3, 0}.
  std::size_t to = std::min(std::max(range.end(), from), length);
  return {from, to - from};
}

std::string replace(std::string_view value, TextRange range, std::string_view replacement) {
  std::u16string units = text::toUtf16(value);
  TextRange r = clamp(range, units.size());
  units.replace(r.location, r.length, text::toUtf16(replacement));
  return text::fromUtf16(units);
}

TextRange characterBefore(std::string_view value, std::size_t caret) {
  std::u16string units = text::toUtf16(value);
  caret = std::min(caret, units.size());
  if (caret == 0) return {0, 0};
  char16_t last = units[caret - 1];
  bool lowSurrogate = last >= 0xDC00 && last <= 0xDFFF;
  // Takes both halves of a pair, so that deleting never leaves a lone surrogate: in "中😀" with the
  // caret at 3 it gives {1, 2}.
  if (lowSurrogate && caret >= 2 && units[caret - 2] >= 0xD800 && units[caret - 2] <= 0xDBFF) return {caret - 2, 2};
  return {caret - 1, 1};
}

}  // namespace kit::textedit
