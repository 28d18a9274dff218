// The class screens' tables against the stand-in, signed in as 王老师 by session (no
// app launched): the profile's apply check, the result screen's paging, and the
// stand-in's class card and joined lists.
#include <gtest/gtest.h>


#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "classes/AddFriendInClassViewController.h"
#include "classes/NewClassDetailViewController.h"
#include "classes/SearchClassViewController.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TextView.h"
#include "kit/ui/Window.h"
#include "standin/Directory.h"
#include "standin/LoginAccounts.h"
#include "store/LoginUserUtil.h"
#include "store/StoreText.h"
#include "tests/CommandTableSupport.h"

namespace hl::catalogue_test {
namespace {

class ClassTablesTest : public CommandTableTest {
 protected:
  void SetUp() override {
    CommandTableTest::SetUp();
    kit::UserDefaults& defaults = kit::UserDefaults::standard();
    // An optional, so that a setting that was missing can be removed again and not left behind as
    // an empty text.
    savedUserType = defaults.stringForKey("userType");
    defaults.setString("userType", "1");
    // The class search's button is made for a teacher's login.
    loginTypeKey = "KEY_CURRENT_USER_TYPE_" + storetext::orNull(LoginUserUtil::accountOfCurrentLoginer());
    savedLoginType = defaults.stringForKey(loginTypeKey);
    defaults.setString(loginTypeKey, "1");
  }

  // The user type is the process's own setting: a later suite signs in afresh and must
  // find it as it was.
  void TearDown() override {
    kit::UserDefaults& defaults = kit::UserDefaults::standard();
    if (savedUserType) {
      defaults.setString("userType", *savedUserType);
    } else {
      defaults.removeObjectForKey("userType");
    }
    if (savedLoginType) {
      defaults.setString(loginTypeKey, *savedLoginType);
    } else {
      defaults.removeObjectForKey(loginTypeKey);
    }
    CommandTableTest::TearDown();
  }

  std::optional<std::string> savedUserType;
  std::string loginTypeKey;
  std::optional<std::string> savedLoginType;

  // A finger pulls the list up from its foot.
  static bool pullUp(kit::UIDriver& driver, const std::shared_ptr<kit::TableView>& table) { return driver.pullUp(table); }

  // `count` classes named after `prefix`, managed by a teacher of their own (the
  // sign-in of the other tests' accounts then fetches no more class lists); the
  // first one's id.
  std::string classesNamed(const std::string& prefix, int count) {
    // Can be called again for the same prefix: the manager and the classes are made only if they
    // aren't there yet, and a class found by its name is used as it is. For "翻页九班" and 9 the names
    // run from 翻页九班0 to 翻页九班8. A count of 0 gives an empty id.
    auto& store = platform.store();
    constexpr const char* kManagerAccount = "13900000471";  // an account no other suite uses
    if (!standin::directory::userByAccount(store, kManagerAccount)) {
      standin::directory::createUser(store, kManagerAccount, "-", standin::directory::kTeacherType, "表格老师");
    }
    const std::string manager = standin::directory::userByAccount(store, kManagerAccount)->value("userId", "");
    std::string first;
    for (int i = 0; i < count; ++i) {
      const std::string name = prefix + std::to_string(i);
      auto rows = store.query("SELECT id FROM standin_classrooms WHERE name = ?", {name});
      const std::string id = rows.empty() ? standin::directory::createClassroom(store, manager, name, "1", "")
                                          : standin::directory::text(rows.front(), "id");
      if (first.empty()) first = id;
    }
    return first;
  }

  // Counts since the requests were last cleared, so callers take the number before an action and
  // check the difference.
  int received(const std::string& command) {
    int count = 0;
    for (const auto& r : platform.received()) count += r.command == command ? 1 : 0;
    return count;
  }

