// The class screens end to end over loopback against the stand-in: the demo teacher's
// class tab in the contacts screen (lists, pull-down, local search, class chat), and
// a parent in no class finding a class, applying to join it, being approved, seeing
// its members and leaving it; creating a class in a school chosen by region, class
// management, the approval lists of both interfaces and their refusals, the school
// detail, the class-server forms and the roll call's pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "DeveloperScreens.h"
#include "account/LoginViewController.h"
#include "app/AppDelegate.h"
#include "app/AppLaunchTestSupport.h"
#include "app/MainTabBarViewController.h"
#include "app/SideslipView.h"
#include "app/SideslipViewController.h"
#include "app/ZQNavigationController.h"
#include "attendance/RollCallViewController.h"
#include "chat/ChatMainViewController.h"
#include "classes/AddFriendInClassViewController.h"
#include "classes/AddNewClassViewController.h"
#include "classes/ClassCardViewController.h"
#include "classes/ClassCreateViewController.h"
#include "classes/ClassManagementViewController.h"
#include "classes/ClassNewMsgViewController.h"
#include "classes/CreateClassViewController.h"
#include "classes/CreateOwnChildViewController.h"
#include "classes/SchoolDetailViewController.h"
#include "classes/SearchSchoolViewController.h"
#include "classes/TeacherClassDetailViewController.h"
#include "classes/waitAuditListViewController.h"
#include "kit/image/Images.h"
#include "kit/image/TestPictures.h"
#include "kit/ui/ImagePickerController.h"
#include "kit/ui/PhotoLibrary.h"
#include "store/sqliteADO.h"
#include "classes/ClassListTableViewCell.h"
#include "classes/NewClassDetailViewController.h"
#include "classes/SearchClassViewController.h"
#include "contacts/ContactsViewController.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/services/NetworkActivityIndicatorManager.h"
#include "kit/sim/ScreenRegistry.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/Image.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TextView.h"
#include "platform/DataBaseModel.h"
#include "platform/HttpConnctionManager.h"
#include "platform/ZUVEncrypt.h"
#include "standin/ClassCommands.h"
#include "standin/Directory.h"
#include "standin/LoginAccounts.h"
#include "standin/Platform.h"
#include "store/SqliteDataManager.h"
#include "ui/UIColorExpanded.h"
#include "kit/testing/RequestsInFlight.h"

namespace hl {
namespace {

namespace classes_dir = standin::directory;

constexpr const char* kNewParentAccount = "13900000077";

// Clears a field as a person does, a character at a time, and types `text` into it.
bool classesRetype(kit::UIDriver& driver, const std::shared_ptr<kit::TextField>& field, const std::string& text) {
  return driver.retype(field, text);
}

// A finger pulls the list up from its foot, as for the next page.
bool classesPullUp(kit::UIDriver& driver, const std::shared_ptr<kit::TableView>& table) {
  return driver.pullUp(table);
}

class ClassScreensTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    standin::testPlatform();
    HttpConnctionManager::sharedInstance();
  }

  void SetUp() override {
    m_previousHome = kit::paths::home();
    m_home = (std::filesystem::temp_directory_path() / "hl-classes-XXXXXX").string();
    ASSERT_NE(mkdtemp(m_home.data()), nullptr);
    kit::paths::setHome(m_home);
    kit::testing::finishRequestsInFlight();
    kit::RunLoop::main().reset();
    platform().reset();
    SqliteDataManager::resetSharedInstance();
    hl::testing::resetAppServices();
    prepareSchool();
  }

  void TearDown() override {
    platform().releaseAllHeld();
    if (m_delegate) waitForAppIdle();
    // Whatever the test left of the parent's applications and memberships goes, so
    // that the class's members are as the other tests expect.
    store().execute("DELETE FROM standin_class_members WHERE userId = ?", {m_newParent});
    hl::testing::resetAppServices();
    platform().releaseAllHeld();
    kit::RunLoop::main().reset();
    SqliteDataManager::resetSharedInstance();
    kit::paths::setHome(m_previousHome);
    std::error_code ec;
    std::filesystem::remove_all(m_home, ec);
  }

  static standin::Platform& platform() { return standin::testPlatform(); }
  static standin::StandinStore& store() { return platform().store(); }

  static std::string userIdOf(const std::string& account) {
    auto user = classes_dir::userByAccount(store(), account);
    return user ? user->value("userId", "") : std::string();
  }

  // The demo school's second class as the demo makes it: 一年级二班 of 赵老师, which
  // 王老师 joined; and a parent in no class at all.
  void prepareSchool() {
    m_wang = userIdOf(classes_dir::kDemoTeacherAccount);
    const std::string zhao = userIdOf(standin::accounts::kTeacherAccount);
    auto rows = store().query("SELECT id FROM standin_classrooms WHERE name = '一年级二班'");
    m_secondClass = rows.empty() ? classes_dir::createClassroom(store(), zhao, "一年级二班", "1", "示范小学一年级二班")
                                 : classes_dir::text(rows.front(), "id");
    store().execute(
        "INSERT OR IGNORE INTO standin_class_members (classroomId, userId, state, type) VALUES (?, ?, 'joined', '1')",
        {m_secondClass, m_wang});
    if (userIdOf(kNewParentAccount).empty()) {
      classes_dir::createUser(store(), kNewParentAccount, ZUVEncrypt::ZUVmd5(standin::accounts::kPassword),
                              classes_dir::kParentType, "周新家长");
    }
    m_newParent = userIdOf(kNewParentAccount);
    store().execute("DELETE FROM standin_class_members WHERE userId = ?", {m_newParent});
    // Both classes wait for the manager's approval, whatever earlier tests set.
    store().execute("UPDATE standin_classrooms SET autoApprove = '0' WHERE id IN (1, ?)", {std::stoll(m_secondClass)});
  }

  static std::string memberCount(const std::string& classroomId) {
    auto rows = store().query(
        "SELECT COUNT(*) AS n FROM standin_class_members WHERE classroomId = ? AND state = 'joined'", {classroomId});
    return std::to_string(rows.front().value("n", 0));
  }

  std::shared_ptr<ZQNavigationController> navigation() const { return hl::testing::launchedNavigation(*m_delegate); }
  std::shared_ptr<SideslipViewController> frame() const { return hl::testing::launchedFrame(*m_delegate); }
  std::shared_ptr<MainTabBarViewController> tabs() const { return hl::testing::launchedTabs(*m_delegate); }
  template <class Screen>
  std::shared_ptr<Screen> top() const {
    return std::dynamic_pointer_cast<Screen>(navigation()->topViewController());
  }

  bool waitFor(const std::function<bool()>& condition) { return m_driver.waitFor(condition); }

  bool waitForAppIdle() { return hl::testing::waitForAppIdle(m_driver); }

  bool hudShows(const std::string& text) {
    return waitFor([&] {
      auto texts = m_driver.hudTexts();
      return std::find(texts.begin(), texts.end(), text) != texts.end();
    });
  }

  static int sent(const std::string& command) {
    int count = 0;
    for (const auto& r : platform().received()) count += r.command == command ? 1 : 0;
    return count;
  }

  void signIn(const std::string& account, const std::string& password, bool teacher) {
    kit::UserDefaults::standard().setString("firstLaunch", "1");
    kit::UserDefaults::standard().setString("showGuidance", "1");
    m_delegate = startApplication(kit::Json::object());
    kit::RunLoop::main().drain();
    m_driver.settle();
    auto login = hl::testing::launchedLoginScreen(*m_delegate);
    auto role = teacher ? login->teacherLoginSelectBtn() : login->parentLoginSelectBtn();
    if (!role->isSelected()) {
      ASSERT_TRUE(m_driver.tap(role));
    }
    ASSERT_TRUE(m_driver.typeText(login->m_nameInput(), account));
    ASSERT_TRUE(m_driver.typeText(login->m_classIdInput(), password));
    ASSERT_TRUE(m_driver.tapEmptySpot(login->view()));
    ASSERT_TRUE(m_driver.tap(login->loginBtn()));
    ASSERT_TRUE(waitFor([&] { return frame() && frame()->isVisible() && tabs() && tabs()->isVisible(); }));
    ASSERT_TRUE(waitForAppIdle());
  }

  // From the side menu's first row to the contacts screen's class tab. The avatar at
  // the top left opens the menu on both home-school pages (the parent's hides the
  // back button; the teacher's lies invisible over the avatar).
  std::shared_ptr<ContactsViewController> openClassTab() {
    auto page = std::dynamic_pointer_cast<BaseViewController>(tabs()->selectedViewController());
    // The finger aims at the avatar's spot, whatever lies there.
    EXPECT_TRUE(page && m_driver.tapAt(page->showLeftViewBtn()));
    m_driver.advance(0.5);
    EXPECT_TRUE(m_driver.tapRow(frame()->leftView->tableView, kit::IndexPath::forRow(0, 0)));
    m_driver.advance(0.5);
    auto contacts = top<ContactsViewController>();
    EXPECT_NE(contacts, nullptr);
    if (!contacts) return nullptr;
    EXPECT_TRUE(m_driver.tapText("班级"));
    // The tab's fetch has been taken in: the view holds the two lists.
    EXPECT_TRUE(waitFor([&] { return contacts->classView()->classListdataArr.size() == 2; }));
    EXPECT_TRUE(waitForAppIdle());
    m_driver.advance(1);  // the waiting view goes
    return contacts;
  }

