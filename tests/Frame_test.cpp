// The frame a signed-in user lives in, driven through the screens after a real
// login against the stand-in platform on loopback: the four tabs of each role, the
// custom bar with its unread bubble and push-mark dots, the tourist's refusal, the
// group sync, the side menu and the return to the login screen after an expired
// session.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

#include "account/LoginViewController.h"
#include "app/AppLaunchTestSupport.h"
#include "app/AppDelegate.h"
#include "app/MainTabBarViewController.h"
#include "app/SettingViewController.h"
#include "app/SideslipViewController.h"
#include "app/VORDataTool.h"
#include "app/ZQNavigationController.h"
#include "attendance/HistoryRollcallViewController.h"
#include "chat/ADTChatMessage.h"
#include "chat/AskQuestionViewController.h"
#include "chat/ChatMainViewController.h"
#include "chat/IMServerManager.h"
#include "classes/AddGroupMemberViewController.h"
#include "classes/AddNewClassViewController.h"
#include "classes/CreateGroupViewController.h"
#include "classes/GroupNameDescViewController.h"
#include "classes/MyGroupViewController.h"
#include "contacts/ADT_JoinedFriendInfo.h"
#include "contacts/ContactsViewController.h"
#include "contacts/PersonalDetailViewController.h"
#include "contacts/RecommendFriendViewController.h"
#include "feed/ClassRoomDynamicTableViewCell.h"
#include "feed/DrelClassPlusHomePageViewController.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/image/ImageDownloadCache.h"
#include "kit/image/TestPictures.h"
#include "kit/net/Reachability.h"
#include "im/net/QuvImKit.h"
#include "im/net/TGSession.h"
#include "standin/FeedCommands.h"
#include "standin/ImFront.h"
#include "standin/ImHttpService.h"
#include "kit/services/AnalyticsService.h"
#include "kit/services/NetworkActivityIndicatorManager.h"
#include "kit/services/PushService.h"
#include "kit/services/ServiceJournal.h"
#include "kit/services/ShareService.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/ActivityIndicator.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "kit/ui/Image.h"
#include "kit/ui/PanGestureRecognizer.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/SwipeGestureRecognizer.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TapGestureRecognizer.h"
#include "kit/ui/Window.h"
#include "media/RecorderManager.h"
#include "media/ScanRootViewController.h"
#include "messages/AddSendViewController.h"
#include "messages/CommentListViewController.h"
#include "messages/HomeAndeSchoolViewController.h"
#include "messages/HomeworkListViewController.h"
#include "messages/NotificationDetailViewController.h"
#include "messages/NotificationListViewController.h"
#include "messages/OfficeMessageListViewController.h"
#include "messages/PHomeAndeSchoolViewController.h"
#include "messages/PHomeworkDetailViewController.h"
#include "messages/PNotificationDetailViewController.h"
#include "platform/HttpConnctionManager.h"
#include "standin/Directory.h"
#include "standin/LoginAccounts.h"
#include "standin/MessageCommands.h"
#include "standin/Platform.h"
#include "standin/StopTestServers.h"
#include "store/LocalImageHelper.h"
#include "store/LoginUserUtil.h"
#include "store/SqliteDataManager.h"
#include "store/UnreadCountSetter.h"
#include "store/sqliteADO.h"
#include "kit/testing/RequestsInFlight.h"

namespace hl {
namespace {

namespace accounts = standin::accounts;

class FrameTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    standin::testPlatform();
    HttpConnctionManager::sharedInstance();
  }

  void SetUp() override {
    m_previousHome = kit::paths::home();
    m_home = (std::filesystem::temp_directory_path() / "hl-frame-XXXXXX").string();
    ASSERT_NE(mkdtemp(m_home.data()), nullptr);
    kit::paths::setHome(m_home);
    kit::testing::finishRequestsInFlight();
    kit::RunLoop::main().reset();
    platform().reset();
    SqliteDataManager::resetSharedInstance();
    resetServices();
    // The platform's chat groups of the signed-in user; tests replace the answer.
    setGroupAnswer(kit::Json({{"result", 1},
                              {"data", kit::Json::array({{{"groupId", "77"}, {"groupName", "三年级家长群"}},
                                                         {{"groupId", 78}, {"groupName", "教研组"}},
                                                         {{"groupId", "1 OR 1=1"}, {"groupName", "坏"}}})}}));
  }

  void TearDown() override {
    // Answers still on their way would land in the next test's store.
    platform().releaseAllHeld();
    if (m_delegate) waitForAppIdle();
    resetServices();
    platform().removeCommand(standin::Service::Terminal, "findGroupList");
    platform().releaseAllHeld();
    kit::RunLoop::main().reset();
    SqliteDataManager::resetSharedInstance();
    kit::paths::setHome(m_previousHome);
    std::error_code ec;
    std::filesystem::remove_all(m_home, ec);
    VORDataTool::sharedVORDataTool().reloadPushList();
  }

  static standin::Platform& platform() { return standin::testPlatform(); }
  static kit::UserDefaults& defaults() { return kit::UserDefaults::standard(); }

  static void setGroupAnswer(kit::Json envelope) {
    platform().registerCommand(standin::Service::Terminal, "findGroupList",
                               [envelope](const standin::CommandRequest&) { return standin::Reply(envelope); });
  }

  static void resetServices() {
    hl::testing::resetAppServices();
    IMServerManager::sharedInstance().startCreateConnter();  // the test platform's IM service
  }

  void launch() {
    m_delegate = startApplication(kit::Json::object());
    kit::RunLoop::main().drain();
    m_driver.settle();
  }

  std::shared_ptr<ZQNavigationController> navigation() const { return hl::testing::launchedNavigation(*m_delegate); }
  std::shared_ptr<LoginViewController> loginScreen() const { return hl::testing::launchedLoginScreen(*m_delegate); }
  std::shared_ptr<SideslipViewController> frame() const { return hl::testing::launchedFrame(*m_delegate); }
  std::shared_ptr<MainTabBarViewController> tabs() const { return hl::testing::launchedTabs(*m_delegate); }
  std::shared_ptr<TabbarCustomButton> button(int index) const { return tabs()->m_tabbar->m_arrBGButton().at(index); }
  bool dotShown(int index) const { return !button(index)->badgeButton()->isHidden(); }

  bool waitFor(const std::function<bool()>& condition) { return m_driver.waitFor(condition); }

  // Waits until the app has taken in every answer: no request in flight, the
  // callbacks of the finished ones run, and whatever requests those started done
  // too. What a test then reads or writes is no longer overtaken by a late answer.
  bool waitForAppIdle() { return hl::testing::waitForAppIdle(m_driver); }

  // Opens the side menu as a person does: a tap on the avatar of the tab page shown
  // (a teacher's page lays its invisible back button over it).
  void openSideMenu() {
    auto page = std::dynamic_pointer_cast<BaseViewController>(tabs()->selectedViewController());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(m_driver.tap(page->backBtn()) || m_driver.tap(page->showLeftViewBtn()));
    m_driver.advance(0.5);
    ASSERT_TRUE(frame()->isMenuOpen());
  }

  // Launches, types the account and password, picks the role and logs in; waits
  // for the frame and for the sign-in's requests (the group sync among them) to
  // have been taken in.
  void signIn(const std::string& account, bool teacher) {
    // Not the first launch: the first-run guide is not what these tests are about.
    defaults().setString("firstLaunch", "1");
    defaults().setString("showGuidance", "1");
    launch();
    auto login = loginScreen();
    ASSERT_FALSE(login->animationView() && !login->animationView()->isHidden());
    auto role = teacher ? login->teacherLoginSelectBtn() : login->parentLoginSelectBtn();
    if (!role->isSelected()) {
      ASSERT_TRUE(m_driver.tap(role));
    }
    ASSERT_TRUE(m_driver.typeText(login->m_nameInput(), account));
    ASSERT_TRUE(m_driver.typeText(login->m_classIdInput(), accounts::kPassword));
    ASSERT_TRUE(m_driver.tapEmptySpot(login->view()));
    ASSERT_TRUE(m_driver.tap(login->loginBtn()));
    ASSERT_TRUE(waitFor([&] { return frame() && frame()->isVisible() && tabs() && tabs()->isVisible(); }));
    ASSERT_TRUE(waitFor([&] { return answered("findGroupList"); }));
    ASSERT_TRUE(waitForAppIdle());
  }

