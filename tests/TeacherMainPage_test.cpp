// The teacher class page against the stand-in platform: its rows come from the
// class server's class list, which also refills the local class groups and members;
// a refused answer leaves the stored classes alone; the rows and the bar's buttons
// open their screens; the page hears new messages only while on screen.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "PlatformCommandsSupport.h"
#include "app/SettingViewController.h"
#include "app/TeacherMainTableViewCell.h"
#include "app/TeacherMainViewController.h"
#include "chat/SelectContactToChatViewController.h"
#include "chat/ADTChatMessage.h"
#include "chat/IMServerManager.h"
#include "classes/CreateClassViewController.h"
#include "classes/TeacherClassDetailViewController.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/testing/UIDriver.h"
#include "kit/testing/UnderFinger.h"
#include "kit/ui/Application.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Window.h"
#include "standin/ClassCommands.h"
#include "standin/Directory.h"

namespace hl {
namespace {

using commands_test::PlatformCommandsTest;

class TeacherMainPageTest : public PlatformCommandsTest {
 protected:
  void SetUp() override {
    PlatformCommandsTest::SetUp();
    standin::installClassCommands(platform);  // other fixtures replace the class list
    // The store outlives each test: start without the classes and chats of the last.
    sqliteADO::clearContactTable();
    for (const char* chat : {"1002", "1062_5"}) sqliteADO::deleteAllMessagesWith(chat);
    kit::Application::shared().reset();
    IMServerManager::sharedInstance().setIMDelegate({});
    window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
  }
  void TearDown() override {
    standin::installClassCommands(platform);  // the stand-in's own handlers again
    IMServerManager::sharedInstance().setIMDelegate({});
    kit::Application::shared().reset();
    PlatformCommandsTest::TearDown();
  }

  // Shows a new page at the root of a navigation controller and waits until the
  // answer to its first fetch has been taken in (by default: rows are there).
  void open(std::function<bool()> answered = {}) {
    page = std::make_shared<TeacherMainViewController>();
    navigation = std::make_shared<kit::NavigationController>(page);
    navigation->setNavigationBarHidden(true);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    driver.settle();
    if (!answered) answered = [&] { return !page->m_arrClassGroup.empty(); };
    ASSERT_TRUE(driver.runUntil(answered, 10.0));
  }
  // Ends the refresh animation (it stays one second after an answer).
  void endRefresh() { driver.advance(TeacherMainViewController::kEndRefreshDelay); }
  bool refreshing() { return page->tableView()->_header()->isRefreshing(); }

  // How many classes the stand-in lists for the user.
  std::size_t classesOf(const std::string& userId) {
    return platform.store()
        .query("SELECT classroomId FROM standin_class_members WHERE userId = ? AND state IN ('joined', 'waiting')",
               {userId})
        .size();
  }
  int fetches() {
    int n = 0;
    for (const auto& r : platform.received()) {
      if (r.path == "/api/clazz/list" && r.outcome == standin::Outcome::Answered) ++n;
    }
    return n;
  }
  std::shared_ptr<TeacherMainTableViewCell> cell(int row) {
    return std::dynamic_pointer_cast<TeacherMainTableViewCell>(
        page->tableView()->cellForRowAtIndexPath(kit::IndexPath{0, row}));
  }
  static ADTIMGroup storedGroup(const std::string& id, const std::string& name) {
    ADTIMGroup g;
    g.m_strGroupId = id;
    g.m_strGroupName = name;
    return g;
  }