  // The texts of the class tab's rows, section by section.
  static std::vector<std::vector<std::string>> classNames(const ContactsViewController& contacts) {
    std::vector<std::vector<std::string>> out;
    for (const auto& section : const_cast<ContactsViewController&>(contacts).classView()->classListdataArr) {
      auto& names = out.emplace_back();
      for (const auto& room : section) names.push_back(room.classNameStr.value_or(""));
    }
    return out;
  }

  static bool holds(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  }

  static std::string classText(const std::string& classroomId, const char* column) {
    auto rows = store().query(std::string("SELECT ") + column + " FROM standin_classrooms WHERE id = ?",
                              {std::stoll(classroomId)});
    return rows.empty() ? std::string("?") : classes_dir::text(rows.front(), column);
  }

  static std::string membership(const std::string& classroomId, const std::string& userId) {
    return classes_dir::memberState(store(), classroomId, userId);
  }

  // The row of the province in the choose-school screen's picker.
  static int provinceRow(const SearchSchoolViewController& chooser, const std::string& province) {
    const auto& provinces = chooser.cityNameArr();
    return static_cast<int>(std::find(provinces.begin(), provinces.end(), province) - provinces.begin());
  }

  static std::vector<std::string> schoolNames(const SearchSchoolViewController& chooser) {
    std::vector<std::string> names;
    for (const auto& school : chooser.interestClassList()) names.push_back(school.schoolName.value_or(""));
    return names;
  }

  std::string m_previousHome, m_home, m_wang, m_secondClass, m_newParent;
  std::shared_ptr<AppDelegate> m_delegate;
  kit::UIDriver m_driver;
};

TEST_F(ClassScreensTest, TheDemoTeacherSeesHisManagedAndJoinedClassesPullsThemAgainAndSearchesThemLocally) {
  signIn(classes_dir::kDemoTeacherAccount, classes_dir::kDemoPassword, true);
  auto contacts = openClassTab();
  ASSERT_NE(contacts, nullptr);
  ASSERT_TRUE(contacts->isClassTabShowing());
  auto names = classNames(*contacts);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_TRUE(holds(names[0], "一年级一班"));
  EXPECT_TRUE(holds(names[1], "一年级二班"));
  EXPECT_FALSE(holds(names[0], "一年级二班"));
  EXPECT_FALSE(holds(names[1], "一年级一班"));
  EXPECT_NE(m_driver.findByText(ClassView::kManagedHeader), nullptr);
  EXPECT_NE(m_driver.findByText("示范小学"), nullptr);

  // The pull-down fetches again and its header ends on the answer.
  auto table = contacts->classView()->classListTableView();
  const int before = sent("getJoinedClassroomList");
  ASSERT_TRUE(m_driver.drag(table, {0, 120}));
  ASSERT_TRUE(table->_header()->isRefreshing());
  ASSERT_TRUE(waitFor([&] { return !table->_header()->isRefreshing(); }));
  EXPECT_EQ(sent("getJoinedClassroomList"), before + 1);

  // The local search by class name, school or level: both demo classes under
  // their headers with their member counts; "二班" finds the second (other tests
  // may have made classes of their own with the same words).
  auto field = contacts->classView()->searchTextField();
  ASSERT_TRUE(m_driver.typeText(field, "一年级"));
  ASSERT_TRUE(m_driver.pressReturn(field));
  names = classNames(*contacts);
  // (The demo school another suite prepares gives 王老师 a 一年级三班 as well.)
  EXPECT_TRUE(holds(names[0], "一年级一班"));
  EXPECT_FALSE(holds(names[0], "一年级二班"));
  for (const std::string& name : names[0]) EXPECT_EQ(name.rfind("一年级", 0), 0u) << name;
  EXPECT_EQ(names[1], std::vector<std::string>{"一年级二班"});
  EXPECT_NE(m_driver.findByText(ClassView::kManagedHeader), nullptr);
  EXPECT_NE(m_driver.findByText(ClassView::kJoinedHeader), nullptr);
  EXPECT_NE(m_driver.findByText("一年级一班   " + memberCount("1") + "人"), nullptr);
  EXPECT_NE(m_driver.findByText("一年级二班   " + memberCount(m_secondClass) + "人"), nullptr);
  ASSERT_TRUE(m_driver.typeText(field, "二班"));
  ASSERT_TRUE(m_driver.pressReturn(field));
  names = classNames(*contacts);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[1], std::vector<std::string>{"一年级二班"});
  for (const auto& section : names) {
    for (const auto& name : section) EXPECT_NE(name.find("二班"), std::string::npos) << name;
  }
  ASSERT_TRUE(m_driver.typeText(field, "没有这个班"));
  ASSERT_TRUE(m_driver.tap(contacts->classView()->searchBtn()));
  EXPECT_TRUE(hudShows("未搜索到班级"));
  names = classNames(*contacts);
  EXPECT_TRUE(names[0].empty() && names[1].empty());
  m_driver.advance(1.5);  // the tip goes

  // Texts that would be patterns or SQL match only themselves.
  for (const char* text : {"%", "_", "' OR '1'='1"}) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(m_driver.typeText(field, text));
    ASSERT_TRUE(m_driver.pressReturn(field));
    names = classNames(*contacts);
    EXPECT_TRUE(names[0].empty() && names[1].empty());
    EXPECT_TRUE(hudShows("未搜索到班级"));
    m_driver.advance(1.5);
  }

  // A class without a classroom id has no chat.
  MyClassListDTO noChat;
  noChat.encodeFromDictionary({{"className", "无群班"}, {"classNumber", "1"}, {"taskid", "10699"}});
  contacts->classView()->classListdataArr = {{noChat}, {}};
  table->reloadData();
  m_driver.settle();
  ASSERT_TRUE(m_driver.tapRow(table, kit::IndexPath::forRow(0, 0)));
  EXPECT_TRUE(hudShows("此班级没有开通聊天群组"));
  EXPECT_NE(top<ContactsViewController>(), nullptr);
  m_driver.advance(1.5);

  // A row opens its class's chat.
  ASSERT_TRUE(m_driver.typeText(field, "一年级一班"));
  ASSERT_TRUE(m_driver.pressReturn(field));
  ASSERT_TRUE(m_driver.tapRow(table, kit::IndexPath::forRow(0, 0)));
  m_driver.advance(0.5);
  EXPECT_NE(top<ChatMainViewController>(), nullptr);

  // A teacher's search button is the image button.
  auto button = contacts->classView()->searchBtn();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->backgroundImage(), kit::Image::named("search_class_image"));
}

