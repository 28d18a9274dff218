#pragma once
// Keeping a text view's text within a number of characters (UTF-16 units, as the
// platform counted) while the user types. Main thread only.
#include <cstddef>

#include "kit/ui/TextView.h"

namespace hl::LengthRestrain {

// Cuts the text to its first `n` characters when it is longer. With the Chinese
// keyboard (the current input mode's primary language "zh-Hans") it waits while a
// syllable is being composed (the view has marked text), so that pinyin is not cut
// before it turns into characters. A character made of two units is never cut in
// half: the cut falls before it.
void restrainLengthTo(kit::TextView& view, std::size_t n);

}  // namespace hl::LengthRestrain
