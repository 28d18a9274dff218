// The group screens' own rules without a server: the name editor's limits, counter,
// blanks, composition and placeholder; the member picker's ticks and select-all;
// the settings rows and member strip; where leaving a group returns to.
#include <gtest/gtest.h>

#include <functional>

#include "app/ChatContactViewController.h"
#include "classes/AddGroupMemberViewController.h"
#include "classes/CreateGroupViewController.h"
#include "classes/GroupNameDescViewController.h"
#include "classes/MyGroupViewController.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/testing/KeyWindowTest.h"
#include "kit/testing/RequestsInFlight.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/Image.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TextMeasure.h"
#include "ui/FontSizeUtil.h"

namespace hl {
namespace {

// Waits until no waiting view or tip is shown over the screen (they take the finger).
bool groupScreensQuiet(kit::UIDriver& driver) {
  // Outstanding requests finish first, because an answer can still raise a tip; checking the views
  // before that could call the screen quiet too early.
  if (!kit::testing::finishRequestsInFlight()) return false;
  return driver.waitFor([&] {
    for (const auto& hud : driver.findAllOf<kit::ProgressHUD>())
      if (!hud->isHiding()) return false;
    return true;
  });
}

// Gives each test a window with a navigation controller over a plain root and no navigation bar.
// Screens are pushed onto that root, so a stack of one means that the screen under test has left.
// driver plays the finger and the clock.
class GroupScreensUnitTest : public kit::KeyWindowTest {
 protected:
  void SetUp() override {
    kit::KeyWindowTest::SetUp();
    // Stored after the base set-up and removed again before the base tear-down, so that the value
    // does not reach other tests.
    kit::UserDefaults::standard().setString("KEY_REMOTEID", "1001");
    root = std::make_shared<kit::ViewController>();
    navigation = std::make_shared<kit::NavigationController>(root);
    navigation->setNavigationBarHidden(true);
    window->setRootViewController(navigation);
    driver.settle();
  }
  void TearDown() override {
    kit::UserDefaults::standard().removeObjectForKey("KEY_REMOTEID");
    kit::KeyWindowTest::TearDown();
  }

  // Opens the editor on a group without an id, so finish goes to the delegate and not to the
  // server. The fields are set before the push because the editor builds its views from them as it
  // appears; maxNum has to follow isDesc, since counter and tip read one and the limit the other.
  std::shared_ptr<GroupNameDescViewController> openEditor(const std::string& input, bool desc = false) {
    auto editor = std::make_shared<GroupNameDescViewController>(std::make_shared<GroupInfo>());
    editor->inputStr = input;
    editor->isDesc = desc;
    editor->maxNum = desc ? "100" : "20";
    editor->titleName = desc ? "修改群组介绍" : "修改群组名称";
    navigation->pushViewController(editor, false);
    driver.settle();
    return editor;
  }

  bool hudShows(const std::string& text) {
    auto texts = driver.hudTexts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }

  std::shared_ptr<kit::ViewController> root;
  std::shared_ptr<kit::NavigationController> navigation;
  kit::UIDriver driver;
};

// One "群" takes three bytes in UTF-8 but one UTF-16 unit: 20 of them are 60 bytes and still just
// fill the name's limit. A limit counted in bytes would fail the tests below.
std::string groupScreensChars(std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += "群";
  return out;
}

// The hint is real text in the field, so the counter starts from it; the touch must then empty the
// field, restore the full count and turn the colour black.
TEST_F(GroupScreensUnitTest, TheEditorShowsThePlaceholderAndCountsWhatIsLeft) {
  auto editor = openEditor(GroupNameDescViewController::kNamePlaceholder);
  auto field = editor->textView();
  EXPECT_EQ(editor->numLabel()->text(), "14");  // 20 minus the placeholder's 6
  EXPECT_EQ(field->textColor(), kit::Color::white(0.5));
  EXPECT_TRUE(editor->showsPlaceholder());
  ASSERT_TRUE(driver.tap(field));
  ASSERT_TRUE(field->isFirstResponder());
  EXPECT_EQ(field->text(), "");
  EXPECT_EQ(editor->numLabel()->text(), "20");
  EXPECT_EQ(field->textColor(), kit::Color::black());
  EXPECT_EQ(editor->titleLabel()->text(), "修改群组名称");
}

TEST_F(GroupScreensUnitTest, TheEditorsLimitsBlanksCompositionAndPlaceholder) {
  // One step on a fresh editor. start fills the field through inputStr; marked and typed then say
  // whether the step types, composes or commits. The three flags are the state expected after it.
  struct Case {
    const char* name;
    std::size_t start;                // committed characters before the step
    std::string marked;               // a composition begun before the step
    std::string typed;                // what the step commits
    std::string expected;             // the text afterwards
    std::string counter;              // the counter afterwards
    bool tip, editing, placeholder;
  };
  // How the numbers arise: "a b " adds two letters to 2, leaving 20 - 4 = 16. Fifteen characters
  // committed onto 10 make 25 and are cut to 20. The 20th character ends editing through
  // textViewDidChange, while a 21st is refused in shouldChangeTextInRange, which leaves the field
  // editing. With 19 and a pending composition the counter still says 1, as marked text is not
  // part of text().
  const Case cases[] = {
      {"19 characters", 18, "", "群", groupScreensChars(19), "1", false, true, false},
      {"the 20th", 19, "", "群", groupScreensChars(20), "0", true, false, false},
      {"a 21st is refused", 20, "", "群", groupScreensChars(20), "0", true, true, false},
      {"blanks go", 2, "", "a b ", groupScreensChars(2) + "ab", "16", false, true, false},
      {"a phrase committed at once is cut", 10, "qun", groupScreensChars(15), groupScreensChars(20), "0", true, false,
       false},
      {"a composition at the limit is left alone", 19, "zhongwen", "", groupScreensChars(19), "1", false, true,
       false},
      {"then its commit is cut", 19, "zhongwen", "中文", groupScreensChars(19) + "中", "0", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    navigation->popToRootViewController(false);
    auto editor = openEditor(groupScreensChars(c.start));
    auto field = editor->textView();
    ASSERT_TRUE(driver.tap(field));
  ASSERT_TRUE(field->isFirstResponder());
    // At the limit already, the field's own check refuses.
    if (!c.marked.empty()) {
      // An empty commit leaves the composition open, and the field's text must still be what it
      // was.
      ASSERT_TRUE(driver.typeComposed(field, c.marked, ""));
      EXPECT_EQ(field->markedText(), c.marked);
      EXPECT_EQ(field->text(), groupScreensChars(c.start));
    }
    // The limit tip stays for one second; a leftover from the previous case would satisfy or spoil
    // the tip check below.
    driver.advance(2);  // earlier tips go
    // Three ways on: plain typing, committing the open composition, or, with typed empty, leaving
    // it pending.
    if (!c.typed.empty() && c.marked.empty()) {
      ASSERT_TRUE(driver.typeText(field, c.typed));
    } else if (!c.typed.empty()) {
      ASSERT_TRUE(driver.typeComposed(field, c.marked, c.typed));  // the candidate chosen
    }
    EXPECT_EQ(field->text(), c.expected);
    EXPECT_EQ(editor->numLabel()->text(), c.counter);
    EXPECT_EQ(hudShows("已达到最大字数20字"), c.tip);
    EXPECT_EQ(field->isEditing(), c.editing);
    EXPECT_EQ(editor->showsPlaceholder(), c.placeholder);
  }

  // Deleting every character brings the placeholder back in grey and ends editing.
  navigation->popToRootViewController(false);
  auto editor = openEditor("ab");
  auto field = editor->textView();
  ASSERT_TRUE(driver.tap(field));
  ASSERT_TRUE(field->isFirstResponder());
  // The first deletion leaves "a" and editing goes on; the second empties the field.
  ASSERT_TRUE(driver.deleteBackward(field));
  EXPECT_TRUE(field->isEditing());
  ASSERT_TRUE(driver.deleteBackward(field));
  EXPECT_FALSE(field->isEditing());
  EXPECT_TRUE(editor->showsPlaceholder());
  EXPECT_EQ(field->text(), GroupNameDescViewController::kNamePlaceholder);
  EXPECT_EQ(field->textColor(), kit::Color::white(0.5));
  // A return ends editing and is not typed.
  ASSERT_TRUE(driver.tap(field));
  ASSERT_TRUE(field->isFirstResponder());
  ASSERT_TRUE(driver.typeText(field, "x"));
  // Starts at -1, so the 0 expected below must have been written by the driver: the return was
  // refused.
  int typed = -1;
  ASSERT_TRUE(driver.typeText(field, "\n", &typed));
  EXPECT_EQ(typed, 0);
  EXPECT_EQ(field->text(), "x");
  EXPECT_FALSE(field->isEditing());

  // The introduction allows 100.
  navigation->popToRootViewController(false);
  // One character short of the limit, then two more, of which one fits. The 100 in the tip comes
  // from maxNum and the cut from limit(), so both are checked.
  editor = openEditor(groupScreensChars(99), true);
  ASSERT_TRUE(driver.tap(editor->textView()));
  ASSERT_TRUE(editor->textView()->isFirstResponder());
  ASSERT_TRUE(driver.typeText(editor->textView(), "群群"));
  EXPECT_EQ(editor->textView()->text(), groupScreensChars(100));
  EXPECT_TRUE(hudShows("已达到最大字数100字"));
}

TEST_F(GroupScreensUnitTest, FinishWithoutAServerEmptyUnchangedAndANewGroupsDelegate) {
  struct Listener : GroupNameDescViewControllerDelegate {
    std::vector<std::pair<std::string, bool>> heard;
    void setGroupNameAndDesc(const std::string& text, bool isDesc) override { heard.emplace_back(text, isDesc); }
  };
  // The editor keeps a weak pointer to its delegate, so the test must hold the listener itself.
  auto listener = std::make_shared<Listener>();

  // The placeholder deleted back: nothing typed for an existing name.
  auto editor = openEditor("旧名");
  editor->delegate = listener;
  ASSERT_TRUE(driver.tap(editor->textView()));
  ASSERT_TRUE(editor->textView()->isFirstResponder());
  // Both characters go, which brings the hint back; finish must read that as empty text and not as
  // the hint's words.
  ASSERT_TRUE(driver.deleteBackward(editor->textView(), 2));
  ASSERT_TRUE(driver.tap(editor->m_rightBtn));  // touch-down reaches it
  EXPECT_TRUE(hudShows(GroupNameDescViewController::kEmptyTip));
  EXPECT_EQ(driver.navigationStack().size(), 2u);

  // Unchanged: "处理成功" on the screen below, back.
  navigation->popToRootViewController(false);
  editor = openEditor("旧名");
  ASSERT_TRUE(driver.tap(editor->m_rightBtn));
  driver.settle();
  EXPECT_EQ(driver.navigationStack().size(), 1u);
  EXPECT_TRUE(hudShows(GroupNameDescViewController::kUnchangedTip));

  // A group being made: the text goes to the delegate, nothing is sent.
  editor = openEditor(GroupNameDescViewController::kDescPlaceholder, true);
  editor->delegate = listener;
  ASSERT_TRUE(driver.tap(editor->textView()));
  ASSERT_TRUE(editor->textView()->isFirstResponder());
  ASSERT_TRUE(driver.typeText(editor->textView(), "介绍"));
  ASSERT_TRUE(driver.tap(editor->m_rightBtn));
  driver.settle();
  // Exactly one entry: the first editor had the same listener, so its empty text is shown not to
  // have been handed over.
  EXPECT_EQ(listener->heard, (std::vector<std::pair<std::string, bool>>{{"介绍", true}}));
  EXPECT_EQ(driver.navigationStack().size(), 1u);
}

AddGroupStuModel groupScreensPerson(const char* id, bool existing = false) {
  AddGroupStuModel person;
  person.m_strId = id;
  person.m_strName = std::string("P") + id;
  person.isExistInGroup = existing;
  return person;
}

// A finger on the picker's rows: a class's circle, its arrow, a member's row.
class GroupPickerFinger {
 public:
  // Holds references, so driver and picker must outlive it.
  GroupPickerFinger(kit::UIDriver& driver, AddGroupMemberViewController& picker) : m_driver(driver), m_picker(picker) {}
  std::shared_ptr<AddGroupClassCell> classRow(int section) {
    // Settling first lets a reload or an expansion finish, so that the row found is the current
    // one. A missing row or one of another type gives null, which tickClass and expand turn into
    // false.
    m_driver.settle();
    return std::dynamic_pointer_cast<AddGroupClassCell>(
        m_picker.tableView()->cellForRowAtIndexPath(kit::IndexPath::forRow(0, section)));
  }
  bool tickClass(int section) {
    auto row = classRow(section);
    return row && m_driver.tap(row->circleBtn());
  }
  bool expand(int section) {
    auto row = classRow(section);
    return row && m_driver.tap(row->dropDownBtn());
  }
  // Expands the class when it is not, then taps the member's row.
  bool tickMember(int section, int member) {
    // One row means that just the class shows, so it is expanded first. Members follow the class
    // row, hence the + 1: member 1 is row 2.
    if (m_picker.tableView()->numberOfRowsInSection(section) == 1 && !expand(section)) return false;
    return m_driver.tapRow(m_picker.tableView(), kit::IndexPath::forRow(member + 1, section));
  }

 private:
  kit::UIDriver& m_driver;
  AddGroupMemberViewController& m_picker;
};

TEST_F(GroupScreensUnitTest, ThePickersTicks) {
  // A fresh picker on screen, as a pull-down leaves it: two classes, nothing ticked.
  auto open = [&] {
    // Builds a new picker per case with known data: "3" belongs to both classes, and "4" is
    // already in the group. Those two carry the duplicate and the existing-member cases.
    navigation->popToRootViewController(false);
    auto picker = std::make_shared<AddGroupMemberViewController>(std::make_shared<GroupInfo>());
    navigation->pushViewController(picker, false);
    driver.settle();
    // Must come before classArr is filled, so that the end of the first pull-down cannot interfere
    // with the test's own list.
    EXPECT_TRUE(groupScreensQuiet(driver));  // the first pull-down's spinner and tip go
    auto& classes = picker->classArr();
    classes.assign(2, AddGroupClassModel{});
    classes[0].m_strClassId = "1";
    classes[0].m_arrMember = {groupScreensPerson("2"), groupScreensPerson("3")};
    classes[1].m_strClassId = "2";
    classes[1].m_arrMember = {groupScreensPerson("3"), groupScreensPerson("4", true)};
    picker->tableView()->reloadData();
    driver.settle();
    return picker;
  };
  // act returns false when a finger missed its target, which stops the test before the ticks are
  // compared.
  struct Case {
    const char* name;
    std::function<bool(GroupPickerFinger&)> act;
    std::vector<bool> classTicks;
    std::vector<std::string> handed;  // newly ticked, each once
    bool all;
  };
  // In the case of a person in two classes, "3" is ticked in both. Class 0 stays unticked because
  // "2" is missing; class 1 is complete because "4" counts as ticked. newlyTicked then gives "3"
  // once. Ticking both classes touches "2", "3", "3" and "4" and hands back "2" and "3", since the
  // duplicate is merged and "4" was there before.
  const Case cases[] = {
      {"class tick ticks its members", [](auto& f) { return f.tickClass(0); }, {true, false}, {"2", "3"}, false},
      {"class tick twice unticks", [](auto& f) { return f.tickClass(0) && f.tickClass(0); }, {false, false}, {},
       false},
      {"every member ticks the class", [](auto& f) { return f.tickMember(0, 0) && f.tickMember(0, 1); },
       {true, false}, {"2", "3"}, false},
      {"unticking one unticks the class", [](auto& f) { return f.tickClass(0) && f.tickMember(0, 1); },
       {false, false}, {"2"}, false},
      {"a person in two classes is handed back once",
       [](auto& f) { return f.tickMember(0, 1) && f.tickMember(1, 0); }, {false, true}, {"3"}, false},
      {"an existing member stays ticked and is not handed back", [](auto& f) { return f.tickMember(1, 1); },
       {false, false}, {}, false},
      {"with the existing member, the other ticks the class", [](auto& f) { return f.tickMember(1, 0); },
       {false, true}, {"3"}, false},
      {"both classes: all", [](auto& f) { return f.tickClass(0) && f.tickClass(1); }, {true, true}, {"2", "3"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto picker = open();
    GroupPickerFinger finger(driver, *picker);
    ASSERT_TRUE(c.act(finger));
    std::vector<bool> ticks;
    for (const auto& room : picker->classArr()) ticks.push_back(room.isCircleSelect);
    EXPECT_EQ(ticks, c.classTicks);
    std::vector<std::string> handed;
    for (const auto& person : picker->newlyTicked()) handed.push_back(person.m_strId);
    EXPECT_EQ(handed, c.handed);
    EXPECT_EQ(picker->isAllSelect(), c.all);
    EXPECT_EQ(picker->allHot()->image()->name(),
              c.all ? AddGroupMemberViewController::kTickedImage : AddGroupMemberViewController::kUntickedImage);
  }
  // The select-all bar exists but is not on the screen.
  auto picker = open();
  EXPECT_TRUE(picker->allSelectBar());
  EXPECT_FALSE(picker->allSelectBar()->superview());
  EXPECT_FALSE(driver.findByText("全部"));

  // Expanding shows the loaded members; collapsed, only the class row.
  auto& table = *picker->tableView();
  GroupPickerFinger finger(driver, *picker);
  EXPECT_EQ(table.numberOfSections(), 2);
  // Rows count the class itself: 1 when collapsed, 1 + 2 members when expanded.
  EXPECT_EQ(table.numberOfRowsInSection(0), 1);
  ASSERT_TRUE(finger.expand(0));  // members already there: no request
  EXPECT_EQ(table.numberOfRowsInSection(0), 3);
  ASSERT_TRUE(finger.expand(0));
  EXPECT_EQ(table.numberOfRowsInSection(0), 1);
}

// The picker's list and rows follow the screen height: the list ends a class row
// short of the screen's foot, class rows are 62 and member rows 50 points on a
// 667-point screen, in proportion on the others.
TEST_F(GroupScreensUnitTest, ThePickersRowsFollowTheScreenHeight) {
  // Restores the height in a destructor, because a failed ASSERT leaves the test body early and
  // later tests would otherwise run on the wrong screen.
  struct GroupPickerHeightReset {
    ~GroupPickerHeightReset() { kit::Config::shared().set("device.screenHeight", 568); }
  } reset;
  // Heights scale by height / 667: on 480 points a class row is 62 * 480 / 667, about 44.6, and a
  // member row about 36.
  const struct {
    int height;
    double classRow, memberRow;
  } cases[] = {{480, 62.0 * 480 / 667, 50.0 * 480 / 667}, {568, 62.0 * 568 / 667, 50.0 * 568 / 667}, {667, 62, 50}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    kit::Config::shared().set("device.screenHeight", c.height);
    navigation->popToRootViewController(false);
    auto picker = std::make_shared<AddGroupMemberViewController>(std::make_shared<GroupInfo>());
    navigation->pushViewController(picker, false);
    driver.settle();
    ASSERT_TRUE(groupScreensQuiet(driver));  // the first pull-down's spinner and tip go
    auto& table = *picker->tableView();
    // Laid out again in the window: the same frame but for rounding.
    const kit::Rect list = table.frame(), expected(0, 64, 320, c.height - 64 - c.classRow);
    // Worked through for 480 points: the list starts at 64 and is 480 - 64 - 44.6, about 371.4,
    // high. The tolerance covers rounding alone.
    EXPECT_NEAR(list.x(), expected.x(), 1e-9);
    EXPECT_NEAR(list.y(), expected.y(), 1e-9);
    EXPECT_NEAR(list.width(), expected.width(), 1e-9);
    EXPECT_NEAR(list.height(), expected.height(), 1e-9);
    picker->classArr().assign(1, AddGroupClassModel{});
    picker->classArr()[0].m_strClassId = "1";
    picker->classArr()[0].m_arrMember = {groupScreensPerson("2")};
    table.reloadData();
    GroupPickerFinger finger(driver, *picker);
    ASSERT_TRUE(finger.expand(0));  // the class's arrow
    ASSERT_EQ(table.numberOfRowsInSection(0), 2);
    EXPECT_DOUBLE_EQ(table.rectForRowAtIndexPath(kit::IndexPath::forRow(0, 0)).size.height, c.classRow);
    EXPECT_DOUBLE_EQ(table.rectForRowAtIndexPath(kit::IndexPath::forRow(1, 0)).size.height, c.memberRow);
  }
}

TEST_F(GroupScreensUnitTest, ASecondPickWhileTheGroupIsBeingMadeHandsBackEveryoneOnceWithoutARequest) {
  struct Listener : AddGroupMemberViewControllerDelegate {
    std::vector<GroupMemberList> heard;
    void AddGroup(const GroupMemberList& members) override { heard.push_back(members); }
  };
  auto listener = std::make_shared<Listener>();
  auto group = std::make_shared<GroupInfo>();
  // The group has no id but already one picked member, the state after a first round of picking.
  group->memArr = std::make_shared<GroupMemberList>(GroupMemberList{groupScreensPerson("2")});
  auto picker = std::make_shared<AddGroupMemberViewController>(group);
  picker->delegate = listener;
  navigation->pushViewController(picker, false);
  driver.settle();
  ASSERT_TRUE(groupScreensQuiet(driver));  // the first pull-down's spinner and tip go
  picker->classArr().assign(1, AddGroupClassModel{});
  // The same person appears again among the class's members, marked as existing, so a plain join
  // of old and new could list "2" twice.
  picker->classArr()[0].m_arrMember = {groupScreensPerson("2", true), groupScreensPerson("3"), groupScreensPerson("4")};
  picker->tableView()->reloadData();
  GroupPickerFinger finger(driver, *picker);
  ASSERT_TRUE(finger.tickMember(0, 1));
  ASSERT_TRUE(finger.tickMember(0, 0));  // the one picked before stays ticked
  ASSERT_TRUE(driver.tap(picker->m_rightBtn));
  ASSERT_EQ(listener->heard.size(), 1u);
  std::vector<std::string> ids;
  for (const auto& person : listener->heard[0]) ids.push_back(person.m_strId);
  // Earlier members come first, then the new one; "4" was not ticked and is absent.
  EXPECT_EQ(ids, (std::vector<std::string>{"2", "3"}));
  EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

TEST_F(GroupScreensUnitTest, TheSettingsRowsFollowTheStateAndTheMembers) {
  const double w = kit::Screen::mainBounds().width();
  auto screen = std::make_shared<CreateGroupViewController>();
  navigation->pushViewController(screen, false);
  driver.settle();
  auto& table = *screen->tableView();
  EXPECT_EQ(screen->titleLabel()->text(), "创建群组");
  // Asks the screen for the cell instead of the table, so the checks see the current state without
  // a reload.
  auto row = [&](int r) {
    return std::dynamic_pointer_cast<CreateGroupCell>(screen->cellForRowAtIndexPath(table, kit::IndexPath::forRow(r, 0)));
  };
  EXPECT_EQ(row(0)->titleLabel()->text(), GroupNameDescViewController::kNamePlaceholder);
  EXPECT_EQ(row(2)->desLabel()->text(), GroupNameDescViewController::kDescPlaceholder);
  // Without an introduction the row is its bare 49 points: the placeholder adds nothing.
  EXPECT_EQ(screen->heightForRowAtIndexPath(table, kit::IndexPath::forRow(2, 0)), 49);
  EXPECT_EQ(row(6)->button()->currentTitle(), "完成群组创建");
  // Row 4 holds the members: 39 points and no slots while nobody has been picked.
  EXPECT_EQ(screen->heightForRowAtIndexPath(table, kit::IndexPath::forRow(4, 0)), 39);
  EXPECT_TRUE(row(4)->slots().empty());

  struct Case {
    int members;
    std::size_t avatars;
  };
  // At most four avatars are drawn, and the last slot is the add button: 7 members give 4 + 1
  // slots, 2 give 3 and 1 gives 2. The count label still says 7.
  for (const Case& c : {Case{7, 4}, Case{2, 2}, Case{1, 1}}) {
    SCOPED_TRACE(c.members);
    GroupMemberList list;
    for (int i = 0; i < c.members; ++i) list.push_back(groupScreensPerson(std::to_string(2000 + i).c_str()));
    screen->AddGroup(list);
    auto cell = row(4);
    ASSERT_EQ(cell->slots().size(), c.avatars + 1);
    EXPECT_EQ(cell->slots().back()->image()->name(), "group_add");
    EXPECT_EQ(cell->countLabel()->text(), std::to_string(c.members) + "人");
    // On a 320-point width the strip adds floor(84 * 320 / 375) = floor(71.68) = 71 points, which
    // makes 110.
    EXPECT_EQ(screen->heightForRowAtIndexPath(table, kit::IndexPath::forRow(4, 0)), 39 + std::floor(84 * w / 375));
    // Compares pointers: the group and the screen share one list, so a change to it is seen by
    // both.
    EXPECT_EQ(screen->gi()->memArr, screen->stuArr());
  }
  screen->setGroupNameAndDesc("名字", false);
  screen->setGroupNameAndDesc("介绍", true);
  EXPECT_EQ(row(0)->titleLabel()->text(), "名字");
  EXPECT_EQ(row(2)->desLabel()->text(), "介绍");
  // The introduction's own lines, wrapped at characters: a word longer than the row
  // breaks inside it instead of going to a line of its own.
  const double oneLine = screen->heightForRowAtIndexPath(table, kit::IndexPath::forRow(2, 0)) - 49;
  EXPECT_GT(oneLine, 10);
  EXPECT_LT(oneLine, 25);
  // Forty w's do not fit one row. Word wrap would move them below "ab " and need a further line,
  // so the smaller height proves wrapping at characters.
  screen->setGroupNameAndDesc("ab " + std::string(40, 'w'), true);
  const double wrapped = screen->heightForRowAtIndexPath(table, kit::IndexPath::forRow(2, 0)) - 49;
  EXPECT_EQ(wrapped, FontSizeUtil::sizeOfString("ab " + std::string(40, 'w'), kit::Font::system(13),
                                                static_cast<long>(w) - 30).height);
  EXPECT_LT(wrapped, kit::measureText("ab " + std::string(40, 'w'), kit::Font::system(13), w - 30,
                                      kit::LineBreak::WordWrap).height);
  screen->setGroupNameAndDesc("介绍", true);

  // An empty or too long name sends nothing.
  for (const std::string& name : {std::string(), groupScreensChars(21)}) {
    screen->setGroupNameAndDesc(name, false);
    screen->createGroup();
    EXPECT_TRUE(hudShows(CreateGroupViewController::kBadName));
    driver.advance(2);
  }
}

TEST_F(GroupScreensUnitTest, LeavingAGroupReturnsTwoBelowOrToAListOrToTheRoot) {
  auto settings = std::make_shared<CreateGroupViewController>();
  auto list = std::make_shared<MyGroupViewController>();
  auto chat = std::make_shared<kit::ViewController>();
  auto other = std::make_shared<kit::ViewController>();
  using Stack = std::vector<std::shared_ptr<kit::ViewController>>;
  // stack runs from the bottom up, with the screen being left last.
  struct Case {
    const char* name;
    Stack stack;
    std::shared_ptr<kit::ViewController> target;
  };
  // With three or four screens the target is two below the top: index 0 of 3, index 1 of 4. The
  // shorter stacks fall back to the bottom one, so a lone screen is its own target.
  const Case cases[] = {
      {"one screen", {settings}, settings},
      {"two screens", {other, settings}, other},
      {"two with the list", {list, settings}, list},
      {"three screens", {other, chat, settings}, other},
      {"four screens", {other, list, chat, settings}, list},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CreateGroupViewController::exitTarget(c.stack), c.target);
  }
}

// A dissolve push ("keyfordissolvegroup" with the push's text) while the editor or
// the picker shows: back to the first group list or contacts page from the bottom of
// the stack, with the text on it; nothing when the stack holds neither or when the
// screen is covered.
TEST_F(GroupScreensUnitTest, TheEditorAndThePickerReturnToTheFirstListOnADissolvePush) {
  using Screen = std::shared_ptr<kit::ViewController>;
  using Stack = std::vector<Screen>;
  const std::string pushText = "群组\"三班\"已被群主解散";
  const std::pair<const char*, std::function<Screen()>> screens[] = {
      {"the editor", [] { return std::make_shared<GroupNameDescViewController>(std::make_shared<GroupInfo>()); }},
      {"the picker", [] { return std::make_shared<AddGroupMemberViewController>(std::make_shared<GroupInfo>()); }},
  };
  for (const auto& [name, make] : screens) {
    SCOPED_TRACE(name);
    // One instance goes through the cases, pushed and popped each time. The editor drops its
    // dissolve observation on disappearing, so later cases also prove that appearing again renews
    // it.
    const Screen screen = make();
    const Screen list = std::make_shared<MyGroupViewController>();
    const Screen secondList = std::make_shared<MyGroupViewController>();
    const Screen contacts = std::make_shared<ChatContactViewController>();
    const Screen settings = std::make_shared<CreateGroupViewController>();
    const Screen chat = std::make_shared<kit::ViewController>();
    const Screen other = std::make_shared<kit::ViewController>();
    struct Case {
      const char* name;
      Stack pushed;   // above the root, in order
      Screen target;  // the top afterwards; null: the stack stays
      bool tip;       // the text still shows (a waiting view ending never takes a tip with it)
    };
    // The third case has two lists and expects the lower one; searching from the top would give
    // secondList. In the last, the list lies beneath but the covered screen has stopped observing,
    // so the stack stays.
    const Case cases[] = {
        {"over the list and the settings", {list, settings, screen}, list, true},
        {"over the contacts", {contacts, screen}, contacts, true},
        {"the first list from the bottom", {list, chat, secondList, screen}, list, true},
        {"no list in the stack", {other, screen}, nullptr, false},
        {"covered by another screen", {list, screen, other}, nullptr, false},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      navigation->popToRootViewController(false);
      // Transitions settle before the pushes and again before the post, because the editor does
      // not observe until it has begun to appear.
      driver.settle();
      for (const Screen& s : c.pushed) navigation->pushViewController(s, false);
      driver.settle();
      const Stack before = navigation->viewControllers();
      kit::NotificationCenter::defaultCenter().post(groups::kDissolveNotification, nullptr, pushText);
      driver.settle();
      if (c.target) {
        EXPECT_EQ(navigation->topViewController(), c.target);
      } else {
        EXPECT_EQ(navigation->viewControllers(), before);
      }
      EXPECT_EQ(hudShows(pushText), c.tip);
      // A tip left over would satisfy the check of the next case.
      driver.advance(3);  // the tip goes
    }
  }
}

TEST_F(GroupScreensUnitTest, TheSearchButtonFollowsTheLoginSelectType) {
  auto& defaults = kit::UserDefaults::standard();
  // The type is stored under a key that ends in the account, so both entries are needed before the
  // list is built.
  defaults.setString("account", "13900000001");
  for (const char* type : {"1", "2", "3"}) {
    SCOPED_TRACE(type);
    defaults.setString(std::string("KEY_CURRENT_USER_TYPE_13900000001"), type);
    auto list = std::make_shared<MyGroupViewController>();
    // Calling view() is enough to have the button built; no window or navigation is needed.
    list->view();
    const auto& button = list->searchBtn();
    // Type 3 has no button at all, not a hidden one.
    if (std::string(type) == "3") {
      EXPECT_EQ(button, nullptr);
      continue;
    }
    ASSERT_TRUE(button);
    EXPECT_EQ(button->frame(), kit::Rect(240, 7, 73, 30));
    // Type 1 draws an image; type 2 is a text button, so font, colour and corners are checked
    // instead.
    if (std::string(type) == "1") {
      ASSERT_TRUE(button->backgroundImage());
      EXPECT_EQ(button->backgroundImage()->name(), "search_class_image");
    } else {
      EXPECT_EQ(button->titleLabel()->font(), kit::Font::system(14));
      EXPECT_EQ(button->titleColor(), kit::Color::rgb255(0, 130, 204));
      EXPECT_EQ(button->cornerRadius(), 8);
    }
  }
  defaults.removeObjectForKey("KEY_CURRENT_USER_TYPE_13900000001");
  defaults.removeObjectForKey("account");
}

TEST_F(GroupScreensUnitTest, TheListSearchIsCaseBlindAndKeepsNamelessGroups) {
  auto group = [](const char* name) {
    ADTIMGroup g;
    g.m_strGroupName = name;
    return g;
  };
  // Each name has its purpose: "xABy" matches in the middle and in capitals, "ab" exactly, "a b"
  // must fail because the blank counts, and "" stands for a group without a name.
  const std::vector<ADTIMGroup> groups = {group("xABy"), group("ab"), group("a b"), group("")};
  auto names = [](const std::vector<ADTIMGroup>& list) {
    std::vector<std::string> out;
    for (const auto& g : list) out.push_back(g.m_strGroupName);
    return out;
  };
  EXPECT_EQ(names(MyGroupViewController::matching(groups, "ab")), (std::vector<std::string>{"xABy", "ab", ""}));
  EXPECT_EQ(names(MyGroupViewController::matching(groups, "")).size(), 4u);
  // Nothing matches "zz", yet the nameless group stays.
  EXPECT_EQ(names(MyGroupViewController::matching(groups, "zz")), (std::vector<std::string>{""}));
}

}  // namespace
}  // namespace hl