TEST_F(ClassScreensTest, AParentFindsAClassAppliesIsApprovedSeesItsMembersAndLeavesIt) {
  signIn(kNewParentAccount, standin::accounts::kPassword, false);
  auto contacts = openClassTab();
  ASSERT_NE(contacts, nullptr);
  auto names = classNames(*contacts);
  EXPECT_TRUE(names.size() == 2 && names[0].empty() && names[1].empty());
  // A parent's search button is the blue one with the search picture.
  auto button = contacts->classView()->searchBtn();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->backgroundColor(), Expanded::colorWithHexString("#60CDF6"));
  EXPECT_EQ(button->image(), kit::Image::named("search@2x 16-34-30-141"));

  // The panel behind the bar button leads to the find-class screen. The button shows its
  // gear inside the bar, below the status bar.
  EXPECT_GE(contacts->m_rightBtn->frame().y(), 20);
  EXPECT_LE(contacts->m_rightBtn->frame().maxY(), 64);
  EXPECT_EQ(contacts->m_rightBtn->image(), kit::Image::named("settings"));
  EXPECT_TRUE(contacts->m_rightBtn->title().empty());
  ASSERT_TRUE(m_driver.tap(contacts->m_rightBtn));
  ASSERT_FALSE(contacts->classSettingView()->isHidden());
  EXPECT_NE(m_driver.findByText("查找班级"), nullptr);
  // A dim over the class list, not a coloured page.
  EXPECT_EQ(contacts->classSettingView()->backgroundColor(), kit::Color::clear());
  EXPECT_EQ(contacts->classSettingView()->backgroundBtn()->backgroundColor(), kit::Color::black());
  EXPECT_DOUBLE_EQ(contacts->classSettingView()->backgroundBtn()->alpha(), 0.7);
  ASSERT_TRUE(m_driver.tap(contacts->classSettingView()->searchClassBtn()));
  m_driver.advance(0.5);
  auto find = top<SearchClassViewController>();
  ASSERT_NE(find, nullptr);
  ASSERT_TRUE(waitForAppIdle());
  EXPECT_NE(m_driver.findByText("你可能感兴趣的班级"), nullptr);

  // By number, then by name.
  for (const char* text : {"100001", "一年级一"}) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(m_driver.typeText(find->searchTextField(), text));
    ASSERT_TRUE(m_driver.tap(find->searchBtn()));
    ASSERT_TRUE(waitFor([&] { return top<ClassSearchResultViewController>() != nullptr; }));
    m_driver.advance(0.5);
    auto results = top<ClassSearchResultViewController>();
    ASSERT_FALSE(results->searchResultList()->empty());
    EXPECT_EQ(results->searchResultList()->front().classroomNameStr, "一年级一班");
    EXPECT_NE(m_driver.findByText("一年级一班"), nullptr);
    EXPECT_NE(m_driver.findByText("100001"), nullptr);
    if (std::string(text) == "100001") {
      navigation()->popViewController(false);
      m_driver.settle();
      ASSERT_TRUE(waitForAppIdle());
    }
  }

  // The profile: not a member.
  ASSERT_TRUE(m_driver.tapRow(top<ClassSearchResultViewController>()->tableView(), kit::IndexPath::forRow(0, 0)));
  m_driver.advance(0.5);
  auto profile = top<NewClassDetailViewController>();
  ASSERT_NE(profile, nullptr);
  ASSERT_TRUE(waitFor([&] { return profile->dto() != nullptr; }));
  ASSERT_TRUE(waitForAppIdle());
  EXPECT_EQ(profile->isJoinedClassNow(), NewClassDetailViewController::kNotMember);
  ASSERT_NE(profile->applyButton(), nullptr);
  EXPECT_NE(m_driver.findByText("申请加入"), nullptr);
  EXPECT_EQ(m_driver.findByText("我的班级名片"), nullptr);
  EXPECT_TRUE(profile->rightBtn()->isHidden());

  // The member list of a class one is not in is refused by the platform.
  ASSERT_TRUE(m_driver.tapRow(profile->tableView(), kit::IndexPath::forRow(2, 0)));
  m_driver.advance(0.5);
  ASSERT_NE(top<AddFriendInClassViewController>(), nullptr);
  EXPECT_TRUE(hudShows("只有班级成员可以查看"));
  navigation()->popViewController(false);
  m_driver.settle();
  ASSERT_TRUE(waitForAppIdle());

  // A message of spaces is refused before anything is sent; one with a space inside
  // is sent as typed.
  m_driver.advance(1.5);  // the reload's waiting view goes
  ASSERT_TRUE(m_driver.tap(profile->applyButton()));
  auto panel = profile->reasonView();
  ASSERT_FALSE(panel->isHidden());
  ASSERT_TRUE(m_driver.typeText(panel->reasonContentTextView(), "   "));
  ASSERT_TRUE(m_driver.tap(panel->sureBtn()));
  EXPECT_TRUE(hudShows(NewClassDetailViewController::kApplyRefused));
  EXPECT_FALSE(panel->isHidden());
  EXPECT_EQ(sent("applyJoinClassroom"), 0);
  m_driver.advance(1.5);  // the tip goes
  ASSERT_TRUE(m_driver.typeText(panel->reasonContentTextView(), "我是 家长"));
  ASSERT_TRUE(m_driver.tap(panel->sureBtn()));
  EXPECT_TRUE(panel->isHidden());
  ASSERT_TRUE(waitFor([&] { return profile->isJoinedClassNow() == NewClassDetailViewController::kNeither; }));
  EXPECT_EQ(profile->applyButton(), nullptr);
  EXPECT_TRUE(profile->rightBtn()->isHidden());
  auto waiting = store().query(
      "SELECT applyReason FROM standin_class_members WHERE classroomId = '1' AND userId = ? AND state = 'waiting'",
      {m_newParent});
  ASSERT_EQ(waiting.size(), 1u);
  EXPECT_EQ(waiting.front().value("applyReason", ""), "我是 家长");

  // 王老师 approves; the next appearance of the profile shows a member.
  store().execute("UPDATE standin_class_members SET state = 'joined' WHERE classroomId = '1' AND userId = ?",
                  {m_newParent});
  navigation()->popViewController(false);
  m_driver.settle();
  ASSERT_TRUE(m_driver.tapRow(top<ClassSearchResultViewController>()->tableView(), kit::IndexPath::forRow(0, 0)));
  m_driver.advance(0.5);
  profile = top<NewClassDetailViewController>();
  ASSERT_NE(profile, nullptr);
  // Loaded, not merely made: a new profile starts in the member layout.
  ASSERT_TRUE(waitFor(
      [&] { return profile->dto() && profile->isJoinedClassNow() == NewClassDetailViewController::kMember; }));
  ASSERT_TRUE(waitForAppIdle());
  EXPECT_NE(m_driver.findByText("我的班级名片"), nullptr);
  EXPECT_FALSE(profile->rightBtn()->isHidden());
  EXPECT_EQ(profile->applyButton(), nullptr);

  // The members row opens the member list with the parent in it.
  ASSERT_TRUE(m_driver.tapRow(profile->tableView(), kit::IndexPath::forRow(2, 0)));
  m_driver.advance(0.5);
  auto members = top<AddFriendInClassViewController>();
  ASSERT_NE(members, nullptr);
  ASSERT_TRUE(waitFor([&] { return !members->addFriendList().empty(); }));
  bool listed = false;
  for (const auto& m : members->addFriendList()) listed = listed || m.friendUserId == m_newParent;
  EXPECT_TRUE(listed);
  EXPECT_NE(m_driver.findByText("周新家长"), nullptr);
  navigation()->popViewController(false);
  m_driver.settle();
  ASSERT_TRUE(waitForAppIdle());

  // "退出该群" leaves the class and closes the profile.
  m_driver.advance(1);  // the reload's waiting view goes
  ASSERT_TRUE(m_driver.tap(profile->rightBtn()));
  ASSERT_TRUE(m_driver.tapSheetButton("退出该群"));
  ASSERT_TRUE(waitFor([&] { return top<NewClassDetailViewController>() == nullptr; }));
  EXPECT_TRUE(store()
                  .query("SELECT id FROM standin_class_members WHERE classroomId = '1' AND userId = ?", {m_newParent})
                  .empty());
}

// Joining by class number on the class server: only an accepted join tells the
// other screens and goes back; a refusal or a failed transport keeps the form. The
// child's name goes to the server as one value even when it holds "&token=x".
TEST_F(ClassScreensTest, JoiningByClassNumberIsJudgedByTheAnswerAndSendsTheChildNameWhole) {
  signIn(kNewParentAccount, standin::accounts::kPassword, false);
  int refreshes = 0;
  auto& centre = kit::NotificationCenter::defaultCenter();
  centre.addObserver(this, AddNewClassViewController::kRefreshClassNotification,
                     [&](const kit::Notification&) { ++refreshes; });
  struct JoinCase {
    const char* name;
    std::string childName;
    std::string classId;
    bool transportFails;
    std::string tip;
    bool joins;
  };
  const std::vector<JoinCase> cases = {
      {"unknown class number", "小明", "99999999", false, "班级不存在", false},
      {"transport failure", "小明", m_secondClass, true, AddNewClassViewController::kJoinFailedTip, false},
      {"accepted", "小明&token=x", m_secondClass, false, "成功", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.transportFails) {
      platform().registerCommand(standin::Service::ClassServer, "/api/clazz/add", [](const standin::CommandRequest&) {
        return standin::Reply::raw("<html>bad gateway</html>", "text/html", 502);
      });
    }
    refreshes = 0;
    auto screen = std::make_shared<AddNewClassViewController>();
    navigation()->pushViewController(screen, false);
    m_driver.settle();
    ASSERT_TRUE(m_driver.typeText(screen->m_nameInput(), c.childName));
    ASSERT_TRUE(m_driver.typeText(screen->m_classIdInput(), c.classId));
    ASSERT_TRUE(m_driver.tapEmptySpot(screen->view()));
    ASSERT_TRUE(m_driver.tap(screen->joinBtn()));
    EXPECT_TRUE(hudShows(c.tip));
    ASSERT_TRUE(waitForAppIdle());
    m_driver.advance(AddNewClassViewController::kBackDelay + 0.5);
    EXPECT_EQ(refreshes, c.joins ? 1 : 0);
    EXPECT_EQ(top<AddNewClassViewController>() == screen, !c.joins);
    if (!c.joins) {
      EXPECT_EQ(screen->m_nameInput()->text(), c.childName);
      EXPECT_EQ(screen->m_classIdInput()->text(), c.classId);
      navigation()->popViewController(false);
      m_driver.settle();
    }
    if (c.transportFails) standin::installClassCommands(platform());
  }
  centre.removeObserver(this);

  auto rows = store().query("SELECT childName FROM standin_class_members WHERE classroomId = ? AND userId = ?",
                            {m_secondClass, m_newParent});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(classes_dir::text(rows.front(), "childName"), "小明&token=x");
}

