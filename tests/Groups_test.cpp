// Temporary chat groups over loopback against the stand-in: the nine commands as the
// platform receives them, the rights the stand-in enforces, and the group screens
// (my groups, create and settings, member picker, name editor) talking to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "PlatformCommandsSupport.h"
#include "chat/ChatMainViewController.h"
#include "chat/IMServerManager.h"
#include "classes/AddGroupMemberViewController.h"
#include "classes/CreateGroupViewController.h"
#include "classes/GroupInfo.h"
#include "classes/GroupNameDescViewController.h"
#include "classes/MyGroupViewController.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/testing/LogLines.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/TextView.h"
#include "im/net/QuvImKit.h"
#include "kit/ui/Application.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/Window.h"
#include "standin/Directory.h"
#include "standin/GroupCommands.h"
#include "standin/ImFront.h"
#include "store/LoginUserUtil.h"
#include "store/StoreText.h"
#include "kit/foundation/UserDefaults.h"

namespace hl::commands_test {
namespace {

// The two extra people of these tests. userId() looks an account up before creating it, so later
// tests in the process find the same users. The first is enrolled in class 1 by SetUp; the second
// is enrolled nowhere here, and the refusals of a stranger rest on that.
constexpr const char* kGroupsThirdAccount = "13900000451";
constexpr const char* kGroupsStrangerAccount = "13900000452";

// A finger on the editor's text, the keyboard's delete until it is empty, then the
// new text typed.
bool groupsRetype(kit::UIDriver& driver, const std::shared_ptr<kit::TextView>& view, const std::string& text) {
  // Without the keyboard on the view the deletes below would not reach the text, so a tap that
  // gives no focus ends the attempt here.
  if (!driver.tap(view) || !view->isFirstResponder()) return false;
  // At most 200 deletes, so text that will not shrink cannot hang the test. Losing the focus also
  // ends the loop: the editor may put the keyboard away once it is empty, and typeText then starts
  // from the view again.
  for (int i = 0; i < 200 && view->isFirstResponder() && !view->text().empty(); ++i) view->deleteBackward();
  return driver.typeText(view, text);
}

// A finger on the arrow of the picker's class row: expands or collapses the class.
bool groupsTapArrow(kit::UIDriver& driver, AddGroupMemberViewController& picker, int section) {
  // The table has to be laid out before its cell is asked for. Row 0 of a section is the class
  // itself; a null or different cell makes the helper return false instead of crashing.
  driver.settle();
  auto row = std::dynamic_pointer_cast<AddGroupClassCell>(
      picker.tableView()->cellForRowAtIndexPath(kit::IndexPath::forRow(0, section)));
  return row && driver.tap(row->dropDownBtn());
}

// A finger on a member's row of an expanded class.
bool groupsTapMember(kit::UIDriver& driver, AddGroupMemberViewController& picker, int section, int member) {
  // Members follow the class row in their section, so index i in m_arrMember is row i + 1: member
  // 0 is row 1, member 2 is row 3. This holds only while the class is expanded.
  return driver.tapRow(picker.tableView(), kit::IndexPath::forRow(member + 1, section));
}

class GroupsTest : public PlatformCommandsTest {
 protected:
  void SetUp() override {
    PlatformCommandsTest::SetUp();
    auto& store = platform.store();
    // Tests compare exact counts, such as one group after one creation, so rows left by an earlier
    // test in this process have to go first.
    store.execute("DELETE FROM standin_temp_group_members");
    store.execute("DELETE FROM standin_temp_groups");
    store.execute("DELETE FROM standin_dissolved_groups");
    // A class's chat group and a self-made group are both "1062" and their id: the
    // groups made here count from 1000 so that none is the chat of a class made in
    // this process, whatever ran before.
    store.execute("DELETE FROM sqlite_sequence WHERE name = 'standin_temp_groups' AND seq < 1000");
    // SQLite keeps the last id handed out in this table. A counter below 1000 was removed above
    // and is put back as 1000, so the next group is 1001; a counter already at 1005 stays and the
    // next group is 1006. Clearing the groups themselves does not turn the counter back.
    store.execute(
        "INSERT INTO sqlite_sequence (name, seq) SELECT 'standin_temp_groups', 1000 WHERE NOT EXISTS "
        "(SELECT 1 FROM sqlite_sequence WHERE name = 'standin_temp_groups')");
    // A teacher and a parent: the first is a valid person to add to a group of class 1, the second
    // is the one the class rule must turn away.
    m_third = userId(kGroupsThirdAccount, "赵老师", standin::directory::kTeacherType);
    m_stranger = userId(kGroupsStrangerAccount, "外人", standin::directory::kParentType);
    store.execute(
        "INSERT OR IGNORE INTO standin_class_members (classroomId, userId, state, type) VALUES ('1', ?, 'joined', '1')",
        {m_third});
    // The group list's search button is made for a teacher's login; the setting is the
    // process's own and goes back as it was.
    m_loginTypeKey = "KEY_CURRENT_USER_TYPE_" + storetext::orNull(LoginUserUtil::accountOfCurrentLoginer());
    // Kept as an optional so that a setting that was absent is told from one that was empty:
    // TearDown removes the key in the first case and writes the old text back in the second. The
    // key is kept too, since a test may sign in as somebody else before TearDown runs.
    m_savedLoginType = kit::UserDefaults::standard().stringForKey(m_loginTypeKey);
    kit::UserDefaults::standard().setString(m_loginTypeKey, "1");
    kit::Application::shared().reset();
    window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
    home = std::make_shared<kit::ViewController>();
    // The home screen stays at the bottom of the stack, so the stack sizes the tests compare
    // include it: 1 means only home is left, 2 means one pushed screen is still open.
    navigation = std::make_shared<kit::NavigationController>(home);
    navigation->setNavigationBarHidden(true);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    driver.settle();
  }
  void TearDown() override {
    // Outstanding requests are waited for first, so that an answer does not come in while the
    // application and the platform are being taken down.
    waitForIdle();
    kit::Application::shared().reset();
    if (m_savedLoginType) {
      kit::UserDefaults::standard().setString(m_loginTypeKey, *m_savedLoginType);
    } else {
      kit::UserDefaults::standard().removeObjectForKey(m_loginTypeKey);
    }
    PlatformCommandsTest::TearDown();
  }

  std::string m_loginTypeKey;
  std::optional<std::string> m_savedLoginType;

  // Gives the id of an account's user, creating the user on first use. A failed creation gives an
  // empty string and no test failure at this point. For an existing account the name and type
  // arguments are ignored.
  std::string userId(const char* account, const char* name, const char* type) {
    auto user = standin::directory::userByAccount(platform.store(), account);
    if (!user) {
      return standin::directory::createUser(platform.store(), account, "x", type, name).value_or("");
    }
    return user->value("userId", "");
  }