  static bool answered(const std::string& command) {
    for (const auto& r : platform().received()) {
      if (r.command == command && r.outcome == standin::Outcome::Answered) return true;
    }
    return false;
  }

  std::string m_previousHome;
  std::string m_home;
  std::shared_ptr<AppDelegate> m_delegate;
  kit::UIDriver m_driver;
};

// --- Tabs -------------------------------------------------------------------------------------------------

TEST_F(FrameTest, ATeacherSeesTheTeachersFourTabsWithHomeSchoolFirstAndTheGroupsSynced) {
  signIn(accounts::kTeacherAccount, true);
  auto bar = tabs();
  ASSERT_EQ(bar->viewControllers().size(), 4u);
  EXPECT_NE(std::dynamic_pointer_cast<HomeAndeSchoolViewController>(bar->viewControllers()[1]), nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<DrelClassPlusHomePageViewController>(bar->viewControllers()[2]), nullptr);
  EXPECT_EQ(bar->selectedIndex(), 1);
  for (const char* title : {"消息", "家校互动", "班级+", "教学"}) {
    EXPECT_NE(m_driver.findByText(title), nullptr) << title;
  }
  EXPECT_EQ(m_driver.findByText("学习"), nullptr);
  EXPECT_TRUE(button(1)->isSelected());
  EXPECT_FALSE(button(0)->isSelected());
  EXPECT_EQ(button(3)->tabTipView()->image(), kit::Image::named("teacher_education_normal_image"));
  EXPECT_EQ(defaults().stringForKey("KEY_IS_LOGINED"), "1");
  EXPECT_TRUE(waitFor([] { return IMServerManager::sharedInstance().isLogined(); }));

  // Tapping a button switches the tab and its colours.
  ASSERT_TRUE(m_driver.tap(button(3)));
  EXPECT_EQ(bar->selectedIndex(), 3);
  EXPECT_TRUE(button(3)->isSelected());
  EXPECT_FALSE(button(1)->isSelected());
  EXPECT_EQ(button(3)->tabTipView()->image(), kit::Image::named("teacher_education_press_image"));

  // The groups of the platform replaced the stored ones, under chat ids; the id
  // that is not a number stored nothing.
  auto first = sqliteADO::queryGroupWith("106277");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->m_strGroupName, "三年级家长群");
  EXPECT_TRUE(first->isSelfCreateGroup);
  EXPECT_TRUE(sqliteADO::queryGroupWith("106278"));
  EXPECT_FALSE(sqliteADO::queryGroupWith("10621 OR 1=1"));
}

// --- The chat service's connect answers --------------------------------------------------------------

class FrameChatConnectTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    if (!std::filesystem::exists("/usr/sbin/mosquitto")) GTEST_SKIP() << "no mosquitto";
    kit::net::Reachability::setForcedStatus(kit::net::Reachability::Status::ReachableViaWiFi);
    im::TGSession::instance()->forceUpdateReachability();
  }
  void TearDown() override {
    im::TGSession::DestroyAll();
    kit::net::Reachability::setForcedStatus(std::nullopt);
    FrameTest::TearDown();
  }
  // The signed-in user's connection at the front.
  static std::string identification() {
    return standin::testImFront()->prefix() + "1062_" + defaults().stringForKey("KEY_REMOTEID").value_or("");
  }
  // Beats of the clock and the session's queue until `condition` holds.
  bool pump(const std::function<bool()>& condition) {
    for (int round = 0; round < 120; ++round) {
      kit::RunLoop::main().advance(0.5);
      im::TGSession::networkDispatchQueue()->waitIdle();
      if (m_driver.runUntil(condition, 0.25)) return true;
    }
    return condition();
  }
  // Signs the teacher in and waits until the chat is connected.
  void signInConnected() {
    signIn(accounts::kTeacherAccount, true);
    ASSERT_TRUE(pump([] { return IMServerManager::sharedInstance().isLogined(); }));
    ASSERT_TRUE(pump([] { return standin::testImFront()->liveConnections(identification()) == 1; }));
  }
  // Logins the IM service received so far.
  static std::size_t imLogins() {
    std::size_t count = 0;
    for (const auto& request : standin::testImHttpService()->received())
      if (request.path == "/ClientAPI/checkuserpwd") ++count;
    return count;
  }
  // The front answers the next connection with `code` and drops the live one.
  static void refuseNextConnection(std::uint8_t code) {
    standin::testImFront()->forceConnack(identification(), code);
    standin::testImFront()->dropConnections(identification());
  }
};

