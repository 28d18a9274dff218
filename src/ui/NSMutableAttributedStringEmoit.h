#pragma once
// The emoji attribute of attributed texts: a value "picture.png|width|height" under
// "NSEmoitAttributeName" that the attributed label draws as a picture in place of the
// run. Pure functions on values; safe on any thread.
#include <optional>
#include <string>

#include "kit/ui/AttributedString.h"
#include "kit/ui/Font.h"

namespace hl::Emoit {

inline constexpr const char* kEmoitAttributeName = "NSEmoitAttributeName";

// Removes the emoji attribute from the whole text, then, for a value, sets it on the
// whole text.
void setEmoit(kit::AttributedString& text, const std::optional<std::string>& value);
// Sets the font (its name and point size) on the range.
void addFontAttribute(kit::AttributedString& text, const kit::Font& font, kit::TextRange range);

}  // namespace hl::Emoit