  // A form posted as the screens post it, and its answer.
  kit::Json post(const kit::Json& form) {
    // Both an accepted and a refused answer come back as the returned JSON, so callers tell them
    // apart with groups::succeeded and not by which block was called.
    Calls calls = send([&](HttpConnctionManager& m, SuccessedBlock s, FailedBolck f) {
      m.commonPostWithDic(form, std::move(s), std::move(f));
    });
    return calls.answer;
  }

  // Member ids as the platform holds them, in the order of userId. An expected list has to be
  // written in that order, or sorted first as the creation test does when it does not know how a
  // generated id compares.
  std::vector<std::string> members(const std::string& groupId) {
    std::vector<std::string> out;
    for (const auto& row : platform.store().query(
             "SELECT userId FROM standin_temp_group_members WHERE groupId = ? ORDER BY userId", {groupId})) {
      out.push_back(row.value("userId", ""));
    }
    return out;
  }
  std::optional<kit::Json> group(const std::string& groupId) {
    // The group's own id is a number in this table, while the member table is asked with the text.
    // std::stoll throws on an empty or non-numeric id, so callers pass an id that came from a
    // creation.
    auto rows = platform.store().query("SELECT * FROM standin_temp_groups WHERE id = ?", {std::stoll(groupId)});
    if (rows.empty()) return std::nullopt;
    return rows.front();
  }
  std::vector<std::string> groupIds() {
    std::vector<std::string> out;
    for (const auto& row : platform.store().query("SELECT id FROM standin_temp_groups ORDER BY id")) {
      // Turned into text because the forms, the chat ids and the other helpers take a group id as
      // a string.
      out.push_back(std::to_string(row.value("id", 0LL)));
    }
    return out;
  }

  // Alternates between letting work run for up to 0.25 and moving the driver's clock on by 0.5,
  // for at most 40 rounds: 10 of running and 20 of clock in all. The condition is evaluated many
  // times, so it must not change anything. Since the clock moves, a passing tip can expire while
  // something else is waited for.
  bool waitFor(const std::function<bool()>& condition) {
    for (int round = 0; round < 40; ++round) {
      if (driver.runUntil(condition, 0.25)) return true;
      driver.advance(0.5);
    }
    // One last look, for a condition that came true during the final advance.
    return condition();
  }
  // Waits until no request received so far is pending. With nothing received this holds at once,
  // so a test that expects a request still to be sent must first wait for its effect. The result
  // is not returned: a request that is being held lets the rounds run out and the test goes on.
  void waitForIdle() {
    waitFor([&] {
      auto received = platform.received();
      return std::all_of(received.begin(), received.end(),
                         [](const auto& r) { return r.outcome != standin::Outcome::Pending; });
    });
    // The platform counts a request as finished when it has answered, which can be before the app
    // has handled the answer; these two steps give the answer's blocks time to run.
    driver.settle();
    driver.advance(0.5);
  }
  // Looks for a tip whose whole text equals the given one. A tip left from an earlier step with
  // the same words would satisfy it as well, which is why tests advance the clock between two
  // equal tips.
  bool hudShows(const std::string& text) {
    return waitFor([&] {
      auto texts = driver.hudTexts();
      return std::find(texts.begin(), texts.end(), text) != texts.end();
    });
  }
  // Counts requests by command since the last clearReceived, whatever their outcome, so a request
  // still held back counts as sent.
  int sent(const std::string& command) {
    int count = 0;
    for (const auto& r : platform.received()) count += r.command == command ? 1 : 0;
    return count;
  }
  // Null when the top screen is of another type. Comparing the result with a known pointer
  // therefore checks that the app came back to the same screen object, with the state it held, and
  // not to a new one of the same kind.
  template <class Screen>
  std::shared_ptr<Screen> top() {
    return std::dynamic_pointer_cast<Screen>(navigation->topViewController());
  }

