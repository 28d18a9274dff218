#pragma once
// The records of a child's score answer ("getChildResults"): one exam of the child
// (PScoreExamlistDTO) and the statistics of one page (PScoreStatisticsDTO), with
// the trend the score page draws from a first page. The answer carries the
// statistics at its top level, beside `ret` and `msg`. Plain values, built on the
// main thread.
#include <string>
#include <vector>

#include "platform/DataBaseModel.h"
#include "scores/ScoreRecords.h"

namespace hl {

// One exam of the child. Every field is a text: a text as it comes, a number as its
// decimal text, anything else "".
class PScoreExamlistDTO : public DataBaseModel {
 public:
  std::string date;     // "date", "yyyy-MM-dd" at its start
  std::string name;     // "name"
  std::string score;    // "score"
  std::string rank;     // "rank" (kept, not shown)
  std::string everage;  // "everage": the class average
  std::string highest;  // "highest": the class's best score
  std::string persent;  // "persent": the share of the class the child outdid, 0-100
  std::string scoreId;  // "id": the paging key of the next page

  // `persent` read as an integer, as the platform reads a number from a text: the
  // leading sign and digits (so "87.5" gives 87); 0 when there are none.
  long long persentValue() const;

 protected:
  void decodeFields(const kit::Json& dictionary) override;
};

class PScoreStatisticsDTO : public DataBaseModel {
 public:
  std::string examString;                  // "examString": the share outdid, without "%"
  // "examlist", in answer order; elements that are no dictionary are skipped, and
  // no more than kScoreRowsPerPage are taken.
  std::vector<PScoreExamlistDTO> examlist;

 protected:
  void decodeFields(const kit::Json& dictionary) override;
};

// The trend label of an exam: "MM-dd" from characters 6-7 and 9-10 (from 1) of a
// "yyyy-MM-dd" date. A date shorter than that shows whole.
std::string scoreTrendLabel(const std::string& date);

// The trend of a first page: labels and values in the same order, the oldest exam
// first (the answer lists the newest first).
struct ScoreTrend {
  std::vector<std::string> labels;
  std::vector<double> values;
};
ScoreTrend scoreTrendOf(const std::vector<PScoreExamlistDTO>& exams);

}  // namespace hl
