// The class-platform roll call end to end over loopback: 王老师 takes a roll call of
// 一年级一班 from the class page, reviews and sends it and finds it in the history with
// who came; the demo parent sees the child's flags only; the history pages through
// the stand-in's fourteen demo roll calls month by month; and what the stand-in
// refuses (a forged detail, ids from outside the class, a parent's class history).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "DeveloperScreens.h"
#include "attendance/HistoryRollcallViewController.h"
#include "attendance/RollCallViewController.h"
#include "attendance/RollcallReviewViewController.h"
#include "classes/TeacherClassDetailViewController.h"
#include "kit/sim/ScreenRegistry.h"
#include "kit/testing/RequestsInFlight.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/Application.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Window.h"
#include "standin/Directory.h"
#include "tests/PlatformCommandsSupport.h"

namespace hl::commands_test {
namespace {

class ClassRollCallTest : public PlatformCommandsTest {
 protected:
  void SetUp() override {
    PlatformCommandsTest::SetUp();
    auto& store = platform.store();
    m_lastRollCall = maxRollCall();
    // Five more families in 一年级一班, so that the grid has two rows.
    for (int i = 0; i < 5; ++i) {
      const std::string account = "1397770000" + std::to_string(i);
      auto user = standin::directory::userByAccount(store, account);
      std::string id = user ? user->value("userId", "") : std::string();
      if (id.empty()) {
        id = standin::directory::createUser(store, account, "X", standin::directory::kParentType,
                                            "家长" + std::to_string(i))
                 .value_or("");
      }
      store.execute(
          "INSERT OR IGNORE INTO standin_class_members (classroomId, userId, state, type, childName) VALUES ('1', ?, "
          "'joined', '3', ?)",
          {id, "同学" + std::to_string(i)});
      m_families.push_back(id);
    }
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
    if (m_window) m_window->setRootViewController(nullptr);
    m_navigation.reset();
    m_home.reset();
    kit::testing::finishRequestsInFlight();
    kit::RunLoop::main().drain();
    kit::Application::shared().reset();
    m_window.reset();
    auto& store = platform.store();
    store.execute("DELETE FROM standin_roll_calls WHERE id > ?", {m_lastRollCall});
    for (const std::string& id : m_families) {
      store.execute("DELETE FROM standin_class_members WHERE classroomId = '1' AND userId = ?", {id});
    }
    PlatformCommandsTest::TearDown();
  }

  long long maxRollCall() {
    auto rows = platform.store().query("SELECT COALESCE(MAX(id), 0) AS n FROM standin_roll_calls");
    return rows.empty() ? 0 : rows.front().value("n", 0LL);
  }

  // 一年级一班 as the class list of the signed-in user names it, with its members
  // stored as the teacher's class page stores them.
  ADTIMGroup storedClassGroup() {
    Calls classes = send([](auto& m, auto s, auto f) { m.getClassGroup(s, f); });
    ADTIMGroup group;
    for (const kit::Json& element : classes.answer.value("data", kit::Json::array())) {
      if (!element.is_object() || element.value("clazzName", "") != "一年级一班") continue;
      group.m_strGroupId = std::to_string(element.value("id", 0));
      group.m_strGroupName = "一年级一班";
      const kit::Json child = element.value("myChild", kit::Json::object());
      group.m_strChildId = child.value("childid", "");
      group.m_strChildName = child.value("childName", "");
      sqliteADO::clearContactTableWithGroupId(1);
      EXPECT_TRUE(sqliteADO::saveContactToDB(element["member"], 1));
      EXPECT_TRUE(sqliteADO::saveGroupToDB(group));
    }
    EXPECT_EQ(group.m_strGroupId, "1");
    return group;
  }

  template <class Screen>
  std::shared_ptr<Screen> top() const {
    return std::dynamic_pointer_cast<Screen>(m_navigation->topViewController());
  }

  bool tipShows(const std::string& text) {
    return m_driver.waitFor([&] {
      auto texts = m_driver.hudTexts();
      return std::find(texts.begin(), texts.end(), text) != texts.end();
    });
  }