  std::string m_third, m_stranger;
  std::shared_ptr<kit::Window> window;
  std::shared_ptr<kit::ViewController> home;
  std::shared_ptr<kit::NavigationController> navigation;
  kit::UIDriver driver;
};

// Sends the form of each group command and compares what the platform received with the expected
// service, method, path, command and parameters. The group is put straight into the store, so that
// the commands that name one have a real id.
TEST_F(GroupsTest, TheNineCommandsReachThePlatformAsTheScreensBuildThem) {
  const std::string id = standin::createTempGroup(platform.store(), kTeacherId, "旧群", "", {kParentId});
  // One text serves as both the input of the forms and the expected parameter, so the list has to
  // arrive on the platform unchanged.
  const std::string list = groups::memberListText(std::vector<std::pair<std::string, std::string>>{{kParentId, "李"}});
  // Hides the fixture's post on purpose: this one sends nothing and returns a sender for the table
  // below. The form is captured by value because it is used after the call has returned.
  auto post = [](kit::Json form) {
    return [form](HttpConnctionManager& m, SuccessedBlock s, FailedBolck f) {
      m.commonPostWithDic(form, std::move(s), std::move(f));
    };
  };
  // The spelling of the keys is part of the check: the detail, rename, introduction and exit forms
  // say "groupid", the two member forms "groupId". getClassMembers sends an empty groupId when no
  // group is given. The exit stands last because the owner's exit dissolves the group the earlier
  // rows refer to.
  const CommandCase cases[] = {
      {"findGroupList", post(groups::findGroupList()), standin::Service::Terminal, "POST", kTerminal, "findGroupList",
       {}},
      {"getTempGroupDetail", post(groups::getTempGroupDetail(id)), standin::Service::Terminal, "POST", kTerminal,
       "getTempGroupDetail", {{"groupid", id}}},
      {"tempGroupCreate", post(groups::tempGroupCreate("新群", "介绍", list)), standin::Service::Terminal, "POST",
       kTerminal, "tempGroupCreate", {{"groupname", "新群"}, {"groupDesc", "介绍"}, {"memberlist", list}}},
      {"tempGroupModify", post(groups::tempGroupModify(id, "改名")), standin::Service::Terminal, "POST", kTerminal,
       "tempGroupModify", {{"groupid", id}, {"groupname", "改名"}}},
      {"tempGroupIntroductionModify", post(groups::tempGroupIntroductionModify(id, "新介绍")),
       standin::Service::Terminal, "POST", kTerminal, "tempGroupIntroductionModify",
       {{"groupid", id}, {"groupIntroduction", "新介绍"}}},
      {"getClassOrgs", post(groups::getClassOrgs()), standin::Service::Terminal, "POST", kTerminal, "getClassOrgs", {}},
      {"getClassMembers", post(groups::getClassMembers("1")), standin::Service::Terminal, "POST", kTerminal,
       "getClassMembers", {{"classroomId", "1"}, {"groupId", ""}}},
      {"addOrDeleteTempGroupMembers", post(groups::addOrDeleteTempGroupMembers(id, list)), standin::Service::Terminal,
       "POST", kTerminal, "addOrDeleteTempGroupMembers", {{"groupId", id}, {"addGroupMemberIDs", list}}},
      {"exitTempGroup", post(groups::exitTempGroup(id)), standin::Service::Terminal, "POST", kTerminal,
       "exitTempGroup", {{"groupid", id}}},
  };
  for (const CommandCase& c : cases) expectRequest(c);
}

// Walks one group through its life by commands alone, without screens: refused creations,
// creation, a member's and a stranger's limits, the owner's changes, an exit and the dissolve.
// After the steps it compares the tables and the chat groups the IM front derives from the same
// store, so the order of the blocks matters.
TEST_F(GroupsTest, TheStandInHoldsTheRightsTheAppOnlyAssumes) {
  standin::ImFront front(platform.store());
  auto holds = [](const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
  };
  using Pairs = std::vector<std::pair<std::string, std::string>>;

  // Only people of the requester's classes; a bad list or name is refused.
  auto refused = post(groups::tempGroupCreate("群", "", groups::memberListText(Pairs{{m_stranger, "外人"}})));
  EXPECT_FALSE(groups::succeeded(refused));
  EXPECT_EQ(groups::textOf(refused, "desc"), "只能添加您班级里的成员");
  EXPECT_FALSE(groups::succeeded(post(groups::tempGroupCreate("群", "", "not json"))));
  EXPECT_FALSE(groups::succeeded(post(groups::tempGroupCreate("", "", "[]"))));
  // Twenty-one characters, one more than the limit of 20 the tests give the name editor. The form
  // goes past the editor here, so the platform has to refuse the name itself.
  EXPECT_FALSE(groups::succeeded(post(groups::tempGroupCreate(std::string(21, 'a'), "", "[]"))));
  // None of the four refusals may leave a group behind, which also makes the next creation the
  // only group in the table.
  EXPECT_TRUE(groupIds().empty());

  // The owner makes it with the parent (listed twice) and himself.
  auto made = post(groups::tempGroupCreate(
      "三班", "", groups::memberListText(Pairs{{kParentId, "李"}, {kParentId, "李"}, {kTeacherId, "王"}})));
  ASSERT_TRUE(groups::succeeded(made)) << made.dump();
  auto created = groups::createdGroup(made);
  ASSERT_TRUE(created);
  const std::string id = created->first;
  EXPECT_EQ(created->second, "三班");
  // Three entries were sent, the parent twice and the owner once, and two members result: the
  // duplicate is dropped and the owner is not added a second time.
  EXPECT_EQ(members(id), (std::vector<std::string>{kTeacherId, kParentId}));
  EXPECT_TRUE(holds(front.groupsOf(kParentId), "1062" + id));
  // Being in the class is not enough: 赵老师 was not in the list, so the group's chat is not his yet.
  EXPECT_FALSE(holds(front.groupsOf(m_third), "1062" + id));

  // The detail: owner role 1, a null introduction.
  auto detail = post(groups::getTempGroupDetail(id));
  ASSERT_TRUE(groups::succeeded(detail));
  GroupInfo info = groups::groupFromDetail(detail, id);
  // The creation sent no introduction, and the app reads the platform's null as empty text.
  EXPECT_EQ(info.groupDesc, "");
  EXPECT_TRUE(groups::isOwner(info));

  // A member reads but changes nothing.
  signIn(kParentId, false);
  EXPECT_TRUE(groups::succeeded(post(groups::getTempGroupDetail(id))));
  // The three changing commands, sent by a plain member. Their refusals must carry the same words;
  // the empty fallback given to msgOrDesc makes an answer without a text fail the comparison.
  for (const kit::Json& form :
       {groups::tempGroupModify(id, "我改"), groups::tempGroupIntroductionModify(id, "我改"),
        groups::addOrDeleteTempGroupMembers(id, groups::memberListText(Pairs{{m_third, "赵"}}))}) {
    auto answer = post(form);
    EXPECT_FALSE(groups::succeeded(answer)) << form.dump();
    EXPECT_EQ(groups::msgOrDesc(answer, ""), "只有群主可以操作");
  }
  // The name and the two members are as they were, so the refusals came before any change and not
  // after it.
  EXPECT_EQ(group(id)->value("name", ""), "三班");
  EXPECT_EQ(members(id).size(), 2u);
  // A stranger reads nothing.
  signIn(m_stranger, false);
  // The stranger is no member, so even reading the detail and leaving are refused.
  EXPECT_FALSE(groups::succeeded(post(groups::getTempGroupDetail(id))));
  EXPECT_FALSE(groups::succeeded(post(groups::exitTempGroup(id))));

  // The owner renames, changes the introduction and adds.
  signIn(kTeacherId, true);
  EXPECT_TRUE(groups::succeeded(post(groups::tempGroupModify(id, "三班家长"))));
  EXPECT_TRUE(groups::succeeded(post(groups::tempGroupIntroductionModify(id, "期末"))));
  EXPECT_TRUE(groups::succeeded(
      post(groups::addOrDeleteTempGroupMembers(id, groups::memberListText(Pairs{{m_third, "赵"}})))));
  EXPECT_EQ(group(id)->value("name", ""), "三班家长");
  EXPECT_EQ(group(id)->value("description", ""), "期末");
  EXPECT_EQ(members(id).size(), 3u);
  EXPECT_TRUE(holds(front.groupsOf(m_third), "1062" + id));

  // A member's exit leaves; the owner's dissolves and tells the others.
  signIn(kParentId, false);
  // The same command has two effects, depending on who sends it. From a member it removes his own
  // row and the group stays for the owner and 赵老师; from the owner, further down, it removes the
  // group and its members.
  EXPECT_TRUE(groups::succeeded(post(groups::exitTempGroup(id))));
  EXPECT_EQ(members(id), (std::vector<std::string>{kTeacherId, m_third}));
  EXPECT_FALSE(holds(front.groupsOf(kParentId), "1062" + id));
  // The parent was in this group only, so his list is now empty, while the owner's still shows one
  // group.
  EXPECT_TRUE(groups::listedGroups(post(groups::findGroupList())["data"]).empty());
  signIn(kTeacherId, true);
  EXPECT_EQ(groups::listedGroups(post(groups::findGroupList())["data"]).size(), 1u);
  EXPECT_TRUE(groups::succeeded(post(groups::exitTempGroup(id))));
  EXPECT_FALSE(group(id));
  EXPECT_TRUE(members(id).empty());
  EXPECT_FALSE(holds(front.groupsOf(m_third), "1062" + id));
  // The dissolve leaves a row for the member who was still in the group. SetUp emptied this table,
  // so the row can only come from this test.
  EXPECT_EQ(platform.store()
                .query("SELECT groupId FROM standin_dissolved_groups WHERE userId = ?", {m_third})
                .front()
                .value("groupId", ""),
            id);
}

// Covers how the list screen reconciles the app's stored groups with the platform's answer, then
// its search, opening a chat, picking up a new name on return, and the difference between an
// answer without a list and an empty list.
TEST_F(GroupsTest, MyGroupsReplacesOnlySelfMadeGroupsAndSearches) {
  // A class chat group the class tab stored, and a self-made group gone from the platform.
  ADTIMGroup classGroup;
  // "1062" followed by class id 1. isSelfCreateGroup is not set on this record, and that is what
  // keeps it out of the list's replacement.
  classGroup.m_strGroupId = "10621";
  classGroup.m_strGroupName = "一年级一班";
  ASSERT_TRUE(sqliteADO::saveGroupToDB(classGroup));
  ADTIMGroup stale;
  // Group id 999 lies below the 1001 at which new groups start, so the platform's answer cannot
  // contain it and the stored record must go.
  stale.m_strGroupId = "1062999";
  stale.m_strGroupName = "旧群";
  stale.isSelfCreateGroup = true;
  ASSERT_TRUE(sqliteADO::saveGroupToDB(stale));
  // The names are chosen for the search: "Family AB" contains "ab" only when case is ignored, and
  // the other name does not contain it at all.
  const std::string a = standin::createTempGroup(platform.store(), kTeacherId, "Family AB", "", {kParentId});
  const std::string b = standin::createTempGroup(platform.store(), kTeacherId, "老师群", "", {m_third});

  auto list = std::make_shared<MyGroupViewController>();
  navigation->pushViewController(list, false);
  // Both conditions are needed: the size shows that the answer was taken in, the flag that no
  // further fetch is under way which could replace the rows again.
  ASSERT_TRUE(waitFor([&] { return list->m_arrData().size() == 2 && !list->isFetching(); }));
  waitForIdle();
  EXPECT_EQ(list->titleLabel()->text(), "我的群组");
  EXPECT_TRUE(sqliteADO::queryGroupWith("10621"));
  EXPECT_FALSE(sqliteADO::queryGroupWith("1062999"));
  ASSERT_TRUE(sqliteADO::queryGroupWith("1062" + a));
  EXPECT_EQ(sqliteADO::queryGroupWith("1062" + a)->m_strGroupName, "Family AB");

  // Search: case-blind; the list stays; over 100 characters is refused.
  ASSERT_TRUE(driver.typeText(list->searchTextField(), "ab"));
  ASSERT_TRUE(driver.tap(list->searchBtn()));
  ASSERT_EQ(list->m_searchArr().size(), 1u);
  EXPECT_EQ(list->m_searchArr()[0].m_strGroupName, "Family AB");
  // One character over the limit of 100. The search is refused before it runs, so the single
  // result of the previous search is still there afterwards.
  ASSERT_TRUE(driver.typeText(list->searchTextField(), std::string(101, 'a')));
  ASSERT_TRUE(driver.tap(list->searchBtn()));
  EXPECT_TRUE(hudShows("搜索文字不能大于100"));
  EXPECT_EQ(list->m_searchArr().size(), 1u);

  // A row opens the group's chat with the group's chat id.
  driver.advance(2);  // the tip goes
  ASSERT_TRUE(driver.typeText(list->searchTextField(), ""));  // the field clears as editing begins
  ASSERT_EQ(list->searchTextField()->text(), "");
  ASSERT_TRUE(driver.tap(list->searchBtn()));
  driver.advance(2);
  ASSERT_TRUE(driver.tapRow(list->tableView(), kit::IndexPath::forRow(0, 0)));
  auto chat = top<ChatMainViewController>();
  ASSERT_TRUE(chat);
  // The screen hands over the prefixed chat id, "1062" and the platform's group id, not the bare
  // id that the group commands use.
  EXPECT_EQ(chat->message().m_chatId, "1062" + a);
  EXPECT_EQ(chat->message().m_chatType, 1);
  // The chat takes the row's own record: the user's group, under its listed name.
  ASSERT_TRUE(chat->m_group());
  EXPECT_EQ(chat->m_group()->m_strGroupId, "1062" + a);
  EXPECT_EQ(chat->m_group()->m_strGroupName, "Family AB");
  EXPECT_TRUE(chat->m_group()->isSelfCreateGroup);

  // Renamed meanwhile (the editor stores the name): shown on return without a request.
  ADTIMGroup renamed;
  renamed.m_strGroupId = "1062" + a;
  renamed.m_strGroupName = "改过的名";
  // Writes only to the app's own store, as a finished rename would. The platform still has the old
  // name, so the new one on the screen can only have come from the store.
  ASSERT_TRUE(sqliteADO::updateGroupName(renamed));
  // Forgets the earlier fetches, so that the count of 0 below speaks for the return to the list
  // alone.
  platform.clearReceived();
  navigation->popViewController(false);
  driver.settle();
  EXPECT_EQ(list->m_arrData()[0].m_strGroupName, "改过的名");
  EXPECT_EQ(sent("findGroupList"), 0);

  // An accepted answer without a list: "无内容", and the stored groups stay.
  platform.registerCommand(standin::Service::Terminal, "findGroupList", [](const standin::CommandRequest&) {
    // Success codes but no "data": the screen has to treat this differently from a list with no
    // entries. It shows nothing, but must not take the answer as proof that the stored groups are
    // gone.
    return standin::Reply(kit::Json{{"ret", 0}, {"result", 1}});
  });
  list->dataFromServerForGroup();
  ASSERT_TRUE(hudShows("无内容"));
  ASSERT_TRUE(waitFor([&] { return !list->isFetching(); }));
  EXPECT_TRUE(list->m_arrData().empty());
  EXPECT_TRUE(sqliteADO::queryGroupWith("1062" + a));
  EXPECT_TRUE(sqliteADO::queryGroupWith("1062" + b));
  standin::installCommands(platform);
  // The next step waits for the same words, "无内容", so the present tip has to be gone or it would
  // be taken for the new one.
  driver.advance(2);

  // An empty list: the stored self-made groups go, the class group stays.
  platform.store().execute("DELETE FROM standin_temp_group_members");
  list->dataFromServerForGroup();
  ASSERT_TRUE(hudShows("无内容"));
  EXPECT_TRUE(list->m_arrData().empty());
  EXPECT_FALSE(sqliteADO::queryGroupWith("1062" + a));
  EXPECT_FALSE(sqliteADO::queryGroupWith("1062" + b));
  EXPECT_TRUE(sqliteADO::queryGroupWith("10621"));
  // SetUp clears the platform's tables only; the record in the app's own store is removed by hand
  // so that later tests do not find it.
  sqliteADO::deleteGroupWith("10621");
}

// Goes through the screens as a user would: the list, the create screen, the name editor, the
// member picker and back. The create screen stays on the stack and gathers the results of the
// other two in its GroupInfo, and nothing is made on the platform until the last button.
TEST_F(GroupsTest, CreatingAGroupFromTheListThroughTheEditorAndThePicker) {
  auto list = std::make_shared<MyGroupViewController>();
  navigation->pushViewController(list, false);
  // Both fetches (the appearance's and the automatic pull-down's) answered, the tips gone.
  EXPECT_TRUE(hudShows("无内容"));
  // Waiting for the second request matters: a late answer could otherwise bring up a tip or
  // rebuild the list after the test has moved on, and a tip still showing would take the tap on
  // the button.
  ASSERT_TRUE(waitFor([&] {
    return sent("findGroupList") == 2 && !list->isFetching() && kit::ProgressHUD::allHUDsForView(list->view()).empty();
  }));
  ASSERT_TRUE(driver.tap(list->m_rightBtn));  // "创建" on touch-down
  driver.settle();
  auto create = top<CreateGroupViewController>();
  ASSERT_TRUE(create);
  EXPECT_EQ(create->titleLabel()->text(), "创建群组");

  // The name through the editor.
  ASSERT_TRUE(driver.tapRow(create->tableView(), kit::IndexPath::forRow(0, 0)));
  auto editor = top<GroupNameDescViewController>();
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->inputStr, GroupNameDescViewController::kNamePlaceholder);
  ASSERT_TRUE(driver.typeText(editor->textView(), "三班 家长"));
  ASSERT_TRUE(driver.tap(editor->m_rightBtn));
  driver.settle();
  ASSERT_EQ(top<CreateGroupViewController>(), create);
  // The space typed in the middle is dropped: "三班 家长" comes back as "三班家长", and that is also the
  // name the platform gets.
  EXPECT_EQ(create->gi()->groupName, "三班家长");

