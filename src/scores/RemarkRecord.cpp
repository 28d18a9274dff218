/*
 * Turns remark records and server answers held as JSON into plain values for display. A record's
 * criteria t1 to t4 become a percentage, from which barFor derives a width and colour and gradeFor
 * a wording; choicePercentage computes a share from a set of choices instead. Reading is tolerant:
 * absent or wrongly typed input becomes zero, empty text or an untouched default. The functions
 * share no state and can be called in any order.
 */
#include "scores/RemarkRecord.h"

#include <cctype>
#include <cmath>
#include <limits>
#include <string>

#include "kit/foundation/Text.h"

namespace hl::remark {

namespace {

// A text read as the platform reads an integer from it: blanks, a sign and the
// leading digits; saturates instead of overflowing.
long long remarkIntegerOfText(const std::string& text) {
  // For example, "  -12ab" gives -12, and "abc" gives 0 because no digit follows.
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long long value = 0;
  constexpr long long kMax = std::numeric_limits<long long>::max();
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    const int digit = text[i] - '0';
    // Tested before multiplying, since signed overflow is undefined. At 922337203685477580 a
    // further 7 still fits exactly, while an 8 saturates. The negative limit is -kMax, one above
    // the type's minimum.
    if (value > (kMax - digit) / 10) return negative ? -kMax : kMax;
    value = value * 10 + digit;
  }
  return negative ? -value : value;
}

}  // namespace

namespace {

// A value read as an integer, the way the criteria and `ret` are read.
long long remarkIntegerOf(const kit::Json& value) {
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  if (value.is_number_integer()) return value.get<long long>();
  if (value.is_number_float()) {
    const double number = value.get<double>();
    // Checked before the cast, because converting a double that does not fit is undefined. Within
    // the range the fraction is dropped: 2.9 becomes 2.
    if (!std::isfinite(number) || std::fabs(number) > 1e15) return 0;
    return static_cast<long long>(number);
  }
  if (value.is_string()) return remarkIntegerOfText(value.get<std::string>());
  return 0;
}

}  // namespace

long long criterionValue(const kit::Json& record, int index) {
  if (!record.is_object()) return 0;
  const auto it = record.find("t" + std::to_string(index));
  if (it == record.end()) return 0;
  return remarkIntegerOf(*it);
}

// Averages the four criteria and scales to percent, so each point is worth 25: values 1, 1, 1, 0
// give 75. A missing criterion counts as 0. Nothing limits the result to 0 to 100; a single value
// of 5 gives 125.
int percentage(const kit::Json& record) {
  // Summed in floating point so that huge values cannot overflow; the share is
  // then clamped into an int.
  double sum = 0;
  for (int index = 1; index <= 4; ++index) sum += static_cast<double>(criterionValue(record, index));
  const double share = sum * 0.25 * 100.0;
  if (share >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (share <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(share);
}

std::string dateText(const kit::Json& record) {
  if (!record.is_object()) return "";
  const auto it = record.find("date");
  if (it == record.end() || !it->is_string()) return "";
  const std::string& date = it->get_ref<const std::string&>();
  // Keeps the first ten characters, so "2015-03-02 10:20" becomes "2015-03-02"; shorter text is
  // returned whole.
  if (kit::text::length(date) <= 10) return date;
  return kit::text::substringTo(date, 10);
}

Bar barFor(int p) {
  if (p == 0) return {32, kit::Color::clear()};
  // Scales 100 percent to a width of 160: 75 gives 120. The colour changes only above 50, so 50
  // itself gives 80 in the blue tone.
  const long long width = static_cast<long long>(p) * 160 / 100;
  return {static_cast<int>(width), p > 50 ? kit::Color::rgba(1, 1, 0) : kit::Color::rgb255(144, 198, 222)};
}

// Matches exact steps of 25, as percentage yields them for whole criteria; 100 is covered by the
// default. Only 0 sets the flag.
Grade gradeFor(int p) {
  switch (p) {
    case 0:
      return {"有问题", true};
    case 25:
      return {"很差", false};
    case 50:
      return {"不好", false};
    case 75:
      return {"良好", false};
    default:
      return {"优秀", false};
  }
}

// Each field is read on its own, so one that is missing or of the wrong type keeps its default
// without affecting the others. "ret" may be a number or text: 0 and "0" read the same.
Answer readAnswer(const kit::Json& answer) {
  Answer out;
  if (!answer.is_object()) return out;
  if (auto it = answer.find("ret"); it != answer.end()) out.ret = remarkIntegerOf(*it);
  if (auto it = answer.find("msg"); it != answer.end() && it->is_string()) out.msg = it->get<std::string>();
  if (auto it = answer.find("data"); it != answer.end() && it->is_array()) out.data = *it;
  return out;
}

int choicePercentage(const kit::Json& choices) {
  if (!choices.is_object()) return 0;
  int share = 0;
  for (const auto& [key, value] : choices.items()) {
    // Only the text "1" counts; a number 1 or true does not, unlike in criterionValue. Three such
    // choices give 75.
    if (value.is_string() && value.get<std::string>() == "1") share += 25;
  }
  return share;
}

}  // namespace hl::remark
