#pragma once
// The records of the teacher's score pages: the statistics of one test of a class
// in one subject (ScoreStatisticsDTO, an element of "getClassResultBySubject"'s
// `data`) and one pupil's result in a test (ScoreDetailDTO, an element of
// "getStuResultList"'s `data`). Every field is a text: a text as it comes, a number
// as its decimal text, anything else "". Plain values, built on the main thread.
#include <cstddef>
#include <string>

#include "platform/DataBaseModel.h"

namespace hl {

// The most rows a score screen takes from one answer (DictArrayFirstRows): the
// pages ask for 20 tests or exams at a time, a class score list holds one class and
// the subject strip a school's subjects. The rest of a broken answer is left out.
inline constexpr std::size_t kScoreRowsPerPage = 100;
inline constexpr std::size_t kScorePupilsPerClass = 300;
inline constexpr std::size_t kScoreSubjectsPerSchool = 100;

class ScoreStatisticsDTO : public DataBaseModel {
 public:
  std::string scoreId;        // "id": the key of the class score list
  std::string scoreDate;      // "date", shown as it comes
  std::string scoreName;      // "name"
  std::string scoreType;      // "type" (kept, not shown)
  std::string scoreTypeName;  // "typeName"
  std::string scoreMax;       // "max"
  std::string scoreMin;       // "min"
  std::string scoreAverage;   // "average"

 protected:
  void decodeFields(const kit::Json& dictionary) override;
};

class ScoreDetailDTO : public DataBaseModel {
 public:
  std::string name;    // "name": the pupil
  std::string result;  // "result": the score as text ("缺考" and "" included)

 protected:
  void decodeFields(const kit::Json& dictionary) override;
};

}  // namespace hl