  std::shared_ptr<kit::Window> window;
  std::shared_ptr<kit::NavigationController> navigation;
  std::shared_ptr<TeacherMainViewController> page;
  kit::UIDriver driver;
};

TEST_F(TeacherMainPageTest, ATeacherSeesOneRowPerClassAndTheStoreIsRefilled) {
  ASSERT_TRUE(sqliteADO::saveGroupToDB(storedGroup("999", "旧班级")));
  // An unread chat with a parent of the class.
  ADTChatMessage unread;
  unread.m_idInDB = "1";
  unread.m_chatId = "1002";
  unread.m_groupId = "1";
  unread.m_messageStatus = ADTChatMessage::kStatusUnread;
  unread.m_contentType = ADTChatMessage::kContentText;
  ASSERT_TRUE(sqliteADO::insertMessage(unread));

  open();
  const standin::ReceivedRequest sent = platform.received().front();
  EXPECT_EQ(sent.query, (kit::net::FormPairs{{"token", session.imToken}, {"role", "2"}}));
  EXPECT_TRUE(refreshing());
  endRefresh();
  EXPECT_FALSE(refreshing());

  EXPECT_EQ(page->titleLabel()->text(), TeacherMainViewController::kTitle);
  // One row per class of the user on the stand-in (earlier tests may have added
  // classes); the demo class comes first.
  const std::size_t classes = classesOf(kTeacherId);
  ASSERT_EQ(page->m_arrClassGroup.size(), classes);
  const ADTIMGroup& group = page->m_arrClassGroup[0];
  EXPECT_EQ(group.m_strGroupId, "1");
  EXPECT_EQ(group.m_strGroupName, "一年级一班");
  EXPECT_EQ(group.m_strClassDesc, "示范班级");
  EXPECT_EQ(group.m_strState, "1");
  EXPECT_EQ(group.m_strCreaterId, "1001");
  EXPECT_EQ(group.m_strCreaterName, "王老师");
  EXPECT_EQ(group.m_strChildPicture.rfind(HttpConnctionManager::sharedInstance().classServerAddress(), 0), 0u);
  // The stale class went; the members came with the class.
  EXPECT_EQ(sqliteADO::queryAllGroupFromDB().size(), classes);
  EXPECT_FALSE(sqliteADO::queryGroupWith("999").has_value());
  bool parentStored = false;
  for (const ADTIMContacter& member : sqliteADO::queryAllContactFromDBWith("1")) {
    if (member.m_strId == "1002") parentStored = member.m_strName == "李明" && member.m_strChildId == "1";
  }
  EXPECT_TRUE(parentStored);

  ASSERT_EQ(page->tableView()->numberOfRowsInSection(0), static_cast<int>(classes));
  auto row = cell(0);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->name()->text(), "一年级一班");
  EXPECT_EQ(row->name()->frame(), kit::Rect(70, 25, 200, 20));
  EXPECT_TRUE(row->className()->isHidden());
  EXPECT_FALSE(row->numBg()->isHidden());
  EXPECT_EQ(row->num()->text(), "1");
  EXPECT_NE(page->createClassBtn(), nullptr);
}

TEST_F(TeacherMainPageTest, AParentSeesTheChildOverTheClassAndAClassUnderReview) {
  // A second class where the parent's application still waits.
  const std::string second = standin::directory::createClassroom(platform.store(), "1001", "二年级二班", "1", "");
  platform.store().execute(
      "INSERT INTO standin_class_members (classroomId, userId, state, type, childName) VALUES (?, '1002', "
      "'waiting', '3', '李明')",
      {second});
  signIn(kParentId, false);

  open();
  endRefresh();
  ASSERT_EQ(page->tableView()->numberOfRowsInSection(0), static_cast<int>(classesOf(kParentId)));
  // The rows of the demo class (first) and of the new class (last) as drawn.
  auto drawn = [&](const std::string& groupId) {
    auto row = std::make_shared<TeacherMainTableViewCell>();
    for (const ADTIMGroup& g : page->m_arrClassGroup) {
      if (g.m_strGroupId == groupId) row->setCellData(g);
    }
    return row;
  };
  auto joined = cell(0);
  ASSERT_NE(joined, nullptr);
  EXPECT_EQ(page->m_arrClassGroup[0].m_strGroupId, "1");
  auto waiting = drawn(second);
  EXPECT_EQ(joined->name()->text(), "李明");
  EXPECT_EQ(joined->name()->frame(), kit::Rect(70, 15, 200, 20));
  EXPECT_EQ(joined->className()->text(), "一年级一班");
  EXPECT_EQ(joined->className()->frame(), kit::Rect(70, 40, 200, 20));
  EXPECT_FALSE(joined->className()->isHidden());
  EXPECT_TRUE(joined->numBg()->isHidden());  // nothing unread

  EXPECT_EQ(waiting->name()->text(), "李明");
  EXPECT_EQ(waiting->className()->text(), "未审核 二年级二班");
  const kit::AttributedString shown = waiting->className()->attributedText();
  EXPECT_EQ(shown.attributesAt(0).foregroundColor, kit::Color::rgba(1, 0, 0));
  EXPECT_EQ(shown.attributesAt(2).foregroundColor, kit::Color::rgba(1, 0, 0));
  EXPECT_NE(shown.attributesAt(3).foregroundColor, kit::Color::rgba(1, 0, 0));
  // Only teachers get the class button.
  EXPECT_EQ(page->createClassBtn(), nullptr);
}

TEST_F(TeacherMainPageTest, ARefusedListKeepsTheStoredClassesAndShowsTheMessage) {
  ASSERT_TRUE(sqliteADO::saveGroupToDB(storedGroup("999", "旧班级")));
  platform.registerCommand(standin::Service::ClassServer, "/api/clazz/list", [](const standin::CommandRequest&) {
    return standin::Reply(kit::Json{{"ret", 1}, {"result", 0}, {"msg", "班级服务维护中"}});
  });
  open([&] {
    for (const auto& text : driver.hudTexts()) {
      if (text == "班级服务维护中") return true;
    }
    return false;
  });
  endRefresh();
  EXPECT_FALSE(refreshing());
  EXPECT_TRUE(page->m_arrClassGroup.empty());
  ASSERT_EQ(sqliteADO::queryAllGroupFromDB().size(), 1u);
  EXPECT_EQ(sqliteADO::queryAllGroupFromDB()[0].m_strGroupId, "999");
}

TEST_F(TeacherMainPageTest, ARowAndTheBarButtonsOpenTheirScreens) {
  open();
  endRefresh();

  ASSERT_TRUE(driver.tapRow(page->tableView(), kit::IndexPath{0, 0}));
  driver.advance(1.0);
  auto detail = std::dynamic_pointer_cast<TeacherClassDetailViewController>(navigation->topViewController());
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(detail->classData(), page->m_arrClassGroup[0]);
  // The class page is left by its back arrow; the list itself, the root of its stack,
  // has none (its bar holds the create and settings buttons).
  EXPECT_TRUE(page->backBtn()->isHidden());
  ASSERT_TRUE(driver.tap(detail->backBtn())) << kit::testing::underFinger(detail->backBtn());
  driver.advance(1.0);
  EXPECT_EQ(navigation->topViewController(), page);
  driver.advance(TeacherMainViewController::kEndRefreshDelay);  // the page fetched again on its return

  ASSERT_TRUE(driver.tap(page->createClassBtn()));
  driver.advance(1.0);
  auto form = std::dynamic_pointer_cast<CreateClassViewController>(navigation->topViewController());
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->delegate().get(), static_cast<CreateClassViewControllerDelegate*>(page.get()));
  EXPECT_NE(driver.findByText(CreateClassViewController::kCreateTitle), nullptr);
  navigation->popViewController(false);
  driver.advance(TeacherMainViewController::kEndRefreshDelay);

