// The class-platform roll call's and the leave screens' pieces on their own: the rows
// of five and what a send and a review carry, the history's month headers, flag
// labels, paging merge and slots, the leave form's reason and dates, the approvals'
// records and row heights, the daily detail's sections, selection and hooks, and the
// class summary record.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "attendance/ADTCommentMonthInfo.h"
#include "attendance/AttendanceDemoDay.h"
#include "attendance/AttendanceDetailViewController.h"
#include "attendance/AttendanceListModel.h"
#include "attendance/HistoryTableViewCell.h"
#include "attendance/LeaveManageModel.h"
#include "attendance/LeaveManageTableViewCell.h"
#include "attendance/LeaveManageViewController.h"
#include "attendance/ParentLeaveViewController.h"
#include "attendance/RollCallRows.h"
#include "kit/foundation/Date.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Text.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/Application.h"
#include "kit/ui/DatePicker.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TextInputMode.h"
#include "kit/ui/TextView.h"
#include "kit/ui/Window.h"
#include "ui/NSStringSize.h"

namespace hl {
namespace {

// Makes n members of group "77", where member i has the id 11 + i and the name "学生" + i. In rows
// of five, the member at row 1, place 2 is therefore number 7 with id "18"; the expected ids and
// names in the roll call tests are worked out this way.
std::vector<RollCallMember> attendanceMembers(int n) {
  std::vector<RollCallMember> out;
  for (int i = 0; i < n; ++i) {
    auto m = std::make_shared<ADTIMContacter>();
    m->m_strId = std::to_string(11 + i);
    m->m_strName = "学生" + std::to_string(i);
    m->m_strGroupId = "77";
    out.push_back(m);
  }
  return out;
}

// --- Roll call ------------------------------------------------------------------------------------

TEST(RollCallRowsTest, MembersFallIntoRowsOfFiveWithTheirPlaces) {
  // Each case pairs a member count with the row sizes it must give. Five members fill one row with
  // no empty row after it, 7 leave a short row of 2, and 0 give no row at all.
  const struct {
    int members;
    std::vector<std::size_t> rows;
  } cases[] = {{0, {}}, {2, {2}}, {5, {5}}, {7, {5, 2}}, {12, {5, 5, 2}}};
  for (const auto& c : cases) {
    RollCallRows rows = rollCallRowsOfFive(attendanceMembers(c.members));
    std::vector<std::size_t> sizes;
    for (const auto& row : rows) {
      sizes.push_back(row.size());
      // m_index is the place within the row, not within the whole list, so it starts again at 0:
      // of twelve members, the seventh has m_index 1.
      for (std::size_t k = 0; k < row.size(); ++k) EXPECT_EQ(row[k]->m_index, static_cast<int>(k));
    }
    EXPECT_EQ(sizes, c.rows) << c.members;
  }
}

// Eight members make rows of 5 and 3. Ids are added in row order, each followed by its comma, so
// the last one has a comma too. The group id is there even when nobody is selected.
TEST(RollCallRowsTest, ASendCarriesTheSelectedIdsEachWithACommaAndTheGroup) {
  RollCallRows rows = rollCallRowsOfFive(attendanceMembers(8));
  EXPECT_EQ(rollCallSend(rows).childids, "");
  EXPECT_EQ(rollCallSend(rows).classId, "77");
  rows[0][0]->m_isSelectToSend = true;
  rows[0][1]->m_isSelectToSend = true;
  EXPECT_EQ(rollCallSend(rows).childids, "11,12,");
  rows[1][2]->m_isSelectToSend = true;
  EXPECT_EQ(rollCallSend(rows).childids, "11,12,18,");
  EXPECT_EQ(rollCallSelectedCount(rows), 3);
}

// Members 1, 3 and 6 are selected, with the ids "12", "14" and "17". The review packs them into
// new rows of five, so "17", which stood at place 1 of the second row, now has place 2 of the
// first. The names of the others are joined with commas between them and none at the end, unlike
// the ids of a send.
TEST(RollCallRowsTest, TheReviewShowsTheSelectedAndNamesTheOthers) {
  RollCallRows rows = rollCallRowsOfFive(attendanceMembers(8));
  for (int k : {1, 3}) rows[0][static_cast<std::size_t>(k)]->m_isSelectToSend = true;
  rows[1][1]->m_isSelectToSend = true;
  RollCallReview review = rollCallReview(rows);
  ASSERT_EQ(review.selected.size(), 1u);
  ASSERT_EQ(review.selected[0].size(), 3u);
  EXPECT_EQ(review.selected[0][2]->m_strId, "17");
  EXPECT_EQ(review.selected[0][2]->m_index, 2);
  EXPECT_EQ(review.absence, "学生0,学生2,学生4,学生5,学生7");
  // rollCallMembers hands out the same member objects the rows hold, so selecting through it
  // changes what the next review sees: 8 selected make two rows, and no name is left for the
  // absence text.
  for (const auto& m : rollCallMembers(rows)) m->m_isSelectToSend = true;
  EXPECT_EQ(rollCallReview(rows).absence, "");
  EXPECT_EQ(rollCallReview(rows).selected.size(), 2u);
}

// --- History --------------------------------------------------------------------------------------

TEST(RollCallHistoryTest, MonthHeadersAndFlagLabels) {
  // Six digits are read as year and month, and the month loses its leading zero: "201504" gives
  // 4月. A text with no month part comes back unchanged.
  EXPECT_EQ(historyMonthHeader("201504"), "2015年4月");
  EXPECT_EQ(historyMonthHeader("201512"), "2015年12月");
  EXPECT_EQ(historyMonthHeader("2015"), "2015");
  EXPECT_EQ(historyMonthHeader(""), "");
  // The label is the day without its leading zero, a space, and up to five characters of the
  // clock, so seconds are dropped and "08" stays "08". A bare date keeps the space with nothing
  // behind it, and a text without a day comes back as it is.
  const std::pair<std::string, std::string> labels[] = {
      {"2015-04-07 08:30:00", "7日 08:30"}, {"2015-04-17 18:05", "17日 18:05"}, {"2015-04-07 08", "7日 08"},
      {"2015-04-07", "7日 "},               {"2015-04", "2015-04"},            {"", ""}};
  for (const auto& [date, label] : labels) EXPECT_EQ(historyFlagLabel(date), label) << date;
}

// The first page brings 201503 and 201504, the second 201502 and 201503. The shared month must not
// become a second section: "d" goes behind "a" in the one already there. The result is 201504 with
// "b", 201503 with "a" and "d", and 201502 with "c"; the bare 7 is dropped because it is no
// dictionary.
TEST(RollCallHistoryTest, PagesJoinTheirMonthsNewestFirstAndKeepOnlyDictionaries) {
  kit::Json first = kit::Json::parse(R"({"ret":0,"data":{"201503":[{"date":"a"}],"201504":[{"date":"b"},7]}})");
  kit::Json second = kit::Json::parse(R"({"ret":0,"data":{"201502":[{"date":"c"}],"201503":[{"date":"d"}]}})");
  std::vector<ADTCommentMonthInfo> sections;
  historyMergeMonths(sections, *historyMonthsOfAnswer(first));
  historyMergeMonths(sections, *historyMonthsOfAnswer(second));
  ASSERT_EQ(sections.size(), 3u);
  EXPECT_EQ(sections[0].m_month, "201504");
  EXPECT_EQ(sections[0].m_arrComment.size(), 1u);
  EXPECT_EQ(sections[1].m_month, "201503");
  ASSERT_EQ(sections[1].m_arrComment.size(), 2u);
  EXPECT_EQ(sections[1].m_arrComment[1].value("date", ""), "d");
  EXPECT_EQ(sections[2].m_month, "201502");
  // An answer without data gives nullopt, while data that is an empty array gives an empty list,
  // so a caller can tell a missing history from one that has no months.
  EXPECT_EQ(historyMonthsOfAnswer(kit::Json{{"ret", 0}}), std::nullopt);
  EXPECT_TRUE(historyMonthsOfAnswer(kit::Json{{"ret", 0}, {"data", kit::Json::array()}})->empty());
}

TEST(RollCallHistoryTest, SlotKOfRowRShowsEntryFourRPlusK) {
  auto cell = std::make_shared<HistoryTableViewCell>("spe");
  std::vector<kit::Json> entries = {{{"date", "2015-04-07 08:30:00"}, {"come", 1}},
                                    {{"date", "2015-04-08 08:30:00"}, {"come", "0"}}};
  // The vector holds this row's own entries, while section 3 and row 1 only fix the paths: slot 0
  // stands for entry 4 * 1 + 0 = 4 and slot 1 for entry 5. Slots 2 and 3 have no entry and must
  // hide.
  cell->setData(entries, 3, 1);
  EXPECT_EQ(cell->flag(0)->m_path.section, 3);
  EXPECT_EQ(cell->flag(0)->m_path.row, 4);
  EXPECT_EQ(cell->flag(1)->m_path.row, 5);
  EXPECT_FALSE(cell->flag(1)->isHidden());
  EXPECT_TRUE(cell->flag(2)->isHidden());
  EXPECT_TRUE(cell->flag(3)->isHidden());
  EXPECT_EQ(cell->flag(1)->m_TimeLab->text(), "8日 08:30");
}

// "come" decides the selection and may be a number or a text, as may "childid": 6 becomes "6". The
// bare "x" is skipped. Since the result has the shape of a roll call, the same review function
// names who was absent.
TEST(RollCallHistoryTest, TheDetailBecomesRowsOfWhoCame) {
  kit::Json answer = kit::Json::parse(
      R"({"ret":0,"data":[{"come":1,"childName":"甲","childid":"5"},{"come":"0","childName":"乙","childid":6},"x"]})");
  RollCallRows rows = historyDetailRows(answer);
  ASSERT_EQ(rows.size(), 1u);
  ASSERT_EQ(rows[0].size(), 2u);
  EXPECT_TRUE(rows[0][0]->m_isSelectToSend);
  EXPECT_FALSE(rows[0][1]->m_isSelectToSend);
  EXPECT_EQ(rows[0][1]->m_strId, "6");
  EXPECT_EQ(rollCallReview(rows).absence, "乙");
}

// --- Screens on a window --------------------------------------------------------------------------

// A finger on wheel `index` of `picker` turns it up by `rows` rows and lifts; the
// wheel settles and the picker reports the date.
bool attendanceTurnWheel(kit::UIDriver& driver, const std::shared_ptr<kit::DatePicker>& picker, int index, int rows) {
  auto window = picker->window();
  // A picker that is off the window or hidden can't be touched; false lets the caller's ASSERT
  // stop the test there.
  if (!window || !picker->isVisibleOnScreen()) return false;
  const kit::Rect wheel = picker->wheelRect(index);
  // wheelRect is in the picker's own coordinates but the pan is sent to the window, so the wheel's
  // centre is converted first.
  const kit::Point at = picker->convertPoint({wheel.midX(), wheel.midY()}, window.get());
  // A later value is reached by dragging upwards, hence the minus: one row on is a move of
  // -kRowHeight in y.
  const bool taken = window->sendPan(at, {0, -rows * kit::DatePicker::kRowHeight}, 4);
  driver.advance(kit::DatePicker::kSettleDuration);
  return taken;
}

// Gives each test a 320 by 568 key window with a navigation controller on it. The plain home page
// lies at the bottom of the stack, so a test can pop its screen and push a fresh one.
class AttendanceScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The application object is shared by the whole test process, so it is reset before and after
    // each test to keep one test's state out of the next.
    kit::Application::shared().reset();
    m_window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
    m_window->makeKeyAndVisible();
    m_home = std::make_shared<kit::ViewController>();
    m_navigation = std::make_shared<kit::NavigationController>(m_home);
    m_navigation->setNavigationBarHidden(true);
    m_window->setRootViewController(m_navigation);
    m_driver.settle();
  }
  void TearDown() override {
    // The order matters: the screens leave the window first, then work still queued on the main
    // loop runs, and only then is the application reset.
    m_window->setRootViewController(nullptr);
    kit::RunLoop::main().drain();
    kit::Application::shared().reset();
  }
  template <class Screen>
  std::shared_ptr<Screen> push(std::shared_ptr<Screen> screen) {
    // The push is not animated and has settled before the screen is returned, because the tests
    // read its labels and tap its buttons straight away.
    m_navigation->pushViewController(screen, false);
    m_driver.settle();
    return screen;
  }