  // The people: class 1 expanded loads its members without the user; the parent and
  // 赵老师 ticked.
  ASSERT_TRUE(driver.tapRow(create->tableView(), kit::IndexPath::forRow(4, 0)));
  auto picker = top<AddGroupMemberViewController>();
  ASSERT_TRUE(picker);
  ASSERT_TRUE(waitFor([&] { return !picker->classArr().empty(); }));
  waitForIdle();
  ASSERT_EQ(picker->classArr()[0].m_strClassId, "1");
  // Remembered so that the checks below count only the requests caused by expanding the class: one
  // for the first time, none for the second.
  const int asked = sent("getClassMembers");
  ASSERT_TRUE(groupsTapArrow(driver, *picker, 0));
  ASSERT_TRUE(waitFor([&] { return !picker->classArr()[0].m_arrMember.empty(); }));
  waitForIdle();
  EXPECT_EQ(sent("getClassMembers"), asked + 1);
  const auto& people = picker->classArr()[0].m_arrMember;
  // The user is not offered to himself; as creator he is added by the platform, as the three
  // members at the end show.
  EXPECT_TRUE(std::none_of(people.begin(), people.end(), [](const auto& p) { return p.m_strId == kTeacherId; }));
  // The people are found by id because their order in the answer is not fixed by the test; the
  // index then gives the row to tap.
  for (int i = 0; i < static_cast<int>(people.size()); ++i) {
    if (people[i].m_strId == kParentId || people[i].m_strId == m_third) {
      ASSERT_TRUE(groupsTapMember(driver, *picker, 0, i));
    }
  }
  // Collapsing and expanding again asks nothing.
  ASSERT_TRUE(driver.scrollTo(picker->tableView(), {0, 0}));
  // The first tap collapses the class and the second expands it again, this time from the members
  // already loaded.
  ASSERT_TRUE(groupsTapArrow(driver, *picker, 0));
  ASSERT_TRUE(groupsTapArrow(driver, *picker, 0));
  EXPECT_EQ(sent("getClassMembers"), asked + 1);
  ASSERT_TRUE(driver.tap(picker->m_rightBtn));
  driver.settle();
  ASSERT_EQ(top<CreateGroupViewController>(), create);
  // Counts the two ticked people only. The creator is not among them yet, so the platform ends
  // with three members where the screen says two.
  ASSERT_EQ(create->gi()->memNum, 2);

