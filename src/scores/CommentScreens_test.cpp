// The evaluation screen and the review on their own (no server): the choice map and
// the ring after choice sequences, who may change a choice, the history rows and the
// review's rows for the values a record may carry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kit/testing/KeyWindowTest.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/NavigationController.h"
#include "scores/CheckCommentInfoViewController.h"
#include "scores/CommentCheckInfoTableViewCell.h"
#include "scores/CommentDetailViewController.h"
#include "scores/CommentHistoryTableViewCell.h"
#include "scores/CommentTableViewCell.h"
#include "store/LoginUserUtil.h"

namespace hl {
namespace {

// Signs a teacher in before each test, because the choice buttons take touches only for a teacher;
// a test that wants another role signs in again before it opens a screen.
class CommentScreensTest : public kit::KeyWindowTest {
 protected:
  void SetUp() override {
    kit::KeyWindowTest::SetUp();
    // Has to come before the test body opens a screen: the today page's cells ask for the role in
    // their constructor.
    signInAs(true);
  }

  // Type 2 makes the user a teacher and type 1 a parent. A cell reads the role once, when it is
  // constructed, so calling this with rows already on screen does not change those rows. A failed
  // write ends only this helper, not the calling test, though the test still counts as failed.
  static void signInAs(bool teacher) {
    ASSERT_TRUE(LoginUserUtil::writeDictionaryToPlist(kit::Json{{"userId", "1001"}, {"type", teacher ? 2 : 1}}));
  }

  // Shows the screen for a fixed pupil as the root of a navigation controller and lets the UI
  // settle, so that the table is laid out before a test asks it for rows. Each call replaces the
  // navigation controller of the call before, which lets one test open a fresh screen per case.
  std::shared_ptr<CommentDetailViewController> openEvaluation() {
    ADTIMContacter pupil;
    pupil.m_strId = "1002";
    pupil.m_strName = "李明";
    pupil.m_strGroupId = "1";
    pupil.m_strChildId = "1";
    auto screen = std::make_shared<CommentDetailViewController>(pupil);
    navigation = std::make_shared<kit::NavigationController>(screen);
    window->setRootViewController(navigation);
    driver.settle();
    return screen;
  }

  // The today page's row `row` as the table shows it.
  std::shared_ptr<CommentTableViewCell> todayRow(CommentDetailViewController& screen, int row) {
    // The layout comes first, because the row rectangles and the largest offset read below depend
    // on it.
    auto table = screen.m_todayTableView();
    table->layoutIfNeeded();
    // Aims for the row's top edge, limited to what the table can scroll to. Row 4 has four rows of
    // 180 above it and so starts at 720; if the table's largest offset is smaller, that offset is
    // used and the row shows further down. The inner max keeps the upper bound at 0 when the
    // content is shorter than the table, since std::clamp needs its bounds in order.
    const double to = std::clamp(table->rectForRowAtIndexPath(kit::IndexPath{0, row}).minY(), 0.0,
                                 std::max(0.0, table->maximumContentOffset().y));
    // A table already within half a point of the target is left where it is.
    if (std::abs(table->contentOffset().y - to) > 0.5) {
      EXPECT_TRUE(driver.scrollTo(table, {0, to}));
    }
    driver.settle();
    // Gives null when the table has no cell for the row or the cell is of another class, so a
    // caller should check the result before a longer series of steps.
    return std::dynamic_pointer_cast<CommentTableViewCell>(table->cellForRowAtIndexPath(kit::IndexPath{0, row}));
  }

