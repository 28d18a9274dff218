// The shared list cell: each filler's frames, texts and carried value, the button's
// dispatch to the first implemented delegate operation, text-field and picker
// forwarding with the platform's defaults, the management toolbar, and reuse.
#include "classes/ClassListTableViewCell.h"

#include <gtest/gtest.h>

#include <functional>

#include "classes/ClassDetailListDTO.h"
#include "classes/ClassListRecords.h"
#include "classes/MyClassListDTO.h"
#include "classes/SchoolListDTO.h"
#include "contacts/ADT_JoinedFriendInfo.h"
#include "contacts/AddFriendListDTO.h"
#include "contacts/InterestFriendDTO.h"
#include "kit/testing/KeyWindowTest.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/Screen.h"

namespace hl {
namespace {

using ClassCellRect = kit::Rect;

// Records which operation heard what.
class ClassCellRecorder : public ClassListTableViewCellDelegate {
 public:
  // A flag left false makes its button operation return false, which the cell takes as not
  // implemented and goes on to the next operation.
  bool classListButton = false, addFriendButton = false, invitationButton = false;
  // One entry per recorded call, in call order, written as operation and value, so a single
  // comparison checks who was told, what, and in which sequence.
  std::vector<std::string> heard;
  // Handed back unchanged: empty stands for an operation the screen does not implement, while a
  // held false is a real answer.
  std::optional<bool> returnAnswer, returnWhichAnswer;
  // The order matters: in the management tests isAuto "0" goes with the text of row 0 and isAuto
  // "1" with the text of row 1.
  std::vector<std::string> choices{"不需要验证", "需要验证"};

  bool cellBtnActionClassListTableViewCellDelegate(kit::Button&, const std::string& userId) override {
    // The refusal comes before the recording, so an operation that was tried but not implemented
    // leaves no entry in `heard`.
    if (!classListButton) return false;
    heard.push_back("classList:" + userId);
    return true;
  }
  bool cellBtnActionAddFriendTableViewCellDelegate(kit::Button&, const std::string& id) override {
    if (!addFriendButton) return false;
    heard.push_back("addFriend:" + id);
    return true;
  }
  bool cellBtnActionInvitationFriendTableViewCellDelegate(kit::Button&, const std::string& phone) override {
    if (!invitationButton) return false;
    heard.push_back("invitation:" + phone);
    return true;
  }
  void imageExViewDidOkClassListTableViewCellDelegate(LumoImageViewEx&,
                                                      const std::optional<kit::IndexPath>& index) override {
    // The row path is optional, so a cell that holds none is written as "none" instead of
    // dereferencing an empty value.
    heard.push_back("picture:" + (index ? std::to_string(index->row) : std::string("none")));
  }
  // This operation and its "which" twin return nothing, so neither can stop the other; the tests
  // expect both entries for one end of editing.
  void textFieldDidEndEditingClassListTableViewCellDelegate(kit::TextField&) override { heard.push_back("didEnd"); }
  void textFieldDidEndEditingClassListTableViewCellDelegateWhichTextField(kit::TextField&,
                                                                           const std::string& which) override {
    heard.push_back("didEnd:" + which);
  }
  std::optional<bool> textFieldShouldReturnClassListTableViewCellDelegate(kit::TextField&) override {
    // Recorded before answering, so `heard` shows that the plain operation was asked even when it
    // answers nullopt and the "which" operation follows.
    heard.push_back("return");
    return returnAnswer;
  }
  std::optional<bool> textFieldShouldReturnClassListTableViewCellDelegateWhichTextField(
      kit::TextField&, const std::string& which) override {
    heard.push_back("return:" + which);
    return returnWhichAnswer;
  }
  std::optional<int> numberOfComponentsInPickerViewClassListTableViewCellDelegate(kit::PickerView&) override {
    // With a single component the row count and the titles can ignore the component argument.
    // Width and row height are not overridden, so those answers stay nullopt.
    return 1;
  }
  std::optional<int> pickerViewClassListTableViewCellDelegateNumberOfRowsInComponent(kit::PickerView&, int) override {
    return static_cast<int>(choices.size());
  }
  std::optional<std::string> pickerViewClassListTableViewCellDelegateTitleForRow(kit::PickerView&, int row,
                                                                                 int) override {
    // `at` throws for a row outside `choices`, so a wrong row number from the picker fails the
    // test instead of reading past the end.
    return choices.at(row);
  }
  void pickerViewClassListTableViewCellDelegateDidSelectRow(kit::PickerView&, int row, int component) override {
    heard.push_back("picked:" + std::to_string(row) + "," + std::to_string(component));
  }
  void doneBarBtnActionClassListTableViewCellDelegate(kit::BarButtonItem&, const std::string& content) override {
    heard.push_back("done:" + content);
  }
};

class ClassListCellTest : public kit::KeyWindowTest {
 protected:
  // Puts a 70 high cell of full screen width at the top of the window. It is not removed here, so
  // a test that needs several cells takes each one out again or moves it.
  std::shared_ptr<ClassListTableViewCell> makeCell() {
    auto cell = std::make_shared<ClassListTableViewCell>(kit::TableViewCellStyle::Default, "cell");
    cell->setFrame(kit::Rect(0, 0, w, 70));
    window->addSubview(cell);
    return cell;
  }
  static std::vector<std::string> visible(const std::shared_ptr<ClassListTableViewCell>& cell) {
    kit::UIDriver driver(cell);
    return driver.visibleTexts();
  }