TEST_F(FrameChatConnectTest, AnAccountSignedInElsewhereReturnsToTheLoginScreen) {
  signInConnected();
  int forced = 0;
  kit::NotificationCenter::defaultCenter().addObserver(this, "KEY_FORCE_LOGOUT",
                                                       [&forced](const kit::Notification&) { ++forced; });
  refuseNextConnection(4);
  ASSERT_TRUE(pump([&] { return forced == 1; }));
  m_driver.advance(1.0);
  m_driver.settle();
  EXPECT_TRUE(waitFor([&] { return navigation()->viewControllers().size() == 1u; }));
  EXPECT_EQ(navigation()->topViewController(), loginScreen());
  EXPECT_FALSE(IMServerManager::sharedInstance().isLogined());
  kit::NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(FrameChatConnectTest, ARefusedConnectionLeavesTheChatLoggedOutAndTheUserWhereTheyAre) {
  signInConnected();
  int forced = 0;
  kit::NotificationCenter::defaultCenter().addObserver(this, "KEY_FORCE_LOGOUT",
                                                       [&forced](const kit::Notification&) { ++forced; });
  // 2 (identifier refused): the chat is logged out, nobody is sent to the login screen.
  refuseNextConnection(2);
  ASSERT_TRUE(pump([] { return !IMServerManager::sharedInstance().isLogined(); }));
  EXPECT_EQ(forced, 0);
  EXPECT_TRUE(frame() && frame()->isVisible());
  kit::NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(FrameChatConnectTest, CodeFiveLogsInAgainSilently) {
  signInConnected();
  int forced = 0;
  kit::NotificationCenter::defaultCenter().addObserver(this, "KEY_FORCE_LOGOUT",
                                                       [&forced](const kit::Notification&) { ++forced; });
  const std::size_t logins = imLogins();
  refuseNextConnection(5);
  // The library logs in again by itself and connects: the bridge never hears the 5.
  ASSERT_TRUE(pump([&] {
    return imLogins() == logins + 1 && IMServerManager::sharedInstance().isLogined() &&
           standin::testImFront()->liveConnections(identification()) == 1;
  }));
  EXPECT_EQ(forced, 0);
  EXPECT_TRUE(frame() && frame()->isVisible());
  kit::NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(FrameChatConnectTest, RefusalsOneToThreeLogTheChatOutAndOnlyThreeIsTriedAgain) {
  signInConnected();
  IMServerManager& bridge = IMServerManager::sharedInstance();
  int forced = 0;
  kit::NotificationCenter::defaultCenter().addObserver(this, "KEY_FORCE_LOGOUT",
                                                       [&forced](const kit::Notification&) { ++forced; });
  for (std::uint8_t code : {1, 2, 3}) {
    SCOPED_TRACE(static_cast<int>(code));
    const std::size_t logins = imLogins();
    refuseNextConnection(code);
    ASSERT_TRUE(pump([&] { return !bridge.isLogined(); }));
    if (code == 3) {
      // Server unavailable: the session keeps trying and the next connection is taken.
      EXPECT_TRUE(pump([&] {
        return bridge.isLogined() && standin::testImFront()->liveConnections(identification()) == 1;
      }));
    } else {
      for (int beat = 0; beat < 4; ++beat) {
        kit::RunLoop::main().advance(1.0);
        im::TGSession::networkDispatchQueue()->waitIdle();
      }
      EXPECT_FALSE(bridge.isLogined());
      EXPECT_EQ(standin::testImFront()->liveConnections(identification()), 0u);
      // The app logs in again when it next comes to the front.
      bridge.loginIM();
      EXPECT_TRUE(pump([&] {
        return bridge.isLogined() && standin::testImFront()->liveConnections(identification()) == 1;
      }));
    }
    EXPECT_EQ(imLogins(), logins + (code == 3 ? 0 : 1));
  }
  EXPECT_EQ(forced, 0);
  EXPECT_TRUE(frame() && frame()->isVisible());
  kit::NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(FrameChatConnectTest, TheNetworkLostAndRegainedAfterALoginLogsInAgain) {
  signInConnected();
  IMServerManager& bridge = IMServerManager::sharedInstance();
  const std::size_t logins = imLogins();
  kit::net::Reachability::setForcedStatus(kit::net::Reachability::Status::NotReachable);
  ASSERT_TRUE(pump([&] { return !bridge.isReachable(); }));
  kit::net::Reachability::setForcedStatus(kit::net::Reachability::Status::ReachableViaWiFi);
  ASSERT_TRUE(pump([&] {
    return bridge.isReachable() && imLogins() == logins + 1 && bridge.isLogined() &&
           standin::testImFront()->liveConnections(identification()) == 1;
  }));
}

// The library logs out in the background: reports of the old connection that were
// already on their way to the main thread arrive after the bridge's logout.
TEST_F(FrameChatConnectTest, ReportsOfALoggedOutConnectionChangeNothing) {
  signInConnected();
  IMServerManager& bridge = IMServerManager::sharedInstance();
  const std::size_t logins = imLogins();
  bridge.logoutFromIMServer();
  im::QuvImKit& kit = im::QuvImKitInstance();
  for (std::int32_t code : {4, -1, 0}) kit.actionMessage(im::ActionMessage_DidConnect, code);
  // The old session's refusal once the logout is over logs nobody in again.
  ASSERT_TRUE(pump([&] { return kit.userid() == 0; }));
  kit.actionMessage(im::ActionMessage_DidConnect, 5);
  int forced = 0;
  kit::NotificationCenter::defaultCenter().addObserver(this, "KEY_FORCE_LOGOUT",
                                                       [&forced](const kit::Notification&) { ++forced; });
  m_driver.settle();
  for (int beat = 0; beat < 4; ++beat) {
    kit::RunLoop::main().advance(1.0);
    im::TGSession::networkDispatchQueue()->waitIdle();
    m_driver.settle();
  }
  EXPECT_FALSE(bridge.isLogined());
  EXPECT_EQ(imLogins(), logins);
  EXPECT_EQ(forced, 0);
  kit::NotificationCenter::defaultCenter().removeObserver(this);

  // A new login's reports count again.
  bridge.loginIM();
  EXPECT_TRUE(pump([&] { return bridge.isLogined() && standin::testImFront()->liveConnections(identification()) == 1; }));
  EXPECT_EQ(imLogins(), logins + 1);  // that login alone: the late refusal sent none before it
}

// The class feed tab lives as long as its tab bar: once a logout has taken the
// frame away, the page is gone, so a later feed push or avatar change reaches no
// page of the previous user and asks for nothing with whatever session comes next.
TEST_F(FrameTest, TheFeedPageDiesWithItsTabBarAtLogout) {
  signIn(accounts::kTeacherAccount, true);
  // The teacher's class, with one post in it for the praise below.
  standin::StandinStore& store = platform().store();
  const std::string teacher = standin::directory::userByAccount(store, accounts::kTeacherAccount)->value("userId", "");
  const std::string classroom = standin::directory::createClassroom(store, teacher, "一年级一班", "1", "");
  MyClassListDTO room;
  room.classroomIdStr = classroom;
  room.classNameStr = "一年级一班";
  ASSERT_TRUE(sqliteADO::saveUserAllClassInfoToDB(room));
  defaults().setString(DrelClassPlusHomePageViewController::kSelectedClassKey, classroom);
  standin::feed::prepare(store);
  store.execute("INSERT INTO standin_feed_posts (authorId, content, createdAt) VALUES (?, '春游通知', ?)",
                {teacher, standin::directory::localNow()});
  store.execute("INSERT INTO standin_feed_post_classes (postId, classroomId) VALUES (?, ?)",
                {store.lastInsertRowId(), classroom});
  std::weak_ptr<DrelClassPlusHomePageViewController> gone;
  {
    auto feed = std::dynamic_pointer_cast<DrelClassPlusHomePageViewController>(tabs()->viewControllers().at(2));
    ASSERT_NE(feed, nullptr);
    gone = feed;
    platform().clearReceived();
    ASSERT_TRUE(m_driver.tap(button(2)));
    ASSERT_TRUE(waitFor([&] { return tabs()->selectedViewController() == feed && answered("getClassTalk"); }));
    ASSERT_TRUE(waitForAppIdle());
    // The page's roads that keep something: a praise of the post, the class chooser.
    std::shared_ptr<ClassRoomDynamicTableViewCell> post;
    ASSERT_TRUE(waitFor([&] {
      post = std::dynamic_pointer_cast<ClassRoomDynamicTableViewCell>(
          feed->tableView()->cellForRowAtIndexPath(kit::IndexPath::forRow(0, 0)));
      return post && post->loveButton && kit::ProgressHUD::allHUDsForView(feed->view()).empty();
    }));
    ASSERT_TRUE(m_driver.tap(post->loveButton));
    ASSERT_TRUE(waitFor([&] { return answered("praiseTalk"); }));
    ASSERT_TRUE(waitForAppIdle());
    ASSERT_TRUE(waitFor([&] { return kit::ProgressHUD::allHUDsForView(feed->view()).empty(); }));
    ASSERT_TRUE(m_driver.tap(feed->changeClassroomBtn));
    ASSERT_TRUE(waitForAppIdle());
  }
  auto settings = std::make_shared<SettingViewController>();
  tabs()->navigationController()->pushViewController(settings, false);
  m_driver.settle();
  settings.reset();
  ASSERT_TRUE(m_driver.tapText("退出登录"));
  ASSERT_TRUE(m_driver.tapAlertButton("确认"));
  m_driver.advance(1);
  ASSERT_TRUE(waitFor([&] { return navigation()->viewControllers().size() == 1; }));
  ASSERT_TRUE(waitForAppIdle());
  kit::RunLoop::main().drain();
  EXPECT_TRUE(gone.expired()) << "the feed page outlived its tab bar";

  platform().clearReceived();
  kit::NotificationCenter::defaultCenter().post(DrelClassPlusHomePageViewController::kPushNotification);
  kit::NotificationCenter::defaultCenter().post("UpdateUseImage");
  ASSERT_TRUE(waitForAppIdle());
  for (const auto& r : platform().received()) EXPECT_NE(r.command, "getClassTalk");
}

TEST_F(FrameTest, AParentSeesTheParentsFourTabs) {
  signIn(accounts::kParentAccount, false);
  auto bar = tabs();
  ASSERT_EQ(bar->viewControllers().size(), 4u);
  EXPECT_NE(std::dynamic_pointer_cast<PHomeAndeSchoolViewController>(bar->viewControllers()[1]), nullptr);
  for (const char* title : {"消息", "家校互动", "班级+", "学习"}) {
    EXPECT_NE(m_driver.findByText(title), nullptr) << title;
  }
  EXPECT_EQ(m_driver.findByText("教学"), nullptr);
  EXPECT_EQ(button(3)->tabTipView()->image(), kit::Image::named("student_study_normal_image"));
  EXPECT_TRUE(button(1)->isSelected());
}

TEST_F(FrameTest, ARefusedGroupListShowsItsMessageAndKeepsTheStoredGroups) {
  setGroupAnswer(kit::Json({{"result", 0}, {"msg", "群组查询失败"}}));
  signIn(accounts::kTeacherAccount, true);
  EXPECT_TRUE(waitFor([&] {
    auto texts = m_driver.hudTexts();
    return std::find(texts.begin(), texts.end(), "群组查询失败") != texts.end();
  }));
  EXPECT_FALSE(sqliteADO::queryGroupWith("106277"));
}

TEST_F(FrameTest, ASignInKeepsTheClassGroupsAndTheirMembersAndReplacesOnlyTheSelfMadeGroups) {
  signIn(accounts::kTeacherAccount, true);
  ADTIMGroup classGroup;
  classGroup.m_strGroupId = "4242";
  classGroup.m_strGroupName = "一年级一班";
  ASSERT_TRUE(sqliteADO::saveGroupToDB(classGroup));
  ASSERT_TRUE(sqliteADO::saveContactToDB(
      kit::Json::array({{{"id", "501"}, {"childName", "李明"}, {"type", "3"}, {"childid", "7"}},
                        {{"id", "502"}, {"childName", "王老师"}, {"type", "1"}, {"childid", ""}}}),
      4242));
  ADTIMGroup gone;
  gone.m_strGroupId = "106290";
  gone.m_strGroupName = "已解散的群";
  gone.isSelfCreateGroup = true;
  ASSERT_TRUE(sqliteADO::saveGroupToDB(gone));

  // The session runs out: the login screen signs in again and the new tab bar
  // syncs the groups.
  auto firstFrame = frame();
  platform().store().expireSession(LoginUserUtil::accessToken());
  platform().clearReceived();
  HttpConnctionManager::sharedInstance().getMaxPushIds([](const kit::Json&) {}, nullptr);
  ASSERT_TRUE(waitFor([&] { return frame() && frame() != firstFrame && frame()->isVisible(); }));
  ASSERT_TRUE(waitFor([&] { return answered("findGroupList"); }));
  ASSERT_TRUE(waitForAppIdle());

  auto kept = sqliteADO::queryGroupWith("4242");
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->m_strGroupName, "一年级一班");
  EXPECT_EQ(sqliteADO::queryAllContactFromDBWith("4242").size(), 2u);
  EXPECT_FALSE(sqliteADO::queryGroupWith("106290"));
  EXPECT_TRUE(sqliteADO::queryGroupWith("106277"));
}

TEST_F(FrameTest, ATouristIsRefusedTheClassFeedTabButLosesItsMarks) {
  signIn(accounts::kTouristAccount, false);
  VORDataTool::sharedVORDataTool().checkBPushInput({{"type", "2"}, {"sub_type", "1"}, {"src_id", "5"}});
  ASSERT_TRUE(waitFor([&] { return dotShown(2); }));

  ASSERT_TRUE(m_driver.tap(button(2)));
  EXPECT_EQ(tabs()->selectedIndex(), 1);
  EXPECT_TRUE(button(1)->isSelected());
  auto texts = m_driver.hudTexts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), MainTabBarViewController::kTouristTip), texts.end());
  EXPECT_TRUE(waitFor([&] { return !dotShown(2); }));
  EXPECT_FALSE(VORDataTool::sharedVORDataTool().checkHaveMenuThree());

  // Any other tab opens (once the tip is gone).
  m_driver.advance(1.5);
  ASSERT_TRUE(m_driver.tap(button(3)));
  EXPECT_EQ(tabs()->selectedIndex(), 3);
}

