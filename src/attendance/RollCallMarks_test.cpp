/*
 * Checks the roll-call rules through their public functions: marking and counting, searching, the
 * JSON text, the two coloured totals, the ring shares and the day states. The marking test runs
 * one list of children through a series of steps and recounts the states after each, so a count
 * that drifts is caught at the step that caused it. The totals tests share a helper that looks at
 * the font size and colour of single characters. The expected states, titles and colours are
 * written out as literals, so changing a constant in the code shows up here.
 */
#include "attendance/RollCallMarks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/UIColorExpanded.h"

namespace hl {
namespace {

// Builds one shared record per pair, in order, with a name made from the id. Tests that need other
// names overwrite them afterwards.
RollCallStudentList rollCallMarksChildren(const std::vector<std::pair<std::string, std::string>>& idsAndStates) {
  RollCallStudentList out;
  for (const auto& [id, state] : idsAndStates) {
    auto child = std::make_shared<RollCallStudentInfo>();
    child->studentid = id;
    child->state = state;
    child->name = "孩子" + id;
    out.push_back(child);
  }
  return out;
}

// The sheet's state machine over a mixed run of steps, as the daily page (which
// adds the changes to its counts) and the search page (which posts them) both use
// it: after each step the counts equal the children in "2" and in "3".
TEST(RollCallMarksTest, SheetStepsKeepTheCountsEqualToTheStates) {
  // The start has one child on leave and one absent, so both counts begin at 1. The steps bring
  // leave to 2 and back to 1, and absence up to 3 and back to 1.
  RollCallStudentList children = rollCallMarksChildren({{"1", "1"}, {"2", "1"}, {"3", "2"}, {"4", "3"}});
  int leave = RollCallMarks::countInState(children, "2");
  int absence = RollCallMarks::countInState(children, "3");
  struct Step {
    int child;
    const char* button;
    std::vector<RollCallMarks::CountChange> posted;  // what the search page posts, in order
  };
  // The steps build on each other: child 0 can move from leave to absence in the third only
  // because the first put it on leave. Inserting or reordering steps changes what the later ones
  // must post.
  const Step steps[] = {
      {0, "请假", {{"UpDateRollCallLeave", +1}}},
      {1, "缺勤", {{"UpDateRollCallAbsence", +1}}},
      {0, "缺勤", {{"UpDateRollCallLeave", -1}, {"UpDateRollCallAbsence", +1}}},  // leave to absence
      {0, "取消缺勤", {{"UpDateRollCallAbsence", -1}}},
      {3, "请假", {{"UpDateRollCallAbsence", -1}, {"UpDateRollCallLeave", +1}}},  // absence to leave
      {2, "取消请假", {{"UpDateRollCallLeave", -1}}},
      {1, "打电话", {}},
      {1, "取消", {}},
  };
  for (const Step& step : steps) {
    const auto changes = RollCallMarks::mark(*children[step.child], step.button);
    // Compares the order as well as the contents: when one state replaces another, the count that
    // loses a child is posted first.
    EXPECT_EQ(changes, step.posted) << step.button;
    RollCallMarks::applyChanges(changes, leave, absence);
    // The running count is held against a fresh count of the states, so a change that is missing
    // or doubled fails here even if the expected list had the same mistake.
    EXPECT_EQ(leave, RollCallMarks::countInState(children, "2")) << step.button;
    EXPECT_EQ(absence, RollCallMarks::countInState(children, "3")) << step.button;
  }
  EXPECT_EQ(children[0]->state, "1");
  EXPECT_EQ(children[1]->state, "3");
  EXPECT_EQ(children[3]->state, "2");
  // The buttons follow the state.
  EXPECT_EQ(RollCallMarks::sheetButtons(*children[3]), (std::vector<std::string>{"取消请假", "缺勤", "打电话"}));
  // Child 1 is still absent after "打电话" and "取消", which fall through mark without a change, so its
  // second button is the cancelling one.
  EXPECT_EQ(RollCallMarks::sheetButtons(*children[1]), (std::vector<std::string>{"请假", "取消缺勤", "打电话"}));
}

// The match may sit anywhere in the name: at the end of "Anna 王" and at the start of "王小雨".
TEST(RollCallMarksTest, SearchIsACaseSensitiveSubstringInListOrder) {
  RollCallStudentList children = rollCallMarksChildren({{"1", "1"}, {"2", "1"}, {"3", "1"}});
  children[0]->name = "Anna 王";
  children[1]->name = "Bob";
  children[2]->name = "王小雨";
  const auto found = RollCallMarks::search(children, "王");
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0], children[0]);  // the same records, not copies
  EXPECT_EQ(found[1], children[2]);
  EXPECT_TRUE(RollCallMarks::search(children, "anna").empty());
}

TEST(RollCallMarksTest, DataTextIsAlwaysValidJsonWithNumbersOnlyForDecimals) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> children;
    std::string text;
  };
  // The cases cover plain numbers, quotes inside an id, an empty state, leading zeros and an empty
  // list. Keys are expected as "id" before "state", without spaces.
  const Case cases[] = {
      {{{"5", "1"}, {"6", "2"}, {"7", "3"}},
       R"([{"id":5,"state":1},{"id":6,"state":2},{"id":7,"state":3}])"},
      // An id that tries to close its item and add another stays one string.
      {{{R"(5,"state":1},{"id":9)", "1"}}, R"([{"id":"5,\"state\":1},{\"id\":9","state":1}])"},
      {{{"8", ""}}, R"([{"id":8,"state":""}])"},  // an empty state no longer breaks the text
      {{{"007", "1"}}, R"([{"id":"007","state":1}])"},
      {{}, "[]"},
  };
  for (const Case& c : cases) {
    const std::string text = RollCallMarks::dataText(rollCallMarksChildren(c.children));
    EXPECT_EQ(text, c.text);
    // Parsing without exceptions gives a discarded value on bad JSON, which the next line turns
    // into a failure that shows the text.
    const kit::Json parsed = kit::Json::parse(text, nullptr, false);
    ASSERT_FALSE(parsed.is_discarded()) << text;
    // Written without escaping, the id holding quotes would close its item and parse as two; one
    // item per child shows that it did not.
    EXPECT_EQ(parsed.size(), c.children.size());
  }
}