  // Made: the platform holds it with the creator; the list shows it with the answer's text.
  ASSERT_TRUE(driver.tapText("完成群组创建"));
  ASSERT_TRUE(waitFor([&] { return top<MyGroupViewController>() == list; }));
  ASSERT_EQ(groupIds().size(), 1u);
  const std::string id = groupIds()[0];
  EXPECT_EQ(group(id)->value("name", ""), "三班家长");
  auto expected = std::vector<std::string>{kTeacherId, kParentId, m_third};
  // Generated ids have no order known in advance, so the expected ids are sorted to match the
  // order in which members() returns them.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(members(id), expected);
  EXPECT_TRUE(hudShows("创建群组成功"));
  ASSERT_TRUE(waitFor([&] { return list->m_arrData().size() == 1; }));
  EXPECT_EQ(list->m_arrData()[0].m_strGroupId, "1062" + id);
}

// Runs the name editor's finish button through three outcomes and compares the tip, the log, the
// request count, both stored names and whether the editor closes. A last part does the same for
// the introduction, which has no copy in the group's local record to update.
TEST_F(GroupsTest, TheEditorsFinishOutcomesAgainstThePlatform) {
  const std::string id = standin::createTempGroup(platform.store(), kTeacherId, "旧名", "", {kParentId});
  ADTIMGroup stored;
  stored.m_strGroupId = "1062" + id;
  stored.m_strGroupName = "旧名";
  stored.isSelfCreateGroup = true;
  // Opens a new editor as the owner or as the member, with the app's stored name set back to "旧名".
  // The platform's name is not set back, so what one case changes there is seen by the next.
  auto open = [&](bool owner) {
    signIn(owner ? kTeacherId : kParentId, owner);
    sqliteADO::deleteGroupWith(stored.m_strGroupId);
    sqliteADO::saveGroupToDB(stored);
    navigation->popToRootViewController(false);
    auto info = std::make_shared<GroupInfo>();
    info->groupId = id;
    auto editor = std::make_shared<GroupNameDescViewController>(info);
    editor->inputStr = "旧名";
    editor->maxNum = "20";
    navigation->pushViewController(editor, false);
    driver.settle();
    return editor;
  };
  // An empty typed text means the name is left as it is, so neither a request nor a log line is
  // expected. A stack of 1 means the editor closed, 2 that it stayed open for another try.
  struct Case {
    const char* name;
    bool owner;
    std::string typed;
    std::string tip, platformName, localName;
    std::size_t stack;
  };
  // The order matters: "accepted" changes the name on the platform, and the two cases before it
  // expect the old one there.
  const Case cases[] = {
      {"unchanged", true, "", "处理成功", "旧名", "旧名", 1},
      {"refused", false, "新名", "只有群主可以操作", "旧名", "旧名", 2},
      {"accepted", true, "新名", "修改成功", "新名", "新名", 1},
  };
  kit::testing::LogLines answers("name change answer");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto editor = open(c.owner);
    platform.clearReceived();
    answers.clear();
    if (!c.typed.empty()) {
      ASSERT_TRUE(groupsRetype(driver, editor->textView(), c.typed));
    }
    ASSERT_TRUE(driver.tap(editor->m_rightBtn));
    EXPECT_TRUE(hudShows(c.tip));
    waitForIdle();
    // Each answer is logged with its words, never with the typed name.
    const std::vector<std::string> logged = answers.lines();
    // One line for each answer received; the unchanged name is finished without asking the
    // platform and so logs nothing.
    ASSERT_EQ(logged.size(), c.typed.empty() ? 0u : 1u);
    if (!c.typed.empty()) {
      EXPECT_NE(logged[0].find(c.tip), std::string::npos) << logged[0];
      EXPECT_EQ(logged[0].find(c.typed), std::string::npos) << logged[0];
    }
    EXPECT_EQ(sent("tempGroupModify"), c.typed.empty() ? 0 : 1);
    EXPECT_EQ(group(id)->value("name", ""), c.platformName);
    EXPECT_EQ(sqliteADO::queryGroupWith(stored.m_strGroupId)->m_strGroupName, c.localName);
    EXPECT_EQ(navigation->viewControllers().size(), c.stack);
    // Lets the tip run out, so that the next case does not find this one's text still on the
    // screen.
    driver.advance(3);
  }
  // The introduction leaves the local name alone.
  auto editor = open(true);
  // Set after the screen is already shown; the finish button then sends the introduction command
  // in place of the rename.
  editor->isDesc = true;
  ASSERT_TRUE(groupsRetype(driver, editor->textView(), "介绍"));
  ASSERT_TRUE(driver.tap(editor->m_rightBtn));
  ASSERT_TRUE(waitFor([&] { return group(id)->value("description", "") == "介绍"; }));
  waitForIdle();
  // The platform's name is "新名" since the accepted case, while open() stored "旧名" locally. That
  // the local name is still the old one shows that this path does not touch it.
  EXPECT_EQ(sqliteADO::queryGroupWith(stored.m_strGroupId)->m_strGroupName, "旧名");
}