  // Runs the loop until no request is left waiting (each answer may send another).
  void settle(kit::UIDriver& driver) {
    // The condition is never true, so each round runs its full 0.05 seconds, one second in all.
    for (int i = 0; i < 20; ++i) driver.runUntil([] { return false; }, 0.05);
  }
};

TEST_F(ClassTablesTest, TheApplyMessageIsCheckedWithoutItsSpacesAndSentAsTyped) {
  const std::string classId = classesNamed("申请检查班", 1);
  // What is typed, and whether it may be sent. Without its spaces the message must have 1 to 12
  // UTF-16 units: "a b c" counts as 3, spaces alone as 0, and an emoji as 2, so six emoji just fit
  // and one more letter is too much.
  struct Case {
    std::string typed;
    bool sent;
  };
  const Case cases[] = {
      {"", false},
      {"   ", false},
      {"一二三四五六七八九十一二", true},      // 12
      {"一二三四五六七八九十一二三", false},  // 13
      {"a b c", true},
      {"😀😀😀😀😀😀", true},    // 6 emoji: 12 UTF-16 units
      {"😀😀😀😀😀😀a", false},  // 13
  };
  kit::UIDriver driver;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.typed);
    // A case that was sent leaves an application behind. It is removed so that the next case
    // starts as a non-member, which is the state in which the apply button is used.
    platform.store().execute("DELETE FROM standin_class_members WHERE classroomId = ? AND userId = ?",
                             {classId, kUserId});
    const int appliesBefore = received("applyJoinClassroom");
    auto window = std::make_shared<kit::Window>(kit::Screen::mainBounds());
    auto profile = std::make_shared<NewClassDetailViewController>();
    profile->setClassID(classId);
    auto navigation = std::make_shared<kit::NavigationController>(profile);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    driver.settle();
    // The class card has to arrive first, since the membership state checked below comes with it.
    ASSERT_TRUE(driver.runUntil([&] { return profile->dto() != nullptr; }, 10));
    settle(driver);
    driver.advance(1.5);  // the waiting view goes
    ASSERT_EQ(profile->isJoinedClassNow(), NewClassDetailViewController::kNotMember);
    ASSERT_TRUE(driver.tap(profile->applyButton()));
    auto panel = profile->reasonView();
    ASSERT_FALSE(panel->isHidden());
    ASSERT_TRUE(driver.typeText(panel->reasonContentTextView(), k.typed));
    ASSERT_TRUE(driver.tap(panel->sureBtn()));
    // Read straight after the tap: the panel closes for a message that is sent and stays open for
    // one that is turned down.
    EXPECT_EQ(profile->reasonView()->isHidden(), k.sent);
    if (k.sent) {
      // Once the application is stored the user is neither a stranger to the class nor a member of
      // it.
      ASSERT_TRUE(driver.runUntil(
          [&] { return profile->isJoinedClassNow() == NewClassDetailViewController::kNeither; }, 10));
      auto rows = platform.store().query(
          "SELECT applyReason, type FROM standin_class_members WHERE classroomId = ? AND userId = ?",
          {classId, kUserId});
      ASSERT_EQ(rows.size(), 1u);
      // The spaces are left out only for counting. The server gets "a b c" with them.
      EXPECT_EQ(rows.front().value("applyReason", ""), k.typed);
      EXPECT_EQ(rows.front().value("type", ""), "1");
    } else {
      // Nothing changes on screen to wait for, so the loop is given a second before the count is
      // compared.
      settle(driver);
      EXPECT_EQ(received("applyJoinClassroom"), appliesBefore);
    }
    // Lets go of this case's screens before the next case builds its own.
    window->setRootViewController(nullptr);
  }
}

