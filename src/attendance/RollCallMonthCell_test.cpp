/*
 * Checks the built row through its public controls: the mark and reason for each state, the height
 * that follows from them, and the place of the call button. Expected heights start from the reason
 * label's top edge, so moving the label does not break them.
 */
#include "attendance/RollCallMonthCell.h"

#include <gtest/gtest.h>

#include <string>

#include "ui/LabelContentHeightTool.h"

namespace hl {
namespace {

// Name and phone are fixed, since the tests differ only in state and reason.
RollCallStudentInfo rollCallMonthChild(const std::string& state, const std::string& reason) {
  RollCallStudentInfo child;
  child.name = "王小雨";
  child.phone = "13900000001";
  child.state = state;
  child.reason = reason;
  return child;
}

TEST(RollCallMonthCellTest, ALeaveGrowsWithItsReasonAndAnAbsenceHasNone) {
  // 60 wide characters: three lines of 26.
  std::string longReason;
  // 60 characters at 26 a line fill two lines and part of a third, so the reason measures 3 * 21 =
  // 63 points.
  for (int i = 0; i < 60; ++i) longReason += "病";
  const RollCallMonthCell leave(rollCallMonthChild("2", longReason));
  EXPECT_EQ(leave.stateLabel->text(), "请假");
  EXPECT_EQ(leave.reasonLabel->text(), longReason);
  EXPECT_DOUBLE_EQ(leave.reasonLabel->frame().height(), 3 * 21);
  EXPECT_DOUBLE_EQ(leave.height(), leave.reasonLabel->frame().minY() + 63 + 10);
  EXPECT_DOUBLE_EQ(leave.cell->frame().height(), leave.height());

  // The absent child is given a reason too, to show that the text is dropped and takes no height.
  const RollCallMonthCell absence(rollCallMonthChild("3", "不应显示"));
  EXPECT_EQ(absence.stateLabel->text(), "缺勤");
  EXPECT_EQ(absence.reasonLabel->text(), "");
  EXPECT_DOUBLE_EQ(absence.reasonLabel->frame().height(), 0);
  EXPECT_DOUBLE_EQ(absence.height(), absence.reasonLabel->frame().minY() + 10);
  EXPECT_LT(absence.height(), leave.height());
}

// The Part marked every state but "2" as "缺勤"; only "3" is an absence.
TEST(RollCallMonthCellTest, OnlyStatesTwoAndThreeAreMarked) {
  // A present child, an empty state and an unknown one must all leave the mark blank.
  for (const char* state : {"1", "", "9"}) {
    const RollCallMonthCell row(rollCallMonthChild(state, "x"));
    EXPECT_EQ(row.stateLabel->text(), "") << state;
  }
}

TEST(RollCallMonthCellTest, TheCallButtonSitsTenPointsFromTheRightEdge) {
  const RollCallMonthCell row(rollCallMonthChild("3", ""));
  EXPECT_DOUBLE_EQ(row.btnView->frame().maxX(), row.cell->frame().width() - 10);
}

}  // namespace
}  // namespace hl
