// The profile row cell's layouts and edit mode, the friend-request reason rule, the
// profile editing's checks and its head image: what the three profile screens
// build on.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "contacts/EditUserDetailViewController.h"
#include "contacts/UserDetailTableViewCell.h"
#include "contacts/UserDetailViewController.h"
#include "kit/foundation/Date.h"
#include "kit/image/ImageCodec.h"
#include "kit/image/Images.h"
#include "kit/testing/KeyWindowTest.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"

namespace hl {
namespace {

// Builds the one record that the cell tests share, so each expected text can be traced to it.
// "usertype" "3" comes out as "家长" and "sex" "1" as "男". Two children are listed, so sections 1
// and 2 of a profile table have a child and later sections have none.
PersonalDetailModel profileCellRecord() {
  PersonalDetailModel record;
  // The birthday is read from the key spelled "brith"; the edit row for "生日" expects "1980-01-02"
  // from it. Correcting the spelling here would test a key the record may not read.
  record.encodeFromDictionary(kit::Json::parse(R"({"accountID": "13800000002", "usertype": "3", "brith": "1980-01-02",
      "email": "li@example.org", "name": "李明家长", "sex": "1", "phone": "13800000002", "ruf_auditStatus": "1",
      "students": [{"id": "7", "name": "李明", "picture": ""}, {"id": "8", "name": "李华", "picture": ""}]})"));
  return record;
}

// Stands in for a screen and stores what the cell reports. The done handler copies the field's
// text at the moment of the call, so the tests also see whether the new text was written before
// the delegate was told.
struct ProfileCellDelegateRecorder : UserDetailTableViewCellDelegate {
  void imageExViewDidOkFromUserDetailCell(UserDetailTableViewCell&) override { ++headTaps; }
  void doneBarBtnActionUserDetailCellDelegate(kit::BarButtonItem&, kit::TextField& field) override {
    done.push_back(field.text());
  }
  void textFieldDidEndEditingForUserDetail(kit::TextField&, const kit::IndexPath& indexPath) override {
    ended.push_back(indexPath);
  }
  int headTaps = 0;
  std::vector<std::string> done;
  std::vector<kit::IndexPath> ended;
};

// One layout to check: apply calls a single setter on a new cell, and the other members are the
// frames, texts and value font expected afterwards.
struct ProfileCellModeCase {
  const char* name;
  std::function<void(UserDetailTableViewCell&, const PersonalDetailModel&)> apply;
  kit::Rect titleFrame;
  std::string title;
  kit::Rect valueFrame;
  std::string value;
  double valueFont;
};

// Runs each setter with the shared record and compares the title and value labels. The sets for
// the user's own profile and for someone else's differ in small ways: the head row's value font is
// 14 against 12, and e-mail is row 2 in one and row 3 in the other.
TEST(UserDetailTableViewCell, EachLayoutPlacesAndFillsItsRow) {
  const PersonalDetailModel r = profileCellRecord();
  const double w = kit::Screen::mainBounds().width();
  const kit::Json row{{"cellName", "标题"}, {"content", "内容"}};
  // Takes the section first, while forRow takes the row first. path(2, 0) is therefore row 0 of
  // section 2, the second child.
  const auto path = [](int section, int item) { return kit::IndexPath::forRow(item, section); };
  // A child's section number is one more than its place in the list: section 2 gives "李华" with ID
  // 8, while section 5 lies beyond the two children and must give an empty name and the bare
  // "学生ID:". The edit widths follow the screen: on a 320-point one, w - 155 is 165, so a value
  // starting at 139 ends at 304.
  const std::vector<ProfileCellModeCase> cases = {
      {"own row 0", [&](auto& c, auto& p) { c.setUserImageViewItem(p, path(0, 0)); }, {105, 10, 100, 15}, "李明家长",
       {105, 30, 100, 15}, "家长", 14},
      {"own row 1", [&](auto& c, auto& p) { c.setUserDetailViewItem(p, path(0, 1)); }, {20, 0, 85, 45}, "账号",
       {105, 0, 150, 45}, "13800000002", 14},
      {"own row 2", [&](auto& c, auto& p) { c.setUserDetailViewItem(p, path(0, 2)); }, {20, 0, 85, 45}, "邮箱",
       {105, 0, 150, 45}, "li@example.org", 14},
      {"own row 3", [&](auto& c, auto& p) { c.setUserDetailViewItem(p, path(0, 3)); }, {20, 0, 85, 45}, "性别",
       {105, 0, 150, 45}, "男", 14},
      {"own row 4", [&](auto& c, auto& p) { c.setUserDetailViewItem(p, path(0, 4)); }, {20, 0, 85, 45}, "手机号",
       {105, 0, 150, 45}, "13800000002", 14},
      {"other row 0", [&](auto& c, auto& p) { c.setUserDetailImageViewItem(p, path(0, 0)); }, {105, 10, 100, 15},
       "李明家长", {105, 30, 100, 15}, "家长", 12},
      {"other row 2", [&](auto& c, auto& p) { c.setStrangerUserDetailViewItem(p, path(0, 2)); }, {20, 0, 85, 45},
       "性别", {105, 0, 150, 45}, "男", 14},
      {"other row 3", [&](auto& c, auto& p) { c.setStrangerUserDetailViewItem(p, path(0, 3)); }, {20, 0, 85, 45},
       "邮箱", {105, 0, 150, 45}, "li@example.org", 14},
      {"child 2", [&](auto& c, auto& p) { c.setAddChildrenUserImageViewItem(p, path(2, 0)); }, {105, 10, 100, 15},
       "李华", {105, 30, 150, 15}, "学生ID:8", 14},
      {"child past the list", [&](auto& c, auto& p) { c.setAddChildrenUserImageViewItem(p, path(5, 0)); },
       {105, 10, 100, 15}, "", {105, 30, 150, 15}, "学生ID:", 14},
      {"edit account", [&](auto& c, auto& p) { c.setEditUserViewItem(p, path(0, 0), kit::Json::object(), row); },
       {15, 0, 80, 45}, "账号", {139, 0, w - 155, 45}, "13800000002", 14},
      {"descriptor row", [&](auto& c, auto&) { c.setUserDetailViewItem(row); }, {20, 0, 85, 45}, "标题",
       {105, 0, 150, 45}, "内容", 12},
      {"descriptor image row", [&](auto& c, auto&) { c.setUserImageViewItem(row); }, {105, 10, 150, 15}, "标题",
       {105, 30, 150, 15}, "内容", 12},
      {"descriptor edit row", [&](auto& c, auto&) { c.setEditUserViewItem(row); }, {20, 0, 80, 45}, "标题",
       {120, 0, w - 160, 45}, "内容", 14},
      {"empty child detail", [&](auto& c, auto& p) { c.setAddChildrenUserDetailViewItem(p, path(1, 0)); },
       {20, 0, 85, 45}, "", {105, 0, 150, 45}, "", 14},
  };
  for (const ProfileCellModeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new cell, so a label that a setter forgets to place cannot pass by keeping
    // the previous case's frame or text.
    auto cell = std::make_shared<UserDetailTableViewCell>("userDetailCell");
    c.apply(*cell, r);
    EXPECT_EQ(cell->cellName()->frame(), c.titleFrame);
    EXPECT_EQ(cell->cellName()->text(), c.title);
    EXPECT_EQ(cell->cellContent()->frame(), c.valueFrame);
    EXPECT_EQ(cell->cellContent()->text(), c.value);
    EXPECT_EQ(cell->cellContent()->font().pointSize, c.valueFont);
  }

  // The child's picture and the descriptor image row's picture.
  auto child = std::make_shared<UserDetailTableViewCell>("addChildrenCell");
  // Row 0 of section 1 is the first child, "李明", whose picture address is empty; the image view
  // must still be placed and rounded.
  child->setAddChildrenUserImageViewItem(r, kit::IndexPath::forRow(0, 1));
  EXPECT_EQ(child->userImage()->frame(), kit::Rect(18, 2, 50, 50));
  EXPECT_EQ(child->userImage()->cornerRadius(), 24);
  auto image = std::make_shared<UserDetailTableViewCell>("gallery");
  image->setUserImageViewItem(row);
  // The negative y is intended: the picture starts 45 points above the row's top edge and, being
  // 77 high, ends 32 points below it.
  EXPECT_EQ(image->userImage()->frame(), kit::Rect(18, -45, 77, 77));
  EXPECT_EQ(image->userImage()->cornerRadius(), 38);
}

// Reuse is the point of this test: one cell goes through several rows, as in a scrolling table,
// and each setter has to put the button's visibility right whatever the row before left behind.
TEST(UserDetailTableViewCell, TheApplyTeacherButtonShowsOnAParentsHeadRowOnly) {
  auto cell = std::make_shared<UserDetailTableViewCell>("userDetailCell");
  cell->setUserImageViewItem(profileCellRecord(), kit::IndexPath::forRow(0, 0));
  // The x position leaves a margin of 10 at the right: on a 320-point screen the button runs from
  // 230 to 310.
  EXPECT_EQ(cell->applyTeacher()->frame(), kit::Rect(kit::Screen::mainBounds().width() - 90, 29, 80, 10));
  EXPECT_EQ(cell->applyTeacher()->title(), "申请教师");
  EXPECT_EQ(cell->applyTeacher()->superview(), cell->contentView());
  EXPECT_FALSE(cell->applyTeacher()->isHidden());
  // The same cell reused for a teacher's head row or a detail row hides it.
  PersonalDetailModel teacher = profileCellRecord();
  // userType holds the word to be shown and not the code from the answer, so the teacher is made
  // by setting "老师" directly.
  teacher.userType = "老师";
  cell->setUserImageViewItem(teacher, kit::IndexPath::forRow(0, 0));
  EXPECT_TRUE(cell->applyTeacher()->isHidden());
  // The parent's head row is applied again first because the teacher's row has already hidden the
  // button. Without this step the check after the detail row would pass even if that setter did
  // nothing.
  cell->setUserImageViewItem(profileCellRecord(), kit::IndexPath::forRow(0, 0));
  cell->setUserDetailViewItem(profileCellRecord(), kit::IndexPath::forRow(1, 0));
  EXPECT_TRUE(cell->applyTeacher()->isHidden());
}

// The tags run on across the sections: 20000 to 20003 for rows 0 to 3 of section 1, then 20004 to
// 20006 for rows 0 to 2 of section 2. Row 2 of section 2 is thus 20000 + 4 + 2. Inserting a row
// shifts the tags after it, and code that finds a field by tag has to follow.
TEST(UserDetailTableViewCell, EditRowsCarryTheirTagsAndInputs) {
  // The lists are keyed by row title. A title with entries gets the entry wheel as its input; "昵称"
  // and "邮箱" have no list here and keep the keyboard.
  const kit::Json lists{{"性别", {"男", "女"}}, {"学制", {"小学"}}, {"所在年级", {"一年级"}}};
  struct EditRow {
    int section, row;
    int tag;
    std::string title, text;
    bool list, date;
  };
  const EditRow rows[] = {{1, 0, 20000, "昵称", "李明家长", false, false}, {1, 1, 20001, "性别", "男", true, false},
                          {1, 2, 20002, "生日", "1980-01-02", false, true}, {1, 3, 20003, "邮箱", "li@example.org", false, false},
                          {2, 0, 20004, "学制", "", true, false},         {2, 2, 20006, "所在年级", "", true, false}};
  for (const EditRow& e : rows) {
    SCOPED_TRACE(e.title);
    auto cell = std::make_shared<UserDetailTableViewCell>("userDetailCell");
    cell->setEditUserViewItem(profileCellRecord(), kit::IndexPath::forRow(e.row, e.section), lists,
                              kit::Json{{"cellName", e.title}, {"content", ""}});
    EXPECT_EQ(cell->cellName()->text(), e.title);
    EXPECT_EQ(cell->cellContentField()->tag(), e.tag);
    EXPECT_EQ(cell->cellContentField()->text(), e.text);
    // Comparing the equality with the flag checks both directions: the wheel must be there on list
    // rows and absent on the others. "昵称" has both flags false, so neither wheel nor toolbar may
    // be attached.
    EXPECT_EQ(cell->cellContentField()->inputView() == cell->cellPickView(), e.list);
    EXPECT_EQ(cell->cellContentField()->inputView() == cell->cellDatePickView(), e.date);
    EXPECT_EQ(cell->cellContentField()->inputAccessoryView() == cell->textFieldToolBar(), e.list || e.date);
  }
  // Row 1 of section 2 is kept out of the table above because its tag, 20005, sits on the value
  // label and not on the text field.
  auto school = std::make_shared<UserDetailTableViewCell>("userDetailCell");
  school->setEditUserViewItem(profileCellRecord(), kit::IndexPath::forRow(1, 2), lists, kit::Json::object());
  EXPECT_EQ(school->cellContent()->tag(), 20005);
}

// A cell edited in the key window, as a table row on screen is.
class UserDetailCellOnScreen : public kit::KeyWindowTest {
 protected:
  // The cell has to be in the window before the driver can tap it or make its field first
  // responder. Tests that show several cells in turn at the same place remove each one first, so
  // that it does not cover the next.
  void show(const std::shared_ptr<UserDetailTableViewCell>& cell, double y = 100) {
    cell->setFrame(kit::Rect(0, y, 320, 45));
    window->addSubview(cell);
    kit::UIDriver(window).settle();
  }
};

// Each case opens the row twice. The first time the wheel is turned and cancelled, which must
// leave text and delegate alone; the second time Done is pressed without turning the wheel again.
// The expected text therefore also shows that the wheel keeps its position after a cancel.
TEST_F(UserDetailCellOnScreen, DoneWritesThePickedEntryOrDayAndCancelKeepsTheText) {
  kit::UIDriver driver(window);
  struct DoneCase {
    const char* name;
    kit::Json lists;
    int row;
    bool wheelOfEntries;
    std::string afterDone;
  };
  // 2026-12-15 09:00 in UTC+8; a list row without entries takes the date path.
  const kit::Date morning{1797296400};
  // The expected texts differ from what the record puts in the field ("男" for row 1, "1980-01-02"
  // for row 2), so an unchanged field cannot pass for a successful Done. Entry 1 of the list is
  // "女", counting from 0.
  const DoneCase cases[] = {{"list row", kit::Json{{"性别", {"男", "女"}}}, 1, true, "女"},
                            {"empty list", kit::Json{{"性别", kit::Json::array()}}, 1, false, "2026-12-15"},
                            {"date row", kit::Json::object(), 2, false, "2026-12-15"}};
  // The day written depends on the default time zone, so it is fixed rather than taken from the
  // machine. At 09:00 in this zone the UTC day is the same; the case that tells the two apart is
  // 07:30 in the next test.
  kit::TimeZone::setDefault("Asia/Shanghai");
  for (const DoneCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto recorder = std::make_shared<ProfileCellDelegateRecorder>();
    auto cell = std::make_shared<UserDetailTableViewCell>("userDetailCell");
    cell->delegate = recorder;
    cell->setEditUserViewItem(profileCellRecord(), kit::IndexPath::forRow(c.row, 1), c.lists,
                              kit::Json{{"cellName", "性别"}});
    show(cell);
    const auto field = cell->cellContentField();
    // Read before the field is tapped, so the comparison after cancelling is with the text the
    // record supplied.
    const std::string before = field->text();
    // The date wheel stands on the morning when the row is opened.
    cell->cellDatePickView()->setDate(morning);
    ASSERT_TRUE(driver.tap(field));
    ASSERT_TRUE(field->isFirstResponder());
    if (c.wheelOfEntries) {
      ASSERT_TRUE(driver.pickRow(cell->cellPickView(), 1));
    }
    ASSERT_TRUE(driver.tapToolbarItem(cell->textFieldToolBar(), UserDetailTableViewCell::kCancelTitle));
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_EQ(field->text(), before);
    // Cancel must be silent as well as harmless: a screen that stores the value on the done call
    // would otherwise save a choice the user gave up.
    EXPECT_TRUE(recorder->done.empty());
    ASSERT_TRUE(driver.tap(field));
    ASSERT_TRUE(driver.tapToolbarItem(cell->textFieldToolBar(), UserDetailTableViewCell::kDoneTitle));
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_EQ(field->text(), c.afterDone);
    // Comparing the whole vector requires exactly one call. As the recorder reads the field during
    // that call, it also requires the cell to write the text before it tells the delegate.
    EXPECT_EQ(recorder->done, std::vector<std::string>{c.afterDone});
    cell->removeFromSuperview();
  }
  kit::TimeZone::setDefault("");
}

// The half past seven case is the one that matters: it is still 2026-12-14 in UTC, so formatting
// the picked moment in UTC would store the day before the one on the wheel. The nine o'clock case
// would pass either way.
TEST_F(UserDetailCellOnScreen, ABirthdayIsTheDayThePickerShowsBeforeAndAfterEightInTheMorning) {
  kit::UIDriver driver(window);
  kit::TimeZone::setDefault("Asia/Shanghai");
  // 2026-12-15 07:30 and 09:00 in UTC+8 (23:30 and 01:00 UTC).
  for (const double seconds : {1797291000.0, 1797296400.0}) {
    auto cell = std::make_shared<UserDetailTableViewCell>("userDetailCell");
    cell->setEditUserViewItem(profileCellRecord(), kit::IndexPath::forRow(2, 1), kit::Json::object(),
                              kit::Json{{"cellName", "生日"}});
    show(cell);
    cell->cellDatePickView()->setDate(kit::Date{seconds});
    ASSERT_TRUE(driver.tap(cell->cellContentField()));
    ASSERT_TRUE(driver.tapToolbarItem(cell->textFieldToolBar(), UserDetailTableViewCell::kDoneTitle));
    // The seconds are printed on failure because both rounds expect the same text and would
    // otherwise look alike in the log.
    EXPECT_EQ(cell->cellContentField()->text(), "2026-12-15") << seconds;
    cell->removeFromSuperview();
  }
  kit::TimeZone::setDefault("");
}

TEST_F(UserDetailCellOnScreen, AHeadImageTapReachesNoScreen) {
  kit::UIDriver driver(window);
  auto recorder = std::make_shared<ProfileCellDelegateRecorder>();
  auto cell = std::make_shared<UserDetailTableViewCell>("addChildrenCell");
  cell->delegate = recorder;
  cell->setAddChildrenUserImageViewItem(profileCellRecord(), kit::IndexPath::forRow(0, 1));
  show(cell);
  // The tap itself must succeed; if it missed the picture, the count of zero below would prove
  // nothing.
  ASSERT_TRUE(driver.tap(cell->userImage()));
  EXPECT_EQ(recorder->headTaps, 0);
  cell->removeFromSuperview();
  // The return key answers YES for a delegate that does not say otherwise.
  auto nick = std::make_shared<UserDetailTableViewCell>("userDetailCell");
  // This recorder leaves the return-key question to the interface's default, and it is that
  // default whose answer is tested here.
  nick->delegate = recorder;
  nick->setEditUserViewItem(profileCellRecord(), kit::IndexPath::forRow(0, 1), kit::Json::object(),
                            kit::Json{{"cellName", "昵称"}});
  show(nick);
  ASSERT_TRUE(driver.tap(nick->cellContentField()));
  EXPECT_TRUE(driver.pressReturn(nick->cellContentField()));
}

// A screen that hears everything the delegate interface declares.
struct ProfileCellQuestionRecorder : UserDetailTableViewCellDelegate {
  void imageExViewDidOkFromUserDetailCell(UserDetailTableViewCell&) override { heard.push_back("headImage"); }
  bool textFieldShouldBeginEditingForUserDetail(kit::TextField&, const kit::IndexPath&) override {
    heard.push_back("shouldBegin");
    return true;
  }
  void textFieldDidBeginEditingForUserDetail(kit::TextField&, const kit::IndexPath&) override {
    heard.push_back("didBegin");
  }
  bool textFieldShouldEndEditingForUserDetail(kit::TextField&, const kit::IndexPath&) override {
    heard.push_back("shouldEnd");
    return true;
  }
  void textFieldDidEndEditingForUserDetail(kit::TextField&, const kit::IndexPath&) override { heard.push_back("didEnd"); }
  bool textFieldForUserDetail(kit::TextField&, kit::TextRange, const std::string&, const kit::IndexPath&) override {
    heard.push_back("shouldChange");
    return true;
  }
  bool textFieldShouldClearForUserDetail(kit::TextField&, const kit::IndexPath&) override {
    heard.push_back("shouldClear");
    return true;
  }
  bool textFieldShouldReturnForUserDetail(kit::TextField&, const kit::IndexPath&) override {
    heard.push_back("shouldReturn");
    return true;
  }
  int numberOfComponentsInPickerViewForUserDetail(kit::PickerView&) override {
    heard.push_back("components");
    return 7;  // not used: the cell answers from its own list
  }
  // The sevens are chosen to be wrong. The list has one component and two rows, so a cell that
  // passed the delegate's answers on to the wheel would fail the count checks; "七" does the same
  // for the title.
  int pickerViewForUserDetailNumberOfRowsInComponent(kit::PickerView&, int) override {
    heard.push_back("rows");
    return 7;
  }
  double pickerViewForUserDetailWidthForComponent(kit::PickerView&, int) override {
    heard.push_back("width");
    return 7;
  }
  double pickerViewForUserDetailRowHeightForComponent(kit::PickerView&, int) override {
    heard.push_back("rowHeight");
    return 7;
  }
  std::string pickerViewForUserDetailTitleForRow(kit::PickerView&, int, int) override {
    heard.push_back("title");
    return "七";
  }
  void pickerViewForUserDetailDidSelectRow(kit::PickerView&, int row, int component) override {
    // The row is written first and then the component, so turning the single wheel to its second
    // entry is heard as "didSelect 1 0".
    heard.push_back("didSelect " + std::to_string(row) + " " + std::to_string(component));
  }
  // Looks for a name anywhere in the record. A picker may ask the same question many times and in
  // its own order, so the tests rely on neither count nor order.
  bool heardOf(const std::string& what) const { return std::find(heard.begin(), heard.end(), what) != heard.end(); }
  std::vector<std::string> heard;
};

// Edited with the keyboard and with the list picker, the cell sends the picker's five
// questions and its turns, and never the four text-field questions.
TEST_F(UserDetailCellOnScreen, TheCellAsksThePickerQuestionsButNoneOfTheFourFieldQuestions) {
  const kit::Json lists{{"性别", {"男", "女"}}};
  auto recorder = std::make_shared<ProfileCellQuestionRecorder>();
  auto nick = std::make_shared<UserDetailTableViewCell>("userDetailCell");
  nick->delegate = recorder;
  nick->setEditUserViewItem(profileCellRecord(), kit::IndexPath::forRow(0, 1), lists, kit::Json{{"cellName", "昵称"}});
  nick->setFrame(kit::Rect(0, 100, 320, 45));
  window->addSubview(nick);
  auto sex = std::make_shared<UserDetailTableViewCell>("userDetailCell");
  sex->delegate = recorder;
  sex->setEditUserViewItem(profileCellRecord(), kit::IndexPath::forRow(1, 1), lists, kit::Json{{"cellName", "性别"}});
  // The second row starts at 145, which is 100 plus the first row's height of 45, so the two touch
  // without overlapping. Both must be on screen at once, because the first row's end of editing is
  // brought about by tapping the second.
  sex->setFrame(kit::Rect(0, 145, 320, 45));
  window->addSubview(sex);
  kit::UIDriver driver(window);
  driver.settle();

  auto field = nick->cellContentField();
  field->setClearButtonMode(kit::TextFieldViewMode::Always);
  ASSERT_TRUE(driver.typeText(field, "李"));
  // The typed character is added after the record's name. The edit, and the clearing below, take
  // effect without the delegate being asked.
  EXPECT_EQ(field->text(), "李明家长李");
  EXPECT_TRUE(field->clearText());
  EXPECT_EQ(field->text(), "");
  ASSERT_TRUE(driver.pressReturn(field));

  // Focusing the next row ends the first one's editing.
  ASSERT_TRUE(driver.tap(sex->cellContentField()));
  ASSERT_TRUE(sex->cellContentField()->isFirstResponder());
  driver.settle();
  ASSERT_TRUE(driver.pickRow(sex->cellPickView(), 1));
  EXPECT_EQ(sex->cellPickView()->numberOfComponents(), 1);
  // Two rows for "男" and "女", and not the recorder's seven: the cell's own list decides although
  // the delegate was asked.
  EXPECT_EQ(sex->cellPickView()->numberOfRowsInComponent(0), 2);
  EXPECT_EQ(sex->cellPickView()->titleForRow(1, 0), "女");

  for (const char* sent : {"didBegin", "didEnd", "shouldReturn", "components", "rows", "width", "rowHeight", "title",
                           "didSelect 1 0"}) {
    EXPECT_TRUE(recorder->heardOf(sent)) << sent;
  }
  // These overrides exist in the recorder and would be heard if called. If the cell starts to
  // forward one of them, screens that override it begin to influence editing, so this list has to
  // change knowingly.
  for (const char* neverSent : {"shouldBegin", "shouldEnd", "shouldChange", "shouldClear", "headImage"}) {
    EXPECT_FALSE(recorder->heardOf(neverSent)) << neverSent;
  }
}

// --- Rules of the screens ------------------------------------------------------------------------------------

TEST(ProfileRules, AReasonIsOneToTwelveUnitsWithoutSpaces) {
  const struct {
    std::string reason;
    bool accepted;
  } cases[] = {{"", false},
               {"   ", false},
               {"我是李明的家长请通过谢谢", true},
               {"我是李明的家长请通过谢谢你", false},
               {" ab ", true},
               {"😀😀😀😀😀😀", true},
               {"😀😀😀😀😀😀😀", false}};
  for (const auto& c : cases) EXPECT_EQ(UserDetailViewController::isReasonAcceptable(c.reason), c.accepted) << c.reason;
}

// The two functions are near opposites. chatIdFor must not add its prefix twice, so an id that
// already has it comes back unchanged. bareUserId keeps what follows the last underscore, which is
// why "a_b_1002" gives "1002" and not "b_1002", and an id without an underscore stays whole.
TEST(ProfileRules, ChatIdsAndBareIds) {
  EXPECT_EQ(UserDetailViewController::chatIdFor("1002"), "1062_1002");
  EXPECT_EQ(UserDetailViewController::chatIdFor("1062_1002"), "1062_1002");
  EXPECT_EQ(UserDetailViewController::bareUserId("1062_1002"), "1002");
  EXPECT_EQ(UserDetailViewController::bareUserId("a_b_1002"), "1002");
  EXPECT_EQ(UserDetailViewController::bareUserId("1002"), "1002");
}

TEST(ProfileRules, NickNamesAndAddressesAreCheckedAsTheEditingPageSaysAndWhole) {
  const std::optional<std::string> ok;
  const struct {
    std::string nick;
    std::optional<std::string> tip;
  } nicks[] = {{"一 二 三 四 五 六 七 八 九 十 一 二", ok},
               {"一二三四五六七八九十一二三", std::string("昵称最多12个字")},
               {"   ", std::string("昵称不能为空")},
               {"", std::string("昵称不能为空")},
               {"李 家长", ok}};
  for (const auto& c : nicks) EXPECT_EQ(EditUserDetailViewController::nickNameRefusal(c.nick), c.tip) << c.nick;
  // 41 letters and the 9 characters of "@mail.com" make exactly 50, the longest address accepted.
  // One letter more gives 51 and must bring the length tip, not the one about a wrong address.
  const std::string fifty = std::string(41, 'a') + "@mail.com";
  const struct {
    std::string email;
    std::optional<std::string> tip;
  } emails[] = {{"li@example.cn", ok},
                {"liexample.cn", std::string("输入正确邮箱")},
                {"", ok},
                {"x a@b.cn y", std::string("输入正确邮箱")},
                {fifty, ok},
                {"a" + fifty, std::string("邮箱地址不能超过50个字符")}};
  // Guards the sum above: if someone edits the domain, this stops the test before the limit is
  // checked with the wrong length.
  ASSERT_EQ(fifty.size(), 50u);
  for (const auto& c : emails) EXPECT_EQ(EditUserDetailViewController::emailRefusal(c.email), c.tip) << c.email;
}

// A picture of three upright stripes: a quarter red, a half green, a quarter blue.
kit::ImagePtr profileStripes(int width, int height) {
  std::vector<std::uint8_t> pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // At a width of 640 the red stripe covers columns 0 to 159 and the blue one starts at 480,
      // so the green middle is 320 wide. That equals the height of the wide test picture, whose
      // centre square is therefore entirely green.
      const bool red = x < width / 4;
      const bool blue = x >= width * 3 / 4;
      pixels.insert(pixels.end(), {static_cast<std::uint8_t>(red ? 255 : 0), static_cast<std::uint8_t>(red || blue ? 0 : 255),
                                   static_cast<std::uint8_t>(blue ? 255 : 0), 255});
    }
  }
  return kit::image::makeImage(kit::Bitmap::make(width, height, std::move(pixels), false), 1.0);
}