  ASSERT_TRUE(driver.tap(page->m_rightBtn));
  driver.advance(1.0);
  EXPECT_NE(std::dynamic_pointer_cast<SettingViewController>(navigation->topViewController()), nullptr);
}

TEST_F(TeacherMainPageTest, NewMessagesAndClassChangesRefreshThePageOnlyWhileOnScreen) {
  open();
  endRefresh();
  EXPECT_EQ(IMServerManager::sharedInstance().imDelegate().get(), static_cast<IMServerManagerDelegate*>(page.get()));

  // A changed class list clears the rows and fetches again.
  const int before = fetches();
  kit::NotificationCenter::defaultCenter().post(TeacherMainViewController::KEY_REFRESH_CLASS);
  EXPECT_TRUE(page->m_arrClassGroup.empty());
  EXPECT_TRUE(refreshing());
  ASSERT_TRUE(driver.runUntil([&] { return fetches() > before && !page->m_arrClassGroup.empty(); }, 10.0));
  endRefresh();

  // A message that arrives while the page is shown updates the badge.
  ADTChatMessage unread;
  unread.m_idInDB = "7";
  unread.m_chatId = "1002";
  unread.m_groupId = "1";
  unread.m_messageStatus = ADTChatMessage::kStatusUnread;
  ASSERT_TRUE(sqliteADO::insertMessage(unread));
  EXPECT_TRUE(cell(0)->numBg()->isHidden());
  IMServerManager::sharedInstance().imDelegate()->onReceivedNewMessageCallback(unread);
  driver.settle();
  ASSERT_NE(cell(0), nullptr);
  EXPECT_FALSE(cell(0)->numBg()->isHidden());
  EXPECT_EQ(cell(0)->num()->text(), "1");

  // Covered by another screen: no delegate, no observation.
  navigation->pushViewController(std::make_shared<BaseViewController>(), false);
  driver.settle();
  EXPECT_EQ(IMServerManager::sharedInstance().imDelegate(), nullptr);
  const int covered = fetches();
  kit::NotificationCenter::defaultCenter().post(TeacherMainViewController::KEY_REFRESH_CLASS);
  EXPECT_FALSE(page->m_arrClassGroup.empty());
  driver.advance(2.0);
  EXPECT_EQ(fetches(), covered);
}

