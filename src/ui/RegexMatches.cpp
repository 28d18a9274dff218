/*
 * Compiles a UTF-16 pattern with ICU, walks its matches over a text and copies out each match's
 * position and groups.
 */
#include "ui/RegexMatches.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <memory>

#include "kit/foundation/Log.h"
#include "kit/foundation/Text.h"

namespace hl::regex {

std::vector<Match> allMatches(const std::u16string& pattern, unsigned options, const std::u16string& text) {
  std::vector<Match> found;
  uint32_t flags = 0;
  // The option bits are this module's own and differ from ICU's flag values, so they are mapped
  // one by one.
  if (options & kCaseInsensitive) flags |= UREGEX_CASE_INSENSITIVE;
  if (options & kDotMatchesLineSeparators) flags |= UREGEX_DOTALL;
  if (options & kAnchorsMatchLines) flags |= UREGEX_MULTILINE;
  if (options & kUnicodeWordBoundaries) flags |= UREGEX_UWORD;

  UErrorCode status = U_ZERO_ERROR;
  UParseError parseError{};
  const icu::UnicodeString icuPattern(pattern.data(), static_cast<int32_t>(pattern.size()));
  std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(icuPattern, flags, parseError, status));
  if (U_FAILURE(status) || !compiled) {
    kit::log::warning("regex: invalid pattern ", kit::text::fromUtf16(pattern), " (", u_errorName(status), ")");
    return found;
  }
  // The matcher refers to this string without copying it, so the string must outlive the matcher.
  const icu::UnicodeString input(text.data(), static_cast<int32_t>(text.size()));
  std::unique_ptr<icu::RegexMatcher> matcher(compiled->matcher(input, status));
  if (U_FAILURE(status) || !matcher) return found;

  while (matcher->find(status) && U_SUCCESS(status)) {
    Match match;
    const int32_t start = matcher->start(status);
    const int32_t end = matcher->end(status);
    if (U_FAILURE(status)) break;
    // ICU counts UTF-16 units, as std::u16string does, so its offsets serve unchanged here and in
    // substr.
    match.location = static_cast<std::size_t>(start);
    match.length = static_cast<std::size_t>(end - start);
    for (int32_t g = 1; g <= matcher->groupCount(); ++g) {
      const int32_t gs = matcher->start(g, status);
      const int32_t ge = matcher->end(g, status);
      // A group that took no part starts at -1. An empty entry keeps groups[g - 1] equal to group
      // g: "(a)|(b)" on "b" gives "" and "b". The status is cleared because ICU calls do nothing
      // once it holds a failure.
      if (U_FAILURE(status) || gs < 0) {
        status = U_ZERO_ERROR;
        match.groups.emplace_back();
        continue;
      }
      match.groups.emplace_back(text.substr(static_cast<std::size_t>(gs), static_cast<std::size_t>(ge - gs)));
    }
    found.push_back(std::move(match));
  }
  return found;
}

}  // namespace hl::regex