// The version check that nothing starts: the device number of the role, and the
// microphone probe when the platform knows no newer version.
TEST_F(FrameTest, TheVersionCheckSendsTheClientInfoAndProbesTheMicrophone) {
  signIn(accounts::kTeacherAccount, true);
  RecorderManager& recorder = RecorderManager::sharedManager();
  const int started = recorder.recordingsStarted();
  tabs()->checkVersionUpdate();
  ASSERT_TRUE(waitFor([&] { return answered("uploadversion"); }));
  EXPECT_EQ(tabs()->deviceNumber, "i01");
  for (const auto& r : platform().received()) {
    if (r.command == "uploadversion") {
      EXPECT_EQ(r.field("clientinfo"), "PW,1.0,i01");
    }
  }
  ASSERT_TRUE(waitFor([&] { return recorder.recordingsStarted() == started + 1; }));
  EXPECT_TRUE(recorder.isRecording());
  const std::string probe = recorder.filename();
  EXPECT_TRUE(std::filesystem::exists(probe));
  m_driver.advance(1.0);
  EXPECT_FALSE(recorder.isRecording());
  // Nothing listens to the probe: its file is discarded, the voice folder stays empty.
  EXPECT_FALSE(std::filesystem::exists(probe));
  std::error_code ignored;
  EXPECT_TRUE(std::filesystem::is_empty(LocalImageHelper::getStoredFilePath(false), ignored));
}

// The friend refresh that nothing starts: the stored friends are replaced by
// those of the platform.
TEST_F(FrameTest, TheFriendRefreshReplacesTheStoredFriends) {
  signIn(accounts::kParentAccount, false);
  // The message centre's own refresh at sign-in has ended (signIn waits for it).
  ASSERT_TRUE(answered("getJoinedFriendList"));
  ADT_JoinedFriendInfo stale;
  stale.m_strFriendId = "1062_999999";
  stale.m_strNickName = "旧朋友";
  ASSERT_TRUE(sqliteADO::saveFriendInfoToDB(stale));
  platform().clearReceived();
  tabs()->initRequestData();
  // The stored friend the platform no longer lists goes once the answers are in.
  auto staleGone = [] {
    for (const auto& f : sqliteADO::queryFriendInfoFromFriendTable()) {
      if (f.m_strNickName == std::optional<std::string>("旧朋友")) return false;
    }
    return true;
  };
  // Both requests are asserted on, so both must have been taken in.
  ASSERT_TRUE(waitFor([] { return answered("getJoinedFriendList") && answered("getJoinedClassroomList"); }));
  ASSERT_TRUE(waitForAppIdle());
  EXPECT_TRUE(staleGone());
}

// The more-functions menu that nothing opens: each option lists the stored groups
// and opens its screen for the chosen one on the tab bar's own stack.
TEST_F(FrameTest, TheMoreFunctionsMenuOpensItsScreenForTheChosenGroup) {
  signIn(accounts::kTeacherAccount, true);
  ADTIMGroup pending;
  pending.m_strGroupId = "1062900";
  pending.m_strGroupName = "待审班";
  pending.m_strChildName = "小明";
  pending.m_strState = "0";
  ASSERT_TRUE(sqliteADO::saveGroupToDB(pending));
  ADTIMGroup approved = pending;
  approved.m_strGroupId = "1062901";
  approved.m_strGroupName = "二班";
  approved.m_strState = "1";
  approved.m_strCreaterId = "33";
  approved.m_strCreaterName = "钱老师";
  ASSERT_TRUE(sqliteADO::saveGroupToDB(approved));

  auto bar = tabs();
  auto stack = frame()->mainNavigationController();
  auto top = [&] { return stack->topViewController(); };
  auto choose = [&](int option, const std::string& title, const std::string& row) {
    bar->onSelectFun(option);
    auto sheets = m_driver.actionSheets();
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets.front()->title(), title);
    EXPECT_EQ(sheets.front()->buttonTitleAtIndex(sheets.front()->cancelButtonIndex()), "关闭");
    ASSERT_TRUE(m_driver.tapSheetButton(row)) << row;
    m_driver.advance(0.5);
  };
  auto back = [&] {
    stack->popToRootViewController(false);
    m_driver.settle();
  };

  // 0: a class under review is refused; another opens a chat with its creator.
  choose(0, "选择老师", "待审班老师-小明");
  EXPECT_EQ(top(), bar);
  auto tips = m_driver.hudTexts();
  EXPECT_NE(std::find(tips.begin(), tips.end(), "该班级还在审核中"), tips.end());
  m_driver.advance(1.5);
  choose(0, "选择老师", "二班老师-小明");
  auto chat = std::dynamic_pointer_cast<ChatMainViewController>(top());
  ASSERT_NE(chat, nullptr);
  EXPECT_EQ(chat->message().m_chatId, std::optional<std::string>("1062_33"));
  EXPECT_EQ(chat->message().m_chatType, 0);
  back();

  // 1: the group send of the chosen class; 4: its roll-call history.
  choose(1, "选择班级", "二班-小明");
  auto send = std::dynamic_pointer_cast<AskQuestionViewController>(top());
  ASSERT_NE(send, nullptr);
  EXPECT_EQ(send->currentGroup().m_strGroupId, "1062901");
  back();
  choose(4, "选择学员", "待审班-小明");
  auto history = std::dynamic_pointer_cast<HistoryRollcallViewController>(top());
  ASSERT_NE(history, nullptr);
  EXPECT_EQ(history->group().m_strGroupId, "1062900");
  back();

  // Closing the list opens nothing; 2 and 3 push at once; other values do nothing.
  choose(4, "选择学员", "关闭");
  EXPECT_EQ(top(), bar);
  bar->onSelectFun(3);
  m_driver.advance(0.5);
  EXPECT_NE(std::dynamic_pointer_cast<AddNewClassViewController>(top()), nullptr);
  back();
  bar->onSelectFun(2);
  m_driver.advance(0.5);
  EXPECT_NE(std::dynamic_pointer_cast<ScanRootViewController>(top()), nullptr);
  back();
  bar->onSelectFun(7);
  m_driver.advance(0.5);
  EXPECT_EQ(top(), bar);
  EXPECT_TRUE(m_driver.actionSheets().empty());
}

