#pragma once
// The emoji tables among the app's resources and the first step of showing a text
// with emoji. Two property lists describe the same emoji:
//   "EmotionImage.plist": emoji code "(#name)" → display name "[name]", which also
//     names the emoji's picture; start-up hands it to the chat input.
//   "emotionImage.plist": bare name "name" → the picture's base name (the display
//     name), for the markup path and the line estimate.
// Both are generated together by scripts/make-emoji. Reading is safe on any thread;
// the tables are plain values.
#include <set>
#include <string>
#include <string_view>

#include "kit/foundation/Json.h"

namespace hl::emoji {

inline constexpr const char* kEmojiTableFile = "EmotionImage.plist";
inline constexpr const char* kNameTableFile = "emotionImage.plist";

// The emoji table (code → display name); an empty object when it is missing or
// unreadable, which leaves every code shown as text.
kit::Json loadEmojiTable();
// The name table (bare name → picture base name); an empty object when missing.
kit::Json loadNameTable();

// Each emoji code of `text` that is a key of `table` replaced by its display name;
// codes the table does not know stay as they are.
std::string replaceCodes(std::string_view text, const kit::Json& table);
// The display names of the table: what the rich text view draws as pictures.
std::set<std::string> displayNames(const kit::Json& table);

}  // namespace hl::emoji