  // The member buttons on screen that show a member, as the screen reads: row by
  // row, left to right (the view tree keeps reused rows in no such order).
  std::vector<std::shared_ptr<ChildSelectView>> shownMembers() const {
    std::vector<std::shared_ptr<ChildSelectView>> out;
    for (const auto& button : m_driver.findAllOf<ChildSelectView>()) {
      if (!button->isHidden() && button->m_contact) out.push_back(button);
    }
    auto place = [](const std::shared_ptr<ChildSelectView>& button) {
      const kit::Rect b = button->bounds();
      return button->convertToWindow({b.midX(), b.midY()});
    };
    std::stable_sort(out.begin(), out.end(), [&](const auto& x, const auto& y) {
      const kit::Point px = place(x), py = place(y);
      return px.y != py.y ? px.y < py.y : px.x < py.x;
    });
    return out;
  }

  std::shared_ptr<HistoryRollcallViewController> openHistory(const ADTIMGroup& group) {
    auto history = std::make_shared<HistoryRollcallViewController>(group);
    m_navigation->pushViewController(history, false);
    m_driver.settle();
    EXPECT_TRUE(m_driver.waitFor([&] { return history->page() > 0; }));
    m_driver.advance(1.5);
    return history;
  }

  std::shared_ptr<kit::Window> m_window;
  std::shared_ptr<kit::ViewController> m_home;
  std::shared_ptr<kit::NavigationController> m_navigation;
  kit::UIDriver m_driver;
  long long m_lastRollCall = 0;
  std::vector<std::string> m_families;
};

TEST_F(ClassRollCallTest, TheTeacherTakesARollCallReviewsItSendsItAndOpensItFromTheHistory) {
  const ADTIMGroup group = storedClassGroup();
  auto page = std::make_shared<TeacherClassDetailViewController>(group);
  m_navigation->pushViewController(page, false);
  m_driver.settle();
  page->onSelectBtn("点名学生");
  m_driver.advance(0.5);
  auto call = top<RollCallViewController>();
  ASSERT_NE(call, nullptr);
  // The class list's families (李明家长, the five new families, and the demo school's
  // 孙小明家长 once the demo data is in), each by the child's name; the class's
  // teachers (王老师, 赵老师) are no pupils and are not listed: rows of five, the last
  // holding the rest.
  const std::vector<ADTIMContacter> families = sqliteADO::queryAllContactFromDBWith("1");
  const std::size_t count = families.size();
  ASSERT_GE(count, 6u);
  for (const ADTIMContacter& member : families) {
    EXPECT_FALSE(member.m_strName.empty()) << member.m_strId;
    EXPECT_NE(member.m_strId, kTeacherId);
    EXPECT_NE(member.m_strType, "2") << member.m_strId;
  }
  ASSERT_EQ(call->students().size(), (count + 4) / 5);
  for (std::size_t row = 0; row < call->students().size(); ++row) {
    EXPECT_EQ(call->students()[row].size(), row + 1 < call->students().size() ? 5u : count - 5 * row);
  }
  auto members = shownMembers();
  ASSERT_EQ(members.size(), count);
  // In the order of the list, each under its name.
  for (std::size_t i = 0; i < members.size(); ++i) {
    EXPECT_EQ(members[i]->m_contact, call->students()[i / 5][i % 5]);
    EXPECT_FALSE(members[i]->m_name->text().empty()) << i;
  }

  // With none selected nothing is sent.
  platform.clearReceived();
  ASSERT_TRUE(m_driver.tap(call->tipView()->sendButton()));
  EXPECT_TRUE(tipShows(RollCallViewController::kNoneSelected));
  EXPECT_TRUE(platform.received().empty());
  m_driver.advance(1.5);

  // Three taps (the second member twice more: off, then on again).
  ASSERT_TRUE(m_driver.tap(members[1]));
  ASSERT_TRUE(m_driver.tap(members[3]));
  ASSERT_TRUE(m_driver.tap(members[3]));
  ASSERT_TRUE(m_driver.tap(members[3]));
  ASSERT_TRUE(m_driver.tap(members[5]));
  EXPECT_EQ(call->tipView()->m_num->text(), "3");
  EXPECT_FALSE(call->tipView()->m_num->isHidden());
  // All three off hides the number; on again shows "3".
  for (int i : {1, 3, 5}) ASSERT_TRUE(m_driver.tap(members[i]));
  EXPECT_TRUE(call->tipView()->m_num->isHidden());
  for (int i : {1, 3, 5}) ASSERT_TRUE(m_driver.tap(members[i]));
  EXPECT_EQ(call->tipView()->m_num->text(), "3");
  EXPECT_FALSE(call->tipView()->m_num->isHidden());
  const std::string a = members[1]->m_contact->m_strId, b = members[3]->m_contact->m_strId,
                    c = members[5]->m_contact->m_strId;

  // The review: three avatars, the others by name.
  ASSERT_TRUE(m_driver.tap(call->tipView()->checkButton()));
  m_driver.advance(0.5);
  auto review = top<RollcallReviewViewController>();
  ASSERT_NE(review, nullptr);
  EXPECT_EQ(shownMembers().size(), 3u);
  std::string absent;
  bool first = true;
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (i == 1 || i == 3 || i == 5) continue;
    absent += (first ? "" : ",") + members[i]->m_contact->m_strName;
    first = false;
  }
  EXPECT_EQ(review->absenceText(), absent);
  // No name of the absent is empty: no leading, doubled or trailing comma.
  const std::string& names = review->absenceText();
  EXPECT_FALSE(names.empty());
  EXPECT_NE(names.front(), ',');
  EXPECT_NE(names.back(), ',');
  EXPECT_EQ(names.find(",,"), std::string::npos) << names;
  EXPECT_EQ(review->absenceView()->namesView()->text(), review->absenceText());
  ASSERT_TRUE(m_driver.tapText(RollcallReviewViewController::kConfirm));
  m_driver.advance(0.5);
  ASSERT_EQ(top<RollCallViewController>(), call);

