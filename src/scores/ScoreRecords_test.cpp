/*
 * Checks how the score records turn JSON values into texts and how the remark functions derive a
 * share, a bar, a grade and a day from a record. Most tests run a table of cases through one loop
 * and print the case's name or share on failure, so a new case is one more line in a table.
 */
#include "scores/ScoreRecords.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "scores/RemarkRecord.h"

namespace hl {
namespace {

// Feeds each of the ten fields each of the five values by itself, 50 records in all.
TEST(ScoreRecordsTest, StatisticsAndDetailFieldsTakeTextsAndNumbersAndNothingElse) {
  struct Case {
    const char* name;
    kit::Json value;
    std::string text;
  };
  const Case cases[] = {
      {"text", "87.5", "87.5"},
      {"number", 92, "92"},
      {"null", nullptr, ""},
      {"array", kit::Json::array({1}), ""},
      {"dictionary", kit::Json::object({{"a", 1}}), ""},
  };
  // Pairing the key with a pointer to its field catches swapped keys: the text would land in
  // another field and the one tested would stay "".
  const std::pair<const char*, std::string ScoreStatisticsDTO::*> statisticsFields[] = {
      {"id", &ScoreStatisticsDTO::scoreId},          {"date", &ScoreStatisticsDTO::scoreDate},
      {"name", &ScoreStatisticsDTO::scoreName},      {"type", &ScoreStatisticsDTO::scoreType},
      {"typeName", &ScoreStatisticsDTO::scoreTypeName}, {"max", &ScoreStatisticsDTO::scoreMax},
      {"min", &ScoreStatisticsDTO::scoreMin},        {"average", &ScoreStatisticsDTO::scoreAverage},
  };
  const std::pair<const char*, std::string ScoreDetailDTO::*> detailFields[] = {
      {"name", &ScoreDetailDTO::name}, {"result", &ScoreDetailDTO::result}};
  for (const Case& c : cases) {
    for (const auto& [key, field] : statisticsFields) {
      // A fresh record for each value, so that a text left from an earlier case cannot hide a
      // failure.
      ScoreStatisticsDTO record;
      record.encodeFromDictionary({{key, c.value}});
      EXPECT_EQ(record.*field, c.text) << key << " as " << c.name;
    }
    for (const auto& [key, field] : detailFields) {
      ScoreDetailDTO record;
      record.encodeFromDictionary({{key, c.value}});
      EXPECT_EQ(record.*field, c.text) << key << " as " << c.name;
    }
  }
  // An empty map has no keys at all, unlike the null case above, where the key is present.
  ScoreStatisticsDTO missing;
  missing.encodeFromDictionary(kit::Json::object());
  EXPECT_EQ(missing.scoreMax, "");
}

TEST(RemarkRecordTest, PercentageReadsEachCriterionAsAnInteger) {
  struct Case {
    const char* name;
    kit::Json record;
    int percentage;
  };
  // The mixed cases count as follows: "1", " 1", "1x" and "x1" read as 1, 1, 1 and 0, giving 75;
  // 1.9 and 0.5 lose their fractions and count 1 and 0, again 75; 2 - 1 + 1 + 0 is 2, giving 50.
  // The huge text must end at the largest 32-bit int and not wrap to a negative share.
  const Case cases[] = {
      {"1,1,1,0", {{"t1", 1}, {"t2", 1}, {"t3", 1}, {"t4", 0}}, 75},
      {"1,1,0,0", {{"t1", 1}, {"t2", 1}, {"t3", 0}, {"t4", 0}}, 50},
      {"0,0,0,0", {{"t1", 0}, {"t2", 0}, {"t3", 0}, {"t4", 0}}, 0},
      {"1,1,1,1", {{"t1", 1}, {"t2", 1}, {"t3", 1}, {"t4", 1}}, 100},
      {"a missing key counts 0", {{"t1", 1}, {"t2", 1}, {"t3", 1}}, 75},
      {"texts read as integers", {{"t1", "1"}, {"t2", " 1"}, {"t3", "1x"}, {"t4", "x1"}}, 75},
      {"a fraction's integer part", {{"t1", 1.9}, {"t2", 0.5}, {"t3", 1}, {"t4", 1}}, 75},
      {"values beyond 0 and 1", {{"t1", 2}, {"t2", -1}, {"t3", 1}, {"t4", 0}}, 50},
      {"null and lists count 0", {{"t1", nullptr}, {"t2", kit::Json::array({1})}, {"t3", 1}, {"t4", 1}}, 50},
      {"no map", kit::Json::array({1, 1, 1, 1}), 0},
      {"huge values do not overflow", {{"t1", "99999999999999999999999"}, {"t2", 1}}, 2147483647},
  };
  for (const Case& c : cases) EXPECT_EQ(remark::percentage(c.record), c.percentage) << c.name;
}

TEST(RemarkRecordTest, BarAndGradeFollowTheShare) {
  struct Case {
    int p;
    int width;
    kit::Color color;
    const char* grade;
    bool red;
  };
  const kit::Color yellow = kit::Color::rgba(1, 1, 0);
  const kit::Color blue = kit::Color::rgb255(144, 198, 222);
  // The odd shares pin the integer division: 51 x 160 / 100 is 81 and 33 x 160 / 100 is 52. 50 and
  // 51 mark the change of colour, and 33 shows that a low share without a grade of its own still
  // gets "优秀".
  const Case cases[] = {
      {0, 32, kit::Color::clear(), "有问题", true}, {25, 40, blue, "很差", false},  {50, 80, blue, "不好", false},
      {75, 120, yellow, "良好", false},             {100, 160, yellow, "优秀", false}, {51, 81, yellow, "优秀", false},
      {33, 52, blue, "优秀", false},
  };
  for (const Case& c : cases) {
    const remark::Bar bar = remark::barFor(c.p);
    EXPECT_EQ(bar.width, c.width) << c.p;
    EXPECT_EQ(bar.color, c.color) << c.p;
    const remark::Grade grade = remark::gradeFor(c.p);
    EXPECT_EQ(grade.text, c.grade) << c.p;
    EXPECT_EQ(grade.red, c.red) << c.p;
  }
}

TEST(RemarkRecordTest, DateShowsItsFirstTenCharactersOrWhole) {
  EXPECT_EQ(remark::dateText({{"date", "2015-03-01 08:30:00"}}), "2015-03-01");
  EXPECT_EQ(remark::dateText({{"date", "2015-3-1"}}), "2015-3-1");
  // Characters are counted, not bytes: the ten kept here take 30 bytes in UTF-8, and a cut after
  // ten bytes would split the fourth character.
  EXPECT_EQ(remark::dateText({{"date", "二〇一五年三月一日星期日上午"}}), "二〇一五年三月一日星");
  EXPECT_EQ(remark::dateText({{"date", 20150301}}), "");
  EXPECT_EQ(remark::dateText(kit::Json::object()), "");
  EXPECT_EQ(remark::dateText(nullptr), "");
}

}  // namespace
}  // namespace hl