// Adds a person to a group that already exists, once refused and once accepted, and follows the
// outcome to four places: the platform's members, the delegate, the navigation stack and the chat
// notice to the group. The chat bridge is started because the notice goes out through it.
TEST_F(GroupsTest, ThePickersFinishOnAnExistingGroupAcceptedOrRefused) {
  const std::string id = standin::createTempGroup(platform.store(), kTeacherId, "三班", "", {kParentId});
  IMServerManager& bridge = IMServerManager::sharedInstance();
  bridge.reset();
  // The kit's service address from this process's configuration: an earlier test's
  // kit reset leaves it empty.
  bridge.startCreateConnter();
  bridge.loginIM();  // takes the notice
  // The notices handed to the kit: still queued, or already answered when the
  // chat's connection came up meanwhile.
  struct Sent : im::WexImKitDelegate {
    std::size_t answered = 0;
    void completionSendMessage(const im::QuvMessagePtr&) override { ++answered; }
  };
  auto sent = std::make_shared<Sent>();
  im::QuvImKitInstance().addMessageListener(sent);
  // A notice moves from pending to answered when its report comes, so the sum stays the same
  // whether or not the connection is up: 1 + 0 before the report, 0 + 1 after it. Either number
  // alone would depend on timing.
  const auto handedToKit = [&sent] { return im::QuvImKitInstance().pendingPublishes() + sent->answered; };
  // Records each list handed back, so that both the number of calls and the content can be
  // checked.
  struct Listener : AddGroupMemberViewControllerDelegate {
    std::vector<GroupMemberList> heard;
    void AddGroup(const GroupMemberList& list) override { heard.push_back(list); }
  };
  // members is the platform's count afterwards, handedBack the number of delegate calls, stack the
  // screens left including home, and notices the messages newly handed to the kit.
  struct Case {
    const char* name;
    bool refuse;
    std::size_t members, handedBack, stack, notices;
    std::string tip;
  };
  // The refused case comes first: it leaves the two members in place, and the accepted case adds
  // one to them to reach 3.
  const Case cases[] = {
      {"refused", true, 2, 0, 2, 0, "稍后再试"},
      {"accepted", false, 3, 1, 1, 1, "添加成员成功"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.refuse) {
      platform.registerCommand(standin::Service::Terminal, "addOrDeleteTempGroupMembers",
                               [](const standin::CommandRequest&) {
                                 return standin::Reply(kit::Json{{"ret", 1}, {"result", 0}, {"msg", "稍后再试"}});
                               });
    } else {
      standin::installCommands(platform);
    }
    // Read afresh for each case, because the picker takes from this record who is already in the
    // group.
    auto info = std::make_shared<GroupInfo>(groups::groupFromDetail(post(groups::getTempGroupDetail(id)), id));
    auto listener = std::make_shared<Listener>();
    navigation->popToRootViewController(false);
    auto picker = std::make_shared<AddGroupMemberViewController>(info);
    picker->delegate = listener;
    navigation->pushViewController(picker, false);
    ASSERT_TRUE(waitFor([&] { return !picker->classArr().empty(); }));
    waitForIdle();
    ASSERT_TRUE(groupsTapArrow(driver, *picker, 0));  // loads the members
    ASSERT_TRUE(waitFor([&] { return !picker->classArr()[0].m_arrMember.empty(); }));
    waitForIdle();
    const auto& people = picker->classArr()[0].m_arrMember;
    for (int i = 0; i < static_cast<int>(people.size()); ++i) {
      if (people[i].m_strId == m_third) {
        ASSERT_TRUE(groupsTapMember(driver, *picker, 0, i));
      }
      // A present member is still listed but marked. He is not tapped here, yet he is part of the
      // list handed back, which is why that list has three entries and not one.
      if (people[i].m_strId == kParentId) {
        EXPECT_TRUE(people[i].isExistInGroup);
      }
    }
    // Taken just before the finish, so notices from the earlier case do not count towards this
    // one.
    const std::size_t publishes = handedToKit();
    ASSERT_TRUE(driver.tap(picker->m_rightBtn));
    EXPECT_TRUE(hudShows(c.tip));
    waitForIdle();
    EXPECT_EQ(members(id).size(), c.members);
    EXPECT_EQ(listener->heard.size(), c.handedBack);
    if (!listener->heard.empty()) {
      EXPECT_EQ(listener->heard[0].size(), 3u);  // the two members and 赵老师
    }
    EXPECT_EQ(navigation->viewControllers().size(), c.stack);
    // (An answer lowers the queue before its report reaches the main thread.)
    EXPECT_TRUE(waitFor([&] { return handedToKit() == publishes + c.notices; })) << handedToKit();
  }
  im::QuvImKitInstance().removeMessageListener(sent);
  bridge.reset();
}