  // Kept in the fixture so that the controller stays alive for the whole test.
  std::shared_ptr<kit::NavigationController> navigation;
  // Initialised from the base class's window while the fixture is constructed, so before SetUp
  // runs.
  kit::UIDriver driver{window};
};

TEST_F(CommentScreensTest, TheScreenOpensOnTodayAllPositiveWithTheRingAt100) {
  auto screen = openEvaluation();
  EXPECT_EQ(screen->title(), "点评表现");
  // The keys are row numbers as text and the values are texts too, "1" for a positive choice and
  // "0" for a negative one.
  EXPECT_EQ(screen->m_commentDic, (kit::Json{{"0", "1"}, {"1", "1"}, {"2", "1"}, {"3", "1"}}));
  EXPECT_EQ(screen->circle()->m_posivitePercent(), 100);
  EXPECT_EQ(screen->circle()->frame(), kit::Rect(160, 74, 80, 80));
  EXPECT_FALSE(screen->circle()->m_isNeedShowDetail());
  EXPECT_EQ(screen->nameLabel()->text(), "李明");
  // size() counts bytes, so this stands for eight ASCII characters; a Chinese character would take
  // three bytes in UTF-8.
  EXPECT_EQ(screen->dateLabel()->text().size(), 8u);
  // The picture the contact picker shows for the member, not its id as an address.
  EXPECT_EQ(screen->pictureAddress(), LoginUserUtil::imageOfUserWith("1002"));
  EXPECT_NE(screen->pictureAddress(), "1002");
  EXPECT_FALSE(screen->m_scroller()->isScrollEnabled());
  // Four criterion rows and the upload row.
  EXPECT_EQ(screen->m_todayTableView()->numberOfRowsInSection(0), 5);
  EXPECT_EQ(screen->heightForRowAtIndexPath(*screen->m_todayTableView(), {0, 0}), 180);
  EXPECT_EQ(screen->heightForRowAtIndexPath(*screen->m_todayTableView(), {0, 4}), 50);
  EXPECT_EQ(screen->leftBtn()->backgroundColor(), kit::Color::rgb255(141, 199, 216));
  EXPECT_EQ(screen->rightBtn()->backgroundColor(), kit::Color::rgb255(248, 247, 242));
  // The upload row is the same cell class as the criterion rows, so what makes it the upload row
  // is which buttons are hidden. Its tag continues the numbering of rows 0 to 3.
  auto upload = todayRow(*screen, 4);
  EXPECT_TRUE(upload->m_positiveBtn()->isHidden());
  EXPECT_FALSE(upload->m_uploadBtn()->isHidden());
  EXPECT_EQ(upload->tag(), 4);
}

// Each tap travels from the button through the cell's selecetBtn to the screen as the cell's
// delegate, which has to update both the map and the ring.
TEST_F(CommentScreensTest, ChoicesSetTheMapAndTheRingAndSurviveReloads) {
  struct Choice {
    int row;
    bool positive;
  };
  struct Case {
    const char* name;
    std::vector<Choice> choices;
    // The expected values for the keys "0" to "3", in that order.
    std::vector<std::string> map;
    float ring;
  };
  // Each of the four criteria is worth 25 on the ring: one negative choice leaves 3 of 4, so 75.
  // The last three cases check that a choice sets a value and does not toggle it: a second tap on
  // the same side changes nothing, and a tap on the other side undoes the first.
  const Case cases[] = {
      {"negative for 投入度", {{2, false}}, {"1", "1", "0", "1"}, 75},
      {"all negative", {{0, false}, {1, false}, {2, false}, {3, false}}, {"0", "0", "0", "0"}, 0},
      {"positive where already positive", {{0, true}}, {"1", "1", "1", "1"}, 100},
      {"negative then positive again", {{1, false}, {1, true}}, {"1", "1", "1", "1"}, 100},
      {"negative twice", {{3, false}, {3, false}}, {"1", "1", "1", "0"}, 75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto screen = openEvaluation();
    for (const Choice& choice : c.choices) {
      // Fetched anew for each choice, because the row may first have to be scrolled into view.
      auto row = todayRow(*screen, choice.row);
      ASSERT_TRUE(row);
      auto button = choice.positive ? row->m_positiveBtn() : row->m_negativeBtn();
      ASSERT_TRUE(driver.tap(button));
      // Exactly one of the two buttons is selected after a tap, also when the tapped one was
      // selected before.
      EXPECT_EQ(row->m_positiveBtn()->isSelected(), choice.positive);
      EXPECT_EQ(row->m_negativeBtn()->isSelected(), !choice.positive);
    }
    for (int i = 0; i < 4; ++i) EXPECT_EQ(screen->m_commentDic[std::to_string(i)], c.map[static_cast<std::size_t>(i)]);
    EXPECT_EQ(screen->circle()->m_posivitePercent(), c.ring);
    // A reload makes new rows from the map: the choices stay.
    screen->reloadData();
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(todayRow(*screen, i)->m_positiveBtn()->isSelected(), c.map[static_cast<std::size_t>(i)] == "1") << i;
    }
  }
}

TEST_F(CommentScreensTest, OnlyATeacherCanChooseOrUpload) {
  for (bool teacher : {true, false}) {
    SCOPED_TRACE(teacher ? "teacher" : "parent");
    // Before openEvaluation, so that the new screen's cells are constructed under this role.
    signInAs(teacher);
    auto screen = openEvaluation();
    auto row = todayRow(*screen, 0);
    // A parent sees the same buttons and texts as a teacher; only the touches are switched off.
    EXPECT_EQ(row->m_positiveBtn()->isUserInteractionEnabled(), teacher);
    EXPECT_EQ(row->m_negativeBtn()->isUserInteractionEnabled(), teacher);
    EXPECT_EQ(todayRow(*screen, 4)->m_uploadBtn()->isUserInteractionEnabled(), teacher);
    EXPECT_EQ(row->m_titile()->text(), "注意力");
    EXPECT_EQ(row->leftDescLab()->text(), "认真,集中");
    EXPECT_EQ(row->rightDescLab()->text(), "走神,好动");
  }
}

// Needs no window or signed-in user: the row is built directly and filled from a record.
TEST(CommentHistoryRowTest, TheRowShowsTheDayTheBarAndTheGrade) {
  struct Case {
    const char* name;
    kit::Json record;
    std::string date, percent;
    double width;
    kit::Color bar;
    std::string grade;
    bool red;
  };
  const kit::Color blue = kit::Color::rgb255(144, 198, 222), yellow = kit::Color::rgba(1, 1, 0);
  // The bar is 1.6 points wide per percent, so 75% gives 120 and 100% gives 160, but 0% still gets
  // 32. The bar is yellow from 75% up, blue at 25% and 50%, and clear at 0%. A missing key counts
  // as not positive, a "1" stored as text counts as positive, and a date with a time is cut to its
  // day.
  const Case cases[] = {
      {"1,1,1,0", {{"date", "2026-12-01 16:00:00"}, {"t1", 1}, {"t2", 1}, {"t3", 1}, {"t4", 0}},
       "2026-12-01", "75%", 120, yellow, "良好", false},
      {"1,1,0,0", {{"date", "2026-12-02"}, {"t1", 1}, {"t2", 1}, {"t3", 0}, {"t4", 0}},
       "2026-12-02", "50%", 80, blue, "不好", false},
      {"0,0,0,0", {{"date", "2026-12-03"}, {"t1", 0}, {"t2", 0}, {"t3", 0}, {"t4", 0}},
       "2026-12-03", "0%", 32, kit::Color::clear(), "有问题", true},
      {"1,1,1,1", {{"date", "2026-12-04"}, {"t1", 1}, {"t2", 1}, {"t3", 1}, {"t4", 1}},
       "2026-12-04", "100%", 160, yellow, "优秀", false},
      {"a missing key", {{"date", "2026-12-05"}, {"t1", 1}, {"t2", 1}, {"t3", 1}},
       "2026-12-05", "75%", 120, yellow, "良好", false},
      {"\"1\" as a text", {{"date", "2026-12-06"}, {"t1", "1"}, {"t2", 0}, {"t3", 0}, {"t4", 0}},
       "2026-12-06", "25%", 40, blue, "很差", false},
      {"a short date", {{"date", "2015-3-1"}, {"t1", 1}, {"t2", 1}, {"t3", 1}, {"t4", 1}},
       "2015-3-1", "100%", 160, yellow, "优秀", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CommentHistoryTableViewCell row;
    row.setCellData(c.record);
    EXPECT_EQ(row.m_dateLab()->text(), c.date);
    EXPECT_EQ(row.m_tip()->frame(), kit::Rect(101, 20, c.width, 20));
    EXPECT_EQ(row.m_tip()->backgroundColor(), c.bar);
    EXPECT_EQ(row.m_perTipLab()->text(), c.percent);
    // The share's label fills the bar in the bar's own coordinates, so the 32 points at 0% are
    // also the room for the text "0%".
    EXPECT_EQ(row.m_perTipLab()->frame(), row.m_tip()->bounds());
    EXPECT_EQ(row.m_perLab()->text(), c.grade);
    // The grade starts where the bar ends, for example at 101 + 120 = 221 for 75%.
    EXPECT_EQ(row.m_perLab()->frame(), kit::Rect(101 + c.width, 20, 60, 20));
    // Compares the outcome with the flag, so a red grade where none is expected fails as well.
    EXPECT_EQ(row.m_perLab()->textColor() == kit::Color::rgba(1, 0, 0), c.red);
  }
}

TEST_F(CommentScreensTest, TheReviewShowsThePositiveSideOnlyForOne) {
  // The null stands for a record without the keys; it is not written into the record below.
  const std::pair<const char*, kit::Json> values[] = {
      {"1", 1}, {"0", 0}, {"2", 2}, {"-1", -1}, {"an empty text", ""}, {"missing", nullptr},
  };
  // These differ from the texts of CommentTableViewCell::criterion: each starts with a space, and
  // row 1 reads 优秀,用心 here but 优秀,工整 there. The first negative text also ends with a space, which
  // the exact comparison needs.
  const char* positiveTexts[] = {" 认真,集中", " 优秀,用心", " 重视,努力", " 积极,分享"};
  const char* negativeTexts[] = {" 走神,好动 ", " 差劲,潦草", " 轻视,怠工", " 消极,自私"};
  for (const auto& [name, value] : values) {
    SCOPED_TRACE(name);
    kit::Json record = {{"date", "2026-12-01"}};
    if (!value.is_null()) {
      for (const char* key : {"t1", "t2", "t3", "t4"}) record[key] = value;
    }
    auto review = std::make_shared<CheckCommentInfoViewController>(record, true);
    navigation = std::make_shared<kit::NavigationController>(review);
    window->setRootViewController(navigation);
    driver.settle();
    EXPECT_EQ(review->title(), "点评详情");
    EXPECT_EQ(review->m_scroller(), nullptr);  // one page: no tabs, no pager
    ASSERT_EQ(review->m_todayTableView()->numberOfRowsInSection(0), 4);
    // Only the number 1 is positive. 2, -1, an empty text and a missing key show the negative
    // side, just as 0 does.
    const bool positive = value == kit::Json(1);
    for (int row = 0; row < 4; ++row) {
      // Asks the controller for the cell directly, so no row has to be scrolled into view as
      // todayRow does.
      auto cell = std::dynamic_pointer_cast<CommentCheckInfoTableViewCell>(
          review->cellForRowAtIndexPath(*review->m_todayTableView(), {0, row}));
      ASSERT_TRUE(cell);
      EXPECT_FALSE(cell->isUserInteractionEnabled());
      EXPECT_EQ(cell->m_content()->text(), positive ? positiveTexts[row] : negativeTexts[row]);
      // The pictures are numbered from 1, so row 0 shows "1_left_on" or "1_right_on".
      EXPECT_EQ(cell->iconName(), std::to_string(row + 1) + (positive ? "_left_on" : "_right_on"));
      EXPECT_EQ(cell->sep()->frame().y(), 179);
    }
  }
}

// The values alternate, so a row that read its neighbour's key would show the wrong side: row 0
// belongs to t1 and row 3 to t4.
TEST_F(CommentScreensTest, TheReviewOfMixedValuesShowsEachSide) {
  auto review = std::make_shared<CheckCommentInfoViewController>(
      kit::Json{{"date", "2026-12-01"}, {"t1", 1}, {"t2", 0}, {"t3", 1}, {"t4", 0}}, true);
  navigation = std::make_shared<kit::NavigationController>(review);
  window->setRootViewController(navigation);
  driver.settle();
  const std::pair<const char*, const char*> shown[] = {
      {" 认真,集中", "1_left_on"}, {" 差劲,潦草", "2_right_on"}, {" 重视,努力", "3_left_on"}, {" 消极,自私", "4_right_on"}};
  for (int row = 0; row < 4; ++row) {
    auto cell = std::dynamic_pointer_cast<CommentCheckInfoTableViewCell>(
        review->cellForRowAtIndexPath(*review->m_todayTableView(), {0, row}));
    EXPECT_EQ(cell->m_content()->text(), shown[row].first);
    EXPECT_EQ(cell->iconName(), shown[row].second);
  }
}

}  // namespace
}  // namespace hl
