/*
 * Searches, cuts, splits, cleans and parses UTF-8 texts while counting positions in UTF-16 units.
 * Functions that work with positions convert the text to UTF-16, work on that copy and convert the
 * result back, so an index from one call fits another call on the same text. Failed index searches
 * report NSNotFound, which differs from the standard library's npos, while failed cuts give
 * nullopt or an empty text. The two parsers at the end build on the private helpers: one splits a
 * flat object text, the other wraps its input as a quoted text and reads its escapes.
 */
#include "ui/NSStringString.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <climits>

#include "kit/foundation/Text.h"

namespace hl::string {
namespace {

using kit::text::fromUtf16;
using kit::text::toUtf16;

bool inSet(CharacterSet set, char16_t c) { return set.find(c) != CharacterSet::npos; }

// The platform turned the character into a one-byte format argument, so only its
// low 8 bits survive; bytes above 0x7F read as Latin-1.
char16_t lowByte(char16_t c) { return static_cast<char16_t>(c & 0xFF); }

std::size_t firstOf(const std::u16string& s, char16_t c, std::size_t from) {
  if (from >= s.size()) return NSNotFound;
  std::size_t at = s.find(c, from);
  return at == std::u16string::npos ? NSNotFound : at;
}

std::string lowerCased(std::string_view text) {
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  // The root locale keeps the result independent of the device language; Turkish rules, for one,
  // would lower "I" to a dotless letter.
  u.toLower(icu::Locale::getRoot());
  std::string out;
  u.toUTF8String(out);
  return out;
}

// A piece closes at a separator or at the last unit. "a,,b," gives "a", "", "b": the final
// separator closes "b" and no unit is left to make another piece.
template <typename IsSeparator>
std::vector<std::string> split(std::string_view self, IsSeparator isSeparator) {
  std::u16string s = toUtf16(self);
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (isSeparator(s[i])) {
      pieces.push_back(fromUtf16(std::u16string_view(s).substr(start, i - start)));
      start = i + 1;
    } else if (i + 1 == s.size()) {
      pieces.push_back(fromUtf16(std::u16string_view(s).substr(start)));
    }
  }
  // Only the empty text gets here without a piece, since the last unit of any other text closes
  // one.
  if (pieces.empty()) pieces.emplace_back(self);
  return pieces;
}

std::u16string_view trimSpacesAndTabs(std::u16string_view s) {
  while (!s.empty() && (s.front() == u' ' || s.front() == u'\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == u' ' || s.back() == u'\t')) s.remove_suffix(1);
  return s;
}

// Unlike split, this keeps a trailing empty part: "a:" gives "a" and "". The parts are views into
// the text behind `s`, which must outlive them.
std::vector<std::u16string_view> splitAll(std::u16string_view s, char16_t c) {
  std::vector<std::u16string_view> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t at = s.find(c, start);
    if (at == std::u16string_view::npos) {
      parts.push_back(s.substr(start));
      return parts;
    }
    parts.push_back(s.substr(start, at - start));
    start = at + 1;
  }
}

int hexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// A quoted text of an old-style property list, from its opening quote: the escapes
// \a \b \f \n \r \t \v, \U with up to four hex digits, up to three octal digits, and
// a backslash before any other character standing for that character.
std::optional<std::u16string> parseQuoted(std::u16string_view s) {
  if (s.empty() || s.front() != u'"') return std::nullopt;
  std::u16string out;
  std::size_t i = 1;
  for (;;) {
    if (i >= s.size()) return std::nullopt;  // no closing quote
    char16_t c = s[i++];
    if (c == u'"') break;
    if (c != u'\\') {
      out.push_back(c);
      continue;
    }
    if (i >= s.size()) return std::nullopt;
    c = s[i++];
    switch (c) {
      case u'a':
        out.push_back(u'\a');
        break;
      case u'b':
        out.push_back(u'\b');
        break;
      case u'f':
        out.push_back(u'\f');
        break;
      case u'n':
        out.push_back(u'\n');
        break;
      case u'r':
        out.push_back(u'\r');
        break;
      case u't':
        out.push_back(u'\t');
        break;
      case u'v':
        out.push_back(u'\v');
        break;
      case u'U': {
        // "4e2d" accumulates to 0x4E2D, 中. Fewer digits are accepted, and with none the unit is 0.
        unsigned value = 0;
        for (int digits = 0; digits < 4 && i < s.size() && hexValue(s[i]) >= 0; ++digits)
          value = value * 16 + hexValue(s[i++]);
        out.push_back(static_cast<char16_t>(value));
        break;
      }
      default:
        // The first digit is already read, so two more may follow: \101 is 65, "A"; \777 is 511,
        // cut to 255.
        if (c >= u'0' && c <= u'7') {
          unsigned value = c - u'0';
          for (int digits = 1; digits < 3 && i < s.size() && s[i] >= u'0' && s[i] <= u'7'; ++digits)
            value = value * 8 + (s[i++] - u'0');
          out.push_back(static_cast<char16_t>(value & 0xFF));
        } else {
          out.push_back(c);
        }
    }
  }
  // Only white space may follow the closing quote.
  for (; i < s.size(); ++i) {
    if (s[i] != u' ' && s[i] != u'\t' && s[i] != u'\n' && s[i] != u'\r') return std::nullopt;
  }
  return out;
}

void replaceAll(std::u16string& s, std::u16string_view from, std::u16string_view to) {
  // Resuming behind `to` matters where it contains `from`: a quote replaced by backslash and quote
  // would otherwise match again without end.
  for (std::size_t at = s.find(from); at != std::u16string::npos; at = s.find(from, at + to.size())) {
    s.replace(at, from.size(), to);
  }
}

}  // namespace

// --- Searching -----------------------------------------------------------------------

std::size_t findFirstAppearanceOf(std::string_view self, char16_t c, std::size_t from) {
  return firstOf(toUtf16(self), c, from);
}

std::size_t findLastAppearanceOfSet(std::string_view self, CharacterSet set, std::ptrdiff_t to) {
  std::u16string s = toUtf16(self);
  // The sign is tested before the cast, which would turn a negative `to` into a huge index.
  if (to < 0 || static_cast<std::size_t>(to) >= s.size()) return NSNotFound;
  for (std::ptrdiff_t i = to; i >= 0; --i) {
    if (inSet(set, s[static_cast<std::size_t>(i)])) return static_cast<std::size_t>(i);
  }
  return NSNotFound;
}

std::size_t locationOfFirstAppearanceOfSet(std::string_view self, CharacterSet set, std::size_t from) {
  std::u16string s = toUtf16(self);
  for (std::size_t i = from; i < s.size(); ++i) {
    if (inSet(set, s[i])) return i;
  }
  return NSNotFound;
}

bool isSubstringOf(std::string_view self, const std::optional<std::string>& text, bool caseSensitive) {
  // A missing text is tested first, so it gives true even for an empty `self`.
  if (!text) return true;
  if (self.empty()) return false;
  if (caseSensitive) return text->find(self) != std::string::npos;
  return lowerCased(*text).find(lowerCased(self)) != std::string::npos;
}

bool IsWhiteSpaceString(std::string_view self) {
  // The empty text passes too, as all_of holds for no elements.
  return std::all_of(self.begin(), self.end(), [](char c) { return c == ' ' || c == '\t'; });
}

// --- Cutting -------------------------------------------------------------------------

std::optional<std::string> substringToFirstAppearanceOf(std::string_view self, char16_t c) {
  std::u16string s = toUtf16(self);
  std::size_t at = firstOf(s, c, 0);
  if (at == NSNotFound) return std::nullopt;
  return fromUtf16(std::u16string_view(s).substr(0, at));
}

std::optional<std::string> substringToFirstAppearanceOfSet(std::string_view self, CharacterSet set) {
  return substringToFirstAppearanceOfSet(self, set, nullptr);
}

std::optional<std::string> substringToFirstAppearanceOfSet(std::string_view self, CharacterSet set,
                                                           std::size_t* location) {
  std::u16string s = toUtf16(self);
  // The index counts UTF-16 units of the same text, so it fits `s`. It goes to `location` even
  // when nothing is found.
  std::size_t at = locationOfFirstAppearanceOfSet(self, set, 0);
  if (location) *location = at;
  if (at == NSNotFound) return std::nullopt;
  return fromUtf16(std::u16string_view(s).substr(0, at));
}

std::optional<std::string> substringFromFirstAppearanceOf(std::string_view self, char16_t c) {
  std::u16string s = toUtf16(self);
  // The low byte of `c` is what is searched: 中 (0x4E2D) looks for 0x2D, "-".
  std::size_t at = firstOf(s, lowByte(c), 0);
  if (at == NSNotFound) return std::nullopt;
  return fromUtf16(std::u16string_view(s).substr(at + 1));
}

std::optional<std::string> substringFromFirstAppearanceOf(std::string_view self, char16_t a, char16_t b,
                                                          std::size_t from, std::size_t* lastLocation) {
  // Set up front, so the early returns below leave NSNotFound behind.
  if (lastLocation) *lastLocation = NSNotFound;
  // With equal characters both searches would hit one index, and the length last - first - 1 below
  // would wrap around.
  if (a == b) return std::nullopt;
  std::u16string s = toUtf16(self);
  std::size_t first = firstOf(s, a, from);
  if (first == NSNotFound) return std::nullopt;
  // This search also starts at `from`, not behind `first`: ")(x)" with "(" and ")" finds 1 and 0
  // and gives nullopt.
  std::size_t last = firstOf(s, b, from);
  if (last == NSNotFound || last < first) return std::nullopt;
  if (lastLocation) *lastLocation = last;
  return fromUtf16(std::u16string_view(s).substr(first + 1, last - first - 1));
}

std::string substringFromLastAppearanceOf(std::string_view self, char16_t c) {
  std::u16string s = toUtf16(self);
  std::size_t at = s.rfind(lowByte(c));
  if (at == std::u16string::npos) return {};
  return fromUtf16(std::u16string_view(s).substr(at + 1));
}

std::string substringToLastAppearanceOf(std::string_view self, char16_t c) {
  std::u16string s = toUtf16(self);
  std::size_t at = s.rfind(c);
  if (at == std::u16string::npos) return {};
  // The + 1 keeps the character itself: "a/b/c" cut at "/" gives "a/b/".
  return fromUtf16(std::u16string_view(s).substr(0, at + 1));
}

// --- Splitting -------------------------------------------------------------------------

std::vector<std::string> seperateByCharacter(std::string_view self, char16_t c) {
  return split(self, [c](char16_t x) { return x == c; });
}

std::vector<std::string> seperateByCharacters(std::string_view self, CharacterSet set) {
  return split(self, [set](char16_t x) { return inSet(set, x); });
}

// --- Cleaning --------------------------------------------------------------------------

std::string removeBlankSpace(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // A space byte never occurs inside a multi-byte UTF-8 sequence.
  for (char c : text) {
    if (c != ' ') out.push_back(c);
  }
  return out;
}

kit::Json changNilData(const kit::Json& value) {
  // Numbers, lists and other kinds pass through unchanged; is_string() guards get_ref, which reads
  // the value as text.
  if (value.is_null() || (value.is_string() && value.get_ref<const std::string&>().empty())) return "";
  return value;
}

std::string changNilData(const std::optional<std::string>& value) { return value.value_or(std::string()); }

std::string changNilData(const std::string& value) { return value; }

std::string changNilData(const char* value) { return value ? std::string(value) : std::string(); }

// --- Parsing ---------------------------------------------------------------------------

std::optional<kit::Json> makeDictionary(std::string_view self) {
  std::u16string s = toUtf16(self);
  if (s.size() < 7 || s.front() != u'{' || s.back() != u'}') return std::nullopt;
  kit::Json dictionary = kit::Json::object();
  // The cuts ignore quotes, so a value can hold neither "," nor ":". {"t":"09:07"} splits into
  // three parts and gives nullopt.
  for (std::u16string_view piece : splitAll(std::u16string_view(s).substr(1, s.size() - 2), u',')) {
    std::vector<std::u16string_view> parts = splitAll(piece, u':');
    if (parts.size() != 2) return std::nullopt;
    std::u16string_view keyPart = trimSpacesAndTabs(parts[0]);
    std::u16string_view value = trimSpacesAndTabs(parts[1]);
    // Two units are the least a quoted value needs; a lone quote would otherwise count as both its
    // opening and its closing one.
    if (keyPart.size() < 2 || value.size() < 2) return std::nullopt;
    std::u16string key(keyPart);
    // Once both quotes are there, the cut below can take one unit off each end, whether the key
    // came quoted or not. A repeated key keeps its last value.
    if (key.front() != u'"') key.insert(key.begin(), u'"');
    if (key.back() != u'"') key.push_back(u'"');
    if (value.front() != u'"' || value.back() != u'"') return std::nullopt;
    dictionary[fromUtf16(std::u16string_view(key).substr(1, key.size() - 2))] =
        fromUtf16(value.substr(1, value.size() - 2));
  }
  return dictionary;
}

std::optional<std::string> replaceUnicode(std::string_view text) {
  std::u16string s = toUtf16(text);
  replaceAll(s, u"\\u", u"\\U");
  replaceAll(s, u"\"", u"\\\"");
  s = u"\"" + s + u"\"";
  // A trailing lone backslash escapes the added closing quote, so no end is found and the result
  // is nullopt.
  std::optional<std::u16string> parsed = parseQuoted(s);
  if (!parsed) return std::nullopt;
  // The backslashes here are literal: a plain \r\n in the input has already become two control
  // characters, while \\r\\n arrives as these four characters and turns into a line feed.
  replaceAll(*parsed, u"\\r\\n", u"\n");
  return fromUtf16(*parsed);
}

}  // namespace hl::string