// Uses the settings screen as a member and then as the owner, on a stack of home, list, chat and
// settings as a user would reach it. It covers what a member may not open, a dissolve push,
// leaving, a refused dissolve and an accepted one; the later parts reuse the list screen from the
// first.
TEST_F(GroupsTest, SettingsGateTheMemberLeaveAndDissolve) {
  const std::string id = standin::createTempGroup(platform.store(), kTeacherId, "三班", "说明", {kParentId, m_third});
  // The parent's settings screen, opened from a chat over the list.
  signIn(kParentId, false);
  ADTIMGroup stored;
  stored.m_strGroupId = "1062" + id;
  stored.m_strGroupName = "三班";
  stored.isSelfCreateGroup = true;
  sqliteADO::saveGroupToDB(stored);
  auto list = std::make_shared<MyGroupViewController>();
  navigation->pushViewController(list, false);
  waitForIdle();
  ADTChatMessage message;
  message.m_chatId = stored.m_strGroupId;
  message.m_chatType = 1;
  navigation->pushViewController(std::make_shared<ChatMainViewController>(message), false);
  auto settings = std::make_shared<CreateGroupViewController>();
  settings->groupId = id;
  navigation->pushViewController(settings, false);
  // isCreating is true until the group's detail has come in; only then do the title, the rows and
  // the rights have their final values.
  ASSERT_TRUE(waitFor([&] { return !settings->isCreating(); }));
  waitForIdle();
  EXPECT_EQ(settings->titleLabel()->text(), "群组设置");
  EXPECT_EQ(settings->gi()->groupDesc, "说明");
  auto& table = *settings->tableView();
  auto row = [&](int r) {
    return std::dynamic_pointer_cast<CreateGroupCell>(
        settings->cellForRowAtIndexPath(table, kit::IndexPath::forRow(r, 0)));
  };
  // Row 6 holds the button that leaves or dissolves, row 4 the members; rows 0 and 2 are the name
  // and the introduction. The words on the button depend on whether the user owns the group.
  EXPECT_EQ(row(6)->button()->currentTitle(), "退出群组");
  EXPECT_FALSE(row(4)->arrow());
  // The count includes the owner: the teacher, the parent and 赵老师.
  EXPECT_EQ(row(4)->countLabel()->text(), "3人");

  // A member opens no editor and no picker.
  for (int r : {0, 2, 4}) {
    ASSERT_TRUE(driver.tapRow(settings->tableView(), kit::IndexPath::forRow(r, 0)));
    EXPECT_TRUE(hudShows(r == 4 ? "没有添加成员的权限" : "没有修改的权限"));
    EXPECT_EQ(top<CreateGroupViewController>(), settings);
    // The name row and the introduction row refuse with the same words, so the first tip must go
    // before the second tap is judged.
    driver.advance(2);
  }

  // A dissolve push while the screen is open: back to the list with its text.
  kit::NotificationCenter::defaultCenter().post(groups::kDissolveNotification, nullptr, "群组已解散了");
  driver.settle();
  EXPECT_EQ(top<MyGroupViewController>(), list);
  EXPECT_TRUE(hudShows("群组已解散了"));
  waitForIdle();

  // Leaving: the platform drops the member, the local group and its messages go, and
  // the screen returns two below (the list).
  navigation->pushViewController(std::make_shared<ChatMainViewController>(message), false);
  // Only the notification was posted, and the group still exists on the platform with the parent
  // in it, so a new settings screen can load it as before.
  settings = std::make_shared<CreateGroupViewController>();
  settings->groupId = id;
  navigation->pushViewController(settings, false);
  ASSERT_TRUE(waitFor([&] { return !settings->isCreating(); }));
  waitForIdle();
  // Stored again right before the exit, so that finding no record afterwards is due to the exit
  // and not to an earlier step.
  sqliteADO::saveGroupToDB(stored);
  settings->exitGroup();
  // The chat below the settings is closed along with them, since its group is no longer the
  // user's. The comparison is with the very list screen pushed at the start.
  ASSERT_TRUE(waitFor([&] { return top<MyGroupViewController>() == list; }));
  EXPECT_TRUE(hudShows("已退出群组"));
  EXPECT_EQ(members(id), (std::vector<std::string>{kTeacherId, m_third}));
  EXPECT_FALSE(sqliteADO::queryGroupWith(stored.m_strGroupId));

  // The owner sees "解散群组" and the arrow; a refused exit deletes nothing.
  ASSERT_TRUE(waitFor([&] { return !list->isFetching(); }));  // the list's fetch on its return is in
  signIn(kTeacherId, true);
  sqliteADO::saveGroupToDB(stored);
  navigation->pushViewController(std::make_shared<ChatMainViewController>(message), false);
  settings = std::make_shared<CreateGroupViewController>();
  settings->groupId = id;
  navigation->pushViewController(settings, false);
  ASSERT_TRUE(waitFor([&] { return !settings->isCreating(); }));
  waitForIdle();
  EXPECT_EQ(row(6)->button()->currentTitle(), "解散群组");
  EXPECT_TRUE(row(4)->arrow());
  // Refuses the exit on the platform's side. The screen must stay open and the stored group must
  // remain, because the app deletes its record only after an accepted answer.
  platform.registerCommand(standin::Service::Terminal, "exitTempGroup", [](const standin::CommandRequest&) {
    return standin::Reply(kit::Json{{"ret", 1}, {"result", 0}, {"msg", "稍后再试"}});
  });
  settings->exitGroup();
  EXPECT_TRUE(hudShows("稍后再试"));
  EXPECT_EQ(top<CreateGroupViewController>(), settings);
  EXPECT_TRUE(sqliteADO::queryGroupWith(stored.m_strGroupId));
  standin::installCommands(platform);
  // The same screen tries again, so a refusal must also free the page for a new request. This time
  // the owner's exit removes the group itself.
  settings->exitGroup();
  ASSERT_TRUE(waitFor([&] { return top<MyGroupViewController>() == list; }));
  EXPECT_FALSE(group(id));
  EXPECT_FALSE(sqliteADO::queryGroupWith(stored.m_strGroupId));
}