  std::shared_ptr<kit::Window> m_window;
  std::shared_ptr<kit::ViewController> m_home;
  std::shared_ptr<kit::NavigationController> m_navigation;
  kit::UIDriver m_driver;
};

TEST_F(AttendanceScreenTest, TheReasonIsCutToFortyUnitsAndCounted) {
  auto form = push(std::make_shared<ParentLeaveViewController>());
  auto reason = form->leaveReasonTextView();
  EXPECT_EQ(form->currentContentNumberlabel->text(), "您可以输入40个字");
  // Fifty characters typed: forty stay.
  ASSERT_TRUE(m_driver.typeText(reason, std::string(50, 'a')));
  EXPECT_EQ(reason->text(), std::string(40, 'a'));
  EXPECT_EQ(form->currentContentNumberlabel->text(), "您可以输入0个字");
  // Return ends editing and adds nothing.
  int typed = -1;
  // The count starts at -1, so the 0 checked below must have been written by the driver.
  ASSERT_TRUE(m_driver.typeText(reason, "\n", &typed));
  EXPECT_EQ(typed, 0);
  EXPECT_EQ(reason->text(), std::string(40, 'a'));
  EXPECT_FALSE(reason->isFirstResponder());

  // An emoji across the limit is left out whole.
  m_navigation->popViewController(false);
  form = push(std::make_shared<ParentLeaveViewController>());
  reason = form->leaveReasonTextView();
  // The limit counts UTF-16 units, and the emoji takes two: 39 + 2 = 41 is over 40. Keeping one
  // unit would leave half a surrogate pair, so both go and one unit stays free, which the "x" then
  // fills.
  ASSERT_TRUE(m_driver.typeText(reason, std::string(39, 'b') + "😀"));
  EXPECT_EQ(reason->text(), std::string(39, 'b'));
  EXPECT_EQ(form->currentContentNumberlabel->text(), "您可以输入1个字");
  ASSERT_TRUE(m_driver.typeText(reason, "x"));
  EXPECT_EQ(reason->text(), std::string(39, 'b') + "x");
  EXPECT_EQ(form->currentContentNumberlabel->text(), "您可以输入0个字");
}

