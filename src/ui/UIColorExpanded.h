#pragma once
// Colours written as hexadecimal texts, as every screen gives its colours
// ("#66CCFF", "0x66ccff", " 66CCFF\n"). Stateless; safe on any thread.
#include <cstdint>
#include <optional>
#include <string_view>

#include "kit/ui/Color.h"

namespace hl::Expanded {

// Red from bits 16-23, green from 8-15, blue from 0-7; alpha 1; bits 24-31 ignored.
kit::Color colorWithRGBHex(std::uint32_t hex);

// Six hexadecimal digits RRGGBB, optionally after "0X" and/or "#" (any case), with
// white space around them. Shorter texts and other lengths give the clear colour;
// six characters that do not start with a hexadecimal digit give nullopt (the
// platform's nil); six characters of which only a leading run is hexadecimal give
// the colour of that run read as a number.
std::optional<kit::Color> colorWithHexString(std::string_view text);

}  // namespace hl::Expanded
