// The recipient picker against the stand-in. A table of choices over an answer of
// three groups, two of which share a name (and one of which holds two people of the
// same name), checks what "完成" hands back; the invitation mode lists the
// teacher's classes with the parents' invitation states and hands back, in every
// class, only the parents not invited yet.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "PlatformCommandsSupport.h"
#include "contacts/HeadView.h"
#include "kit/render/Renderer.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/Application.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Window.h"
#include "messages/RecipientListTableViewCell.h"
#include "messages/RecipientListViewController.h"
#include "standin/CatalogueReplies.h"
#include "standin/MessageCommands.h"

namespace hl::commands_test {
namespace {

using PickerGroupIds = std::map<std::string, std::vector<std::string>>;  // group id -> user ids

// Reduces the picker's people to bare user ids, so that a plain EXPECT_EQ can compare them. The
// order of the people within a group is kept and counts in the comparison. Taking out[group]
// before the inner loop makes an entry even for a group without people, which is why the expected
// tables spell out {"13", {}}.
PickerGroupIds pickerIds(const RecipientGroupPeople& people) {
  PickerGroupIds out;
  for (const auto& [group, persons] : people) {
    auto& ids = out[group];
    for (const auto& p : persons) ids.push_back(p->userId);
  }
  return out;
}

// Stands in for the composer as the picker's delegate. It keeps plain ids instead of the
// references it is handed, so a test can compare them after the picker has left the screen. The
// data fields hold the latest call, while calls counts them, which lets a test tell "handed back
// nothing" from "was not called".
struct PickerComposerStub : RecipientListViewControllerDelegate {
  int calls = 0;
  PickerGroupIds chosen;
  PickerGroupIds everyone;
  std::vector<std::string> groups;
  std::set<std::string> wholeGroups;
  void doneBtnActionDelegate(kit::Button&, RecipientGroupPeople& selectFriendData, RecipientGroupPeople& friendsData,
                             const std::vector<std::shared_ptr<FriendGroup>>& originalFriendsData) override {
    ++calls;
    chosen = pickerIds(selectFriendData);
    everyone = pickerIds(friendsData);
    // These two are filled by appending and inserting, so they are emptied first; chosen and
    // everyone are simply assigned over.
    groups.clear();
    wholeGroups.clear();
    for (const auto& g : originalFriendsData) {
      groups.push_back(g->group_id);
      // The whole-group flag is recorded apart from the people, since an empty group can be ticked
      // whole and still add nobody to chosen.
      if (g->isSelectAll()) wholeGroups.insert(g->group_id);
    }
  }
};

// Three groups: two classes both named "三年级一班" (the second with two parents
// named 刘洋) and an empty staff group.
kit::Json pickerGroupsAnswer() {
  // Builds one person of the answer. The std::string around "139" is needed because two C strings
  // cannot be joined with +; id "501" gives the tel "139501".
  auto member = [](const char* id, const char* name) {
    return kit::Json{{"id", id}, {"name", name}, {"tel", std::string("139") + id}, {"head_image", ""}};
  };
  // The member count comes once as the number 2 and otherwise as the strings "3" and "0", and the
  // staff group has no group_members key, so the picker has to read each of these shapes. The two
  // classes differ in group_id but share their group_name.
  return {{"ret", 0},
          {"msg", "成功"},
          {"groupList",
           {{{"group_id", "11"},
             {"group_name", "三年级一班"},
             {"group_members_count", 2},
             {"group_members", {member("501", "张伟"), member("502", "李娜")}},
             {"group_type", "1"}},
            {{"group_id", "12"},
             {"group_name", "三年级一班"},
             {"group_members_count", "3"},
             {"group_members", {member("503", "刘洋"), member("504", "刘洋"), member("505", "陈静")}},
             {"group_type", "1"}},
            {{"group_id", "13"}, {"group_name", "教研组"}, {"group_members_count", "0"}, {"group_type", "2"}}}}};
}

// Holds a window whose navigation stack starts with a bare composer screen. A test pushes a picker
// with open(), acts on it through the helpers, which tap real controls, and leaves with done(). A
// failed ASSERT inside a helper ends that helper and not the calling test.
class RecipientPickerTest : public PlatformCommandsTest {
 public:  // the table's actions drive the picker through these
  void SetUp() override {
    PlatformCommandsTest::SetUp();
    kit::Application::shared().reset();
    window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
    // The composer is the root of the stack, so a stack of size 1 later on means that the picker
    // has been popped.
    composer = std::make_shared<kit::ViewController>();
    navigation = std::make_shared<kit::NavigationController>(composer);
    navigation->setNavigationBarHidden(true);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    driver.settle();
  }
  void TearDown() override {
    kit::Application::shared().reset();
    PlatformCommandsTest::TearDown();
  }