  // The send keeps the selection and stores the ids as sent.
  ASSERT_TRUE(m_driver.tap(call->tipView()->sendButton()));
  EXPECT_TRUE(tipShows(RollCallViewController::kSent));
  auto stored = platform.store().query("SELECT id, childids FROM standin_roll_calls WHERE id > ? ORDER BY id",
                                       {m_lastRollCall});
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].value("childids", ""), a + "," + b + "," + c + ",");
  EXPECT_EQ(call->tipView()->m_num->text(), "3");
  m_driver.advance(1.5);

  // The history: this month first, with the new flag (not everyone came).
  ASSERT_TRUE(m_driver.tap(call->tipView()->historyButton()));
  m_driver.settle();
  auto history = top<HistoryRollcallViewController>();
  ASSERT_NE(history, nullptr);
  ASSERT_TRUE(m_driver.waitFor([&] { return history->page() == 1; }));
  m_driver.advance(1.5);
  EXPECT_EQ(history->titleLabel()->text(), "历史点名");
  ASSERT_FALSE(history->m_arrHistoryData.empty());
  const std::string now = standin::directory::localNow();
  EXPECT_EQ(history->m_arrHistoryData[0].m_month, now.substr(0, 4) + now.substr(5, 2));
  std::shared_ptr<AbenseFlagView> flag;
  for (const auto& f : m_driver.findAllOf<AbenseFlagView>()) {
    if (!f->isHidden() && f->m_path.section == 0 && f->m_path.row == 0) flag = f;
  }
  ASSERT_NE(flag, nullptr);
  const std::string date = history->m_arrHistoryData[0].m_arrComment[0].value("date", "");
  EXPECT_EQ(flag->m_TimeLab->text(), std::to_string(std::stoi(date.substr(8, 2))) + "日 " + date.substr(11, 5));
  EXPECT_EQ(flag->m_flagImage, "teac_nofull");
  ASSERT_TRUE(m_driver.tap(flag->flagBgBtn));
  ASSERT_TRUE(m_driver.waitFor([&] { return top<RollcallReviewViewController>() != nullptr; }));
  auto detail = top<RollcallReviewViewController>();
  std::vector<std::string> came;
  for (const auto& row : detail->selectedRows()) {
    for (const auto& member : row) came.push_back(member->m_strId);
  }
  EXPECT_EQ(came, (std::vector<std::string>{a, b, c}));
  EXPECT_EQ(detail->m_title, history->m_arrHistoryData[0].m_month);
}