// The settings' own load and its leave or dissolve show the waiting view that hides
// itself: the spinner goes after half a second while the answer is still out, and the
// page's one request at a time holds off a second tap meanwhile.
TEST_F(GroupsTest, TheSettingsWaitingViewsHideByThemselvesWhileTheirRequestsAreOut) {
  const std::string id = standin::createTempGroup(platform.store(), kTeacherId, "等待群", "说明", {kParentId});
  signIn(kTeacherId, true);
  // Counts the waiting views and tips on the screen's own view. The tests expect exactly one while
  // a request is fresh, then none.
  auto spinners = [](const std::shared_ptr<CreateGroupViewController>& screen) {
    return kit::ProgressHUD::allHUDsForView(screen->view()).size();
  };
  // Holds back requests of one command and lets the others through. The command is captured by
  // value because the filter is used long after this call has returned.
  auto holdOnly = [&](const std::string& command) {
    platform.holdRequests([command](const standin::ReceivedRequest& r) { return r.command == command; });
  };

  holdOnly("getTempGroupDetail");
  auto settings = std::make_shared<CreateGroupViewController>();
  settings->groupId = id;
  navigation->pushViewController(settings, false);
  ASSERT_TRUE(platform.waitForHeld(1));
  driver.settle();
  EXPECT_EQ(spinners(settings), 1u);
  // waitFor moves the clock on, and that alone makes the spinner go. The held count checked next
  // proves that the answer had no part in it.
  EXPECT_TRUE(waitFor([&] { return spinners(settings) == 0; }));
  EXPECT_EQ(platform.heldCount(), 1u);
  // With the spinner gone, the screen still knows that its group is not loaded; the flag follows
  // the answer and not the waiting view.
  EXPECT_TRUE(settings->isCreating());
  // The filter is lifted before the release, so that requests sent as a result of the answer are
  // not held in their turn.
  platform.holdRequests(nullptr);
  platform.releaseAllHeld();
  ASSERT_TRUE(waitFor([&] { return !settings->isCreating(); }));
  waitForIdle();
  EXPECT_EQ(settings->gi()->groupDesc, "说明");

  holdOnly("exitTempGroup");
  ASSERT_TRUE(driver.tapText("解散群组"));
  ASSERT_TRUE(platform.waitForHeld(1));
  driver.settle();
  EXPECT_EQ(spinners(settings), 1u);
  EXPECT_TRUE(waitFor([&] { return spinners(settings) == 0; }));
  // The page stays usable under the request; a second tap sends nothing more.
  ASSERT_TRUE(driver.tapText("解散群组"));
  // Gives a second request time to reach the platform, so that the count below would show it if
  // the tap had sent one.
  driver.advance(0.5);
  EXPECT_EQ(sent("exitTempGroup"), 1);
  platform.holdRequests(nullptr);
  platform.releaseAllHeld();
  ASSERT_TRUE(waitFor([&] { return !group(id); }));
  // No list or chat lies under the settings here, so the dissolve ends on the home screen at the
  // bottom of the stack.
  ASSERT_TRUE(waitFor([&] { return navigation->topViewController() == home; }));
  // Counted again after the release: the second tap was dropped, not kept and sent once the first
  // answer was in.
  EXPECT_EQ(sent("exitTempGroup"), 1);
}

// The group list, the name editor and the member picker show the base's waiting view:
// it goes after half a second while the answer is still out; the editor's second tap
// meanwhile sends nothing more.
TEST_F(GroupsTest, TheListEditorAndPickerWaitingViewsHideByThemselvesWhileTheirRequestsAreOut) {
  const std::string id = standin::createTempGroup(platform.store(), kTeacherId, "等待名", "", {kParentId});
  signIn(kTeacherId, true);
  // Takes the base type, since the three blocks below pass three different kinds of screen.
  auto spinners = [](const std::shared_ptr<kit::ViewController>& screen) {
    return kit::ProgressHUD::allHUDsForView(screen->view()).size();
  };
  auto holdOnly = [&](const std::string& command) {
    platform.holdRequests([command](const standin::ReceivedRequest& r) { return r.command == command; });
  };
  auto release = [&] {
    platform.holdRequests(nullptr);
    platform.releaseAllHeld();
  };

  {
    SCOPED_TRACE("group list");
    // Set before the screen is pushed, because the list asks for its groups as it appears and the
    // first request would otherwise be answered at once.
    holdOnly("findGroupList");
    auto list = std::make_shared<MyGroupViewController>();
    navigation->pushViewController(list, false);
    ASSERT_TRUE(platform.waitForHeld(1));
    driver.settle();
    EXPECT_EQ(spinners(list), 1u);
    EXPECT_TRUE(waitFor([&] { return spinners(list) == 0; }));
    // The fetch is still running although nothing on the screen shows it any more.
    EXPECT_TRUE(list->isFetching());
    release();
    ASSERT_TRUE(waitFor([&] { return !list->isFetching(); }));
    waitForIdle();
  }
  {
    SCOPED_TRACE("name editor");
    navigation->popToRootViewController(false);
    auto info = std::make_shared<GroupInfo>();
    info->groupId = id;
    auto editor = std::make_shared<GroupNameDescViewController>(info);
    editor->inputStr = "等待名";
    editor->maxNum = "20";
    navigation->pushViewController(editor, false);
    driver.settle();
    ASSERT_TRUE(groupsRetype(driver, editor->textView(), "新等待名"));
    // The counts of 1 below are then about this editor's finish alone.
    platform.clearReceived();
    holdOnly("tempGroupModify");
    ASSERT_TRUE(driver.tap(editor->m_rightBtn));
    ASSERT_TRUE(platform.waitForHeld(1));
    driver.settle();
    EXPECT_EQ(spinners(editor), 1u);
    EXPECT_TRUE(waitFor([&] { return spinners(editor) == 0; }));
    ASSERT_TRUE(driver.tap(editor->m_rightBtn));
    driver.advance(0.5);
    EXPECT_EQ(sent("tempGroupModify"), 1);
    release();
    // The new name on the platform shows that the first request was carried out after its release;
    // the count after it shows that the second tap left nothing behind.
    ASSERT_TRUE(waitFor([&] { return group(id)->value("name", "") == "新等待名"; }));
    waitForIdle();
    EXPECT_EQ(sent("tempGroupModify"), 1);
  }
  {
    SCOPED_TRACE("member picker");
    navigation->popToRootViewController(false);
    // The detail is fetched before the hold is set, so the picker starts with a complete record
    // and only its request for the classes is kept waiting.
    auto info = std::make_shared<GroupInfo>(groups::groupFromDetail(post(groups::getTempGroupDetail(id)), id));
    holdOnly("getClassOrgs");
    auto picker = std::make_shared<AddGroupMemberViewController>(info);
    navigation->pushViewController(picker, false);
    driver.settle();
    ASSERT_TRUE(waitFor([&] { return platform.heldCount() >= 1; }));
    EXPECT_EQ(spinners(picker), 1u);
    EXPECT_TRUE(waitFor([&] { return spinners(picker) == 0; }));
    // No class has arrived, so the spinner cannot have been removed by an answer. After the
    // release the classes fill in without a new spinner being needed.
    EXPECT_TRUE(picker->classArr().empty());
    release();
    ASSERT_TRUE(waitFor([&] { return !picker->classArr().empty(); }));
    waitForIdle();
  }
}

}  // namespace
}  // namespace hl::commands_test