// The send menu's choices open the teacher's mailbox of each kind.
TEST_F(FrameTest, TheSendMenuOpensTheMailboxOfTheChosenKind) {
  signIn(accounts::kTeacherAccount, true);
  auto bar = tabs();
  auto stack = frame()->mainNavigationController();
  AddSendViewController menu;
  struct Choice {
    void (MainTabBarViewController::*send)(AddSendViewController&);
    std::function<bool(const std::shared_ptr<kit::ViewController>&)> is;
  };
  const Choice choices[] = {
      {&MainTabBarViewController::sendHomeworkBtnActionDelegate,
       [](auto& c) { return std::dynamic_pointer_cast<HomeworkListViewController>(c) != nullptr; }},
      {&MainTabBarViewController::sendNotificationBtnActionDelegate,
       [](auto& c) { return std::dynamic_pointer_cast<NotificationListViewController>(c) != nullptr; }},
      {&MainTabBarViewController::sendCommentBtnActionDelegate,
       [](auto& c) { return std::dynamic_pointer_cast<CommentListViewController>(c) != nullptr; }},
      {&MainTabBarViewController::sendOfficeMessageBtnActionDelegate,
       [](auto& c) { return std::dynamic_pointer_cast<OfficeMessageListViewController>(c) != nullptr; }},
  };
  for (const Choice& choice : choices) {
    ((*bar).*choice.send)(menu);
    m_driver.advance(0.5);
    ASSERT_EQ(stack->viewControllers().size(), 2u);
    EXPECT_TRUE(choice.is(stack->topViewController()));
    stack->popToRootViewController(false);
    m_driver.settle();
  }
}

// In the running app the notice mailbox lists the teacher's notice of this month,
// and its row opens the detail.
TEST_F(FrameTest, TheNoticeMailboxListsTheSentNoticeAndOpensItsDetail) {
  standin::messages::Outgoing notice;
  notice.kind = "2";
  notice.senderId = standin::directory::userByAccount(platform().store(), accounts::kTeacherAccount)->value("userId", "");
  notice.content = "明天开放日 " + std::to_string(std::time(nullptr));
  const std::string id = standin::messages::deliver(platform().store(), notice);
  signIn(accounts::kTeacherAccount, true);
  auto stack = frame()->mainNavigationController();
  // The home-school page's "发通知", then the composer's "查看历史".
  ASSERT_TRUE(m_driver.tapText("发通知"));
  m_driver.advance(0.5);
  ASSERT_NE(stack->topViewController(), nullptr);
  ASSERT_TRUE(waitForAppIdle());
  ASSERT_TRUE(m_driver.tapText("查看历史"));
  m_driver.advance(0.5);
  auto mailbox = std::dynamic_pointer_cast<NotificationListViewController>(stack->topViewController());
  ASSERT_TRUE(mailbox);
  int row = -1;
  ASSERT_TRUE(waitFor([&] {
    for (std::size_t i = 0; i < mailbox->homeworkListArr.size(); ++i) {
      if (mailbox->homeworkListArr[i].dataMarkId == id) row = static_cast<int>(i);
    }
    return row >= 0;
  }));
  ASSERT_TRUE(m_driver.tapRow(mailbox->tableView(), kit::IndexPath::forRow(row, 0)));
  m_driver.advance(0.5);
  auto detail = std::dynamic_pointer_cast<NotificationDetailViewController>(stack->topViewController());
  ASSERT_TRUE(detail);
  ASSERT_TRUE(waitFor([&] { return detail->messageDetailHomeAndSchoolDto() != nullptr; }));
  EXPECT_EQ(detail->messageDetailHomeAndSchoolDto()->msgContent, notice.content);
  stack->popToRootViewController(false);
  m_driver.settle();
}

// The push pop-ups open the parent's real details, which load for the current child.
TEST_F(FrameTest, AParentsPopUpsOpenTheParentsDetails) {
  standin::StandinStore& store = platform().store();
  const std::string wang = standin::directory::userByAccount(store, accounts::kTeacherAccount)->value("userId", "");
  const std::string parentId = standin::directory::userByAccount(store, accounts::kParentAccount)->value("userId", "");
  signIn(accounts::kParentAccount, false);
  const std::string child = kit::UserDefaults::standard().stringForKey("KEY_CURRENT_CHILERENID").value_or("");
  auto stack = frame()->mainNavigationController();
  struct Pop {
    const char* kind;
    const char* notification;
  };
  for (const Pop& p : {Pop{"14", "PopHomeworkDetail"}, Pop{"2", "PopNoticeDetail"}}) {
    SCOPED_TRACE(p.notification);
    standin::messages::Outgoing m;
    m.kind = p.kind;
    m.senderId = wang;
    m.userIds = {parentId};
    m.content = std::string("弹出 ") + p.kind + " " + std::to_string(std::time(nullptr));
    const std::string id = standin::messages::deliver(store, m);
    // Delivered for the child the app has chosen.
    store.execute("UPDATE standin_hs_deliveries SET studentId = ? WHERE messageId = ?", {child, id});
    ADTChatMessage item;
    item.m_chatId = id;
    item.m_contentType = std::stoi(p.kind);
    kit::NotificationCenter::defaultCenter().post(p.notification, &item);
    m_driver.advance(0.5);
    auto top = stack->topViewController();
    std::shared_ptr<ParentMessageDetailViewController> detail;
    if (std::string(p.kind) == "14") {
      detail = std::dynamic_pointer_cast<PHomeworkDetailViewController>(top);
    } else {
      detail = std::dynamic_pointer_cast<PNotificationDetailViewController>(top);
    }
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->dataMarkId(), id);
    ASSERT_TRUE(waitFor([&] { return detail->messageDetailHomeAndSchoolDto() != nullptr; }));
    EXPECT_EQ(detail->messageDetailHomeAndSchoolDto()->msgContent, m.content) << "child " << child;
    stack->popToRootViewController(false);
    m_driver.settle();
  }
}

// The version check's alerts: "update" opens the download address only from its
// second button; "force update" opens it and logs out. Both probe the microphone.
TEST_F(FrameTest, TheVersionAlertsOpenTheDownloadAddressAndTheForcedOneLogsOut) {
  signIn(accounts::kTeacherAccount, true);
  auto bar = tabs();
  bar->m_trackViewURL = "https://downloads.example.test/hearthline";
  RecorderManager& recorder = RecorderManager::sharedManager();
  kit::Application& app = kit::Application::shared();
  const std::size_t opened = app.openedURLs().size();
  const int started = recorder.recordingsStarted();

  kit::AlertView update("有新版本", "", {}, "取消", {"更新"});
  update.setTag(MainTabBarViewController::kUpdateAlertTag);
  bar->clickedButtonAtIndex(update, 0);
  EXPECT_EQ(app.openedURLs().size(), opened);
  m_driver.advance(1.0);  // the probe's recording ends
  bar->clickedButtonAtIndex(update, 1);
  ASSERT_EQ(app.openedURLs().size(), opened + 1);
  EXPECT_EQ(app.openedURLs().back(), bar->m_trackViewURL);
  EXPECT_EQ(recorder.recordingsStarted(), started + 2);
  m_driver.advance(1.0);

  kit::AlertView other("其它", "", {}, "好", {});
  other.setTag(7);
  bar->clickedButtonAtIndex(other, 0);
  EXPECT_EQ(app.openedURLs().size(), opened + 1);

  kit::AlertView force("必须更新", "", {}, "更新", {});
  force.setTag(MainTabBarViewController::kForceUpdateAlertTag);
  bar->clickedButtonAtIndex(force, 0);
  EXPECT_EQ(app.openedURLs().size(), opened + 2);
  m_driver.advance(1.0);
  m_driver.settle();
  EXPECT_EQ(navigation()->viewControllers().size(), 1u);
  EXPECT_FALSE(defaults().stringForKey("KEY_IS_LOGINED").has_value());
  EXPECT_FALSE(IMServerManager::sharedInstance().isLogined());
}

