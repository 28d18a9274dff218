#pragma once
// Text helpers with the platform's semantics. Texts are UTF-8 std::string; where the
// platform counted and indexed in UTF-16 units (NSString length, substringToIndex:),
// these helpers do the same. Pure functions, safe on any thread.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kit::text {

// --- UTF-16 view of UTF-8 texts ---------------------------------------------------
// Invalid UTF-8 bytes count (and convert) as U+FFFD.
std::u16string toUtf16(std::string_view utf8);
std::string fromUtf16(std::u16string_view utf16);
// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or code
// points above U+10FFFF), as the platform required to make a text from data.
bool isValidUtf8(std::string_view bytes);
// Length in UTF-16 units ("😀" is 2, "中" is 1).
std::size_t length(std::string_view utf8);
// Substring by UTF-16 units, clamped to the text. A surrogate pair cut in half
// becomes U+FFFD, as a broken NSString range would show.
std::string substring(std::string_view utf8, std::size_t from, std::size_t count);
std::string substringFrom(std::string_view utf8, std::size_t from);
std::string substringTo(std::string_view utf8, std::size_t to);
// The byte length of the longest start of the text that is at most `maxUnits` UTF-16
// units long and ends between two characters (a surrogate pair or a multi-byte
// sequence is never cut). Reads no further than that start, whatever the text's size.
std::size_t prefixBytesWithin(std::string_view utf8, std::size_t maxUnits);

// --- Cleaning and escaping ----------------------------------------------------------
// Removes leading and trailing spaces, tabs and line breaks.
std::string trim(std::string_view text);
// Percent-escapes every byte but ASCII letters, digits and the characters in
// `unescaped` (upper-case hex, UTF-8 bytes escaped one by one).
std::string percentEscape(std::string_view text, std::string_view unescaped);
// Reverses percentEscape; nullopt when a '%' is not followed by two hex digits.
std::optional<std::string> percentUnescape(std::string_view text);

// --- Bytes ------------------------------------------------------------------------------
std::string base64Encode(std::string_view bytes);
// Skips whitespace and line breaks; nullopt on any other character outside the
// alphabet or on a bad length.
std::optional<std::string> base64Decode(std::string_view text);
std::string hexEncode(std::string_view bytes, bool upperCase = false);
std::optional<std::string> hexDecode(std::string_view hex);
// MD5 digest (16 raw bytes) and its hex text.
std::string md5(std::string_view bytes);
std::string md5Hex(std::string_view bytes, bool upperCase = false);

// --- Case ---------------------------------------------------------------------------
std::string toUpperAscii(std::string_view text);
std::string toLowerAscii(std::string_view text);

}  // namespace kit::text