TEST_F(ClassRollCallTest, TheParentSeesTheChildsFlagsWhichIgnoreTapsAndCannotForgeADetail) {
  signIn(kParentId, false);
  const ADTIMGroup group = storedClassGroup();
  ASSERT_EQ(group.m_strChildName, "李明");
  // The stored group as the tab bar's "选择学员" hands it to the history (the frame's
  // test covers that choice).
  auto history = openHistory(group);
  ASSERT_EQ(history->page(), 1);
  EXPECT_EQ(history->titleLabel()->text(), "李明");
  std::vector<std::shared_ptr<AbenseFlagView>> flags;
  for (const auto& f : m_driver.findAllOf<AbenseFlagView>()) {
    if (!f->isHidden()) flags.push_back(f);
  }
  ASSERT_FALSE(flags.empty());
  for (const auto& f : flags) EXPECT_EQ(f->m_flagImage.rfind("parent_", 0), 0u) << f->m_flagImage;
  platform.clearReceived();
  ASSERT_TRUE(m_driver.tap(flags.front()->flagBgBtn));
  m_driver.advance(0.5);
  EXPECT_EQ(top<HistoryRollcallViewController>(), history);
  EXPECT_TRUE(platform.received().empty());

  // Through the command layer: no detail, no class history, no other child's history.
  auto rows = platform.store().query("SELECT id FROM standin_roll_calls ORDER BY id LIMIT 1");
  ASSERT_FALSE(rows.empty());
  const std::string kqid = std::to_string(rows.front().value("id", 0LL));
  EXPECT_EQ(send([&](auto& m, auto s, auto f) { m.getAbenseWithKaoqinId(kqid, s, f); }).ret(), 1);
  ASSERT_TRUE(LoginUserUtil::writeDictionaryToPlist(kit::Json{{"userId", kParentId}, {"type", 2}}));
  EXPECT_EQ(send([&](auto& m, auto s, auto f) { m.getAbenseWith(group, 1, 6, s, f); }).ret(), 1);
  ASSERT_TRUE(LoginUserUtil::writeDictionaryToPlist(kit::Json{{"userId", kParentId}, {"type", 1}}));
  ADTIMGroup other = group;
  other.m_strChildId = "999";
  EXPECT_EQ(send([&](auto& m, auto s, auto f) { m.getAbenseWith(other, 1, 6, s, f); }).ret(), 1);
}

// The developer menu's roll-call history right after a parent signed in, when the
// store holds only the tab bar's self-made groups: the class list is loaded first and
// the history is the child's in the child's class, under the child's name.
TEST_F(ClassRollCallTest, TheDeveloperMenusHistoryOfAParentIsTheChildsUnderTheChildsName) {
  signIn(kParentId, false);
  sqliteADO::clearContactTable();
  ADTIMGroup own;
  own.m_strGroupId = "10627";
  own.m_strGroupName = "家长群";
  own.isSelfCreateGroup = true;
  ASSERT_TRUE(sqliteADO::saveGroupToDB(own));
  kit::sim::ScreenRegistry::shared().clear();
  registerDeveloperScreens();
  auto history = std::dynamic_pointer_cast<HistoryRollcallViewController>(
      kit::sim::ScreenRegistry::shared().make("HistoryRollcallViewController"));
  kit::sim::ScreenRegistry::shared().clear();
  ASSERT_NE(history, nullptr);
  platform.clearReceived();
  m_navigation->pushViewController(history, false);
  m_driver.settle();
  ASSERT_TRUE(m_driver.waitFor([&] { return history->page() > 0; }));
  m_driver.advance(1.5);

  EXPECT_EQ(history->titleLabel()->text(), "李明");
  EXPECT_EQ(history->group().m_strGroupId, "1");
  std::vector<std::pair<std::string, std::string>> asked;
  for (const auto& r : platform.received()) {
    if (r.path == "/api/clazz/showKaoqin") asked.emplace_back(r.field("clazzid").value_or(""), r.field("childid").value_or(""));
  }
  EXPECT_EQ(asked, (std::vector<std::pair<std::string, std::string>>{{"1", "1"}}));
  ASSERT_FALSE(history->m_arrHistoryData.empty());
  int flags = 0;
  for (const auto& f : m_driver.findAllOf<AbenseFlagView>()) {
    if (f->isHidden()) continue;
    ++flags;
    EXPECT_EQ(f->m_flagImage.rfind("parent_", 0), 0u) << f->m_flagImage;
  }
  EXPECT_GT(flags, 0);
}