TEST(ProfileRules, HeadImagesAreSentAsTheyAreOrCutTo120KeepingTheirShape) {
  const kit::ImagePtr small = profileStripes(100, 100);
  // Compares the pointers, not the pixels: a picture that is small enough must come back as the
  // same object, without being drawn or encoded again.
  EXPECT_EQ(EditUserDetailViewController::headImageFor(small), small);
  // Column 5 of the 120-pixel result tells cropping from squashing. From a 640 square it comes
  // from about column 26, which is red. Cut from the wide picture it comes from about 160 + 13 =
  // 173, which is green; squashing would take it from column 26 again and show red.
  for (const auto& [w, h] : {std::pair{640, 640}, std::pair{640, 320}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    const kit::ImagePtr head = EditUserDetailViewController::headImageFor(profileStripes(w, h));
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(kit::image::pixelWidth(*head), 120);
    EXPECT_EQ(kit::image::pixelHeight(*head), 120);
    const kit::BitmapPtr pixels = kit::image::pixelsOf(*head);
    ASSERT_NE(pixels, nullptr);
    // A square keeps its red edge; the wide one is cut to its green middle, not squashed.
    const kit::Rgba edge = pixels->pixel(5, 60);
    if (w == h) {
      // The limits of 200 and 60 leave room for slight colour changes from scaling while still
      // separating the stripes clearly.
      EXPECT_GT(edge.r, 200);
    } else {
      EXPECT_LT(edge.r, 60);
      EXPECT_GT(edge.g, 200);
    }
  }
}

}  // namespace
}  // namespace hl
