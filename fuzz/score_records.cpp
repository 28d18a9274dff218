// The score records read a child's score answer from the school platform: the
// statistics at the top level and one record per exam. Any JSON at all must give a
// record, never a crash; the exam list holds exactly the answer's dictionaries, and
// the trend has one label and one value per exam. The same bytes go through the
// teacher's records (a test's statistics, a pupil's result) and the evaluation
// record's reading: its share, bar, grade and day, for the answer and each element
// of its `data`; and the evaluation screens' reading of a remark answer (`ret`, `msg`,
// the history's `data`) and of a choice map.
#include <cstddef>
#include <cstdint>

#include "kit/foundation/Json.h"
#include "scores/PScoreRecords.h"
#include "scores/RemarkRecord.h"
#include "scores/ScoreRecords.h"

namespace {

void fuzzTeacherScoreRecords(const kit::Json& element) {
  hl::ScoreStatisticsDTO statistics;
  statistics.encodeFromDictionary(element);
  hl::ScoreDetailDTO detail;
  detail.encodeFromDictionary(element);
  const int share = hl::remark::percentage(element);
  const hl::remark::Bar bar = hl::remark::barFor(share);
  if (share == 0 && bar.width != 32) __builtin_trap();
  if (hl::remark::gradeFor(share).text.empty()) __builtin_trap();
  if (hl::remark::dateText(element).size() > 40) __builtin_trap();  // ten characters of at most 4 bytes
}

}  // namespace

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

  fuzzTeacherScoreRecords(answer);
  const hl::remark::Answer remarks = hl::remark::readAnswer(answer);
  if (remarks.data && !remarks.data->is_array()) __builtin_trap();
  if (remarks.data && (!answer.is_object() || remarks.data->size() != answer["data"].size())) __builtin_trap();
  const int chosen = hl::remark::choicePercentage(answer);
  if (chosen < 0 || chosen % 25 != 0) __builtin_trap();
  if (answer.is_object() && answer.contains("data") && answer["data"].is_array()) {
    for (const kit::Json& element : answer["data"]) fuzzTeacherScoreRecords(element);
  }
  return 0;
}