// The class visit card: an untouched nickname is not sent, a typed one is stored,
// and a class the teacher does not manage refuses and keeps its card.
TEST_F(ClassScreensTest, TheVisitCardSavesTheTypedNicknameOnlyForAManagedClass) {
  signIn(classes_dir::kDemoTeacherAccount, classes_dir::kDemoPassword, true);
  const auto cardOf = [](const std::string& id) {
    auto rows = store().query("SELECT visitCard FROM standin_classrooms WHERE id = ?", {id});
    return rows.empty() ? std::string("?") : classes_dir::text(rows.front(), "visitCard");
  };
  const std::string otherCard = cardOf(m_secondClass);
  struct CardCase {
    const char* name;
    std::string classroomId;
    std::string typed;  // empty: the field is not touched
    std::string tip;
    std::string stored;
  };
  const std::vector<CardCase> cases = {
      {"untouched", "1", "", ClassCardViewController::kEmptyNameTip, cardOf("1")},
      {"managed class", "1", "王老师的名片&x=1", ClassCardViewController::kSavedTip, "王老师的名片&x=1"},
      {"another teacher's class", m_secondClass, "不该保存", "只有班级管理员可以操作", otherCard},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = sent("updateClassroomVisitCard");
    auto card = std::make_shared<ClassCardViewController>();
    card->classroomId = c.classroomId;
    card->userName = "王老师";
    card->userID = m_wang;
    card->userNickName = "王";
    navigation()->pushViewController(card, false);
    m_driver.settle();
    auto row = std::dynamic_pointer_cast<ClassListTableViewCell>(
        card->mGeneralTableView()->cellForRowAtIndexPath(kit::IndexPath::forRow(2, 0)));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->cellContentFieldOne()->text(), "王");
    if (!c.typed.empty()) {
      ASSERT_TRUE(classesRetype(m_driver, row->cellContentFieldOne(), c.typed));
      // A tap on another row ends the editing, and the row still takes its touch.
      auto table = card->mGeneralTableView();
      ASSERT_TRUE(m_driver.tapRow(table, kit::IndexPath::forRow(0, 0)));
      EXPECT_FALSE(row->cellContentFieldOne()->isFirstResponder());
      EXPECT_EQ(card->editName(), c.typed);
      EXPECT_EQ(table->indexPathsForSelectedRows(), std::vector<kit::IndexPath>{kit::IndexPath::forRow(0, 0)});
    }
    ASSERT_TRUE(m_driver.tap(card->rightBtn()));
    EXPECT_TRUE(hudShows(c.tip));
    ASSERT_TRUE(waitForAppIdle());
    EXPECT_EQ(sent("updateClassroomVisitCard"), before + (c.typed.empty() ? 0 : 1));
    EXPECT_EQ(cardOf(c.classroomId), c.stored);
    EXPECT_EQ(top<ClassCardViewController>(), card);
    navigation()->popViewController(false);
    m_driver.settle();
    m_driver.advance(1.5);
  }
  store().execute("UPDATE standin_classrooms SET visitCard = ? WHERE id = 1", {cases.front().stored});
}

// Creating a class: the school picked by province, city and name (a new search
// replaces the list), a photo from the library, and the success page's way back.
TEST_F(ClassScreensTest, ATeacherCreatesAClassInASchoolPickedByRegionWithAPhotoAndReturnsToTheContacts) {
  signIn(classes_dir::kDemoTeacherAccount, classes_dir::kDemoPassword, true);
  auto contacts = openClassTab();
  ASSERT_NE(contacts, nullptr);
  auto create = std::make_shared<ClassCreateViewController>();
  navigation()->pushViewController(create, false);
  m_driver.settle();
  ASSERT_TRUE(m_driver.tap(create->confirmBtn()));
  EXPECT_TRUE(hudShows(ClassCreateViewController::kNoNameTip));
  m_driver.advance(1.5);
  ASSERT_TRUE(m_driver.typeText(create->classCreate(), "一年级三班"));
  ASSERT_TRUE(m_driver.tapEmptySpot(create->view()));
  ASSERT_TRUE(m_driver.tap(create->confirmBtn()));
  EXPECT_TRUE(hudShows(ClassCreateViewController::kNoSchoolTip));
  m_driver.advance(1.5);
  EXPECT_EQ(sent("createClassroom"), 0);

  struct AlbumBack {
    ~AlbumBack() { kit::PhotoLibrary::reset(); }
  } albumBack;
  kit::PhotoLibrary::setPictures({kit::image::imageFromData(kit::image::testing::jpegOf(400, 300))});
  ASSERT_TRUE(m_driver.tap(create->changeImageBtn()));
  ASSERT_TRUE(m_driver.tapSheetButton("相册"));
  m_driver.advance(1.0);
  auto picker = std::dynamic_pointer_cast<kit::ImagePickerController>(m_driver.topViewController());
  ASSERT_NE(picker, nullptr);
  EXPECT_TRUE(picker->allowsEditing());
  ASSERT_TRUE(m_driver.tap(m_driver.findByAccessibilityLabel("photo 1")));  // the album's one picture
  m_driver.advance(1.0);
  ASSERT_TRUE(create->imageData().has_value());

  ASSERT_TRUE(m_driver.tap(create->selectSchoolBtn()));
  m_driver.advance(0.5);
  auto chooser = top<SearchSchoolViewController>();
  ASSERT_NE(chooser, nullptr);
  const struct {
    const char* province;
    const char* name;
    std::vector<std::string> schools;
  } searches[] = {{"上海", "", {"实验中学"}}, {"北京", "示范", {"示范小学"}}};
  for (const auto& search : searches) {
    SCOPED_TRACE(search.province);
    ASSERT_TRUE(m_driver.tap(chooser->selectRegionBtn()));  // the wheels come up
    ASSERT_TRUE(m_driver.pickRow(chooser->regionPickerView(), provinceRow(*chooser, search.province), 0));
    EXPECT_EQ(chooser->selectRegionBtn()->text(), search.province);
    ASSERT_TRUE(classesRetype(m_driver, chooser->searchTextField(), search.name));
    const int before = sent("searchSchool");
    ASSERT_TRUE(m_driver.tap(chooser->searchBtn()));
    ASSERT_TRUE(waitFor([&] { return sent("searchSchool") == before + 1; }));
    EXPECT_TRUE(waitFor([&] { return schoolNames(*chooser) == search.schools; }));
    ASSERT_TRUE(waitForAppIdle());
    EXPECT_EQ(schoolNames(*chooser), search.schools);
  }
  ASSERT_TRUE(m_driver.tapRow(chooser->tableView(), kit::IndexPath::forRow(0, 0)));
  m_driver.advance(0.5);
  EXPECT_EQ(top<ClassCreateViewController>(), create);
  EXPECT_EQ(create->schoolName(), "示范小学");
  EXPECT_EQ(create->selectSchoolBtn()->title(), "示范小学");

  // Another suite's demo data may hold a class of the same name: only the classes made
  // from here on count.
  const std::string lastBefore =
      classes_dir::text(store().query("SELECT COALESCE(MAX(id), 0) AS id FROM standin_classrooms").front(), "id");
  ASSERT_TRUE(m_driver.tap(create->confirmBtn()));
  ASSERT_TRUE(waitFor([&] { return top<creatSuccessViewController>() != nullptr; }));
  m_driver.advance(0.5);
  auto success = top<creatSuccessViewController>();
  auto rows = store().query("SELECT * FROM standin_classrooms WHERE name = '一年级三班' AND id > ?",
                            {std::stoll(lastBefore)});
  ASSERT_EQ(rows.size(), 1u);
  const std::string created = classes_dir::text(rows.front(), "id");
  EXPECT_EQ(classes_dir::text(rows.front(), "schoolId"), "1");
  EXPECT_EQ(classes_dir::text(rows.front(), "managerId"), m_wang);
  EXPECT_FALSE(classes_dir::text(rows.front(), "avatar").empty());
  EXPECT_EQ(success->className()->text(), "一年级三班");
  EXPECT_EQ(success->classPodID()->text(), classes_dir::text(rows.front(), "classNumber"));

  ASSERT_TRUE(m_driver.tap(success->backBtn()));
  m_driver.advance(1.0);
  EXPECT_EQ(top<ContactsViewController>(), contacts);
  store().execute("DELETE FROM standin_class_members WHERE classroomId = ?", {created});
  store().execute("DELETE FROM standin_classrooms WHERE id = ?", {std::stoll(created)});
}