// --- Dots and the unread bubble --------------------------------------------------------------------------

TEST_F(FrameTest, PushMarksShowTheirDotsAndClearingThemRemovesTheDots) {
  signIn(accounts::kParentAccount, false);
  VORDataTool& marks = VORDataTool::sharedVORDataTool();
  EXPECT_FALSE(dotShown(1));
  EXPECT_FALSE(dotShown(2));

  // A home-school mark of an excluded sub type shows nothing.
  marks.checkBPushInput({{"type", "3"}, {"sub_type", "20"}, {"src_id", "3"}});
  m_driver.settle();
  EXPECT_FALSE(dotShown(1));

  // A notice mark: the home-school dot; a feed mark: the class-feed dot.
  marks.checkBPushInput({{"type", "3"}, {"sub_type", "2"}, {"src_id", "4"}});
  marks.checkBPushInput({{"type", "2"}, {"sub_type", "1"}, {"src_id", "5"}});
  ASSERT_TRUE(waitFor([&] { return dotShown(1) && dotShown(2); }));
  const kit::Rect dot = button(1)->badgeButton()->frame();
  EXPECT_EQ(dot, kit::Rect(52, 5, 8, 8));
  EXPECT_FALSE(dotShown(0));
  EXPECT_FALSE(dotShown(3));

  // Opening the class feed clears its marks and its dot.
  ASSERT_TRUE(m_driver.tap(button(2)));
  EXPECT_EQ(tabs()->selectedIndex(), 2);
  EXPECT_TRUE(waitFor([&] { return !dotShown(2); }));
  EXPECT_TRUE(dotShown(1));

  // Opening the notice clears the home-school dot.
  marks.checkBPushMinus({{"type", "3"}, {"section", 1}, {"row", 1}});
  EXPECT_TRUE(waitFor([&] { return !dotShown(1); }));
}

TEST_F(FrameTest, ATeachersHomeSchoolButtonNeverShowsADot) {
  signIn(accounts::kTeacherAccount, true);
  VORDataTool::sharedVORDataTool().checkBPushInput({{"type", "3"}, {"sub_type", "2"}, {"src_id", "4"}});
  VORDataTool::sharedVORDataTool().checkBPushInput({{"type", "2"}, {"sub_type", "1"}, {"src_id", "5"}});
  ASSERT_TRUE(waitFor([&] { return dotShown(2); }));
  EXPECT_FALSE(dotShown(1));
}

TEST_F(FrameTest, UnreadChatMessagesInTheStoreShowTheBubble) {
  signIn(accounts::kParentAccount, false);
  auto bubble = tabs()->m_tabbar->m_isExistedUnreadMsgView();
  auto number = tabs()->m_tabbar->m_unreadeNumLab();
  EXPECT_TRUE(bubble->isHidden());
  EXPECT_EQ(bubble->frame(), kit::Rect(52.5, 5, 18, 18));

  for (int i = 0; i < 120; ++i) {
    ADTChatMessage message;
    message.m_idInDB = std::to_string(1000 + i);
    message.m_chatId = "1062_9";
    message.m_contentType = ADTChatMessage::kContentText;
    message.m_messageStatus = ADTChatMessage::kStatusUnread;
    ASSERT_TRUE(sqliteADO::insertMessage(message));
    if (i == 0) {
      kit::NotificationCenter::defaultCenter().post(kShowUnreadNotification);
      EXPECT_FALSE(bubble->isHidden());
      EXPECT_EQ(number->text(), "1");
    }
  }
  kit::NotificationCenter::defaultCenter().post(kShowUnreadNotification);
  EXPECT_FALSE(number->isHidden());
  EXPECT_EQ(number->text(), "120");
  EXPECT_NE(m_driver.findByText("120"), nullptr);
}

// --- The side menu ---------------------------------------------------------------------------------------------

TEST_F(FrameTest, TheSideMenuOpensAndClosesByEachRoadAndItsRowsPushTheirScreens) {
  signIn(accounts::kTeacherAccount, true);
  auto container = frame();
  auto mainView = container->mainNavigationController()->view();
  const kit::Rect screen = kit::Screen::mainBounds();
  auto page = std::dynamic_pointer_cast<BaseViewController>(tabs()->selectedViewController());
  ASSERT_NE(page, nullptr);
  auto open = [&] {
    ASSERT_TRUE(m_driver.tap(page->backBtn()));
    m_driver.advance(0.5);
    ASSERT_TRUE(container->isMenuOpen());
  };

  // The page's top-left button opens it: the main view is scaled to 0.8 about a
  // centre at 1.22 screen widths. It covers 0.8 of the screen from 0.82 screen
  // widths on, but keeps its full size inside, so the pages are not laid out again.
  EXPECT_FALSE(container->isMenuOpen());
  open();
  EXPECT_DOUBLE_EQ(mainView->center().x, 1.22 * screen.width());
  EXPECT_DOUBLE_EQ(mainView->center().y, screen.height() / 2);
  EXPECT_DOUBLE_EQ(mainView->frame().width(), 0.8 * screen.width());
  EXPECT_DOUBLE_EQ(mainView->frame().minX(), 0.82 * screen.width());
  EXPECT_EQ(mainView->transform(), kit::AffineTransform::makeScale(0.8, 0.8));
  EXPECT_EQ(mainView->bounds().size, screen.size);
  m_driver.settle();
  EXPECT_EQ(tabs()->view()->frame().size, screen.size);
  EXPECT_EQ(page->view()->frame().width(), screen.width());
  EXPECT_FALSE(container->backMainViewBtn()->isHidden());
  EXPECT_TRUE(container->sideslipTapGes->isEnabled());
  EXPECT_NE(m_driver.findByText("赵老师"), nullptr);
  EXPECT_NE(m_driver.findByText("我的通讯录"), nullptr);

  // The overlay closes it: a tap on the uncovered strip of the main view, between
  // 0.82 screen widths and the screen's edge.
  auto window = m_delegate->window();
  const kit::Point strip{0.91 * screen.width(), screen.height() / 2};
  ASSERT_TRUE(window->sendTap(strip));
  m_driver.advance(0.5);
  EXPECT_FALSE(container->isMenuOpen());
  EXPECT_EQ(mainView->frame(), screen);
  EXPECT_TRUE(mainView->transform().isIdentity());
  EXPECT_TRUE(container->backMainViewBtn()->isHidden());
  EXPECT_FALSE(container->sideslipTapGes->isEnabled());

  // A left swipe on the overlay closes it.
  open();
  ASSERT_TRUE(window->sendSwipe(strip, kit::swipe::Left));
  EXPECT_FALSE(container->isMenuOpen());
  EXPECT_EQ(mainView->frame(), screen);

  // A tap on the main view that ends closes it.
  open();
  container->scalef = 30;
  container->sideslipTapGes->report(kit::GestureState::Ended, kit::Point{300, 300});
  EXPECT_FALSE(container->isMenuOpen());
  EXPECT_EQ(container->scalef, 0);

  // Each row pushes its screen onto the window's stack, above the container; going
  // back shows the menu still open.
  open();
  auto table = container->leftView->tableView;
  struct Row {
    int row;
    std::function<bool(const std::shared_ptr<kit::ViewController>&)> is;
  };
  const Row rows[] = {
      {0, [](auto& c) { return std::dynamic_pointer_cast<ContactsViewController>(c) != nullptr; }},
      {1, [](auto& c) { return std::dynamic_pointer_cast<MyGroupViewController>(c) != nullptr; }},
      {2, [](auto& c) { return std::dynamic_pointer_cast<SettingViewController>(c) != nullptr; }},
      {3, [](auto& c) { return std::dynamic_pointer_cast<RecommendFriendViewController>(c) != nullptr; }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.row);
    ASSERT_TRUE(m_driver.tapRow(table, kit::IndexPath::forRow(r.row, 0)));
    m_driver.advance(0.5);
    ASSERT_EQ(navigation()->viewControllers().size(), 3u);
    EXPECT_TRUE(r.is(navigation()->topViewController()));
    if (r.row == 3) {
      // The recommendation opens its share menu by itself; its "取消" closes it.
      ASSERT_TRUE(m_driver.tapSheetButton("取消"));
      EXPECT_TRUE(m_driver.actionSheets().empty());
    }
    navigation()->popViewController(false);
    m_driver.settle();
    EXPECT_TRUE(container->isVisible());
    EXPECT_TRUE(container->isMenuOpen());
  }
  // The header opens the own profile.
  ASSERT_TRUE(m_driver.tap(container->leftView->gotoPersonDetailBtn()));
  m_driver.advance(0.5);
  EXPECT_NE(std::dynamic_pointer_cast<PersonalDetailViewController>(navigation()->topViewController()), nullptr);
  navigation()->popViewController(false);
  m_driver.settle();

  // A changed name shows after the next reload.
  container->updateSidesAcountName("赵明");
  m_driver.settle();
  EXPECT_NE(m_driver.findByText("赵明"), nullptr);

  // The header's avatar comes through the image download cache, the cache "清空缓存"
  // empties: no spinner turns over it, and the view's own loader is never asked.
  standin::CommandOptions pictureAccess;
  pictureAccess.access = standin::Access::Public;
  platform().registerCommand(
      standin::Service::Content, "/frame-avatar/",
      [](const standin::CommandRequest&) { return standin::Reply::raw(kit::image::testing::pngOf(65, 65), "image/png"); },
      pictureAccess);
  const std::string avatarUrl =
      "http://127.0.0.1:" + std::to_string(platform().ports().content) + "/frame-avatar/me.png";
  auto& downloads = kit::image::ImageDownloadCache::shared();
  downloads.clearMemory();
  defaults().setString("userHeadImageUrl", avatarUrl);
  kit::NotificationCenter::defaultCenter().post("UpdateUseImage");
  m_driver.settle();
  auto avatar = container->leftView->headerAvatar();
  ASSERT_NE(avatar, nullptr);
  EXPECT_TRUE(avatar->imageURL().empty());
  auto spinnerTurns = [&] {
    for (const auto& sub : avatar->subviews()) {
      auto spinner = std::dynamic_pointer_cast<kit::ActivityIndicator>(sub);
      if (spinner && spinner->isAnimating()) return true;
    }
    return false;
  };
  EXPECT_FALSE(spinnerTurns());
  ASSERT_TRUE(m_driver.waitFor([&] { return downloads.memoryImage(avatarUrl) != nullptr; }));
  ASSERT_TRUE(m_driver.waitFor([&] { return avatar->image() == downloads.memoryImage(avatarUrl); }));
  EXPECT_FALSE(spinnerTurns());
  downloads.clearMemory();
  defaults().removeObjectForKey("userHeadImageUrl");
  platform().removeCommand(standin::Service::Content, "/frame-avatar/");
}