// A stretch of text expected to have one colour and one size; location and length count
// characters.
struct RollCallMarksRun {
  std::size_t location;
  std::size_t length;
  const char* colour;
  double size;
};

// Checks each character of the given runs and nothing between them, so the line breaks of the
// daily text may stay without attributes. A failed ASSERT_TRUE leaves this helper only, and the
// calling test goes on.
void expectRollCallRuns(const kit::AttributedString& text, const std::vector<RollCallMarksRun>& runs) {
  for (const RollCallMarksRun& run : runs) {
    for (std::size_t i = run.location; i < run.location + run.length; ++i) {
      const kit::TextAttributes at = text.attributesAt(i);
      ASSERT_TRUE(at.font && at.foregroundColor) << text.string() << " at " << i;
      EXPECT_EQ(at.font->pointSize, run.size) << text.string() << " at " << i;
      EXPECT_EQ(*at.foregroundColor, *Expanded::colorWithHexString(run.colour)) << text.string() << " at " << i;
    }
  }
}

TEST(RollCallMarksTest, DayTotalsColourTheirNumbersByRange) {
  struct Case {
    const char* total;
    const char* leave;
    const char* absence;
    const char* text;
  };
  // Numbers of one, two and three digits shift the ranges after them, which a fixed offset would
  // not survive.
  const Case cases[] = {{"12", "2", "1", "总人数12人\n2人请假\n1人缺勤"},
                        {"0", "0", "0", "总人数0人\n0人请假\n0人缺勤"},
                        {"100", "10", "9", "总人数100人\n10人请假\n9人缺勤"}};
  for (const Case& c : cases) {
    const kit::AttributedString text = RollCallMarks::dayTotalsText(c.total, c.absence, c.leave);
    EXPECT_EQ(text.string(), c.text);
    // The numbers are plain digits, so their byte size equals their length in characters.
    const std::size_t t = std::string(c.total).size();
    const std::size_t l = std::string(c.leave).size();
    const std::size_t a = std::string(c.absence).size();
    expectRollCallRuns(text, {{0, 3, "#8b8b8b", 15},
                              {3, t, "#7ed215", 21},
                              {t + 3, 1, "#8b8b8b", 15},
                              {t + 5, l, "#ed7554", 21},
                              {t + 5 + l, 3, "#8b8b8b", 15},
                              {t + l + 9, a, "#f7b551", 21},
                              {t + l + 9 + a, 3, "#8b8b8b", 15}});
    // The fixed words and the two line breaks make 12 characters: 3 + 2 + 4 + 3. For "12", "2" and
    // "1" the whole text has 16.
    EXPECT_EQ(text.length(), t + l + a + 12);
  }
}

// Absence "1" and leave "2" differ on purpose: swapped arguments would change the text. The
// absence number starts at 3 + 2 + 2 + 1 + 4 = 12.
TEST(RollCallMarksTest, MonthTotalsTakeTotalAbsenceLeaveAndShowTotalLeaveAbsence) {
  const kit::AttributedString text = RollCallMarks::monthTotalsText("12", "1", "2");
  EXPECT_EQ(text.string(), "总人数12人，2人请假，1人缺勤");
  expectRollCallRuns(text, {{0, 3, "#5e5e5e", 15},
                            {3, 2, "#74d245", 21},
                            {5, 2, "#5e5e5e", 15},
                            {7, 1, "#e50d10", 21},
                            {8, 4, "#5e5e5e", 15},
                            {12, 1, "#f19149", 21},
                            {13, 3, "#5e5e5e", 15}});
}

TEST(RollCallMarksTest, RingSharesAreTheCountsOverTheTotalAndNoneForZero) {
  // 2 of 20 is 0.1, 5 of 20 is 0.25, and the rest is 1 - 0.1 - 0.25 = 0.65.
  const auto shares = RollCallMarks::ringShares("20", 2, 5);
  EXPECT_FALSE(shares.empty);
  EXPECT_FLOAT_EQ(shares.leave, 0.1f);
  EXPECT_FLOAT_EQ(shares.absence, 0.25f);
  EXPECT_FLOAT_EQ(shares.rest, 0.65f);
  // Shares of 1.0 + 1.0 - 1.0 would draw a full absence ring for an empty class: no
  // shares let the grey ring show alone.
  EXPECT_TRUE(RollCallMarks::ringShares("0", 0, 0).empty);
  EXPECT_TRUE(RollCallMarks::ringShares("", 0, 0).empty);
}

// The three dates take the cases in turn: a "3" that comes first and stays, two other states where
// the later wins, and a "3" that comes last and replaces a "2".
TEST(RollCallMarksTest, DayStatesKeepAThreeOverLaterEntriesOfItsDate) {
  const auto states = RollCallMarks::dayStates({{"20261201", "3"},
                                                {"20261201", "1"},
                                                {"20261202", "1"},
                                                {"20261202", "2"},
                                                {"20261203", "2"},
                                                {"20261203", "3"}});
  EXPECT_EQ(states, (std::map<std::string, std::string>{{"20261201", "3"}, {"20261202", "2"}, {"20261203", "3"}}));
}

}  // namespace
}  // namespace hl