// Class management saves the name and the approval side by side and keeps the
// class's description; another teacher's class refuses and keeps its name.
TEST_F(ClassScreensTest, ClassManagementTurnsApprovalOnRenamesAndKeepsTheDescription) {
  store().execute("UPDATE standin_classrooms SET autoApprove = '1' WHERE id = 1");
  const std::string description = classText("1", "description");
  const std::string otherName = classText(m_secondClass, "name");
  signIn(classes_dir::kDemoTeacherAccount, classes_dir::kDemoPassword, true);
  struct ManageCase {
    const char* name;
    std::string classroomId;
    std::string tip;
    std::string storedName;
  };
  const std::vector<ManageCase> cases = {
      {"managed class", "1", ClassManagementViewController::kSavedTip, "一年级一班&name=x"},
      {"another teacher's class", m_secondClass, "只有班级管理员可以操作", otherName},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int infos = sent("updateClassroomInfo");
    const int approvals = sent("setClassroomIsAutoApprove");
    ClassDetailListDTO row;  // a class-list row: no description
    row.classroomIDStr = c.classroomId;
    row.classroomNameStr = "一年级";
    auto management = std::make_shared<ClassManagementViewController>();
    management->setClassDetailListDto(row);
    navigation()->pushViewController(management, false);
    m_driver.settle();
    // The row came without its description: "保存" waits for the class's card.
    ASSERT_TRUE(waitFor([&] { return management->rightBtn()->isEnabled(); }));
    ASSERT_TRUE(waitForAppIdle());
    m_driver.settle();
    auto table = management->mGeneralTableView();
    auto nameRow = std::dynamic_pointer_cast<ClassListTableViewCell>(table->cellForRowAtIndexPath(kit::IndexPath::forRow(0, 0)));
    ASSERT_NE(nameRow, nullptr);
    ASSERT_TRUE(classesRetype(m_driver, nameRow->cellContentFieldOne(), "一年级一班&name=x"));
    ASSERT_TRUE(m_driver.tapEmptySpot(management->view()));
    auto approvalRow = std::dynamic_pointer_cast<ClassListTableViewCell>(table->cellForRowAtIndexPath(kit::IndexPath::forRow(1, 0)));
    ASSERT_NE(approvalRow, nullptr);
    ASSERT_TRUE(m_driver.tap(approvalRow->cellContentFieldTwo()));
    ASSERT_TRUE(m_driver.pickRow(approvalRow->validationPickerView(), 0, 0));
    ASSERT_TRUE(m_driver.tapToolbarItem(approvalRow->textFieldToolBar(), "完成"));
    EXPECT_EQ(management->validationState(), ClassManagementViewController::kNeedApproval);
    ASSERT_TRUE(m_driver.tap(management->rightBtn()));
    EXPECT_TRUE(hudShows(c.tip));
    ASSERT_TRUE(waitForAppIdle());
    EXPECT_EQ(sent("updateClassroomInfo"), infos + 1);
    EXPECT_EQ(sent("setClassroomIsAutoApprove"), approvals + 1);
    EXPECT_EQ(classText(c.classroomId, "name"), c.storedName);
    EXPECT_EQ(top<ClassManagementViewController>(), management);
    navigation()->popViewController(false);
    m_driver.settle();
    m_driver.advance(1.5);
  }
  EXPECT_EQ(classText("1", "description"), description);
  EXPECT_EQ(classText("1", "autoApprove"), "0");  // applications now wait
  store().execute("UPDATE standin_classrooms SET name = '一年级一班' WHERE id = 1");
}

// A class card that cannot be fetched does not leave "保存" dead: the failure is
// told, a tap on "保存" says why nothing is saved and asks again (so does the next
// appearance), and once the card is in, the save keeps the class's description.
TEST_F(ClassScreensTest, ClassManagementAsksAgainForACardThatDidNotCome) {
  const std::string description = classText("1", "description");
  signIn(classes_dir::kDemoTeacherAccount, classes_dir::kDemoPassword, true);
  struct CardCase {
    const char* name;
    standin::Reply failure;
    std::string tip;
    bool retryByTap;  // else by appearing again
  };
  const std::vector<CardCase> cases = {
      {"transport failure, then a tap", standin::Reply::raw("<html>bad gateway</html>", "text/html", 502),
       ClassManagementViewController::kFailedTip, true},
      {"refusal, then the next appearance", standin::Reply(kit::Json{{"ret", 1}, {"msg", "服务繁忙"}}), "服务繁忙",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform().registerCommand(standin::Service::Terminal, "findClassroomByClassId",
                               [failure = c.failure](const standin::CommandRequest&) { return failure; });
    const int cards = sent("findClassroomByClassId");
    const int infos = sent("updateClassroomInfo");
    ClassDetailListDTO row;  // a class-list row: no description
    row.classroomIDStr = "1";
    row.classroomNameStr = "一年级一班";
    auto management = std::make_shared<ClassManagementViewController>();
    management->setClassDetailListDto(row);
    navigation()->pushViewController(management, false);
    m_driver.settle();
    EXPECT_TRUE(hudShows(c.tip));
    EXPECT_TRUE(waitForAppIdle());
    standin::installClassCommands(platform());
    EXPECT_EQ(sent("findClassroomByClassId"), cards + 1);
    EXPECT_FALSE(management->classDetailListDto().classDescriptionStr.has_value());
    ASSERT_TRUE(management->rightBtn()->isEnabled()) << "\"保存\" can be tapped to try again";
    m_driver.advance(1.5);
    if (c.retryByTap) {
      ASSERT_TRUE(m_driver.tap(management->rightBtn()));
      EXPECT_TRUE(hudShows(ClassManagementViewController::kCardMissingTip));
    } else {
      navigation()->pushViewController(std::make_shared<kit::ViewController>(), false);
      m_driver.settle();
      navigation()->popViewController(false);
      m_driver.settle();
    }
    ASSERT_TRUE(waitFor([&] { return management->classDetailListDto().classDescriptionStr.has_value(); }));
    ASSERT_TRUE(waitForAppIdle());
    EXPECT_EQ(sent("findClassroomByClassId"), cards + 2);
    EXPECT_EQ(sent("updateClassroomInfo"), infos) << "nothing is saved without the card";
    EXPECT_EQ(*management->classDetailListDto().classDescriptionStr, description);
    EXPECT_TRUE(management->rightBtn()->isEnabled());
    m_driver.advance(1.5);
    ASSERT_TRUE(m_driver.tap(management->rightBtn()));
    EXPECT_TRUE(hudShows(ClassManagementViewController::kSavedTip));
    ASSERT_TRUE(waitForAppIdle());
    EXPECT_EQ(sent("updateClassroomInfo"), infos + 1);
    EXPECT_EQ(classText("1", "description"), description);
    navigation()->popViewController(false);
    m_driver.settle();
    m_driver.advance(1.5);
  }
}

// A parent's application to a class of 王老师 shows in his all-classes list with the
// class's name; "接受" makes the parent a member and the list comes back without it.
TEST_F(ClassScreensTest, TheAllClassesApprovalsListAcceptsAnApplicationAndFetchesAgain) {
  store().execute(
      "INSERT INTO standin_class_members (classroomId, userId, state, applyReason, type) VALUES ('1', ?, 'waiting', "
      "'我是周新的家长', '3')",
      {m_newParent});
  signIn(classes_dir::kDemoTeacherAccount, classes_dir::kDemoPassword, true);
  auto approvals = std::make_shared<waitAuditListViewController>();
  approvals->setIsAllWaitAudit(true);
  navigation()->pushViewController(approvals, false);
  m_driver.settle();
  ASSERT_TRUE(waitFor([&] { return !approvals->allWaitAuditList().empty(); }));
  ASSERT_TRUE(waitForAppIdle());
  const auto& listed = approvals->allWaitAuditList();
  auto mine = std::find_if(listed.begin(), listed.end(),
                           [&](const auto& row) { return row.waitAuditPersonUesrId == m_newParent; });
  ASSERT_NE(mine, listed.end());
  EXPECT_EQ(mine->classroomName, "一年级一班");
  EXPECT_EQ(mine->classroomId, "1");
  EXPECT_EQ(mine->applyReason, "我是周新的家长");
  const int row = static_cast<int>(mine - listed.begin());
  auto cell = std::dynamic_pointer_cast<ClassListTableViewCell>(
      approvals->tableView()->cellForRowAtIndexPath(kit::IndexPath::forRow(row, 0)));
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->className()->text(), "周新家长");
  const int fetches = sent("getWaitApproveFriendList");
  ASSERT_TRUE(m_driver.tap(cell->cellBtn()));
  EXPECT_TRUE(hudShows(waitAuditListViewController::kAcceptedTip));
  // The list is fetched again and comes back without the application.
  ASSERT_TRUE(waitFor([&] {
    const auto& rows = approvals->allWaitAuditList();
    return sent("getWaitApproveFriendList") > fetches &&
           std::none_of(rows.begin(), rows.end(), [&](const auto& r) { return r.waitAuditPersonUesrId == m_newParent; });
  }));
  ASSERT_TRUE(waitForAppIdle());
  EXPECT_EQ(membership("1", m_newParent), "joined");
}

