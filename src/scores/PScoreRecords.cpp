/*
 * Decodes a page of exam results into text fields and turns its exams into chart labels and
 * values. Numbers stay as text until scoreTrendOf asks persentValue for one.
 */
#include "scores/PScoreRecords.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "kit/foundation/Text.h"

namespace hl {

void PScoreExamlistDTO::decodeFields(const kit::Json& dictionary) {
  date = textFor(dictionary, "date");
  name = textFor(dictionary, "name");
  score = textFor(dictionary, "score");
  rank = textFor(dictionary, "rank");
  everage = textFor(dictionary, "everage");
  highest = textFor(dictionary, "highest");
  persent = textFor(dictionary, "persent");
  scoreId = textFor(dictionary, "id");
}

long long PScoreExamlistDTO::persentValue() const {
  // The casts to unsigned char here and below keep the character tests defined for bytes of
  // non-ASCII text.
  std::size_t i = 0;
  while (i < persent.size() && std::isspace(static_cast<unsigned char>(persent[i]))) ++i;
  bool negative = false;
  if (i < persent.size() && (persent[i] == '-' || persent[i] == '+')) negative = persent[i++] == '-';
  long long value = 0;
  constexpr long long kMax = std::numeric_limits<long long>::max();
  for (; i < persent.size() && std::isdigit(static_cast<unsigned char>(persent[i])); ++i) {
    const int digit = persent[i] - '0';
    // Tests before multiplying, so the sum cannot overflow. With value 922337203685477580, a digit
    // 7 still fits and gives exactly the maximum, while an 8 saturates.
    if (value > (kMax - digit) / 10) {
      value = kMax;  // saturates, as the platform's reading does
      break;
    }
    value = value * 10 + digit;
  }
  return negative ? -value : value;
}

void PScoreStatisticsDTO::decodeFields(const kit::Json& dictionary) {
  examString = textFor(dictionary, "examString");
  // Decoding into a used record replaces its exams instead of adding to them.
  examlist.clear();
  for (const kit::Json& element :
       DictArrayFirstRows(DictArrayForKey(dictionary, "examlist"), kScoreRowsPerPage, "exams for a score page")) {
    if (!element.is_object()) continue;
    PScoreExamlistDTO exam;
    exam.encodeFromDictionary(element);
    examlist.push_back(std::move(exam));
  }
}

std::string scoreTrendLabel(const std::string& date) {
  // Lengths and positions count characters, not bytes, so a date in Chinese characters is never
  // cut inside one.
  if (kit::text::length(date) < 10) return date;
  return kit::text::substring(date, 5, 2) + "-" + kit::text::substring(date, 8, 2);
}

ScoreTrend scoreTrendOf(const std::vector<PScoreExamlistDTO>& exams) {
  ScoreTrend trend;
  // Walks backwards to put the oldest exam first, and pushes one label and one value per exam so
  // that the two lists keep the same length.
  for (auto it = exams.rbegin(); it != exams.rend(); ++it) {
    trend.labels.push_back(scoreTrendLabel(it->date));
    trend.values.push_back(static_cast<double>(it->persentValue()));
  }
  return trend;
}

}  // namespace hl