// The reason box neither corrects nor marks what the parent types: a tap on it gives
// a keyboard with correction and spell checking off, and the words stay as typed.
TEST_F(AttendanceScreenTest, TheReasonBoxCorrectsAndChecksNothing) {
  auto form = push(std::make_shared<ParentLeaveViewController>());
  auto reason = m_driver.findOf<kit::TextView>();
  ASSERT_TRUE(reason);
  ASSERT_TRUE(m_driver.typeText(reason, "teh flu"));
  ASSERT_TRUE(reason->isFirstResponder());
  EXPECT_EQ(reason->traits().autocorrectionType, kit::AutocorrectionType::No);
  EXPECT_EQ(reason->traits().spellCheckingType, kit::SpellCheckingType::No);
  EXPECT_EQ(reason->text(), "teh flu");
}

TEST_F(AttendanceScreenTest, AnOpenChineseCompositionIsNeitherCutNorCounted) {
  kit::TextInputMode::setCurrentPrimaryLanguage("zh-Hans");
  auto form = push(std::make_shared<ParentLeaveViewController>());
  auto reason = form->leaveReasonTextView();
  ASSERT_TRUE(m_driver.typeText(reason, std::string(38, 'c')));
  EXPECT_EQ(form->currentContentNumberlabel->text(), "您可以输入2个字");
  // The keyboard composes a syllable: it is not part of the text and not counted.
  ASSERT_TRUE(m_driver.typeComposed(reason, "nihaoma", ""));
  EXPECT_EQ(reason->text(), std::string(38, 'c'));
  EXPECT_EQ(form->currentContentNumberlabel->text(), "您可以输入2个字");
  // Its commit runs over the limit: what is past it is cut and the rest counted.
  ASSERT_TRUE(m_driver.typeText(reason, "你好吗"));
  EXPECT_FALSE(reason->hasMarkedText());
  EXPECT_EQ(reason->text(), std::string(38, 'c') + "你好");
  // The length is checked in UTF-16 units because text() is UTF-8, where the two Chinese
  // characters take three bytes each and size() would say 44.
  EXPECT_EQ(kit::text::toUtf16(reason->text()).size(), 40u);
  EXPECT_EQ(form->currentContentNumberlabel->text(), "您可以输入0个字");
  // The input language is shared state as well, so it is set to English again for the tests that
  // follow.
  kit::TextInputMode::setCurrentPrimaryLanguage("en-US");
}