// The group screens by finger from the side menu: the list, "创建" with its create
// state, the name and introduction editors and the member picker from its rows, and
// a listed group's chat.
TEST_F(FrameTest, TheGroupScreensAreReachedFromTheSideMenu) {
  signIn(accounts::kTeacherAccount, true);
  auto page = std::dynamic_pointer_cast<BaseViewController>(tabs()->selectedViewController());
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(m_driver.tap(page->backBtn()));
  m_driver.advance(0.5);
  ASSERT_TRUE(m_driver.tapText("我的群组"));
  auto list = std::dynamic_pointer_cast<MyGroupViewController>(navigation()->topViewController());
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(waitFor([&] { return list->m_arrData().size() == 2 && !list->isFetching(); }));
  ASSERT_TRUE(waitForAppIdle());
  ASSERT_TRUE(waitFor([&] { return kit::ProgressHUD::allHUDsForView(list->view()).empty(); }));

  ASSERT_TRUE(m_driver.tapText("创建"));
  m_driver.advance(0.5);
  auto create = std::dynamic_pointer_cast<CreateGroupViewController>(navigation()->topViewController());
  ASSERT_NE(create, nullptr);
  EXPECT_NE(m_driver.findByText("创建群组"), nullptr);
  EXPECT_NE(m_driver.findByText("完成群组创建"), nullptr);
  const struct {
    const char* row;
    const char* title;
  } editors[] = {{GroupNameDescViewController::kNamePlaceholder, "修改群组名称"},
                 {GroupNameDescViewController::kDescPlaceholder, "修改群组介绍"}};
  for (const auto& e : editors) {
    SCOPED_TRACE(e.title);
    ASSERT_TRUE(m_driver.tapText(e.row));
    m_driver.advance(0.5);
    auto editor = std::dynamic_pointer_cast<GroupNameDescViewController>(navigation()->topViewController());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->titleLabel()->text(), e.title);
    ASSERT_TRUE(m_driver.tap(editor->backBtn()));
    m_driver.advance(0.5);
    ASSERT_EQ(navigation()->topViewController(), create);
  }
  ASSERT_TRUE(m_driver.tapText("添加群组成员"));
  m_driver.advance(0.5);
  auto picker = std::dynamic_pointer_cast<AddGroupMemberViewController>(navigation()->topViewController());
  ASSERT_NE(picker, nullptr);
  EXPECT_NE(m_driver.findByText("添加群组成员"), nullptr);
  ASSERT_TRUE(waitFor([&] { return answered("getClassOrgs"); }));
  ASSERT_TRUE(waitForAppIdle());
  ASSERT_TRUE(waitFor([&] { return kit::ProgressHUD::allHUDsForView(picker->view()).empty(); }));
  ASSERT_TRUE(m_driver.tap(picker->backBtn()));
  m_driver.advance(0.5);
  ASSERT_EQ(navigation()->topViewController(), create);
  ASSERT_TRUE(waitFor([&] { return kit::ProgressHUD::allHUDsForView(create->view()).empty(); }));
  ASSERT_TRUE(m_driver.tap(create->backBtn()));
  m_driver.advance(0.5);
  ASSERT_EQ(navigation()->topViewController(), list);
  ASSERT_TRUE(waitForAppIdle());
  ASSERT_TRUE(waitFor([&] { return kit::ProgressHUD::allHUDsForView(list->view()).empty(); }));

  ASSERT_TRUE(m_driver.tapText("三年级家长群"));
  m_driver.advance(0.5);
  auto chat = std::dynamic_pointer_cast<ChatMainViewController>(navigation()->topViewController());
  ASSERT_NE(chat, nullptr);
  EXPECT_EQ(chat->message().m_chatId, "106277");
}