// Twelve applications to one class: the list comes ten at a time, the pull-up brings
// the rest, the eleventh can be accepted, and a pull-up past the end adds nothing.
TEST_F(ClassScreensTest, TheOneClassApprovalsListPagesToItsEndAndTheEleventhIsAccepted) {
  std::vector<std::string> applicants;
  for (int i = 0; i < 12; ++i) {
    const std::string account = "139000078" + std::to_string(10 + i);
    if (userIdOf(account).empty()) {
      classes_dir::createUser(store(), account, ZUVEncrypt::ZUVmd5(standin::accounts::kPassword),
                              classes_dir::kParentType, "申请家长" + std::to_string(i));
    }
    applicants.push_back(userIdOf(account));
    store().execute("DELETE FROM standin_class_members WHERE userId = ?", {applicants.back()});
    store().execute(
        "INSERT INTO standin_class_members (classroomId, userId, state, applyReason, type) VALUES ('1', ?, 'waiting', "
        "'申请', '3')",
        {applicants.back()});
  }
  const std::size_t waiting =
      store().query("SELECT id FROM standin_class_members WHERE classroomId = '1' AND state = 'waiting'").size();
  ASSERT_GE(waiting, 12u);
  signIn(classes_dir::kDemoTeacherAccount, classes_dir::kDemoPassword, true);
  ClassDetailListDTO room;
  room.classroomIDStr = "1";
  auto approvals = std::make_shared<waitAuditListViewController>();
  approvals->setClassDetailDto(room);
  navigation()->pushViewController(approvals, false);
  m_driver.settle();
  ASSERT_TRUE(waitFor([&] { return approvals->waitAuditList().size() == 10; }));
  ASSERT_TRUE(waitForAppIdle());

  auto pullUp = [&] {
    m_driver.advance(1.0);  // the footer settles from the last pull
    const auto& footer = approvals->tableView()->_footer();
    ASSERT_NE(footer, nullptr) << "the list pages with a pull-up";
    ASSERT_TRUE(classesPullUp(m_driver, approvals->tableView()));
    // The footer ends when the page has been taken in.
    EXPECT_TRUE(waitFor([&] { return !footer->isRefreshing(); }));
  };
  for (std::size_t pulls = 0; approvals->waitAuditList().size() < waiting && pulls < waiting; ++pulls) pullUp();
  ASSERT_EQ(approvals->waitAuditList().size(), waiting);
  const int pages = sent("getWaitApproveUserList");
  pullUp();  // past the end
  EXPECT_EQ(sent("getWaitApproveUserList"), pages + 1);
  EXPECT_EQ(approvals->waitAuditList().size(), waiting);
  std::vector<std::string> listed;
  for (const auto& row : approvals->waitAuditList()) listed.push_back(row.waitAuditPersonUesrId.value_or(""));
  std::vector<std::string> unique = listed;
  std::sort(unique.begin(), unique.end());
  EXPECT_EQ(std::unique(unique.begin(), unique.end()), unique.end()) << "no application listed twice";

  // The eleventh application is accepted from its row.
  const std::string eleventh = listed.at(10);
  {
    auto table = approvals->tableView();
    const kit::Rect rowRect = table->rectForRowAtIndexPath(kit::IndexPath::forRow(10, 0));
    ASSERT_TRUE(m_driver.scrollTo(table, {0, std::clamp(rowRect.midY() - table->bounds().height() / 2, 0.0,
                                                        std::max(0.0, table->maximumContentOffset().y))}));
  }
  m_driver.settle();
  auto cell = std::dynamic_pointer_cast<ClassListTableViewCell>(
      approvals->tableView()->cellForRowAtIndexPath(kit::IndexPath::forRow(10, 0)));
  ASSERT_NE(cell, nullptr);
  ASSERT_TRUE(m_driver.tap(cell->cellBtn()));
  EXPECT_TRUE(hudShows(waitAuditListViewController::kAcceptedTip));
  ASSERT_TRUE(waitForAppIdle());
  EXPECT_EQ(membership("1", eleventh), "joined");
  for (const std::string& id : applicants) store().execute("DELETE FROM standin_class_members WHERE userId = ?", {id});
}

// A school search pages on from the last school listed, and past the end adds nothing.
TEST_F(ClassScreensTest, TheSchoolSearchPagesOnPastTheFirstTenSchools) {
  std::vector<std::string> added;
  for (int i = 0; i < 11; ++i) {
    store().execute("INSERT INTO standin_schools (name, region) SELECT ?, region FROM standin_schools WHERE id = 2",
                    {"分页学校" + std::to_string(i)});
    const std::string id = classes_dir::text(store().query("SELECT MAX(id) AS id FROM standin_schools").front(), "id");
    store().execute(
        "INSERT OR IGNORE INTO standin_school_places (schoolId, regionCode, address) SELECT ?, regionCode, address "
        "FROM standin_school_places WHERE schoolId = 2",
        {std::stoll(id)});
    added.push_back(id);
  }
  signIn(classes_dir::kDemoTeacherAccount, classes_dir::kDemoPassword, true);
  auto chooser = std::make_shared<SearchSchoolViewController>();
  navigation()->pushViewController(chooser, false);
  m_driver.settle();
  ASSERT_TRUE(m_driver.tap(chooser->selectRegionBtn()));  // the wheels come up
  ASSERT_TRUE(m_driver.pickRow(chooser->regionPickerView(), provinceRow(*chooser, "上海"), 0));
  ASSERT_TRUE(classesRetype(m_driver, chooser->searchTextField(), "分页学校"));
  ASSERT_TRUE(m_driver.tap(chooser->searchBtn()));
  ASSERT_TRUE(waitFor([&] { return chooser->interestClassList().size() == 10; }));
  ASSERT_TRUE(waitForAppIdle());

  // The field changes after the search: the pull-up pages the search made.
  ASSERT_TRUE(classesRetype(m_driver, chooser->searchTextField(), "别的"));
  ASSERT_TRUE(m_driver.tapEmptySpot(chooser->view()));  // the keyboard goes away
  for (int pull = 0; pull < 2; ++pull) {
    m_driver.advance(1.0);
    const auto& footer = chooser->tableView()->_footer();
    ASSERT_NE(footer, nullptr) << "the results page with a pull-up";
    ASSERT_TRUE(classesPullUp(m_driver, chooser->tableView())) << pull;
    // The footer ends when the page has been taken in.
    ASSERT_TRUE(waitFor([&] { return !footer->isRefreshing(); })) << pull;
    EXPECT_EQ(chooser->interestClassList().size(), 11u) << pull;
  }
  std::vector<std::string> ids;
  for (const auto& school : chooser->interestClassList()) ids.push_back(school.schoolId.value_or(""));
  EXPECT_EQ(ids, added);
  std::vector<std::string> cursors;
  for (const auto& r : platform().received()) {
    if (r.command == "searchSchool")
      cursors.push_back(r.field("id").value_or("?") + "/" + r.field("schoolName").value_or("?"));
  }
  EXPECT_EQ(cursors, (std::vector<std::string>{"0/分页学校", added[9] + "/分页学校", added[10] + "/分页学校"}));
  for (const std::string& id : added) {
    store().execute("DELETE FROM standin_school_places WHERE schoolId = ?", {std::stoll(id)});
    store().execute("DELETE FROM standin_schools WHERE id = ?", {std::stoll(id)});
  }
}

// 赵老师 does not manage 王老师's class: its one-class list, an accept and a
// class-server decision are refused with the stand-in's reason, and nothing changes.
TEST_F(ClassScreensTest, ATeacherWhoDoesNotManageTheClassIsRefusedEveryDecision) {
  store().execute(
      "INSERT INTO standin_class_members (classroomId, userId, state, type, childName) VALUES ('1', ?, 'waiting', '3', "
      "'周新')",
      {m_newParent});
  signIn(standin::accounts::kTeacherAccount, standin::accounts::kPassword, true);
  ClassDetailListDTO room;
  room.classroomIDStr = "1";
  auto approvals = std::make_shared<waitAuditListViewController>();
  approvals->setClassDetailDto(room);
  navigation()->pushViewController(approvals, false);
  m_driver.settle();
  EXPECT_TRUE(hudShows("只有班级管理员可以操作"));
  ASSERT_TRUE(waitForAppIdle());
  EXPECT_TRUE(approvals->waitAuditList().empty());
  m_driver.advance(1.5);
  // For a while the platform has 赵老师 manage the class: a list opened then shows the
  // application; the right is gone again before his accept, which is refused.
  const std::string manager = classText("1", "managerId");
  store().execute("UPDATE standin_classrooms SET managerId = ? WHERE id = 1",
                  {userIdOf(standin::accounts::kTeacherAccount)});
  auto listed = std::make_shared<waitAuditListViewController>();
  listed->setClassDetailDto(room);
  navigation()->pushViewController(listed, false);
  m_driver.settle();
  const bool shown = waitFor([&] { return listed->waitAuditList().size() == 1; });
  store().execute("UPDATE standin_classrooms SET managerId = ? WHERE id = 1", {manager});
  ASSERT_TRUE(shown);
  ASSERT_TRUE(waitForAppIdle());
  m_driver.advance(1.5);
  auto cell = std::dynamic_pointer_cast<ClassListTableViewCell>(
      listed->tableView()->cellForRowAtIndexPath(kit::IndexPath::forRow(0, 0)));
  ASSERT_NE(cell, nullptr);
  ASSERT_TRUE(m_driver.tap(cell->cellBtn()));
  EXPECT_TRUE(hudShows("只有班级管理员可以操作"));
  ASSERT_TRUE(waitForAppIdle());
  EXPECT_EQ(sent("approveJoinClassroom"), 1);
  EXPECT_EQ(membership("1", m_newParent), "waiting");
  m_driver.advance(1.5);

  ADTIMGroup group;
  group.m_strGroupId = "1";
  auto applications = std::make_shared<ClassNewMsgViewController>(group);
  navigation()->pushViewController(applications, false);
  m_driver.settle();
  EXPECT_TRUE(hudShows("只有班级管理员可以操作"));
  ASSERT_TRUE(waitForAppIdle());
  EXPECT_TRUE(applications->m_arrMsg().empty());
  m_driver.advance(1.5);
  // A decision sent anyway (the first waiting application) is refused as well.
  auto waiting = store().query("SELECT id FROM standin_class_members WHERE classroomId = '1' AND userId = ?",
                               {m_newParent});
  ASSERT_EQ(waiting.size(), 1u);
  HttpConnctionManager::sharedInstance().dealWith(
      classes_dir::text(waiting.front(), "id"), true, "1",
      [&](const kit::Json& answer) { EXPECT_EQ(answer.value("msg", ""), "只有班级管理员可以操作"); },
      [](const RequestOperationPtr&, const PlatformError&) { ADD_FAILURE(); });
  ASSERT_TRUE(waitForAppIdle());
  EXPECT_EQ(membership("1", m_newParent), "waiting");
}