TEST_F(AttendanceScreenTest, TheDatesStartTodayAndFollowThePickers) {
  auto form = push(std::make_shared<ParentLeaveViewController>());
  const std::string today = kit::DateFormatter("yyyy-MM-dd").format(kit::Date::now());
  EXPECT_EQ(form->leaveBeginTimeShowLabel->text(), today);
  EXPECT_EQ(form->leaveEndTimeShowLabel->text(), today);
  ASSERT_TRUE(m_driver.tap(form->leaveEndTimeBtn));
  auto picker = form->timingEndDatePicker();
  EXPECT_FALSE(picker->isHidden());
  EXPECT_TRUE(form->timingBeginDatePicker()->isHidden());
  ASSERT_TRUE(picker->minimumDate().has_value());
  // The year wheel turned on by one: a year later.
  const kit::Date later = kit::DatePicker::turned(picker->date(), kit::DatePicker::Wheel::Year, 1);
  ASSERT_TRUE(attendanceTurnWheel(m_driver, picker, 0, 1));
  EXPECT_EQ(kit::DateFormatter("yyyy-MM-dd").format(picker->date()), kit::DateFormatter("yyyy-MM-dd").format(later));
  EXPECT_EQ(form->leaveEndTimeShowLabel->text(), kit::DateFormatter("yyyy-MM-dd").format(later));
  EXPECT_EQ(form->timingEndStr, form->leaveEndTimeShowLabel->text());
  // A touch on the page itself puts both pickers away.
  ASSERT_TRUE(m_driver.tap(form->leaveBeginTimeBtn));
  EXPECT_FALSE(form->timingBeginDatePicker()->isHidden());
  ASSERT_TRUE(m_driver.tapEmptySpot(form->view()));
  EXPECT_TRUE(form->timingBeginDatePicker()->isHidden());
  EXPECT_TRUE(form->timingEndDatePicker()->isHidden());
}

