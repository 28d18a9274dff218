// The score records read a child's score answer from the school platform: the
// statistics at the top level and one record per exam. Any JSON at all must give a
// record, never a crash; the exam list holds exactly the answer's dictionaries, and
// the trend has one label and one value per exam.
#include <cstddef>
#include <cstdint>

#include "kit/foundation/Json.h"
#include "scores/PScoreRecords.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kit::Json answer = kit::Json::parse(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size,
                                      nullptr, false);
  if (answer.is_discarded()) return 0;

  hl::PScoreStatisticsDTO statistics;
  statistics.encodeFromDictionary(answer);
  std::size_t dictionaries = 0;
  if (answer.is_object() && answer.contains("examlist") && answer["examlist"].is_array()) {
    for (const kit::Json& element : answer["examlist"]) dictionaries += element.is_object() ? 1 : 0;
  }
  if (statistics.examlist.size() != dictionaries) __builtin_trap();
  for (const auto& exam : statistics.examlist) (void)exam.persentValue();
  const hl::ScoreTrend trend = hl::scoreTrendOf(statistics.examlist);
  if (trend.labels.size() != dictionaries || trend.values.size() != dictionaries) __builtin_trap();
  return 0;
}
