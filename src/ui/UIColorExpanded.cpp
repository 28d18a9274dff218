#include "ui/UIColorExpanded.h"

#include <string>

#include "kit/foundation/Text.h"

namespace hl::Expanded {
namespace {

// The platform's white-space-and-newline set (Unicode Zs, tab, line breaks).
bool isWhiteSpaceOrNewline(char16_t c) {
  return c == 0x20 || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

int hexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

// The platform's hexadecimal scan: skips leading white space, takes an optional
// "0x" prefix, then reads the leading hexadecimal digits. nullopt when none.
std::optional<std::uint32_t> scanHex(std::u16string_view s) {
  std::size_t i = 0;
  while (i < s.size() && isWhiteSpaceOrNewline(s[i])) ++i;
  if (i + 2 < s.size() && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X') && hexDigit(s[i + 2]) >= 0) i += 2;
  if (i >= s.size() || hexDigit(s[i]) < 0) return std::nullopt;
  std::uint32_t value = 0;
  for (; i < s.size() && hexDigit(s[i]) >= 0; ++i) value = (value << 4) | static_cast<std::uint32_t>(hexDigit(s[i]));
  return value;
}

}  // namespace

kit::Color colorWithRGBHex(std::uint32_t hex) {
  return kit::Color::rgba(((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0, (hex & 0xFF) / 255.0, 1.0);
}

std::optional<kit::Color> colorWithHexString(std::string_view text) {
  std::u16string s = kit::text::toUtf16(text);
  std::size_t begin = 0, end = s.size();
  while (begin < end && isWhiteSpaceOrNewline(s[begin])) ++begin;
  while (end > begin && isWhiteSpaceOrNewline(s[end - 1])) --end;
  s = s.substr(begin, end - begin);
  for (char16_t& c : s) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  }

  if (s.size() < 6) return kit::Color::clear();
  std::u16string_view rest = s;
  if (rest.starts_with(u"0X")) rest.remove_prefix(2);
  if (rest.starts_with(u"#")) rest.remove_prefix(1);
  if (rest.size() != 6) return kit::Color::clear();
  std::optional<std::uint32_t> value = scanHex(rest);
  if (!value) return std::nullopt;
  return colorWithRGBHex(*value);
}

}  // namespace hl::Expanded
