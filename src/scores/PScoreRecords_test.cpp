/*
 * Checks the decoding of exam and statistics records and the trend made from them, using tables of
 * cases that run through the public encodeFromDictionary. Each expectation prints its case, so a
 * failure inside a loop can be traced to its input.
 */
#include "scores/PScoreRecords.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace hl {
namespace {

// Starts from a new record on each call, so no field value carries over from one case to the next.
PScoreExamlistDTO scoreExamFrom(const kit::Json& dictionary) {
  PScoreExamlistDTO exam;
  exam.encodeFromDictionary(dictionary);
  return exam;
}

TEST(PScoreRecordsTest, EachExamFieldTakesTextsAndNumbersAndNothingElse) {
  struct Case {
    const char* name;
    kit::Json value;
    std::string text;
  };
  // Texts and numbers are kept as text; null, arrays and dictionaries must come out empty.
  const Case cases[] = {
      {"text", "87.5", "87.5"},
      {"number", 92, "92"},
      {"null", nullptr, ""},
      {"array", kit::Json::array({1, 2}), ""},
      {"dictionary", kit::Json::object({{"a", 1}}), ""},
  };
  // Pairs each answer key with a pointer to its member, so one loop covers the eight fields. A key
  // read into the wrong member fails here; note that "id" goes to scoreId.
  const std::pair<const char*, std::string PScoreExamlistDTO::*> fields[] = {
      {"date", &PScoreExamlistDTO::date},       {"name", &PScoreExamlistDTO::name},
      {"score", &PScoreExamlistDTO::score},     {"rank", &PScoreExamlistDTO::rank},
      {"everage", &PScoreExamlistDTO::everage}, {"highest", &PScoreExamlistDTO::highest},
      {"persent", &PScoreExamlistDTO::persent}, {"id", &PScoreExamlistDTO::scoreId},
  };
  for (const auto& [key, field] : fields) {
    for (const Case& c : cases) {
      const PScoreExamlistDTO exam = scoreExamFrom({{key, c.value}});
      EXPECT_EQ(exam.*field, c.text) << key << " as " << c.name;
    }
    // A missing key must give the same empty text as a null value.
    EXPECT_EQ(scoreExamFrom(kit::Json::object()).*field, "") << key << " missing";
  }
}

TEST(PScoreRecordsTest, PersentIsReadAsAnInteger) {
  // Covers a fraction cut off at the point, a JSON number, leading spaces with a trailing
  // character, a sign, inputs without digits, and a value too long for the type, which must stop
  // at the maximum.
  const std::pair<kit::Json, long long> cases[] = {
      {"87", 87}, {"87.5", 87}, {87, 87}, {"  45分", 45}, {"-3", -3}, {"", 0}, {"abc", 0}, {nullptr, 0},
      {"99999999999999999999999", std::numeric_limits<long long>::max()},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(scoreExamFrom({{"persent", value}}).persentValue(), expected) << value.dump();
  }
}

TEST(PScoreRecordsTest, StatisticsReadTheTopLevelAndSkipWhatIsNoExam) {
  struct Case {
    const char* name;
    kit::Json answer;
    std::string examString;
    std::vector<std::string> ids;
  };
  // The ids show which elements were kept and in what order. In the mixed list the number, the
  // text, the null and the inner array {5} are passed over, leaving "4". A list of the wrong type
  // gives no exams rather than an error.
  const Case cases[] = {
      {"two exams", {{"ret", 0}, {"examString", 65}, {"examlist", {{{"id", 2}}, {{"id", "1"}}}}}, "65", {"2", "1"}},
      {"missing list", {{"ret", 0}, {"examString", "70"}}, "70", {}},
      {"list is a text", {{"examlist", "none"}}, "", {}},
      {"list is a dictionary", {{"examlist", {{"id", 3}}}}, "", {}},
      {"non-dictionaries skipped", {{"examlist", {1, "x", nullptr, {{"id", 4}}, {5}}}}, "", {"4"}},
      {"examString null", {{"examString", nullptr}, {"examlist", kit::Json::array()}}, "", {}},
  };
  for (const Case& c : cases) {
    PScoreStatisticsDTO statistics;
    statistics.encodeFromDictionary(c.answer);
    EXPECT_EQ(statistics.examString, c.examString) << c.name;
    std::vector<std::string> ids;
    for (const auto& exam : statistics.examlist) ids.push_back(exam.scoreId);
    EXPECT_EQ(ids, c.ids) << c.name;
  }
}

TEST(PScoreRecordsTest, TheTrendRunsFromTheOldestExamWithLabelsAndValuesTogether) {
  PScoreStatisticsDTO statistics;
  // The newer exam comes first, as in an answer, and one share is a text while the other is a
  // number. The older date also carries a time, which the label must leave out.
  statistics.encodeFromDictionary(
      {{"examlist",
        {{{"date", "2015-03-27"}, {"persent", "80"}}, {{"date", "2015-03-20 08:00"}, {"persent", 60}}}}});
  const ScoreTrend trend = scoreTrendOf(statistics.examlist);
  EXPECT_EQ(trend.labels, (std::vector<std::string>{"03-20", "03-27"}));
  EXPECT_EQ(trend.values, (std::vector<double>{60, 80}));
}

TEST(PScoreRecordsTest, AShortDateShowsWhole) {
  // Ten characters is the shortest date that gets cut, so the one with nine stays whole. The
  // Chinese date has eleven characters; those at 5-6 and 8-9, counted from 0, form its label,
  // which would fail if bytes were counted.
  const std::pair<std::string, std::string> cases[] = {
      {"2015-03-27", "03-27"}, {"2015-3-5", "2015-3-5"}, {"", ""}, {"2015-03-2", "2015-03-2"}, {"二〇一五年三月二十七日", "三月-十七"},
  };
  for (const auto& [date, label] : cases) EXPECT_EQ(scoreTrendLabel(date), label) << date;
}

}  // namespace
}  // namespace hl