// Nothing offers a drag, but the handler keeps to the same geometry: a rightward
// move shifts the main view by half the move and shrinks it by a thousandth of the
// accumulated half-moves; the drag opens the menu only past 70 points of them.
TEST_F(FrameTest, TheDragHandlerShrinksTheMainViewAndOpensOnlyPastSeventyPoints) {
  signIn(accounts::kTeacherAccount, true);
  auto container = frame();
  auto mainView = container->mainNavigationController()->view();
  const kit::Rect screen = kit::Screen::mainBounds();
  auto pan = std::make_shared<kit::PanGestureRecognizer>();
  auto drag = [&](double dx, kit::GestureState state) {
    pan->setTranslation({dx, 0});
    pan->report(state, {0, 0});
    container->handlePan(*pan);
  };

  drag(40, kit::GestureState::Changed);
  EXPECT_FLOAT_EQ(container->scalef, 20);
  EXPECT_DOUBLE_EQ(mainView->center().x, screen.width() / 2 + 20);
  EXPECT_DOUBLE_EQ(mainView->transform().a, 0.98);
  EXPECT_DOUBLE_EQ(mainView->transform().d, 0.98);
  EXPECT_TRUE(mainView->transform().isScale());
  EXPECT_EQ(mainView->bounds().size, screen.size);
  EXPECT_EQ(pan->translation().x, 0);

  // Exactly 70: not enough; the main view goes back and the accumulator starts over.
  drag(100, kit::GestureState::Ended);
  EXPECT_FALSE(container->isMenuOpen());
  EXPECT_EQ(container->scalef, 0);
  EXPECT_EQ(mainView->frame(), screen);

  drag(40, kit::GestureState::Changed);
  drag(102, kit::GestureState::Ended);
  EXPECT_TRUE(container->isMenuOpen());
  EXPECT_EQ(mainView->transform(), kit::AffineTransform::makeScale(0.8, 0.8));
  EXPECT_DOUBLE_EQ(mainView->center().x, 1.22 * screen.width());

  // The right-hand opening that nothing calls: scaled the same, centred at x -60.
  container->showRighView();
  EXPECT_EQ(mainView->transform(), kit::AffineTransform::makeScale(0.8, 0.8));
  EXPECT_DOUBLE_EQ(mainView->frame().maxX(), -60 + 0.4 * screen.width());

  // The closing that nothing calls either: closed, and the drag starts over.
  drag(40, kit::GestureState::Changed);
  kit::Button sender;
  container->showMainViewBtnDelegate(sender);
  EXPECT_FALSE(container->isMenuOpen());
  EXPECT_EQ(container->scalef, 0);
  EXPECT_EQ(mainView->frame(), screen);
}

// The teacher's sign-in button is built with the header but never shown; its
// handler signs in for the day and turns the button to its signed state.
TEST_F(FrameTest, TheHiddenSignInButtonSignsInForTheDay) {
  signIn(accounts::kTeacherAccount, true);
  auto container = frame();
  openSideMenu();
  auto sign = container->leftView->signBtn;
  ASSERT_NE(sign, nullptr);
  EXPECT_EQ(sign->superview(), nullptr);
  SideslipView::setSigned(*sign, false);
  EXPECT_EQ(sign->title(), "签到");
  container->signBtnActionDelegate(*sign);
  ASSERT_TRUE(waitFor([&] { return !sign->isEnabled(); }));
  EXPECT_EQ(sign->title(), "已签到");
  EXPECT_TRUE(answered("signIn"));
}

// The credit score and the bottom settings bar are built with the menu but never
// shown; the bar's button opens the settings all the same.
// The menu's tap recogniser shares gestures with every recogniser but those of a
// plain scroll view.
TEST_F(FrameTest, TheMenuTapSharesGesturesExceptWithPlainScrollViews) {
  signIn(accounts::kTeacherAccount, true);
  auto container = frame();
  ASSERT_EQ(container->sideslipTapGes->delegate().lock(), container);
  auto answerFor = [&](const std::shared_ptr<kit::View>& view) {
    auto other = std::make_shared<kit::TapGestureRecognizer>();
    view->addGestureRecognizer(other);
    return container->sideslipTapGes->recognizesSimultaneouslyWith(*other);
  };
  EXPECT_FALSE(answerFor(std::make_shared<kit::ScrollView>(kit::Rect(0, 0, 10, 10))));
  EXPECT_TRUE(answerFor(std::make_shared<kit::TableView>(kit::Rect(0, 0, 10, 10))));
  EXPECT_TRUE(answerFor(std::make_shared<kit::View>(kit::Rect(0, 0, 10, 10))));
}

TEST_F(FrameTest, TheHiddenCreditLabelAndSettingsBar) {
  signIn(accounts::kTeacherAccount, true);
  auto container = frame();
  openSideMenu();
  auto menu = container->leftView;
  ASSERT_NE(menu->creditLabel(), nullptr);
  EXPECT_EQ(menu->creditLabel()->superview(), nullptr);
  const std::string userId = defaults().stringForKey("KEY_REMOTEID").value_or("");
  EXPECT_EQ(menu->creditLabel()->text(), sqliteADO::queryLoginUserReturnInfo(userId).creditScore.value_or(""));

  ASSERT_NE(menu->settingBackgroundView, nullptr);
  EXPECT_EQ(menu->settingBackgroundView->superview(), nullptr);
  EXPECT_EQ(menu->settingBackgroundView->frame().height(), 44);
  EXPECT_EQ(menu->settingImage->image(), kit::Image::named("101"));
  EXPECT_EQ(menu->settingBtn->title(), "个人设置");
  // The bar's button is wired, though no finger can reach it; the settings open from
  // the menu's row.
  EXPECT_TRUE(menu->settingBtn->hasActions(kit::controlEvent::TouchUpInside));
  ASSERT_TRUE(m_driver.tapText("系统设置"));
  m_driver.advance(0.5);
  EXPECT_NE(std::dynamic_pointer_cast<SettingViewController>(navigation()->topViewController()), nullptr);
}

// The profile opened from the header hands its name back when it leaves, so the
// menu shows the profile's name in place of whatever it showed.
TEST_F(FrameTest, TheProfileHandsItsNameBackToTheMenu) {
  signIn(accounts::kTeacherAccount, true);
  auto container = frame();
  openSideMenu();
  container->updateSidesAcountName("临时名");
  m_driver.settle();
  ASSERT_NE(m_driver.findByText("临时名"), nullptr);
  ASSERT_TRUE(m_driver.tap(container->leftView->gotoPersonDetailBtn()));
  m_driver.advance(0.5);
  auto profile = std::dynamic_pointer_cast<PersonalDetailViewController>(navigation()->topViewController());
  ASSERT_NE(profile, nullptr);
  // The name is handed back once the profile has its answer.
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return profile->personDto().has_value(); }, 10.0));
  navigation()->popViewController(false);
  m_driver.settle();
  EXPECT_EQ(m_driver.findByText("临时名"), nullptr);
  EXPECT_NE(m_driver.findByText(profile->profileName()), nullptr);
  EXPECT_FALSE(profile->profileName().empty());
}

TEST_F(FrameTest, AParentsMenuShowsTheGoldMedalAndItsOwnIcons) {
  signIn(accounts::kParentAccount, false);
  auto container = frame();
  openSideMenu();
  EXPECT_NE(m_driver.findByText("金牌家长"), nullptr);
  auto menu = container->leftView;
  EXPECT_EQ(menu->cellNameImage[2], "settings");
  EXPECT_EQ(menu->cellNameImage[3], "tuijiangeipengyou");
  EXPECT_EQ(menu->numberOfRowsInSection(*menu->tableView, 0), 4);
}

TEST_F(FrameTest, ATouristIsRefusedTheAddressBook) {
  signIn(accounts::kTouristAccount, false);
  auto container = frame();
  openSideMenu();
  ASSERT_TRUE(m_driver.tapRow(container->leftView->tableView, kit::IndexPath::forRow(0, 0)));
  m_driver.advance(0.5);
  EXPECT_EQ(navigation()->topViewController(), container);
  auto texts = m_driver.hudTexts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), SideslipViewController::kTouristTip), texts.end());
  // Other rows still open (once the tip is gone).
  m_driver.advance(1.5);
  ASSERT_TRUE(m_driver.tapRow(container->leftView->tableView, kit::IndexPath::forRow(1, 0)));
  m_driver.advance(0.5);
  EXPECT_NE(std::dynamic_pointer_cast<MyGroupViewController>(navigation()->topViewController()), nullptr);
}

// --- Expired session -----------------------------------------------------------------------------------------------

TEST_F(FrameTest, AnExpiredTokenReturnsToTheLoginScreenWhichSignsInAgain) {
  signIn(accounts::kTeacherAccount, true);
  auto firstFrame = frame();
  const std::string oldToken = LoginUserUtil::accessToken();
  platform().store().expireSession(oldToken);
  platform().clearReceived();

  HttpConnctionManager::sharedInstance().getMaxPushIds([](const kit::Json&) {}, nullptr);
  ASSERT_TRUE(waitFor([&] { return answered("login"); }));
  ASSERT_TRUE(waitFor([&] {
    return frame() && frame() != firstFrame && frame()->isVisible() && LoginUserUtil::accessToken() != oldToken;
  }));
  EXPECT_EQ(navigation()->viewControllers().size(), 2u);
  EXPECT_NE(tabs(), nullptr);
}

}  // namespace
}  // namespace hl
