/*
 * Rewrites date-time texts by position or by dropping separators, and formats dates on the 12-hour
 * clock.
 */
#include "ui/NSStringDate.h"

#include "kit/foundation/Text.h"

namespace hl::Date {

std::optional<std::string> mixtureToStandard(std::string_view text) {
  std::u16string s = kit::text::toUtf16(text);
  if (s.size() != 14) return std::nullopt;
  // Going left to right, each index is a place in the finished text: with "-" at 4, the next one
  // belongs at 7.
  s.insert(4, u"-");
  s.insert(7, u"-");
  s.insert(10, u" ");
  s.insert(13, u":");
  s.insert(16, u":");
  return kit::text::fromUtf16(s);
}

std::string standardToMixture(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c != '-' && c != ' ' && c != ':') out.push_back(c);
  }
  return out;
}

std::optional<std::string> addYearMonthDayCnChars(std::string_view text) {
  std::u16string s = kit::text::toUtf16(text);
  if (s.size() != 19) return std::nullopt;
  s[4] = u'年';
  s[7] = u'月';
  // Inserted, not overwritten, so the space before the time stays.
  s.insert(10, u"日");
  return kit::text::fromUtf16(s);
}

std::string stringFromDate(kit::Date date) {
  static const kit::DateFormatter formatter("yyyy-MM-dd hh:mm:ss");
  return formatter.format(date);
}

}  // namespace hl::Date
