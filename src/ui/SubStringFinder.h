#pragma once
// Finding the occurrences of a short text (the "(#" that opens an emoji code) and the
// stretch from each to the next ")". Positions count UTF-16 units. Class methods only;
// safe on any thread.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "kit/ui/AttributedString.h"

namespace hl {

// One occurrence: from its first character through the ")" that closes it.
struct SubString {
  std::size_t startPos = 0;
  std::size_t endPos = 0;  // index of the closing ")"
  std::string string;      // the characters startPos…endPos
  friend bool operator==(const SubString&, const SubString&) = default;
};

class SubStringFinder {
 public:
  SubStringFinder() = delete;

  // The range of the `atOccurrence`-th (from 1) non-overlapping occurrence of
  // `needle` in `text`, each search going on from the end of the previous occurrence;
  // location string::NSNotFound (length 0) when there are fewer, or for an empty needle.
  static kit::TextRange rangeOfString(std::string_view needle, std::string_view inString, std::size_t atOccurrence);

  // One record for each occurrence of `Target` that has a ")" at or after it, in text
  // order, up to the first occurrence without one. Occurrences are found from the end
  // of the previous occurrence, not from its ")", so nested codes each give a record.
  // Empty when either text is empty.
  static std::vector<SubString> find(std::string_view text, std::string_view Target);
};

}  // namespace hl
