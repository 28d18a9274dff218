#pragma once
// Regular-expression matching over UTF-16 texts on ICU, for the emoji and markup
// runs: all matches of a pattern with their capture groups, positions in UTF-16
// units. Pure functions; safe on any thread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace hl::regex {

// Options (a mask), as the platform's regular expressions named them.
inline constexpr unsigned kCaseInsensitive = 1u << 0;
inline constexpr unsigned kDotMatchesLineSeparators = 1u << 1;
inline constexpr unsigned kAnchorsMatchLines = 1u << 2;
inline constexpr unsigned kUnicodeWordBoundaries = 1u << 3;

struct Match {
  std::size_t location = 0;
  std::size_t length = 0;
  std::vector<std::u16string> groups;  // capture groups 1…n ("" for one that took no part)
};

// Every non-overlapping match of `pattern` in `text`, in order. An invalid pattern
// gives no matches (and a log line).
std::vector<Match> allMatches(const std::u16string& pattern, unsigned options, const std::u16string& text);

}  // namespace hl::regex