// An array, an empty dictionary and a string all give a record with nothing set. A filled
// dictionary gives "" for the missing reason instead, and its numeric "id" arrives in applyId as
// the text "31".
TEST(LeaveManageTest, RecordsFromDictionariesAndOtherValues) {
  EXPECT_FALSE(LeaveManageModel::initWithData(kit::Json::array({1})).reason.has_value());
  EXPECT_FALSE(LeaveManageModel::initWithData(kit::Json::object()).applyId.has_value());
  EXPECT_FALSE(LeaveManageModel::initWithData("x").studentName.has_value());
  LeaveManageModel m = LeaveManageModel::initWithData({{"id", 31}, {"studentName", "李明"}, {"leaveState", "1"}});
  EXPECT_EQ(m.reason, std::optional<std::string>(""));
  EXPECT_EQ(m.applyId, std::optional<std::string>("31"));
  EXPECT_EQ(m.leaveState, std::optional<std::string>("1"));
}

// No reason and an empty reason both give the bare 55. Any other text adds its measured height, so
// a reason that wraps must raise the row by more than two lines.
TEST(LeaveManageTest, RowHeightIsTheMeasuredReasonPlusFiftyFive) {
  EXPECT_EQ(LeaveManageTableViewCell::heightForText(std::nullopt), 55);
  EXPECT_EQ(LeaveManageTableViewCell::heightForText(std::string()), 55);
  // The expected height is measured with font size 14 and width 240; the height of 1e7 is just a
  // bound too large to cut any text.
  const double line = Size::ios67sizeWithFont("发烧", kit::Font::system(14), kit::Size{240, 1e7}).height;
  EXPECT_GT(line, 0);
  EXPECT_DOUBLE_EQ(LeaveManageTableViewCell::heightForText(std::string("发烧")), line + 55);
  const std::string longReason(200, 'w');
  EXPECT_GT(LeaveManageTableViewCell::heightForText(longReason), 2 * line + 55);
}

// Keeps the ids of each call as an entry of its own, so a test can tell one call with two ids from
// two calls with one id each.
class LeaveApprovalRecorder : public LeaveApprovalDelegate {
 public:
  void approveLeaves(const std::vector<std::string>& ids) override { calls.push_back(ids); }
  std::vector<std::vector<std::string>> calls;
};