TEST_F(ClassTablesTest, ResultPagesFollowTheLastClassUntilAShortPage) {
  struct Case {
    const char* prefix;
    int classes;
    int requests;  // the search and the pages
  };
  // A page holds 10 classes, and a page with fewer ends the list. 9 classes are a short first
  // page, so 1 request. 10 fill the first page, and only an empty second one shows the end, so 2.
  // 20 need two full pages and an empty one, so 3.
  const Case cases[] = {{"翻页九班", 9, 1}, {"翻页十班", 10, 2}, {"翻页二十班", 20, 3}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.prefix);
    classesNamed(k.prefix, k.classes);
    const int searchesBefore = received("findClassroomByCnoAndName");
    auto window = std::make_shared<kit::Window>(kit::Screen::mainBounds());
    auto find = std::make_shared<SearchClassViewController>();
    auto navigation = std::make_shared<kit::NavigationController>(find);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    kit::UIDriver driver;
    driver.settle();
    ASSERT_TRUE(driver.typeText(find->searchTextField(), k.prefix));
    ASSERT_TRUE(driver.tap(find->searchBtn()));
    ASSERT_TRUE(driver.runUntil(
        [&] {
          return std::dynamic_pointer_cast<ClassSearchResultViewController>(navigation->topViewController()) != nullptr;
        },
        10));
    auto results = std::dynamic_pointer_cast<ClassSearchResultViewController>(navigation->topViewController());
    driver.advance(0.5);
    settle(driver);
    driver.advance(1.5);  // the waiting view goes
    // The footer asks as long as it is there.
    for (int pull = 0; pull < 5 && !results->reachedEnd(); ++pull) {
      const int before = received("findClassroomByCnoAndName");
      ASSERT_TRUE(pullUp(driver, results->tableView()));
      // One pull must cause one request. The next pull waits until this one's answer has been
      // taken in.
      ASSERT_TRUE(driver.runUntil([&] { return received("findClassroomByCnoAndName") == before + 1; }, 10));
      settle(driver);
    }
    EXPECT_TRUE(results->reachedEnd());
    EXPECT_EQ(received("findClassroomByCnoAndName") - searchesBefore, k.requests);
    EXPECT_EQ(results->searchResultList()->size(), static_cast<std::size_t>(k.classes));
    // Pointers are compared: the result screen adds its pages to the search screen's own list, so
    // a change to one is seen in the other.
    EXPECT_EQ(results->searchResultList(), find->searchResult());  // the same array
    EXPECT_EQ(results->numberOfRowsInSection(*results->tableView(), 0), k.classes);
    // The pages came in order, each after the last class of the one before.
    for (std::size_t i = 1; i < results->searchResultList()->size(); ++i) {
      // Compared as numbers, since as text "10" would come before "9". Strictly rising ids also
      // rule out a class listed twice where two pages meet.
      EXPECT_LT(std::stoll((*results->searchResultList())[i - 1].classroomIDStr.value_or("0")),
                std::stoll((*results->searchResultList())[i].classroomIDStr.value_or("0")));
    }
    driver.advance(1.5);
    // A further pull at the end must leave the number of requests as it was.
    ASSERT_TRUE(pullUp(driver, results->tableView()));
    settle(driver);
    EXPECT_EQ(received("findClassroomByCnoAndName") - searchesBefore, k.requests);
    window->setRootViewController(nullptr);
  }
}

TEST_F(ClassTablesTest, TheStandinsClassCardAndJoinedListsCarryWhatTheRecordsRead) {
  Calls joinedLists;
  HttpConnctionManager::sharedInstance().getJoinedClassroomList(joinedLists.success(), joinedLists.failure());
  ASSERT_TRUE(wait(joinedLists));
  ASSERT_TRUE(joinedLists.answer["data"].is_array());
  ASSERT_TRUE(joinedLists.answer["data2"].is_array());
  // The answer has two lists: `data` has the classes that the user manages, `data2` those managed
  // by others.
  for (const kit::Json& row : joinedLists.answer["data"]) EXPECT_EQ(row.value("managerId", ""), kUserId);
  for (const kit::Json& row : joinedLists.answer["data2"]) EXPECT_NE(row.value("managerId", ""), kUserId);

  Calls card;
  HttpConnctionManager::sharedInstance().findClassroomByClassId("1", card.success(), card.failure());
  ASSERT_TRUE(wait(card));
  const kit::Json& data = card.answer["data"];
  // Only the presence of these keys is checked here; a few values follow below.
  for (const char* key : {"classroomName", "classroom_popId", "change_teacherID", "change_teacherName", "description",
                          "isAuto", "isJoin", "mycard", "redion", "schoolName", "waitapplynum", "memCount",
                          "classNumber", "memberInfoList"}) {
    EXPECT_TRUE(data.contains(key)) << key;
  }
  EXPECT_EQ(data.value("isJoin", ""), "1");
  EXPECT_EQ(data.value("classroom_popId", ""), "100001");
  EXPECT_EQ(data.value("change_teacherID", ""), kUserId);
  ASSERT_FALSE(data["memberInfoList"].empty());
  for (const char* key : {"avatar", "isSelector", "nickName", "userId", "userRole"}) {
    EXPECT_TRUE(data["memberInfoList"][0].contains(key)) << key;
  }
  // memCount is sent as text, so the list's size is turned into text to compare them.
  EXPECT_EQ(std::to_string(data["memberInfoList"].size()), data.value("memCount", ""));
}

}  // namespace
}  // namespace hl::catalogue_test