  // Pushes a picker and waits up to 10 seconds for its groups. The delegate and the mode are set
  // before the push, as the request goes out once the screen is shown. The wait ends when
  // _friendsData has a value, and an empty list counts as one. EXPECT is used because ASSERT needs
  // a function returning void.
  std::shared_ptr<RecipientListViewController> open(bool invitation, std::shared_ptr<PickerComposerStub> stub) {
    auto picker = std::make_shared<RecipientListViewController>();
    picker->delegate = stub;
    picker->isInvitationRecipient = invitation;
    navigation->pushViewController(picker, false);
    driver.settle();
    EXPECT_TRUE(driver.runUntil([&] { return picker->_friendsData.has_value(); }, 10.0));
    driver.advance(0.1);
    return picker;
  }

  // Lays the table out first, so that the header matches the table's present state. The result is
  // null when the section shows no HeadView.
  std::shared_ptr<HeadView> header(RecipientListViewController& picker, int section) {
    picker.recipientTableView->layoutSubviews();
    return std::dynamic_pointer_cast<HeadView>(picker.recipientTableView->headerViewForSection(section));
  }

  // Returns without a tap when the group is already open, so tickPerson can call it before each
  // tick and the group stays open.
  void openGroup(RecipientListViewController& picker, int section) {
    if (picker._friendsData->at(static_cast<std::size_t>(section))->isOpened()) return;
    auto head = header(picker, section);
    ASSERT_TRUE(head);
    ASSERT_TRUE(driver.tap(head->bgButton()));
  }

  // Taps the person's tick button, so a second call for the same row takes the tick away again.
  // The table is laid out after openGroup because the rows of a freshly opened group have to exist
  // before a cell can be asked for.
  void tickPerson(RecipientListViewController& picker, int section, int row) {
    openGroup(picker, section);
    picker.recipientTableView->layoutSubviews();
    auto cell = std::dynamic_pointer_cast<RecipientListTableViewCell>(
        picker.recipientTableView->cellForRowAtIndexPath(kit::IndexPath{section, row}));
    ASSERT_TRUE(cell);
    ASSERT_TRUE(driver.tap(cell->selectBtn()));
  }

  // Finds the tick as the header's button that is not its background. It works on a closed group
  // too, and so also on one without rows.
  void tickGroup(RecipientListViewController& picker, int section) {
    auto head = header(picker, section);
    ASSERT_TRUE(head);
    std::shared_ptr<kit::Button> tick;
    for (const auto& v : head->subviews()) {
      auto b = std::dynamic_pointer_cast<kit::Button>(v);
      if (b && b != head->bgButton()) tick = b;
    }
    ASSERT_TRUE(tick);
    ASSERT_TRUE(driver.tap(tick));
  }

  // Drags the list until the row lies whole in its shown part.
  void showRow(RecipientListViewController& picker, int section, int row) {
    auto& table = *picker.recipientTableView;
    // Positions are read after a layout pass, since opening a group moves the rows below it.
    window->layoutPass();
    const kit::Rect rect = table.rectForRowAtIndexPath(kit::IndexPath{section, row});
    const double top = table.contentOffset().y, height = table.bounds().height();
    if (rect.minY() < top || rect.maxY() > top + height) {
      // Aims to put the row's middle at the middle of the shown part, kept within the scrollable
      // range. With a height of 400, a content height of 700 and a row middle at 600, most is 300
      // and the wanted 400 becomes 300. The max with 0 covers content shorter than the table,
      // where std::clamp would otherwise get an upper bound below its lower one.
      const double most = std::max(0.0, table.contentSize().height - height);
      const double y = std::clamp(rect.midY() - height / 2, 0.0, most);
      ASSERT_TRUE(driver.scrollTo(picker.recipientTableView, {0, y}));
    }
    table.layoutSubviews();
  }