TEST_F(AttendanceScreenTest, ApprovalsPageEndTheirControlsAndHandTheIdsOn) {
  auto list = push(std::make_shared<LeaveManageViewController>());
  auto recorder = std::make_shared<LeaveApprovalRecorder>();
  list->approvalDelegate = recorder;
  m_driver.advance(1);
  EXPECT_EQ(list->page, 1);
  EXPECT_FALSE(list->tableView()->_header()->isRefreshing());
  // A pull up asks for the next page; its footer ends on the next turn.
  ASSERT_TRUE(m_driver.drag(list->tableView(), {0, -100}));
  m_driver.advance(0.1);
  EXPECT_EQ(list->page, 2);
  EXPECT_FALSE(list->tableView()->_footer()->isRefreshing());
  EXPECT_EQ(list->tableView()->numberOfSections(), 0);
  list->leaveArr.push_back(LeaveManageModel::initWithData({{"id", "7"}, {"reason", "发烧"}}));
  // This request already has the state "1" and shows "已同意", yet its id still goes out with "全部同意":
  // that button hands on all listed ids whatever their state.
  list->leaveArr.push_back(LeaveManageModel::initWithData({{"id", "8"}, {"leaveState", "1"}}));
  list->tableView()->reloadData();
  m_driver.settle();
  ASSERT_TRUE(m_driver.tapText(LeaveManageViewController::kAllAgree));
  ASSERT_EQ(recorder->calls.size(), 1u);
  EXPECT_EQ(recorder->calls[0], (std::vector<std::string>{"7", "8"}));
  auto approved = m_driver.findByText("已同意");
  ASSERT_NE(approved, nullptr);
  // Holds both when the label takes no tap and when it takes one without a further call; only a
  // second approval fails it.
  EXPECT_FALSE(m_driver.tapText("已同意") && recorder->calls.size() > 1);
  // Approving all left the records as they were, so request "7" still offers its own button, and
  // that one sends its id alone.
  ASSERT_TRUE(m_driver.tapText("同意"));
  ASSERT_EQ(recorder->calls.size(), 2u);
  EXPECT_EQ(recorder->calls[1], (std::vector<std::string>{"7"}));
}

// With no request listed the page says "无数据" over the empty table, as the other
// lists do, and "全部同意" with its hint stays in view above it; once requests are
// listed the notice goes and their cards take taps.
TEST_F(AttendanceScreenTest, AnEmptyApprovalListSaysSoAndTheCardsHideTheNotice) {
  auto list = push(std::make_shared<LeaveManageViewController>());
  m_driver.advance(1);
  auto empty = m_driver.findByText("无数据");
  ASSERT_TRUE(empty) << "the empty notice shows";
  ASSERT_TRUE(m_driver.findByText(LeaveManageViewController::kAllAgree));
  EXPECT_TRUE(m_driver.findByText(LeaveManageViewController::kAllAgreeHint));
  // No delegate is set yet and nothing is listed; the tap must still reach the button, and the
  // check on the HUD below shows that it raises no message.
  EXPECT_TRUE(m_driver.tapText(LeaveManageViewController::kAllAgree)) << "not covered by the notice";
  ASSERT_TRUE(empty->superview());
  EXPECT_GE(empty->superview()->convertToWindow(kit::Point{0, 0}).y, list->allAgreeBtn->frame().maxY())
      << "the notice lies below the button";
  EXPECT_TRUE(m_driver.hudTexts().empty());

  auto recorder = std::make_shared<LeaveApprovalRecorder>();
  list->approvalDelegate = recorder;
  list->leaveArr.push_back(LeaveManageModel::initWithData({{"id", "7"}, {"reason", "发烧"}}));
  list->tableView()->reloadData();
  m_driver.settle();
  EXPECT_FALSE(m_driver.findByText("无数据"));
  ASSERT_TRUE(m_driver.tapText("同意"));
  EXPECT_EQ(recorder->calls.size(), 1u);
}

// --- The daily detail ---------------------------------------------------------------------------

std::shared_ptr<AttendanceDetailViewController> attendanceDetail(kit::Json students) {
  // The page gets the current day, so tests must format the days they expect from
  // detail->currentDate and not from a fixed date.
  return std::make_shared<AttendanceDetailViewController>(
      students, AttendanceListModel::initWithData(attendanceDemoSummary()), kit::Date::now());
}

// The shown row of a pupil's record.
std::shared_ptr<AttendanceDetailTableViewCell> attendanceDetailRow(AttendanceDetailViewController& detail,
                                                                   const std::shared_ptr<AttendanceDetailModel>& record) {
  // Looks only through the cells on screen and compares the record object itself, not its id. A
  // null result therefore means that the record has no visible row at the moment.
  for (const auto& cell : detail.tableView->visibleCells()) {
    auto row = std::dynamic_pointer_cast<AttendanceDetailTableViewCell>(cell);
    if (row && row->model == record) return row;
  }
  return nullptr;
}