  // Read from the screen, so expected frames such as w - 120 hold at whatever width the tests run.
  const double w = kit::Screen::mainBounds().width();
};

TEST_F(ClassListCellTest, EveryFillerLaysOutItsRowAndCarriesItsValue) {
  MyClassListDTO mine;
  // The count is a JSON number here and the string "3" in later tests; both forms have to decode.
  // The expected text joins class name and count with three spaces.
  mine.encodeFromDictionary({{"className", "一年级一班"}, {"classNumber", 2}, {"schoolName", "示范小学"}});
  ClassDetailListDTO card;
  // `classNumber` and `memCount` differ so that a mix-up shows: the interest row must carry "40人"
  // and the search result row "41人".
  card.encodeFromDictionary({{"classroomName", "一年级一班"},
                             {"classroom_popId", "100001"},
                             {"classNumber", "40"},
                             {"memCount", "41"},
                             {"isAuto", "0"}});
  InterestFriendDTO suggested{"", "李明家长", "1002", std::nullopt};
  AddFriendListDTO found;
  found.friendName = "王老师";
  found.friendUserId = "1001";
  found.friendPhone = "13800000001";
  // The copy differs from `found` in the status alone. Status "1" gives "已是好友" and a name 28 high;
  // without it the status text is empty and the name takes the full 65.
  AddFriendListDTO friendMember = found;
  friendMember.ruf_auditStatus = "1";
  SchoolListDTO school;
  school.encodeFromDictionary({{"schoolName", "示范小学"}, {"address", "北京"}});
  ClassWaitAuditListDTO application{"1002", "", "李明家长", "我是家长", "3"};
  InvitationFriendListDTO invited{"13900000001", "", "赵老师", "3"};
  InvitationFriendListDTO notInvited{"13900000002", "", "孙家长", "1"};
  // Only the phone is set, so the name line has to fall back to it: the expected row shows
  // 13912345678 in both lines.
  ADT_JoinedFriendInfo noNick;
  noNick.m_strFriendPhone = "13912345678";

  // One row of the table. An empty `nameText` or an empty frame means that part is not checked for
  // this filler, not that the cell lacks it. `second` picks the label to compare, since the
  // fillers put their second text in different labels.
  struct Case {
    const char* filler;
    std::function<void(ClassListTableViewCell&)> fill;
    ClassCellRect nameFrame;
    std::string nameText;
    std::optional<ClassCellRect> secondFrame;  // classLevel, classID or the wait label
    std::string secondText;
    std::function<std::shared_ptr<kit::Label>(ClassListTableViewCell&)> second;
    std::string carried;  // studentNumber
    std::optional<ClassCellRect> lineFrame;
  };
  // These go through the accessors, which make a missing label. A filler that does not use the
  // expected label therefore fails on its frame or text, not on a null pointer.
  const auto level = [](ClassListTableViewCell& c) { return c.classLevel(); };
  const auto id = [](ClassListTableViewCell& c) { return c.classID(); };
  const auto waitLabel = [](ClassListTableViewCell& c) { return c.waitAuditLabel(); };
  const kit::IndexPath row3 = kit::IndexPath::forRow(3, 0);
  // The frames fit together. In the first row the name ends at 80 + (w - 200) = w - 120, where the
  // count begins, and the line at 69.5 with height 0.5 ends at 70, the cell's height. In the
  // member rows 75 + (w - 205) = w - 130 is likewise where the status begins.
  const Case cases[] = {
      {"creatClassListViewItem", [&](auto& c) { c.creatClassListViewItem(mine); }, {80, 0, w - 200, 70}, "示范小学",
       ClassCellRect{w - 120, 0, 100, 70}, "一年级一班   2人", level, "", ClassCellRect{0, 69.5, w, 0.5}},
      {"creatInterestClassViewItem", [&](auto& c) { c.creatInterestClassViewItem(card); }, {70, 10, 150, 25},
       "一年级一班", ClassCellRect{70, 35, 150, 20}, "100001", id, "40人", ClassCellRect{0, 64.5, w, 0.5}},
      {"creatSearchClassResultViewItem", [&](auto& c) { c.creatSearchClassResultViewItem(card); }, {70, 10, 150, 25},
       "一年级一班", ClassCellRect{70, 35, 150, 20}, "100001", id, "41人", std::nullopt},
      {"creatInterestFriendViewItem", [&](auto& c) { c.creatInterestFriendViewItem(suggested); }, {70, 10, 150, 25},
       "李明家长", ClassCellRect{70, 35, 150, 20}, "1002", id, "", std::nullopt},
      {"creatSearchFriendResultViewItem", [&](auto& c) { c.creatSearchFriendResultViewItem(found); },
       {70, 10, 150, 25}, "王老师", ClassCellRect{70, 35, 150, 20}, "1001", id, "", std::nullopt},
      {"creatSearchSchoolResultViewItem", [&](auto& c) { c.creatSearchSchoolResultViewItem(school); },
       {10, 10, 200, 20}, "示范小学", ClassCellRect{10, 35, 200, 20}, "北京", id, "", std::nullopt},
      {"classWaitAuditListViewItem", [&](auto& c) { c.classWaitAuditListViewItem(application, row3); },
       {75, 10, 145, 20}, "李明家长", ClassCellRect{75, 30, 150, 30}, "我是家长", level, "1002", std::nullopt},
      {"friendWaitAuditListViewItem",
       [&](auto& c) {
         // The numeric id must arrive as the text "1002", and a null reason must be accepted. This
         // filler writes the name into the wait label instead of `className`, hence the empty
         // `nameText` in this row.
         c.friendWaitAuditListViewItem({{"userName", "李明家长"}, {"userId", 1002}, {"applyReason", nullptr}}, row3);
       },
       {0, 0, 0, 0}, "", ClassCellRect{75, 10, 145, 20}, "李明家长", waitLabel, "1002", std::nullopt},
      {"classAddFriendListViewItem friend", [&](auto& c) { c.classAddFriendListViewItem(friendMember, 0, row3); },
       {75, 7, w - 205, 28}, "王老师", ClassCellRect{w - 130, 0, 100, 65}, "已是好友", level, "1001", std::nullopt},
      {"classAddFriendListViewItem other", [&](auto& c) { c.classAddFriendListViewItem(found, 1, row3); },
       {75, 0, w - 205, 65}, "王老师", ClassCellRect{w - 130, 0, 100, 65}, "", level, "1001", std::nullopt},
      {"creatInvitationFriendListViewItem", [&](auto& c) { c.creatInvitationFriendListViewItem(notInvited); },
       {75, 10, 145, 20}, "孙家长", ClassCellRect{75, 30, 150, 30}, "13900000002", level, "13900000002",
       std::nullopt},
      {"setSchoolAddressTableView", [&](auto& c) { c.setSchoolAddressTableView(noNick, row3); }, {75, 10, 145, 25},
       "13912345678", ClassCellRect{75, 35, 145, 20}, "13912345678", level, "", std::nullopt},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.filler);
    // A fresh cell for each filler: on a reused one, a text or frame left by the filler before
    // could satisfy the check.
    auto cell = makeCell();
    k.fill(*cell);
    if (!k.nameText.empty()) {
      EXPECT_EQ(cell->className()->frame(), k.nameFrame);
      EXPECT_EQ(cell->className()->text(), k.nameText);
    }
    if (k.secondFrame) {
      auto label = k.second(*cell);
      EXPECT_EQ(label->frame(), *k.secondFrame);
      EXPECT_EQ(label->text(), k.secondText);
    }
    // Checked for each filler, also where nothing is carried: the accessor then makes the label,
    // and its text must be empty.
    EXPECT_EQ(cell->studentNumber()->text(), k.carried);
    if (k.lineFrame) {
      EXPECT_EQ(cell->lineView()->frame(), *k.lineFrame);
    }
    cell->removeFromSuperview();
  }
}

TEST_F(ClassListCellTest, RowDetailsOfTheClassTabMembersInvitationsAndManagement) {
  // The class tab's row: bold school name, grey right-aligned count, class picture.
  auto cell = makeCell();
  MyClassListDTO mine;
  mine.encodeFromDictionary({{"className", "一班"}, {"classNumber", "3"}, {"schoolName", "示范小学"}});
  cell->creatClassListViewItem(mine);
  EXPECT_TRUE(cell->className()->font().bold);
  EXPECT_EQ(cell->className()->font().pointSize, 15);
  EXPECT_EQ(cell->classLevel()->textAlignment(), kit::TextAlignment::Right);
  EXPECT_EQ(cell->classImage()->frame(), (kit::Rect{15, 6, 55, 55}));
  // Just under half of the 55 point side, so the picture looks round.
  EXPECT_EQ(cell->classImage()->cornerRadius(), 27);
  // Asks through `hasCellBtn`, because calling `cellBtn()` would itself make the button and hide
  // the answer.
  EXPECT_FALSE(cell->hasCellBtn());

  // A member who is no friend: no phone line, the name over the whole height.
  cell = makeCell();
  AddFriendListDTO member;
  member.friendName = "李明家长";
  member.friendPhone = "13800000002";
  member.ruf_auditStatus = "1";
  cell->classAddFriendListViewItem(member, 0, kit::IndexPath::forRow(0, 0));
  EXPECT_FALSE(cell->waitAuditLabel()->isHidden());
  EXPECT_EQ(cell->waitAuditLabel()->text(), "13800000002");
  // The same cell goes from friend to non-friend. The filler has to undo its own earlier work:
  // hide the phone label, bring the name from 28 back to 65 and clear the status text.
  member.ruf_auditStatus = "0";
  cell->classAddFriendListViewItem(member, 0, kit::IndexPath::forRow(1, 0));  // reused
  EXPECT_TRUE(cell->waitAuditLabel()->isHidden());
  EXPECT_EQ(cell->className()->frame().height(), 65);
  EXPECT_EQ(cell->classLevel()->text(), "");
  EXPECT_EQ(cell->indexP->row, 1);

  // Invitations: "3" is a disabled "已邀请", anything else an enabled "邀请".
  cell = makeCell();
  cell->creatInvitationFriendListViewItem(InvitationFriendListDTO{"139", "", "赵", "3"});
  EXPECT_EQ(cell->cellBtn()->title(), "已邀请");
  EXPECT_FALSE(cell->cellBtn()->isEnabled());
  // Filled over the "3" row on the same cell, so the filler must switch the button on again;
  // otherwise it would stay disabled from the earlier invitation.
  cell->creatInvitationFriendListViewItem(InvitationFriendListDTO{"138", "", "孙", "0"});
  EXPECT_EQ(cell->cellBtn()->title(), "邀请");
  EXPECT_TRUE(cell->cellBtn()->isEnabled());
  // The right edge is w - 65 + 45 = w - 20, which leaves a margin of 20.
  EXPECT_EQ(cell->cellBtn()->frame(), (kit::Rect{w - 65, 18, 45, 27}));

  // Class management: the picker and the toolbar serve the second field.
  cell = makeCell();
  ClassDetailListDTO card;
  card.encodeFromDictionary({{"classroomName", "一班"}, {"isAuto", "1"}});
  cell->creatClassManagementViewItem(card, kit::IndexPath::forRow(0, 0), {});
  EXPECT_EQ(cell->className()->text(), "班级名称");
  EXPECT_EQ(cell->cellContentFieldOne()->text(), "一班");
  // Starts at 210 and ends at 210 + (w - 220) = w - 10. The height 45 matches the separator below,
  // which ends at 44.5 + 0.5 = 45.
  EXPECT_EQ(cell->cellContentFieldOne()->frame(), (kit::Rect{210, 0, w - 220, 45}));
  cell->creatClassManagementViewItem(card, kit::IndexPath::forRow(1, 0), {"不需要验证", "需要验证"});
  EXPECT_EQ(cell->className()->text(), "身份验证");
  EXPECT_EQ(cell->cellContentFieldTwo()->text(), "需要验证");
  // Compares the pointers, so the field must open the very picker and toolbar that the accessors
  // return, not equal copies.
  EXPECT_EQ(cell->cellContentFieldTwo()->inputView(), cell->validationPickerView());
  EXPECT_EQ(cell->cellContentFieldTwo()->inputAccessoryView(), cell->textFieldToolBar());
  EXPECT_EQ(cell->lineView()->frame(), (kit::Rect{0, 44.5, w, 0.5}));
  cell->creatClassManagementViewItem(card, kit::IndexPath::forRow(5, 0), {});
  EXPECT_EQ(cell->className()->text(), "待审核列表");

  // The class card: rows 0, 1 and on.
  cell = makeCell();
  cell->creatClassCardViewItem("王芳", "1", "王老师", "1001", kit::IndexPath::forRow(1, 0));
  EXPECT_EQ(cell->className()->text(), "账号信息");
  EXPECT_EQ(cell->classID()->text(), "1001");
  cell->creatClassCardViewItem("王芳", "1", "王老师", "1001", kit::IndexPath::forRow(2, 0));
  EXPECT_EQ(cell->cellContentFieldOne()->text(), "王老师");
  // The overload taking JSON writes its two texts straight into the name and id labels, while the
  // one above chooses them by row: the id in row 1, the nickname in the text field in row 2.
  cell->creatClassCardViewItem({{"cellName", "名片"}, {"cellContent", "王"}}, kit::IndexPath::forRow(0, 0));
  EXPECT_EQ(cell->className()->text(), "名片");
  EXPECT_EQ(cell->classID()->text(), "王");

  // The new-member row has no separator.
  cell = makeCell();
  // Filled as a class row first, so the separator exists and is placed; the new-member filler then
  // has to hide it.
  cell->creatClassListViewItem(mine);
  cell->creatNewMemberViewItem();
  EXPECT_TRUE(cell->lineView()->isHidden());
  // Searched by text because the cell has no accessor for the new-member label.
  EXPECT_NE(kit::UIDriver(cell).findByText("新成员"), nullptr);
}

TEST_F(ClassListCellTest, ReuseKeepsWhatTheNewFillingLeavesAlone) {
  auto cell = makeCell();
  ClassWaitAuditListDTO application{"1002", "", "李明家长", "我是家长", "3"};
  cell->classWaitAuditListViewItem(application, kit::IndexPath::forRow(4, 0));
  // The tag holds the row number given to the filler, here 4.
  EXPECT_EQ(cell->cellBtn()->tag(), 4);
  MyClassListDTO mine;
  mine.encodeFromDictionary({{"className", "一班"}, {"classNumber", "3"}, {"schoolName", "示范小学"}});
  cell->creatClassListViewItem(mine);
  // The class row does not touch the button or the carrier: both stay as they were.
  EXPECT_FALSE(cell->cellBtn()->isHidden());
  EXPECT_EQ(cell->studentNumber()->text(), "1002");
  // And a bold font set by the class row stays for the next filling.
  cell->creatSearchSchoolResultViewItem(SchoolListDTO{});
  // A filler that needs the regular weight must set it itself, since the font outlives the filling
  // that chose it.
  EXPECT_TRUE(cell->className()->font().bold);
}

TEST_F(ClassListCellTest, TheButtonTellsOnlyTheFirstImplementedOperation) {
  struct Case {
    bool classList, addFriend, invitation;
    std::vector<std::string> heard;
  };
  // The order of asking is class list, add friend, invitation. In the first row the invitation
  // operation is implemented too but must stay silent; in the last row nobody answers and the tap
  // has no effect.
  const Case cases[] = {
      {true, false, true, {"classList:13900000002"}},
      {false, true, true, {"addFriend:13900000002"}},
      {false, false, true, {"invitation:13900000002"}},
      {false, false, false, {}},
  };
  for (const Case& k : cases) {
    auto cell = makeCell();
    auto recorder = std::make_shared<ClassCellRecorder>();
    recorder->classListButton = k.classList;
    recorder->addFriendButton = k.addFriend;
    recorder->invitationButton = k.invitation;
    // The cell holds the delegate weakly, so the local `recorder` has to stay alive until the tap
    // is over.
    cell->delegate = recorder;
    cell->creatInvitationFriendListViewItem(InvitationFriendListDTO{"13900000002", "", "孙", "0"});
    cell->layoutIfNeeded();
    ASSERT_TRUE(kit::UIDriver().tap(cell->cellBtn()));
    EXPECT_EQ(recorder->heard, k.heard);
    // Taken out so that it does not lie in the same place as the next case's cell when that one is
    // tapped.
    cell->removeFromSuperview();
  }
  // Without a delegate nothing happens; an application without "userId" reports "".
  auto cell = makeCell();
  cell->friendWaitAuditListViewItem({{"userId", nullptr}}, kit::IndexPath::forRow(0, 0));
  cell->layoutIfNeeded();
  kit::UIDriver driver;
  ASSERT_TRUE(driver.tap(cell->cellBtn()));
  auto recorder = std::make_shared<ClassCellRecorder>();
  recorder->classListButton = true;
  cell->delegate = recorder;
  // The delegate was set after the row was filled and already tapped once, so the cell must look
  // it up at the moment of the tap.
  ASSERT_TRUE(driver.tap(cell->cellBtn()));
  EXPECT_EQ(recorder->heard, std::vector<std::string>{"classList:"});
}

TEST_F(ClassListCellTest, PictureTapsReportTheRowsIndexPath) {
  auto cell = makeCell();
  auto recorder = std::make_shared<ClassCellRecorder>();
  cell->delegate = recorder;
  ADT_JoinedFriendInfo info;
  info.m_strNickName = "王老师";
  // The filler stores the index path, and the picture's callback passes it on; row 7 therefore
  // comes back as "picture:7".
  cell->setContactsTableView(info, kit::IndexPath::forRow(7, 0));
  cell->layoutIfNeeded();
  ASSERT_TRUE(kit::UIDriver().tap(cell->classImage()));
  EXPECT_EQ(recorder->heard, std::vector<std::string>{"picture:7"});
}

TEST_F(ClassListCellTest, FieldsAndPickerAreForwardedWithThePlatformsDefaults) {
  // The management rows: the name in the first field, the approval in the second.
  ClassDetailListDTO card;
  card.encodeFromDictionary({{"classroomName", "一班"}, {"isAuto", "0"}});
  auto nameRow = makeCell();
  nameRow->creatClassManagementViewItem(card, kit::IndexPath::forRow(0, 0), {});
  auto approvalRow = makeCell();
  // Moved to 80, below the first cell, which covers 0 to 70, so that a finger can reach both
  // fields.
  approvalRow->setFrame(kit::Rect(0, 80, w, 70));
  approvalRow->creatClassManagementViewItem(card, kit::IndexPath::forRow(1, 0), {});
  nameRow->layoutIfNeeded();
  approvalRow->layoutIfNeeded();
  auto one = nameRow->cellContentFieldOne();
  auto two = approvalRow->cellContentFieldTwo();
  kit::UIDriver driver;
  // Without a delegate every answer is the platform's: the field takes the finger and
  // its return, and the picker has nothing to show.
  ASSERT_TRUE(driver.tap(one));
  EXPECT_TRUE(one->isFirstResponder());
  EXPECT_TRUE(driver.pressReturn(one));
  EXPECT_EQ(approvalRow->validationPickerView()->numberOfComponents(), 0);
  EXPECT_TRUE(approvalRow->validationPickerView()->displayedTexts().empty());

  auto recorder = std::make_shared<ClassCellRecorder>();
  nameRow->delegate = recorder;
  approvalRow->delegate = recorder;
  ASSERT_TRUE(driver.tap(two));
  ASSERT_TRUE(two->isFirstResponder());
  // Tapping the second field ended the editing of the first, which the recorder heard; those
  // entries are dropped before the return key is tested.
  recorder->heard.clear();
  // Return: the plain operation's answer when it has one, else the "which" one.
  recorder->returnAnswer = false;
  EXPECT_FALSE(driver.pressReturn(two));
  recorder->returnAnswer.reset();
  recorder->returnWhichAnswer = false;
  EXPECT_FALSE(driver.pressReturn(two));
  recorder->returnWhichAnswer.reset();
  // The first press gives "return" alone, as the plain operation answered. The second gives
  // "return" and then "return:Two", as the plain one had no answer.
  EXPECT_EQ(recorder->heard, (std::vector<std::string>{"return", "return", "return:Two"}));
  ASSERT_TRUE(driver.tap(one));
  recorder->heard.clear();
  // Neither operation answers now, so the platform's default, true, is the result, though both
  // were asked.
  EXPECT_TRUE(driver.pressReturn(one));
  EXPECT_EQ(recorder->heard, (std::vector<std::string>{"return", "return:One"}));
  recorder->heard.clear();
  // Ending the editing of either field: the first by a finger on the second, the
  // second by its toolbar.
  ASSERT_TRUE(one->isFirstResponder());
  // Moving to the second field ends the first one's editing, and cancelling ends the second's.
  // Each end is told twice, plain operation first, then the one that names the field.
  ASSERT_TRUE(driver.tap(two));
  ASSERT_TRUE(driver.tapToolbarItem(approvalRow->textFieldToolBar(), "取消"));
  EXPECT_FALSE(two->isFirstResponder());
  EXPECT_EQ(recorder->heard, (std::vector<std::string>{"didEnd", "didEnd:One", "didEnd", "didEnd:Two"}));
}

TEST_F(ClassListCellTest, TheManagementToolbarCopiesThePickedTextOnDoneAndNothingOnCancel) {
  auto cell = makeCell();
  auto recorder = std::make_shared<ClassCellRecorder>();
  cell->delegate = recorder;
  ClassDetailListDTO card;
  card.encodeFromDictionary({{"isAuto", "0"}});
  cell->creatClassManagementViewItem(card, kit::IndexPath::forRow(1, 0), recorder->choices);
  cell->layoutIfNeeded();
  auto field = cell->cellContentFieldTwo();
  EXPECT_EQ(field->text(), "不需要验证");
  kit::UIDriver driver;
  ASSERT_TRUE(driver.tap(field));
  ASSERT_TRUE(field->isFirstResponder());
  auto picker = cell->validationPickerView();
  EXPECT_EQ(picker->displayedTexts(), std::vector<std::string>{"不需要验证"});
  // Picking moves the picker and tells the delegate, but the field's text does not follow until
  // the toolbar's done item is tapped.
  ASSERT_TRUE(driver.pickRow(picker, 1));
  ASSERT_TRUE(driver.tapToolbarItem(cell->textFieldToolBar(), "取消"));
  EXPECT_FALSE(field->isFirstResponder());
  EXPECT_EQ(field->text(), "不需要验证");
  ASSERT_TRUE(driver.tap(field));
  // Nothing is picked again: cancelling left the picker on row 1, so done copies that row's text
  // into the field.
  ASSERT_TRUE(driver.tapToolbarItem(cell->textFieldToolBar(), "完成"));
  EXPECT_FALSE(field->isFirstResponder());
  EXPECT_EQ(field->text(), "需要验证");
  // Cancel and done both end the editing, hence two pairs of "didEnd". On done the delegate hears
  // the end of editing before "done:", and the content it gets is the newly picked text.
  EXPECT_EQ(recorder->heard, (std::vector<std::string>{"picked:1,0", "didEnd", "didEnd:Two", "didEnd", "didEnd:Two",
                                                       "done:需要验证"}));
}

}  // namespace
}  // namespace hl
