#include "ui/SubStringFinder.h"

#include "kit/foundation/Text.h"
#include "ui/NSStringString.h"

namespace hl {
namespace {

// Occurrences of `needle` in `text`, each searched from the end of the previous one;
// stops after `limit` of them.
std::vector<std::size_t> occurrences(const std::u16string& text, const std::u16string& needle, std::size_t limit) {
  std::vector<std::size_t> found;
  if (needle.empty()) return found;
  std::size_t from = 0;
  while (found.size() < limit) {
    std::size_t at = text.find(needle, from);
    if (at == std::u16string::npos) break;
    found.push_back(at);
    from = at + needle.size();
  }
  return found;
}

}  // namespace

kit::TextRange SubStringFinder::rangeOfString(std::string_view needle, std::string_view inString,
                                              std::size_t atOccurrence) {
  const std::u16string n = kit::text::toUtf16(needle);
  if (atOccurrence == 0) return {string::NSNotFound, 0};
  std::vector<std::size_t> found = occurrences(kit::text::toUtf16(inString), n, atOccurrence);
  if (found.size() < atOccurrence) return {string::NSNotFound, 0};
  return {found.back(), n.size()};
}

std::vector<SubString> SubStringFinder::find(std::string_view text, std::string_view Target) {
  std::vector<SubString> records;
  if (text.empty() || Target.empty()) return records;
  const std::u16string s = kit::text::toUtf16(text);
  for (std::size_t start : occurrences(s, kit::text::toUtf16(Target), s.size())) {
    const std::size_t close = s.find(u')', start);
    if (close == std::u16string::npos) break;
    records.push_back({start, close, kit::text::fromUtf16(std::u16string_view(s).substr(start, close - start + 1))});
  }
  return records;
}

}  // namespace hl