TEST_F(AttendanceScreenTest, PupilsFallIntoTheirSectionsAndSelectionFollowsTheShownOnes) {
  kit::Json students = attendanceDemoStudents();
  // The six demo pupils fall into sections of 1, 2 and 3. State "5" belongs to none of them, so
  // this seventh record is in studentsArr but in no section, and it must never be counted as
  // selected.
  students.push_back({{"studentName", "未知"}, {"studentId", "9"}, {"state", "5"}});
  auto detail = push(attendanceDetail(students));
  EXPECT_EQ(detail->QjArr.size(), 1u);
  EXPECT_EQ(detail->QqAndCdArr.size(), 2u);
  EXPECT_EQ(detail->DxArr.size(), 3u);
  EXPECT_EQ(detail->studentsArr.size(), 7u);

  std::vector<std::string> changes;
  // Day, ids and state are joined into one text, so a single comparison checks all that the hook
  // was given.
  detail->onStatusChange = [&](const std::string& day, const std::string& ids, int state) {
    changes.push_back(day + "|" + ids + "|" + std::to_string(state));
  };
  // None selected: a tip, no hook.
  ASSERT_TRUE(m_driver.tap(detail->statusButtons[2]));
  EXPECT_TRUE(changes.empty());
  auto tips = m_driver.hudTexts();
  EXPECT_NE(std::find(tips.begin(), tips.end(), AttendanceDetailViewController::kNoneSelected), tips.end());
  ASSERT_TRUE(m_driver.waitFor([&] { return m_driver.hudTexts().empty(); }));  // the tip goes

  // One by one: every shown pupil sets the all mark; the state "5" record stays out.
  for (const auto& record : detail->studentsArr) {
    if (record->state.value_or("") == "5") {
      EXPECT_FALSE(attendanceDetailRow(*detail, record));
      continue;
    }
    auto row = attendanceDetailRow(*detail, record);
    ASSERT_TRUE(row) << record->studentName.value_or("");
    ASSERT_TRUE(m_driver.tap(row->selectedBtn));
    EXPECT_TRUE(record->isSelected);
  }
  // All is reached at 6 of 7 records, because only the pupils with a section count towards it.
  EXPECT_TRUE(detail->allSelected);
  EXPECT_EQ(detail->tempArr.size(), 6u);
  // Unselect one after all.
  ASSERT_TRUE(m_driver.tap(detail->allSelectedBtn));
  EXPECT_FALSE(detail->allSelected);
  EXPECT_TRUE(detail->tempArr.empty());
  ASSERT_TRUE(m_driver.tap(detail->allSelectedBtn));
  EXPECT_TRUE(detail->allSelected);
  EXPECT_EQ(detail->tempArr.size(), 6u);
  auto second = detail->studentsArr[1];
  auto secondRow = attendanceDetailRow(*detail, second);
  ASSERT_TRUE(secondRow);
  EXPECT_TRUE(secondRow->selectedBtn->isSelected());
  // Taking out one pupil must also drop the all mark, while the other five stay selected.
  ASSERT_TRUE(m_driver.tap(secondRow->selectedBtn));
  EXPECT_FALSE(second->isSelected);
  EXPECT_FALSE(detail->allSelected);
  EXPECT_EQ(detail->tempArr.size(), 5u);
  ASSERT_TRUE(m_driver.tap(detail->statusButtons[0]));
  const std::string day = kit::DateFormatter("yyyy-MM-dd").format(detail->currentDate);
  ASSERT_EQ(changes.size(), 1u);
  // The pupil taken out had the id "2", so 1, 3, 4, 5 and 6 remain, in list order and with no
  // comma at the end. The first status button reports state 1.
  EXPECT_EQ(changes[0], day + "|1,3,4,5,6|1");
}

