/*
 * Checks the usage counters and record lists through both the public methods and the raw user
 * defaults, so a wrong key shows as well as a wrong value. The fixture empties the shared defaults
 * around each test, since the singleton keeps its data there. A table pairs each counter's key
 * with its three functions, and the counting and clearing tests loop over it. The other tests
 * cover odd stored texts, record replacement, damaged lists and the saved file.
 */
#include "app/Global.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "kit/foundation/UserDefaults.h"

namespace hl {
namespace {

class GlobalTest : public ::testing::Test {
 protected:
  // Clears before as well as after, so values left in the defaults by something else cannot change
  // the exact counts and sizes expected here.
  void SetUp() override { clearDefaults(); }
  void TearDown() override { clearDefaults(); }

  static void clearDefaults() {
    kit::UserDefaults& defaults = kit::UserDefaults::standard();
    // Iterates over a separate snapshot, so removing keys does not disturb the loop.
    kit::Json all = defaults.snapshot();
    for (auto it = all.begin(); it != all.end(); ++it) defaults.removeObjectForKey(it.key());
  }

  Global& global = Global::shareInstance();
  kit::UserDefaults& defaults = kit::UserDefaults::standard();
};

// Member function pointers fit these std::function fields, which take the Global object as their
// first argument.
struct CounterCase {
  const char* key;  // the user-defaults key
  std::function<std::string(Global&)> get;
  std::function<void(Global&)> add;
  std::function<void(Global&, std::optional<std::string>)> set;
};

// The keys are spelled out instead of built with statisticsKey, so a change to the naming scheme
// makes the tests fail.
const CounterCase kCounters[] = {
    {"activityList_numForStatistics", &Global::activityList_num, &Global::activityNumAdd1,
     &Global::setActivityList_num},
    {"todayTopic_numForStatistics", &Global::todayTopic_num, &Global::todayTopicNumAdd1, &Global::setTodayTopic_num},
    {"feedback_numForStatistics", &Global::feedback_num, &Global::feedbackNumAdd1, &Global::setFeedback_num},
    {"about_numForStatistics", &Global::about_num, &Global::aboutNumAdd1, &Global::setAbout_num},
    {"changePwd_numForStatistics", &Global::changePwd_num, &Global::changPwdNumAdd1, &Global::setChangePwd_num},
    {"homework_numForStatistics", &Global::homework_num, &Global::homeworkNumAdd1, &Global::setHomework_num},
    {"notice_numForStatistics", &Global::notice_num, &Global::noticeNumAdd1, &Global::setNotice_num},
    {"comment_numForStatistics", &Global::comment_num, &Global::commentNumAdd1, &Global::setComment_num},
    {"work_numForStatistics", &Global::work_num, &Global::workNumAdd1, &Global::setWork_num},
    {"score_numForStatistics", &Global::score_num, &Global::scoreNumAdd1, &Global::setScore_num},
    {"template_numForStatistics", &Global::template_num, &Global::templateNumAdd1, &Global::setTemplate_num},
    {"help_numForStatistics", &Global::help_num, &Global::helpNumAdd1, &Global::setHelp_num},
};

TEST_F(GlobalTest, EachCounterReadsZeroCountsUnderItsOwnKeyAndSets) {
  for (const CounterCase& c : kCounters) {
    // Names the key in a failure message, as all rows share the same expectations.
    SCOPED_TRACE(c.key);
    EXPECT_EQ(c.get(global), "0");
    c.add(global);
    c.add(global);
    c.add(global);
    EXPECT_EQ(c.get(global), "3");
    EXPECT_EQ(defaults.stringForKey(c.key), "3");
    // Starting from 41 shows that the add method continues from the text the setter stored: 41
    // becomes 42.
    c.set(global, "41");
    c.add(global);
    EXPECT_EQ(defaults.stringForKey(c.key), "42");
    c.set(global, std::nullopt);
    EXPECT_EQ(defaults.stringForKey(c.key), "0");
  }
  // Every counter has a key of its own: twelve keys, each "0" now.
  EXPECT_EQ(defaults.snapshot().size(), 12u);
}

TEST_F(GlobalTest, StoredTextsThatAreNoNumberCountFromTheirLeadingDigits) {
  struct Case {
    const char* stored;
    // Each pair is the stored text and the text after one add. " 12" skips the blank and gives 13,
    // "-3" moves up to -2, and the long run of nines saturates at the largest 64-bit value, where
    // adding leaves it.
    const char* after;
  } cases[] = {{"abc", "1"},  {"", "1"},    {"7x", "8"},
               {" 12", "13"}, {"-3", "-2"}, {"99999999999999999999999", "9223372036854775807"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    defaults.setString("about_numForStatistics", c.stored);
    global.aboutNumAdd1();
    EXPECT_EQ(global.about_num(), c.after);
  }
}

TEST_F(GlobalTest, RecordsAreReplacedInPlaceBySubidOrAppended) {
  global.addTodayTopicSub({{"subid", "5"}, {"num", "1"}});
  global.addTodayTopicSub({{"subid", "6"}, {"num", "1"}});
  global.addTodayTopicSub({{"subid", "7"}, {"num", "1"}});
  // The second record with subid "6" must take the middle place of the first one, not move to the
  // end.
  global.addTodayTopicSub({{"subid", "6"}, {"num", "2"}});
  global.addTodayTopicSub({{"subid", "8"}, {"num", "1"}});
  // A JSON string is no object, so addRecord returns before it touches the list.
  global.addTodayTopicSub(kit::Json("not a record"));

  kit::Json expected = kit::Json::array({{{"subid", "5"}, {"num", "1"}},
                                         {{"subid", "6"}, {"num", "2"}},
                                         {{"subid", "7"}, {"num", "1"}},
                                         {{"subid", "8"}, {"num", "1"}}});
  EXPECT_EQ(global.getTodayTopicSub_num(), expected);
  // The raw entry must equal the getter's answer, which shows that the getter filtered nothing
  // out.
  EXPECT_EQ(defaults.arrayForKey("todayTopicSub_numForStatistics"), expected);
  // The two lists are separate.
  EXPECT_EQ(global.getActivitySub_num(), kit::Json::array());
  global.addActivitySub({{"subid", "5"}, {"num", "9"}});
  EXPECT_EQ(global.getActivitySub_num(), kit::Json::array({{{"subid", "5"}, {"num", "9"}}}));
  EXPECT_EQ(global.getTodayTopicSub_num().size(), 4u);
}

// The number 12 and the text "12" give the same id text, so one record remains, and it is the
// later one with its subid as text.
TEST_F(GlobalTest, ANumericSubidMatchesTheSameText) {
  global.addActivitySub({{"subid", 12}, {"num", "1"}});
  global.addActivitySub({{"subid", "12"}, {"num", "2"}});
  EXPECT_EQ(global.getActivitySub_num(), kit::Json::array({{{"subid", "12"}, {"num", "2"}}}));
}

TEST_F(GlobalTest, ACorruptStoredListReadsAsItsRecordsOnly) {
  // One object stands between a number and a string; the getter must keep the object alone.
  defaults.setObject("activitySub_numForStatistics", kit::Json::array({1, {{"subid", "3"}}, "x"}));
  EXPECT_EQ(global.getActivitySub_num(), kit::Json::array({{{"subid", "3"}}}));
  // A plain text under the list's key reads as an empty list, and the next add replaces it with a
  // proper array.
  defaults.setString("activitySub_numForStatistics", "oops");
  EXPECT_EQ(global.getActivitySub_num(), kit::Json::array());
  global.addActivitySub({{"subid", "4"}});
  EXPECT_EQ(global.getActivitySub_num(), kit::Json::array({{{"subid", "4"}}}));
}

TEST_F(GlobalTest, ClearingRemovesCountersItemCountsAndListsButNothingElse) {
  for (const CounterCase& c : kCounters) c.add(global);
  global.addActivitySub({{"subid", "31"}, {"num", "2"}});
  global.addTodayTopicSub({{"subid", "32"}, {"num", "1"}});
  // The item counts sit under keys formed from the ids, which the reset can find only through the
  // two records added above.
  defaults.setString(Global::statisticsKey("31"), "2");
  defaults.setString(Global::statisticsKey("32"), "1");
  defaults.setString(Global::statisticsKey("33"), "1");  // an item no record names
  // A key unrelated to the counters, which must survive the reset just as item 33 does.
  defaults.setString("KEY_REMOTEID", "77");

  global.allSetClearForStatics();

  for (const CounterCase& c : kCounters) {
    EXPECT_FALSE(defaults.hasKey(c.key)) << c.key;
    EXPECT_EQ(c.get(global), "0");
  }
  EXPECT_FALSE(defaults.hasKey("31ForStatistics"));
  EXPECT_FALSE(defaults.hasKey("32ForStatistics"));
  EXPECT_FALSE(defaults.hasKey("activitySub_numForStatistics"));
  EXPECT_FALSE(defaults.hasKey("todayTopicSub_numForStatistics"));
  EXPECT_EQ(defaults.stringForKey("33ForStatistics"), "1");
  EXPECT_EQ(defaults.stringForKey("KEY_REMOTEID"), "77");
}

TEST_F(GlobalTest, CountsLiveInTheDefaultsFile) {
  global.feedbackNumAdd1();
  // A second UserDefaults object on the same path has to find the count in the file, not in the
  // first object's memory.
  kit::UserDefaults reread(defaults.path());
  EXPECT_EQ(reread.stringForKey("feedback_numForStatistics"), "1");
}

}  // namespace
}  // namespace hl
