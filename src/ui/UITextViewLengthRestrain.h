#pragma once
// Keeping a text view's text within a number of characters (UTF-16 units, as the
// platform counted) while the user types. Main thread only.
#include <cstddef>
#include <string>

#include "kit/ui/TextView.h"

namespace hl::LengthRestrain {

// The keyboard the user types with: its primary language ("zh-Hans" for the Chinese
// pinyin keyboard) and whether a syllable is being composed (marked text).
struct InputMode {
  std::string primaryLanguage;
  bool hasMarkedText = false;
};

// Cuts the text to its first `n` characters when it is longer; with a "zh-Hans"
// keyboard only once no composition is in progress. A character made of two units
// is never cut in half: the cut falls before it.
void restrainLengthTo(kit::TextView& view, std::size_t n, const InputMode& inputMode = {});

}  // namespace hl::LengthRestrain