namespace hl::catalogue_test {
namespace {

TEST_F(ClassTablesTest, TheMemberRemovalAsksThenRemovesAndReloads) {
  auto& store = platform.store();
  constexpr const char* kMemberAccount = "13900000079";
  if (!standin::directory::userByAccount(store, kMemberAccount)) {
    standin::directory::createUser(store, kMemberAccount, "-", standin::directory::kParentType, "移除家长");
  }
  const std::string member = standin::directory::userByAccount(store, kMemberAccount)->value("userId", "");
  // REPLACE puts the member back as joined even if an earlier run left a row in another state.
  store.execute(
      "INSERT OR REPLACE INTO standin_class_members (classroomId, userId, state, type) VALUES ('1', ?, 'joined', '3')",
      {member});

  auto card = std::make_shared<ClassDetailListDTO>();
  // The class id is all the member list is given. It fetches the members itself.
  card->encodeFromDictionary({{"classroomId", "1"}});
  kit::UIDriver driver;
  auto window = std::make_shared<kit::Window>(kit::Screen::mainBounds());
  std::shared_ptr<AddFriendInClassViewController> members;
  std::shared_ptr<kit::NavigationController> navigation;
  // The member list shown; it asks for its members as it loads.
  const auto open = [&] {
    members = std::make_shared<AddFriendInClassViewController>();
    members->setDto(card);
    navigation = std::make_shared<kit::NavigationController>(members);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    driver.settle();
    ASSERT_TRUE(driver.runUntil([&] { return !members->tableView()->_header()->isRefreshing(); }, 10));
    settle(driver);
    driver.advance(1.5);  // the waiting view goes
  };
  // The member's place in the list as now loaded, or nothing once the member is gone. It is looked
  // up each time, because a reload may change it.
  const auto row = [&]() -> std::optional<int> {
    for (std::size_t i = 0; i < members->addFriendList().size(); ++i) {
      if (members->addFriendList()[i].friendUserId == member) return static_cast<int>(i);
    }
    return std::nullopt;
  };
  open();
  ASSERT_TRUE(row().has_value());

  // A member's row offers nothing that removes the member: a tap where a row's
  // button would stand opens the member's profile.
  {
    auto table = members->tableView();
    const kit::IndexPath path = kit::IndexPath::forRow(*row(), 0);
    table->layoutIfNeeded();
    // The row's top, kept between 0 and the list's last possible offset, so that a row near the
    // end doesn't ask for a scroll that can't be reached.
    ASSERT_TRUE(driver.scrollTo(table, {0, std::clamp(table->rectForRowAtIndexPath(path).minY(), 0.0,
                                                       std::max(0.0, table->maximumContentOffset().y))}));
    auto cell = table->cellForRowAtIndexPath(path);
    ASSERT_TRUE(cell);
    // 42 points in from the right edge and 31 down, where a button would be.
    ASSERT_TRUE(driver.tapAt(cell, kit::Point{cell->bounds().width() - 42, 31}));
    // Slightly longer than the screen change, so that the profile is on top when it is checked.
    driver.advance(kit::ViewController::kTransitionDuration + 0.1);
    EXPECT_TRUE(driver.alerts().empty());
    EXPECT_NE(navigation->topViewController(), members);
    settle(driver);
  }

  // The removal that the screen holds, started as a row's button would start it (no
  // member row shows one): "取消" removes nothing; "确定" removes the member and the
  // list loads again.
  open();
  ASSERT_TRUE(row().has_value());
  // Needed only because the call takes a button; it is on no screen.
  kit::Button sender;
  // The order matters: "取消" has to come first, while there is still a member to keep.
  for (const char* answer : {"取消", "确定"}) {
    SCOPED_TRACE(answer);
    members->cellBtnActionAddFriendTableViewCellDelegate(sender, member);
    // The id is held from the moment of asking, before either answer is given.
    EXPECT_EQ(members->deleteMemberID(), member);
    auto alert = driver.topAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "删除班级成员列表");
    EXPECT_EQ(alert->message(), "是否确定删除该成员");
    ASSERT_TRUE(driver.tapAlertButton(answer));
    if (std::string(answer) == "取消") {
      // Time for a removal that shouldn't happen to reach the server.
      settle(driver);
      EXPECT_EQ(standin::directory::memberState(store, "1", member), "joined");
    }
  }
  // The row disappears only when the list has been loaded again, so this waits for the removal and
  // for the reload after it.
  ASSERT_TRUE(driver.runUntil([&] { return !row().has_value(); }, 10));
  // An empty state means that the server has no membership for this user any more.
  EXPECT_EQ(standin::directory::memberState(store, "1", member), "");
  settle(driver);
  window->setRootViewController(nullptr);
}

}  // namespace
}  // namespace hl::catalogue_test