// On the class server: a parent's join by number waits; the manager's applications
// screen lists it and "同意" approves it.
TEST_F(ClassScreensTest, TheClassServerApplicationsScreenApprovesAJoinByNumber) {
  store().execute(
      "INSERT INTO standin_class_members (classroomId, userId, state, type, childName) VALUES ('1', ?, 'waiting', '3', "
      "'周新&token=x')",
      {m_newParent});
  signIn(classes_dir::kDemoTeacherAccount, classes_dir::kDemoPassword, true);
  ADTIMGroup group;
  group.m_strGroupId = "1";
  auto applications = std::make_shared<ClassNewMsgViewController>(group);
  navigation()->pushViewController(applications, false);
  m_driver.settle();
  ASSERT_TRUE(waitFor([&] { return !applications->m_arrMsg().empty(); }));
  ASSERT_TRUE(waitForAppIdle());
  m_driver.advance(1.5);
  const kit::Json rows = applications->m_arrMsg();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].value("clazzName", ""), "一年级一班");
  auto cell = std::dynamic_pointer_cast<NewMsgtTableViewCell>(
      applications->tableView()->cellForRowAtIndexPath(kit::IndexPath::forRow(0, 0)));
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->m_nameLab()->text(), "周新家长");
  ASSERT_TRUE(m_driver.tapRow(applications->tableView(), kit::IndexPath::forRow(0, 0)));
  ASSERT_TRUE(m_driver.tapAlertButton("同意"));
  EXPECT_TRUE(hudShows(ClassNewMsgViewController::kDoneTip));
  EXPECT_TRUE(waitFor([&] { return applications->m_arrMsg().empty(); }));
  ASSERT_TRUE(waitForAppIdle());
  EXPECT_EQ(membership("1", m_newParent), "joined");
}

// A class-server applications list that cannot be fetched says so in the fetch's
// own words and leaves the list empty and the screen usable.
TEST_F(ClassScreensTest, TheClassServerApplicationsScreenTellsAFailedFetch) {
  signIn(classes_dir::kDemoTeacherAccount, classes_dir::kDemoPassword, true);
  platform().registerCommand(standin::Service::ClassServer, "/api.UserApi/getClazzAttendApply",
                             [](const standin::CommandRequest&) {
                               return standin::Reply::raw("<html>bad gateway</html>", "text/html", 502);
                             });
  ADTIMGroup group;
  group.m_strGroupId = "1";
  auto applications = std::make_shared<ClassNewMsgViewController>(group);
  navigation()->pushViewController(applications, false);
  m_driver.settle();
  EXPECT_TRUE(hudShows("请求失败"));
  EXPECT_TRUE(waitForAppIdle());
  standin::installClassCommands(platform());
  const auto texts = m_driver.hudTexts();
  EXPECT_EQ(std::find(texts.begin(), texts.end(), std::string("点评失败")), texts.end());
  EXPECT_TRUE(applications->m_arrMsg().empty());
  EXPECT_EQ(top<ClassNewMsgViewController>(), applications);
}

// The school detail lists the school's classes with their toggles as the stand-in
// says; a toggle joins and leaves, "退出" leaves the school.
TEST_F(ClassScreensTest, TheSchoolDetailJoinsAndLeavesClassesAndLeavesTheSchool) {
  store().execute("INSERT OR IGNORE INTO standin_school_members (schoolId, userId) VALUES ('1', ?)", {m_newParent});
  // The class takes members without approval, so that a toggle joins at once.
  store().execute("UPDATE standin_classrooms SET autoApprove = '1' WHERE id = ?", {std::stoll(m_secondClass)});
  signIn(kNewParentAccount, standin::accounts::kPassword, false);
  auto detail = std::make_shared<SchoolDetailViewController>(
      kit::Json{{"schoolId", "1"}, {"schoolName", "示范小学"}, {"type", "1"}});
  navigation()->pushViewController(detail, false);
  m_driver.settle();
  ASSERT_TRUE(waitFor([&] { return detail->m_arrClass().size() >= 2; }));
  ASSERT_TRUE(waitForAppIdle());
  EXPECT_NE(m_driver.findByText("示范小学"), nullptr);
  auto rowOf = [&](const std::string& id) {
    for (std::size_t i = 0; i < detail->m_arrClass().size(); ++i) {
      if (detail->m_arrClass()[i].value("classroomId", "") == id) return static_cast<int>(i);
    }
    return -1;
  };
  // The class's row on screen (other tests may have added classes to the school).
  auto dragTo = [&](double y) {
    auto table = detail->tableView();
    table->layoutIfNeeded();
    const double to = std::clamp(y, 0.0, std::max(0.0, table->maximumContentOffset().y));
    if (std::abs(table->contentOffset().y - to) > 0.5) {
      EXPECT_TRUE(m_driver.scrollTo(table, {0, to}));
    }
    m_driver.settle();
  };
  auto showRow = [&](int row) {
    auto table = detail->tableView();
    dragTo(table->rectForRowAtIndexPath(kit::IndexPath::forRow(row, 1)).midY() - table->bounds().height() / 2);
  };
  const int row = rowOf(m_secondClass);
  ASSERT_GE(row, 0);
  showRow(row);
  auto toggle = detail->toggleOfRow(row);
  ASSERT_NE(toggle, nullptr);
  EXPECT_EQ(toggle->classTag, std::stoll(m_secondClass));
  EXPECT_FALSE(toggle->isSelected());
  for (const char* expected : {"joined", ""}) {
    SCOPED_TRACE(expected);
    showRow(rowOf(m_secondClass));
    auto current = detail->toggleOfRow(rowOf(m_secondClass));
    ASSERT_NE(current, nullptr);
    ASSERT_TRUE(m_driver.tap(current));
    const bool joined = std::string(expected) == "joined";
    // The classes come back from the stand-in with the new state, and the row shows it.
    ASSERT_TRUE(waitFor([&] {
      const int at = rowOf(m_secondClass);
      return at >= 0 && DictStringForKey(detail->m_arrClass()[static_cast<std::size_t>(at)], "isChoose") ==
                            std::string(joined ? "1" : "0");
    }));
    ASSERT_TRUE(waitForAppIdle());
    EXPECT_EQ(membership(m_secondClass, m_newParent), expected);
    showRow(rowOf(m_secondClass));
    auto shown = detail->toggleOfRow(rowOf(m_secondClass));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->isSelected(), joined);
    m_driver.advance(1.5);
  }
  dragTo(detail->tableView()->maximumContentOffset().y);  // the foot, with the leaving button
  ASSERT_NE(detail->logoutBtn(), nullptr);
  ASSERT_TRUE(m_driver.tap(detail->logoutBtn()));
  EXPECT_TRUE(hudShows("成功"));
  ASSERT_TRUE(waitForAppIdle());
  EXPECT_TRUE(store()
                  .query("SELECT userId FROM standin_school_members WHERE schoolId = '1' AND userId = ?", {m_newParent})
                  .empty());
  EXPECT_EQ(top<SchoolDetailViewController>(), detail);
  store().execute("UPDATE standin_classrooms SET autoApprove = '0' WHERE id = ?", {std::stoll(m_secondClass)});
}

