/*
 * Decodes and encodes HTML character references by search and replace on a UTF-16 copy of the
 * text. Decoding runs in three passes: the Latin-1 names, the XML names, then the numeric
 * references, so a later pass sees what an earlier one produced. The named passes first ask the
 * untouched original whether it holds an entity, so one that exists solely through decoding is not
 * decoded in turn. Encoding goes the other way for three characters, and there the order matters
 * too.
 */
#include "ui/NSStringHTML.h"

#include <array>
#include <climits>
#include <cstdint>

#include "kit/foundation/Text.h"

namespace hl::HTML {
namespace {

// HTML 4's named entities for the code points 160 to 255, in code-point order.
constexpr std::array<std::u16string_view, 96> kLatin1Entities = {
    u"&nbsp;",   u"&iexcl;",  u"&cent;",   u"&pound;",  u"&curren;", u"&yen;",    u"&brvbar;", u"&sect;",   u"&uml;",
    u"&copy;",   u"&ordf;",   u"&laquo;",  u"&not;",    u"&shy;",    u"&reg;",    u"&macr;",   u"&deg;",    u"&plusmn;",
    u"&sup2;",   u"&sup3;",   u"&acute;",  u"&micro;",  u"&para;",   u"&middot;", u"&cedil;",  u"&sup1;",   u"&ordm;",
    u"&raquo;",  u"&frac14;", u"&frac12;", u"&frac34;", u"&iquest;", u"&Agrave;", u"&Aacute;", u"&Acirc;",  u"&Atilde;",
    u"&Auml;",   u"&Aring;",  u"&AElig;",  u"&Ccedil;", u"&Egrave;", u"&Eacute;", u"&Ecirc;",  u"&Euml;",   u"&Igrave;",
    u"&Iacute;", u"&Icirc;",  u"&Iuml;",   u"&ETH;",    u"&Ntilde;", u"&Ograve;", u"&Oacute;", u"&Ocirc;",  u"&Otilde;",
    u"&Ouml;",   u"&times;",  u"&Oslash;", u"&Ugrave;", u"&Uacute;", u"&Ucirc;",  u"&Uuml;",   u"&Yacute;", u"&THORN;",
    u"&szlig;",  u"&agrave;", u"&aacute;", u"&acirc;",  u"&atilde;", u"&auml;",   u"&aring;",  u"&aelig;",  u"&ccedil;",
    u"&egrave;", u"&eacute;", u"&ecirc;",  u"&euml;",   u"&igrave;", u"&iacute;", u"&icirc;",  u"&iuml;",   u"&eth;",
    u"&ntilde;", u"&ograve;", u"&oacute;", u"&ocirc;",  u"&otilde;", u"&ouml;",   u"&divide;", u"&oslash;", u"&ugrave;",
    u"&uacute;", u"&ucirc;",  u"&uuml;",   u"&yacute;", u"&thorn;",  u"&yuml;",
};

// The search resumes behind the inserted text; otherwise "&" → "&amp;" would find its own "&"
// forever. `from` must not be empty.
void replaceAll(std::u16string& s, std::u16string_view from, std::u16string_view to) {
  for (std::size_t at = s.find(from); at != std::u16string::npos; at = s.find(from, at + to.size())) {
    s.replace(at, from.size(), to);
  }
}

bool contains(std::u16string_view s, std::u16string_view part) { return s.find(part) != std::u16string_view::npos; }

int hexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// The leading digits of a reference's body read as a number, saturating on overflow
// as the platform's scanner did; 0 when there are none.
std::uint32_t referenceCode(std::u16string_view body) {
  // A lower-case "x" marks hexadecimal: "x42" gives 66, "65" gives 65.
  bool hex = !body.empty() && body.front() == u'x';
  if (hex) body.remove_prefix(1);
  std::uint64_t value = 0;
  // Stopping at the limit also keeps the 64-bit product from overflowing.
  const std::uint64_t limit = hex ? UINT32_MAX : INT_MAX;
  for (char16_t c : body) {
    int digit = hex ? hexValue(c) : (c >= u'0' && c <= u'9' ? c - u'0' : -1);
    if (digit < 0) break;
    value = value * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
    if (value > limit) {
      value = limit;
      break;
    }
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace

std::string kv_decodeHTMLCharacterEntities(std::string_view self) {
  if (self.find('&') == std::string_view::npos) return std::string(self);
  const std::u16string original = kit::text::toUtf16(self);
  std::u16string m = original;

  // The index gives the code point: "&copy;" is entry 9, so 160 + 9 = 169, U+00A9.
  for (std::size_t i = 0; i < kLatin1Entities.size(); ++i) {
    if (contains(original, kLatin1Entities[i])) {
      replaceAll(m, kLatin1Entities[i], std::u16string(1, static_cast<char16_t>(160 + i)));
    }
  }
  static constexpr std::array<std::pair<std::u16string_view, std::u16string_view>, 5> kXml = {{
      {u"&amp;", u"&"},
      {u"&lt;", u"<"},
      {u"&gt;", u">"},
      {u"&apos;", u"'"},
      {u"&quot;", u"\""},
  }};
  // With "&amp;" first, "&amp;lt;" becomes "&lt;" and stays so, as that original has no "&lt;".
  for (const auto& [entity, character] : kXml) {
    if (contains(original, entity)) replaceAll(m, entity, character);
  }

  // Numeric references; the decoded character is examined again, so "&#38;#65;"
  // ends as "A", as it did on the platform.
  std::size_t p = 0;
  while (p < m.size()) {
    std::size_t start = m.find(u"&#", p);
    std::size_t end = m.find(u';', p);
    if (start == std::u16string::npos || end == std::u16string::npos) break;  // no later p can match either
    if (end < start) {
      p = end + 1;  // every p up to the ";" finds the same pair
      continue;
    }
    // The ";" lies behind both characters of "&#", so the length is at least 0. The code is cut to
    // 16 bits, so a character above U+FFFF takes two references, one per surrogate.
    char16_t code = static_cast<char16_t>(referenceCode(std::u16string_view(m).substr(start + 2, end - start - 2)));
    m.replace(start, end - start + 1, std::u16string(1, code));
    // Staying at `start` still ends: even the shortest match, "&#;", shrinks from three units to
    // one.
    p = start;
  }
  return kit::text::fromUtf16(m);
}

std::string kv_encodeHTMLCharacterEntities(std::string_view self) {
  const std::u16string original = kit::text::toUtf16(self);
  std::u16string m = original;
  // "&" goes first, or the "&" of a new "&lt;" would be escaped again to "&amp;lt;".
  if (contains(original, u"&")) replaceAll(m, u"&", u"&amp;");
  if (contains(original, u"<")) replaceAll(m, u"<", u"&lt;");
  if (contains(original, u">")) replaceAll(m, u">", u"&gt;");
  return kit::text::fromUtf16(m);
}

}  // namespace hl::HTML