TEST_F(AttendanceScreenTest, AnEmptyDayStillMarksAllAndTheTimePanelKeepsItsLabelUntilTurned) {
  auto detail = push(attendanceDetail(kit::Json::array()));
  // With no pupils the all mark can't follow from single selections, so the button has to switch
  // the mark itself, on and off again.
  ASSERT_TRUE(m_driver.tap(detail->allSelectedBtn));
  EXPECT_TRUE(detail->allSelected);
  ASSERT_TRUE(m_driver.tap(detail->allSelectedBtn));
  EXPECT_FALSE(detail->allSelected);

  std::vector<std::string> times;
  detail->onArrivalTime = [&](const std::string& day, const std::string& time) { times.push_back(day + " " + time); };
  ASSERT_TRUE(m_driver.tap(detail->m_rightBtn));
  EXPECT_FALSE(detail->backView->isHidden());
  EXPECT_TRUE(detail->statusButtons[1]->isHidden());
  m_driver.advance(0.6);  // the waiting view goes
  ASSERT_TRUE(m_driver.tapText("取消"));
  EXPECT_TRUE(detail->backView->isHidden());
  EXPECT_EQ(detail->timeLabel->text(), "");
  ASSERT_TRUE(m_driver.tap(detail->m_rightBtn));
  m_driver.advance(0.6);
  ASSERT_TRUE(m_driver.tapText("设置"));
  // Setting a time without touching the wheel leaves the label empty, though the picker has a
  // date: the label is filled by a turn only.
  EXPECT_EQ(detail->timeLabel->text(), "");
  m_driver.advance(0.6);  // the waiting view goes
  ASSERT_TRUE(m_driver.tap(detail->m_rightBtn));
  m_driver.advance(0.6);
  // The hour wheel turned on by one.
  const kit::Date hourLater = kit::DatePicker::turned(detail->datePicker->date(), kit::DatePicker::Wheel::Hour, 1);
  // Wheel 0 is the hour here, whereas in the leave form's date picker wheel 0 is the year.
  ASSERT_TRUE(attendanceTurnWheel(m_driver, detail->datePicker, 0, 1));
  const std::string shown = detail->timeLabel->text();
  EXPECT_EQ(shown, kit::DateFormatter("HH:mm").format(hourLater));
  EXPECT_EQ(shown.size(), 5u);
  m_driver.advance(0.6);
  ASSERT_TRUE(m_driver.tapText("设置"));
  EXPECT_FALSE(detail->statusButtons[1]->isHidden());
  // Both taps on "设置" were reported and the cancel was not. The first report carries an empty
  // time, as no wheel had been turned, so the second is the one compared. Its day is written
  // yyyyMMdd, unlike the yyyy-MM-dd of the status hook.
  ASSERT_EQ(times.size(), 2u);
  EXPECT_EQ(times[1], kit::DateFormatter("yyyyMMdd").format(detail->currentDate) + " " + shown);
}

TEST_F(AttendanceScreenTest, TheLeavePopupTellsConfirmedFromWaitingAndShortTimesShowAsFarAsTheyGo) {
  auto detail = push(attendanceDetail(attendanceDemoStudents()));
  auto leave = detail->QjArr.at(0);
  auto row = attendanceDetailRow(*detail, leave);
  ASSERT_TRUE(row);
  ASSERT_TRUE(m_driver.tap(row->detailBtn));
  EXPECT_FALSE(detail->detailBackView->isHidden());
  EXPECT_EQ(detail->detailSureBtn->title(), "确定");
  EXPECT_EQ(detail->detailApplyDay->text(), "2015-04-07");
  ASSERT_TRUE(m_driver.tap(detail->detailSureBtn));
  EXPECT_TRUE(detail->detailBackView->isHidden());
  // The record is changed behind the shown row, and the next tap must read it afresh: the button's
  // title goes by isConfirm at the moment the popup opens.
  leave->isConfirm = "";
  ASSERT_TRUE(m_driver.tap(row->detailBtn));
  EXPECT_EQ(detail->detailSureBtn->title(), "已同意");

  // Both texts are cut by position: the clock begins after the date and its space, so "2015-04-07
  // 08:" gives "08:" and "2015" is too short to give anything, while the day keeps as much of the
  // date as there is.
  auto shortTimes = AttendanceDetailModel::initWithData({{"signTime", "2015-04-07 08:"}, {"applyTime", "2015"}});
  EXPECT_EQ(shortTimes->signClock(), "08:");
  EXPECT_EQ(shortTimes->applyDay(), "2015");
  EXPECT_EQ(AttendanceDetailModel::initWithData({{"signTime", "2015"}})->signClock(), "");
  EXPECT_FALSE(AttendanceDetailModel::initWithData(kit::Json::object())->state.has_value());
}

// Covers the three outcomes for a field: a number is turned into text, a missing key gives "", and
// a value that is no dictionary leaves the field unset.
TEST(AttendanceListModelTest, SchoolIdFillsSchoolid) {
  EXPECT_EQ(AttendanceListModel::initWithData({{"schoolId", 12}}).schoolid, std::optional<std::string>("12"));
  EXPECT_EQ(AttendanceListModel::initWithData({{"className", "一班"}}).schoolid, std::optional<std::string>(""));
  EXPECT_FALSE(AttendanceListModel::initWithData(kit::Json::array()).className.has_value());
}

}  // namespace
}  // namespace hl