// The developer menu's roll call before any class page stored the class groups: it
// loads the class list, stores it and shows the first class's members, not an empty grid.
TEST_F(ClassRollCallTest, TheDeveloperMenusRollCallLoadsTheClassesItNeedsFirst) {
  sqliteADO::clearContactTable();
  for (const ADTIMGroup& group : sqliteADO::queryAllGroupFromDB()) sqliteADO::deleteGroupWith(group.m_strGroupId);
  ASSERT_TRUE(sqliteADO::queryAllGroupFromDB().empty());
  kit::sim::ScreenRegistry::shared().clear();
  registerDeveloperScreens();
  auto screen = kit::sim::ScreenRegistry::shared().make("RollCallViewController");
  kit::sim::ScreenRegistry::shared().clear();
  ASSERT_NE(screen, nullptr);
  m_navigation->pushViewController(screen, false);
  m_driver.settle();
  ASSERT_TRUE(m_driver.waitFor([&] { return top<RollCallViewController>() != nullptr; }));
  auto call = top<RollCallViewController>();
  EXPECT_EQ(call->group().m_strGroupId, "1");
  ASSERT_TRUE(m_driver.waitFor([&] { return !shownMembers().empty(); }));
  EXPECT_TRUE(m_driver.findByText("李明"));
  EXPECT_TRUE(m_driver.hudTexts().empty()) << "no spinner left";
}

TEST_F(ClassRollCallTest, TheHistoryPagesThroughTheDemoRollCallsMonthByMonth) {
  // Only the fourteen demo roll calls.
  platform.store().execute("DELETE FROM standin_roll_calls WHERE id > 14");
  ASSERT_EQ(platform.store().query("SELECT id FROM standin_roll_calls").size(), 14u);
  ADTIMGroup group;
  group.m_strGroupId = "1";
  auto history = openHistory(group);
  auto entries = [&] {
    std::vector<std::size_t> out;
    for (const auto& month : history->m_arrHistoryData) out.push_back(month.m_arrComment.size());
    return out;
  };
  auto months = [&] {
    std::vector<std::string> out;
    for (const auto& month : history->m_arrHistoryData) out.push_back(month.m_month);
    return out;
  };
  EXPECT_EQ(entries(), (std::vector<std::size_t>{5, 1}));
  // A finger pulls the list up at its foot.
  auto more = [&](int expectedPage) {
    ASSERT_TRUE(m_driver.pullUp(history->tableView()));
    // On the app's own handling of the answer, not on the stand-in having it.
    EXPECT_TRUE(kit::testing::finishRequestsInFlight());
    m_driver.advance(1.5);
    EXPECT_EQ(history->page(), expectedPage);
  };
  platform.clearReceived();
  more(2);
  EXPECT_EQ(entries(), (std::vector<std::size_t>{5, 5, 2}));
  auto sorted = months();
  std::sort(sorted.rbegin(), sorted.rend());
  EXPECT_EQ(months(), sorted);
  platform.clearReceived();
  more(3);
  EXPECT_EQ(entries(), (std::vector<std::size_t>{5, 5, 4}));
  // An empty page: the same page is asked again next time.
  platform.clearReceived();
  more(3);
  EXPECT_EQ(platform.received().at(0).field("p"), std::optional<std::string>("4"));
  platform.clearReceived();
  more(3);
  EXPECT_EQ(platform.received().at(0).field("p"), std::optional<std::string>("4"));
  EXPECT_EQ(entries(), (std::vector<std::size_t>{5, 5, 4}));
}

TEST_F(ClassRollCallTest, TheStandInTakesRollCallsOfClassMembersFromTheClassTeachersOnly) {
  EXPECT_EQ(send([](auto& m, auto s, auto f) { m.signinWith("1002,999999,", "1", s, f); }).msg(), "学员不在本班");
  EXPECT_EQ(send([](auto& m, auto s, auto f) { m.signinWith(",", "1", s, f); }).msg(), "参数错误");
  EXPECT_EQ(send([](auto& m, auto s, auto f) { m.signinWith("1002", "1", s, f); }).ret(), 0);
  signIn(kParentId, true);
  EXPECT_EQ(send([](auto& m, auto s, auto f) { m.signinWith("1002,", "1", s, f); }).msg(), "只有班级管理员可以操作");
  // A roll-call id is one value of the detail's query.
  signIn(kTeacherId, true);
  platform.clearReceived();
  EXPECT_EQ(send([](auto& m, auto s, auto f) { m.getAbenseWithKaoqinId("1&kqid=2", s, f); }).msg(), "参数错误");
  EXPECT_EQ(platform.received().at(0).field("kqid"), std::optional<std::string>("1&kqid=2"));
  EXPECT_EQ(send([](auto& m, auto s, auto f) { m.getAbenseWithKaoqinId("../1", s, f); }).msg(), "参数错误");
}

}  // namespace
}  // namespace hl::commands_test
