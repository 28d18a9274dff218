#pragma once
// Searching, cutting and splitting texts, and blanking out missing values: the
// string extension every subsystem uses. Texts are UTF-8; indexes and characters
// are UTF-16 units, as the platform counted them. Stateless; safe on any thread.
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/foundation/Json.h"

namespace hl::string {

// The platform's not-found index.
inline constexpr std::size_t NSNotFound = static_cast<std::size_t>(std::numeric_limits<std::ptrdiff_t>::max());

// A set of characters given by its members (UTF-16 units), e.g. u" \t".
using CharacterSet = std::u16string_view;

// --- Searching ---------------------------------------------------------------------
// First index at or after `from` holding `c`; NSNotFound when `from` is at or past
// the end or `c` does not occur there.
std::size_t findFirstAppearanceOf(std::string_view self, char16_t c, std::size_t from);
// Last index at or before `to` whose character is in `set`; NSNotFound when `to` is
// negative, at or past the end, or nothing matches.
std::size_t findLastAppearanceOfSet(std::string_view self, CharacterSet set, std::ptrdiff_t to);
// First index at or after `from` whose character is in `set`; NSNotFound when none.
std::size_t locationOfFirstAppearanceOfSet(std::string_view self, CharacterSet set, std::size_t from);
// True when `self` occurs inside `text` (both lower-cased first unless
// `caseSensitive`); true when `text` is nullopt; false when `self` is empty.
bool isSubstringOf(std::string_view self, const std::optional<std::string>& text, bool caseSensitive);
// True when `self` holds nothing but spaces and tabs.
bool IsWhiteSpaceString(std::string_view self);

// --- Cutting -------------------------------------------------------------------------
// The text before the first `c`; nullopt when `c` does not occur.
std::optional<std::string> substringToFirstAppearanceOf(std::string_view self, char16_t c);
// The text before the first member of `set`; nullopt when none occurs. The second
// form also reports the member's index (NSNotFound when none) in `location`.
std::optional<std::string> substringToFirstAppearanceOfSet(std::string_view self, CharacterSet set);
std::optional<std::string> substringToFirstAppearanceOfSet(std::string_view self, CharacterSet set,
                                                           std::size_t* location);
// The text after the first `c` ("" when it is the last character); nullopt when `c`
// does not occur. Only the low 8 bits of `c` count (a Latin-1 character).
std::optional<std::string> substringFromFirstAppearanceOf(std::string_view self, char16_t c);
// The text strictly between the first `a` at or after `from` and the first `b` at or
// after `from`, with b's index in `lastLocation`; nullopt (and NSNotFound) when a
// equals b, either is missing or b lies before a.
std::optional<std::string> substringFromFirstAppearanceOf(std::string_view self, char16_t a, char16_t b,
                                                          std::size_t from, std::size_t* lastLocation);
// The text after the last `c`; "" when `c` does not occur or is the last character.
// Only the low 8 bits of `c` count.
std::string substringFromLastAppearanceOf(std::string_view self, char16_t c);
// The text up to and including the last `c`; "" when `c` does not occur.
std::string substringToLastAppearanceOf(std::string_view self, char16_t c);

// --- Splitting ---------------------------------------------------------------------
// Pieces between separators: two separators in a row give an empty piece, a leading
// one an empty first piece, a trailing one no empty last piece; a text without the
// separator, the empty text included, gives one piece, the text itself.
std::vector<std::string> seperateByCharacter(std::string_view self, char16_t c);
std::vector<std::string> seperateByCharacters(std::string_view self, CharacterSet set);

// --- Cleaning ------------------------------------------------------------------------
// `text` with every space (U+0020) removed; other white space stays.
std::string removeBlankSpace(std::string_view text);
// "" for nil, for the null object and for the empty text; otherwise the value itself.
kit::Json changNilData(const kit::Json& value);
std::string changNilData(const std::optional<std::string>& value);
std::string changNilData(const std::string& value);
std::string changNilData(const char* value);

// --- Parsing -------------------------------------------------------------------------
// A flat object text {"key":"value", key2:"value2"} as a dictionary of texts: at
// least 7 characters from "{" to "}", pieces split at "," and each at ":" into a key
// and a double-quoted value, trimmed of spaces and tabs, each at least 2 characters;
// a key's missing quotes are added. Any other shape gives nullopt.
std::optional<kit::Json> makeDictionary(std::string_view self);
// Turns "\uXXXX" escapes (and the other escapes of a quoted property-list text) into
// characters, then the four characters \r\n into a line feed. nullopt when the text
// does not parse (a trailing lone backslash, an unbalanced escaped quote).
std::optional<std::string> replaceUnicode(std::string_view text);

}  // namespace hl::string