  // Taps the button that hands the choice to the delegate, then settles so that the picker has
  // left the stack before the test looks at it.
  void done(RecipientListViewController& picker) {
    ASSERT_TRUE(driver.tap(picker.m_rightBtn));
    driver.settle();
  }

  std::shared_ptr<kit::Window> window;
  std::shared_ptr<kit::ViewController> composer;
  std::shared_ptr<kit::NavigationController> navigation;
  kit::UIDriver driver;
};

// Runs each action on a fresh picker and a fresh stub, so no tick carries over from one case to
// the next.
TEST_F(RecipientPickerTest, DoneHandsBackWhatWasTicked) {
  // One row of the table: what is tapped, and what the delegate must then receive. The actions get
  // the fixture as a parameter because the table is built before any picker exists.
  struct Case {
    const char* action;
    std::function<void(RecipientPickerTest&, RecipientListViewController&)> act;
    PickerGroupIds chosen;
    std::set<std::string> wholeGroups;
    // The expected state of the "全部" button after the action. Ticking one group whole leaves it
    // off, even though that group is in wholeGroups.
    bool allTicked;
  };
  const Case cases[] = {
      {"one person", [](auto& t, auto& p) { t.tickPerson(p, 0, 1); }, {{"11", {"502"}}, {"12", {}}, {"13", {}}}, {},
       false},
      {"a whole group", [](auto& t, auto& p) { t.tickGroup(p, 1); },
       {{"11", {}}, {"12", {"503", "504", "505"}}, {"13", {}}}, {"12"}, false},
      {"全部", [](auto& t, auto& p) { ASSERT_TRUE(t.driver.tap(p.selectAllGroupBtn)); },
       {{"11", {"501", "502"}}, {"12", {"503", "504", "505"}}, {"13", {}}}, {"11", "12", "13"}, true},
      {"zero groups", [](auto&, auto&) {}, {{"11", {}}, {"12", {}}, {"13", {}}}, {}, false},
      {"an empty group ticked whole", [](auto& t, auto& p) { t.tickGroup(p, 2); },
       {{"11", {}}, {"12", {}}, {"13", {}}}, {"13"}, false},
      {"untick one of two same-named people",
       [](auto& t, auto& p) {
         // Ticks 503, then 504, then unticks 503, which must leave 504. Both are named 刘洋, so a
         // picker that removed people by name could drop the wrong one. Person 505 stays unticked,
         // hence no whole group is expected.
         t.tickPerson(p, 1, 0);
         t.tickPerson(p, 1, 1);
         t.tickPerson(p, 1, 0);
       },
       {{"11", {}}, {"12", {"504"}}, {"13", {}}}, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    platform.registerCommand(standin::Service::Terminal, "getHomeSchoolGroupInfo",
                             [](const standin::CommandRequest&) { return standin::Reply(pickerGroupsAnswer()); });
    auto stub = std::make_shared<PickerComposerStub>();
    auto picker = open(false, stub);
    ASSERT_EQ(picker->_friendsData->size(), 3u);
    c.act(*this, *picker);
    EXPECT_EQ(picker->selectAllGroupBtn->isSelected(), c.allTicked);
    done(*picker);
    ASSERT_EQ(stub->calls, 1);
    EXPECT_EQ(stub->chosen, c.chosen);
    EXPECT_EQ(stub->wholeGroups, c.wholeGroups);
    EXPECT_EQ(stub->groups, (std::vector<std::string>{"11", "12", "13"}));
    // The composer alone is left, so the next case starts from the same stack.
    EXPECT_EQ(driver.navigationStack().size(), 1u);
  }
}

// The columns of `header` left of its name that carry ink (pixels clearly darker than
// the header's light ground), drawn with only the arrow or only the tick shown.
std::vector<int> pickerInkColumns(HeadView& header, kit::View& arrow, kit::View& tick, bool arrowShown) {
  // One of the two views is hidden while drawing, so any ink found belongs to the other one or to
  // the rest of the header.
  arrow.setHidden(!arrowShown);
  tick.setHidden(arrowShown);
  kit::render::Renderer renderer;
  kit::render::Options options;
  options.scale = 2;
  const kit::render::Picture drawn = renderer.drawView(header, options);
  // Both are shown again, so the next call and the test find the header with neither hidden.
  arrow.setHidden(false);
  tick.setHidden(false);
  // Left of the group's name, which starts 55 points in.
  std::vector<int> columns;
  // At scale 2 these 100 pixel columns cover 50 points, which ends 5 points short of the name.
  for (int x = 0; x < 2 * 50; ++x) {
    // The top 2 and bottom 4 pixel rows are left out, so ink along the header's edges does not
    // count.
    for (int y = 2; y < drawn.height() - 4; ++y) {
      if (drawn.pixel(x, y).a > 200 && drawn.pixel(x, y).r < 200) {
        // A column is listed once, at its first dark pixel, and the columns come in rising order.
        // The caller relies on this when it takes front() as the leftmost and back() as the
        // rightmost.
        columns.push_back(x);
        break;
      }
    }
  }
  return columns;
}

// A group header's fold arrow and its tick circle are drawn side by side, the group
// closed and opened (the arrow turned a quarter), never one over the other.
TEST_F(RecipientPickerTest, TheFoldArrowStandsClearOfTheTickCircle) {
  platform.registerCommand(standin::Service::Terminal, "getHomeSchoolGroupInfo",
                           [](const standin::CommandRequest&) { return standin::Reply(pickerGroupsAnswer()); });
  auto picker = open(false, std::make_shared<PickerComposerStub>());
  // Closed comes first because the group starts that way; the second round opens it. The header is
  // fetched anew in each round, after that change.
  for (bool opened : {false, true}) {
    SCOPED_TRACE(opened ? "opened" : "closed");
    if (opened) openGroup(*picker, 0);
    driver.settle();
    auto head = header(*picker, 0);
    ASSERT_TRUE(head);
    ASSERT_EQ(picker->_friendsData->front()->isOpened(), opened);
    head->layoutSubviews();
    std::shared_ptr<kit::View> tick;
    for (const auto& v : head->subviews()) {
      if (std::dynamic_pointer_cast<kit::Button>(v) && v != head->bgButton()) tick = v;
    }
    ASSERT_TRUE(tick);
    const std::vector<int> arrow = pickerInkColumns(*head, *head->arrowView(), *tick, true);
    const std::vector<int> circle = pickerInkColumns(*head, *head->arrowView(), *tick, false);
    ASSERT_FALSE(arrow.empty()) << "the arrow is drawn";
    ASSERT_FALSE(circle.empty()) << "the tick is drawn";
    // The comparison is strict: an arrow ending in column 40 passes with a circle starting in 41,
    // but fails with one starting in 40.
    EXPECT_LT(arrow.back(), circle.front()) << "the arrow's last column, the circle's first (pixels at 2x)";
  }
}

TEST_F(RecipientPickerTest, TwoGroupsOfOneNameStayApartAndTheBackButtonHandsNothingBack) {
  platform.registerCommand(standin::Service::Terminal, "getHomeSchoolGroupInfo",
                           [](const standin::CommandRequest&) { return standin::Reply(pickerGroupsAnswer()); });
  auto stub = std::make_shared<PickerComposerStub>();
  auto picker = open(false, stub);
  // The people are keyed by group id. Keyed by name, the two classes called 三年级一班 would fall into
  // one entry.
  EXPECT_EQ(pickerIds(picker->friendsDataDic),
            (PickerGroupIds{{"11", {"501", "502"}}, {"12", {"503", "504", "505"}}, {"13", {}}}));
  EXPECT_EQ(header(*picker, 0)->nameLabel()->text(), "三年级一班");
  EXPECT_EQ(header(*picker, 1)->nameLabel()->text(), "三年级一班");

  // Every person of the first class ticked one by one chooses that class only.
  tickPerson(*picker, 0, 0);
  tickPerson(*picker, 0, 1);
  // The header's own tick was not touched: ticking 501 and 502 one by one is enough to make the
  // group count as wholly selected.
  EXPECT_TRUE(picker->_friendsData->at(0)->isSelectAll());
  EXPECT_FALSE(picker->_friendsData->at(1)->isSelectAll());
  EXPECT_EQ(pickerIds(picker->selectFriendDataDic)["12"], std::vector<std::string>{});

  ASSERT_TRUE(driver.tap(picker->backBtn()));
  driver.settle();
  EXPECT_EQ(stub->calls, 0);
  EXPECT_EQ(driver.navigationStack().size(), 1u);
}

TEST_F(RecipientPickerTest, TheInvitationModeOffersOnlyParentsNotInvitedYetInEveryClass) {
  standin::StandinStore& store = platform.store();
  namespace dir = standin::directory;
  standin::messages::prepare(store);
  struct Parent {
    std::string account, name, state;  // state: "0" not invited, "1" invited, "2" invitation read
  };
  // Each class has one parent not invited yet, at a different place in the list: 赵一家长 first, 李二家长
  // last, 吴三家长 in the middle. Those three are what the picker must hand back.
  const std::vector<std::vector<Parent>> classes = {
      {{"13900000301", "赵一家长", "0"}, {"13900000302", "钱一家长", "1"}},
      {{"13900000311", "孙二家长", "1"}, {"13900000312", "李二家长", "0"}},
      {{"13900000321", "周三家长", "2"}, {"13900000322", "吴三家长", "0"}, {"13900000323", "郑三家长", "1"}},
  };
  std::vector<std::string> classIds;
  std::map<std::string, std::string> stateOf;  // user id -> state
  PickerGroupIds expected;
  for (std::size_t i = 0; i < classes.size(); ++i) {
    const std::string name = "邀请测试" + std::to_string(i + 1) + "班";
    // Classes and parents are looked up before they are created, so ones already in the store are
    // used again rather than doubled.
    auto rows = store.query("SELECT id FROM standin_classrooms WHERE name = ?", {name});
    const std::string classId = rows.empty() ? dir::createClassroom(store, kTeacherId, name, "1", name)
                                             : dir::text(rows.front(), "id");
    classIds.push_back(classId);
    expected[classId] = {};
    for (const Parent& p : classes[i]) {
      if (!dir::userByAccount(store, p.account)) dir::createUser(store, p.account, "x", dir::kParentType, p.name);
      const std::string id = dir::userByAccount(store, p.account)->value("userId", "");
      store.execute("INSERT OR IGNORE INTO standin_class_members (classroomId, userId, state, type, childName) VALUES "
                    "(?, ?, 'joined', ?, '孩子')",
                    {classId, id, std::string(dir::kParentType)});
      // Earlier deliveries are removed first, so the parent counts as not invited until the steps
      // below say otherwise.
      store.execute("DELETE FROM standin_hs_deliveries WHERE userId = ?", {id});
      // State "1" is an invitation delivered and left unread. State "2" is the same delivery with
      // its readFlag then set to 1. State "0" gets no delivery, and the parent goes into the
      // expected list.
      if (p.state != "0") {
        standin::messages::Outgoing invitation;
        invitation.kind = "8";
        invitation.senderId = kTeacherId;
        invitation.userIds = {id};
        invitation.content = "邀请您使用客户端";
        standin::messages::deliver(store, invitation);
        if (p.state == "2") store.execute("UPDATE standin_hs_deliveries SET readFlag = 1 WHERE userId = ?", {id});
      } else {
        expected[classId].push_back(id);
      }
      stateOf[id] = p.state;
    }
  }

  auto stub = std::make_shared<PickerComposerStub>();
  auto picker = open(true, stub);
  // The sections are found by group id, because the picker decides their order and the teacher may
  // have other classes as well.
  std::map<std::string, int> sectionOf;
  for (std::size_t s = 0; s < picker->_friendsData->size(); ++s) sectionOf[picker->_friendsData->at(s)->group_id] = static_cast<int>(s);
  for (const std::string& classId : classIds) ASSERT_TRUE(sectionOf.count(classId)) << classId;

  // Rows show the invitation state in place of a tick.
  for (const std::string& classId : classIds) {
    const int section = sectionOf[classId];
    openGroup(*picker, section);
    const auto& group = picker->_friendsData->at(static_cast<std::size_t>(section));
    for (std::size_t row = 0; row < group->group_members.size(); ++row) {
      // The row is scrolled into view before its cell is asked for, as a row outside the shown
      // part may have no cell.
      showRow(*picker, section, static_cast<int>(row));
      auto cell = std::dynamic_pointer_cast<RecipientListTableViewCell>(
          picker->recipientTableView->cellForRowAtIndexPath(kit::IndexPath{section, static_cast<int>(row)}));
      ASSERT_TRUE(cell);
      const std::string state = stateOf[group->group_members[row]->userId];
      EXPECT_TRUE(cell->selectBtn()->isHidden());
      EXPECT_EQ(cell->invitationLabel()->text(), state == "1" ? "邀请中" : state == "2" ? "邀请成功" : "");
    }
  }

  // "全部" is tapped, yet parents already invited must be missing from the result. Only the classes
  // set up here are compared.
  ASSERT_TRUE(driver.tap(picker->selectAllGroupBtn));
  done(*picker);
  ASSERT_EQ(stub->calls, 1);
  for (const std::string& classId : classIds) EXPECT_EQ(stub->chosen[classId], expected[classId]) << classId;
}

TEST_F(RecipientPickerTest, NoGroupsMarkAllAsChosenAndARefusalLeavesTheListEmpty) {
  platform.registerCommand(standin::Service::Terminal, "getHomeSchoolGroupInfo", [](const standin::CommandRequest&) {
    return standin::Reply(kit::Json{{"ret", 0}, {"groupList", kit::Json::array()}});
  });
  auto stub = std::make_shared<PickerComposerStub>();
  auto picker = open(false, stub);
  // A successful answer without groups gives _friendsData an empty list, so open() finishes; the
  // refusal further down leaves it without a value.
  EXPECT_EQ(picker->recipientTableView->numberOfSections(), 0);
  ASSERT_TRUE(driver.tap(picker->selectAllGroupBtn));
  EXPECT_TRUE(picker->selectAllGroupBtn->isSelected());
  done(*picker);
  ASSERT_EQ(stub->calls, 1);
  EXPECT_TRUE(stub->chosen.empty());
  EXPECT_TRUE(stub->everyone.empty());
  EXPECT_TRUE(stub->groups.empty());

  platform.registerCommand(standin::Service::Terminal, "getOfficeGroupInfo",
                           [](const standin::CommandRequest&) { return standin::replies::refusal("暂无分组"); });
  auto office = std::make_shared<RecipientListViewController>("11,12", "501");
  // The constructor's first text is split at the commas into classroom ids, and the second becomes
  // the list of friend ids.
  EXPECT_EQ(office->classroomIdsArr, (std::vector<std::string>{"11", "12"}));
  EXPECT_EQ(office->friendIdsArr, std::vector<std::string>{"501"});
  office->isOfficeMessageRecipient = true;
  office->isInvitationRecipient = true;  // counts only without the office flag
  // Pushed by hand instead of through open(), which would wait for a _friendsData that a refusal
  // does not bring. The wait is for the refusal's message instead.
  navigation->pushViewController(office, false);
  ASSERT_TRUE(driver.runUntil([&] { return driver.findByText("暂无分组") != nullptr; }, 10.0));
  EXPECT_FALSE(office->_friendsData.has_value());
  EXPECT_EQ(office->recipientTableView->numberOfSections(), 0);
  auto asked = platform.received();
  ASSERT_FALSE(asked.empty());
  // The last request is the one to check, since the first picker of this test has already sent its
  // own.
  EXPECT_EQ(asked.back().command, "getOfficeGroupInfo");
}

}  // namespace
}  // namespace hl::commands_test