// The school's name runs across the screen above its card, whatever the screen's width.
TEST_F(ClassScreensTest, TheSchoolsNameRunsAcrossTheScreenAboveItsCard) {
  signIn(kNewParentAccount, standin::accounts::kPassword, false);
  for (double width : {320.0, 375.0}) {
    SCOPED_TRACE(width);
    kit::Config::shared().set("device.screenWidth", width);
    auto detail = std::make_shared<SchoolDetailViewController>(
        kit::Json{{"schoolId", "1"}, {"schoolName", "示范小学"}, {"type", "1"}});
    navigation()->pushViewController(detail, false);
    m_driver.settle();
    ASSERT_TRUE(waitForAppIdle());
    auto name = std::dynamic_pointer_cast<kit::Label>(m_driver.findByText("示范小学"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->frame(), kit::Rect(0, 30, width, 30));
    EXPECT_EQ(name->textAlignment(), kit::TextAlignment::Center);
    // In the row itself, not in the 300-point card.
    auto row = detail->tableView()->cellForRowAtIndexPath(kit::IndexPath::forRow(0, 0));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(name->superview(), row->contentView());
    const kit::Rect onScreen = name->convertRect(name->bounds(), nullptr);
    EXPECT_EQ(onScreen.minX(), 0);
    EXPECT_EQ(onScreen.width(), width);
    navigation()->popViewController(false);
    m_driver.settle();
  }
  kit::Config::shared().set("device.screenWidth", 320);
}

// Changing a class group on the class server refills the stored class groups, and
// a group the user made himself stays.
TEST_F(ClassScreensTest, ChangingAClassGroupRefillsTheClassGroupsAndKeepsSelfMadeGroups) {
  signIn(classes_dir::kDemoTeacherAccount, classes_dir::kDemoPassword, true);
  ADTIMGroup own;
  own.m_strGroupId = "777001";
  own.m_strGroupName = "家长互助群";
  own.isSelfCreateGroup = true;
  ASSERT_TRUE(sqliteADO::saveGroupToDB(own));
  ADTIMGroup stale;
  stale.m_strGroupId = "999";
  stale.m_strGroupName = "旧班级";
  ASSERT_TRUE(sqliteADO::saveGroupToDB(stale));

  ADTIMGroup group;
  group.m_strGroupId = "1";
  group.m_strGroupName = "一年级一班";
  group.m_strClassDesc = classText("1", "description");
  auto form = std::make_shared<CreateClassViewController>(group);
  navigation()->pushViewController(form, false);
  m_driver.settle();
  ASSERT_TRUE(m_driver.typeText(form->className(), "一年级一班&token=x"));
  ASSERT_TRUE(m_driver.tapEmptySpot(form->view()));
  const int lists = sent("/api/clazz/list");
  ASSERT_TRUE(m_driver.tap(form->submitBtn()));
  EXPECT_TRUE(hudShows(CreateClassViewController::kChangedTip));
  // The stored class groups are refilled from the class list fetched again.
  ASSERT_TRUE(waitFor([&] {
    auto refilled = sqliteADO::queryGroupWith("1");
    return sent("/api/clazz/list") > lists && refilled && refilled->m_strGroupName == "一年级一班&token=x";
  }));
  ASSERT_TRUE(waitForAppIdle());
  EXPECT_EQ(classText("1", "name"), "一年级一班&token=x");
  EXPECT_EQ(classText("1", "description"), group.m_strClassDesc);
  std::vector<std::string> ids;
  for (const auto& stored : sqliteADO::queryAllGroupFromDB()) ids.push_back(stored.m_strGroupId);
  EXPECT_TRUE(holds(ids, "777001"));
  EXPECT_FALSE(holds(ids, "999"));
  EXPECT_TRUE(holds(ids, "1"));
  auto refilled = sqliteADO::queryGroupWith("1");
  ASSERT_TRUE(refilled.has_value());
  EXPECT_EQ(refilled->m_strGroupName, "一年级一班&token=x");
  store().execute("UPDATE standin_classrooms SET name = '一年级一班' WHERE id = 1");
}

// A parent changes his child's name on the class server: the name is stored whole,
// the other screens hear the classes changed, and a second later the form goes
// back to the tab bar.
TEST_F(ClassScreensTest, TheStudentFormSavesTheChildAndGoesBackToTheTabBar) {
  signIn(classes_dir::kDemoParentAccount, classes_dir::kDemoPassword, false);
  auto before = store().query("SELECT name FROM standin_children WHERE id = 1");
  ASSERT_EQ(before.size(), 1u);
  int refreshes = 0;
  kit::NotificationCenter::defaultCenter().addObserver(
      this, CreateOwnChildViewController::kRefreshClassNotification, [&](const kit::Notification&) { ++refreshes; });
  ADTIMGroup group;
  group.m_strGroupId = "1";
  group.m_strChildId = "1";
  group.m_strChildName = "李明";
  auto form = std::make_shared<CreateOwnChildViewController>(group);
  auto inner = frame()->mainNavigationController();
  inner->pushViewController(form, false);
  m_driver.settle();
  ASSERT_TRUE(m_driver.typeText(form->childName(), "李明&token=x"));
  ASSERT_TRUE(m_driver.tap(form->saveBtn()));
  EXPECT_TRUE(hudShows(CreateOwnChildViewController::kSavedTip));
  ASSERT_TRUE(waitForAppIdle());
  EXPECT_EQ(refreshes, 1);
  m_driver.advance(CreateOwnChildViewController::kBackDelay + 0.5);
  EXPECT_EQ(inner->topViewController(), tabs());
  kit::NotificationCenter::defaultCenter().removeObserver(this);
  auto after = store().query("SELECT name FROM standin_children WHERE id = 1");
  EXPECT_EQ(classes_dir::text(after.front(), "name"), "李明&token=x");
  store().execute("UPDATE standin_children SET name = ? WHERE id = 1", {classes_dir::text(before.front(), "name")});
}

// "创建学员": a parent with no child on the form makes a new one (child id "0"),
// stored as a new child of his own; an unnamed student is refused and stores nothing.
TEST_F(ClassScreensTest, TheStudentFormCreatesANewChild) {
  signIn(kNewParentAccount, standin::accounts::kPassword, false);
  store().execute("DELETE FROM standin_children WHERE parentId = ?", {m_newParent});
  const auto children = [&] {
    return store().query("SELECT name, school, ismale FROM standin_children WHERE parentId = ? ORDER BY id",
                         {m_newParent});
  };
  int refreshes = 0;
  kit::NotificationCenter::defaultCenter().addObserver(
      this, CreateOwnChildViewController::kRefreshClassNotification, [&](const kit::Notification&) { ++refreshes; });
  struct NewChildCase {
    const char* name;
    std::string typed;
    std::string tip;
    std::size_t children;
  };
  const std::vector<NewChildCase> cases = {
      {"no name", "", "姓名为空", 0},
      {"named", "周小新&token=x", CreateOwnChildViewController::kSavedTip, 1},
  };
  // The developer menu opens the form, which no screen of the app offers a parent.
  struct ClassesScreenRegistryCleanup {
    ~ClassesScreenRegistryCleanup() { kit::sim::ScreenRegistry::shared().clear(); }
  } cleanup;
  kit::sim::ScreenRegistry::shared().clear();
  registerDeveloperScreens();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto form = std::dynamic_pointer_cast<CreateOwnChildViewController>(
        kit::sim::ScreenRegistry::shared().make("CreateOwnChildViewController"));
    ASSERT_TRUE(form);
    auto inner = frame()->mainNavigationController();
    inner->pushViewController(form, false);
    m_driver.settle();
    const auto shown = m_driver.visibleTexts();
    EXPECT_NE(std::find(shown.begin(), shown.end(), CreateOwnChildViewController::kCreateTitle), shown.end());
    if (!c.typed.empty()) {
      ASSERT_TRUE(m_driver.typeText(form->childName(), c.typed));
    }
    ASSERT_TRUE(m_driver.tap(form->saveBtn()));
    EXPECT_TRUE(hudShows(c.tip));
    ASSERT_TRUE(waitForAppIdle());
    m_driver.advance(CreateOwnChildViewController::kBackDelay + 0.5);
    EXPECT_EQ(inner->topViewController(), tabs());
    EXPECT_EQ(children().size(), c.children);
  }
  kit::NotificationCenter::defaultCenter().removeObserver(this);
  EXPECT_EQ(refreshes, 1);
  const auto stored = children();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(classes_dir::text(stored.front(), "name"), "周小新&token=x");
  store().execute("DELETE FROM standin_children WHERE parentId = ?", {m_newParent});
}

// The teacher's class page hands the roll call the group's twelve stored members
// in pages of 5, 5 and 2, each member with its place in its page.
TEST_F(ClassScreensTest, TheRollCallGetsTheStoredMembersInPagesOfFive) {
  signIn(classes_dir::kDemoTeacherAccount, classes_dir::kDemoPassword, true);
  kit::Json members = kit::Json::array();
  for (int i = 0; i < 12; ++i) {
    members.push_back({{"id", std::to_string(5000 + i)}, {"childName", "学生" + std::to_string(i)}, {"type", "3"},
                       {"childid", std::to_string(600 + i)}});
  }
  ASSERT_TRUE(sqliteADO::saveContactToDB(members, 4321));
  ADTIMGroup group;
  group.m_strGroupId = "4321";
  group.m_strGroupName = "点名班";
  auto page = std::make_shared<TeacherClassDetailViewController>(group);
  navigation()->pushViewController(page, false);
  m_driver.settle();
  // No control of the page says "点名学生": the roll call it would open is built from
  // the stored members as the page builds it.
  EXPECT_FALSE(m_driver.tapText("点名学生"));
  m_driver.advance(0.5);
  EXPECT_EQ(top<TeacherClassDetailViewController>(), page);
  auto call = std::make_shared<RollCallViewController>(
      TeacherClassDetailViewController::rollCallPages(sqliteADO::queryAllContactFromDBWith(group.m_strGroupId)), group);
  std::vector<std::vector<int>> places;
  for (const auto& onePage : call->students()) {
    auto& row = places.emplace_back();
    for (const auto& member : onePage) row.push_back(member->m_index);
  }
  EXPECT_EQ(places, (std::vector<std::vector<int>>{{0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}, {0, 1}}));
  EXPECT_EQ(call->group().m_strGroupId, "4321");
}

}  // namespace
}  // namespace hl