TEST_F(TeacherMainPageTest, TheEvaluationPickerOffersThePupilsOfTheClassByName) {
  open();
  endRefresh();
  ASSERT_EQ(page->m_arrClassGroup[0].m_strGroupId, "1");
  ASSERT_TRUE(driver.tapRow(page->tableView(), kit::IndexPath{0, 0}));
  driver.advance(1.0);
  auto detail = std::dynamic_pointer_cast<TeacherClassDetailViewController>(navigation->topViewController());
  ASSERT_NE(detail, nullptr);
  detail->onSelectBtn("评点表现");  // the class page's button of that title
  driver.advance(1.0);
  auto picker = std::dynamic_pointer_cast<SelectContactToChatViewController>(navigation->topViewController());
  ASSERT_NE(picker, nullptr);
  ASSERT_TRUE(picker->isComment());
  ASSERT_TRUE(driver.runUntil([&] { return !picker->m_arrDataSource().empty(); }, 10.0));
  driver.settle();

  // The families of 一年级一班 on the stand-in, by their children's names; its
  // teachers are no pupils.
  std::map<std::string, std::string> pupils;
  for (const kit::Json& row : platform.store().query(
           "SELECT userId, childName FROM standin_class_members WHERE classroomId = '1' AND state = 'joined' AND "
           "type != ?",
           {standin::directory::kTeacherType})) {
    pupils[row.value("userId", "")] = row.value("childName", "");
  }
  ASSERT_FALSE(pupils.empty());
  std::map<std::string, std::string> offered;
  for (const ADTIMContacter& member : picker->m_arrDataSource()) offered[member.m_strId] = member.m_strName;
  EXPECT_EQ(offered, pupils);
  EXPECT_FALSE(offered.contains(kTeacherId));
  // Every row on screen names its pupil.
  int rows = 0;
  for (const auto& cell : picker->tableView()->visibleCells()) {
    auto row = std::dynamic_pointer_cast<SelectContactToChatTableViewCell>(cell);
    if (!row) continue;
    ++rows;
    EXPECT_FALSE(row->m_nameLab()->text().empty());
  }
  EXPECT_GT(rows, 0);
  EXPECT_LE(rows, static_cast<int>(pupils.size()));
}

TEST_F(TeacherMainPageTest, AMemberRowShowsItsNameAndTheUnreadCountOfItsConversation) {
  ADTIMContacter member;
  member.m_strId = "1062_5";
  member.m_strName = "张小华";
  member.m_strchildPicture = "";
  ADTChatMessage unread;
  unread.m_chatId = "1062_5";
  unread.m_messageStatus = ADTChatMessage::kStatusUnread;
  for (const char* id : {"1", "2", "3"}) {
    unread.m_idInDB = id;
    ASSERT_TRUE(sqliteADO::insertMessage(unread));
  }
  TeacherMainTableViewCell row;
  row.setCellData(member);
  EXPECT_EQ(row.name()->text(), "张小华");
  EXPECT_TRUE(row.className()->isHidden());
  EXPECT_FALSE(row.numBg()->isHidden());
  EXPECT_EQ(row.num()->text(), "3");

  member.m_strId = "1062_6";  // nothing unread: no badge
  row.setCellData(member);
  EXPECT_TRUE(row.numBg()->isHidden());
}

}  // namespace
}  // namespace hl
