// The application against the stand-in platform: trips to the background (usage
// upload, IM logout) and back (IM login, dissolved groups), and pushes that travel
// from the stand-in's push channel to unread marks, with the catch-up after a login.
#include <gtest/gtest.h>

#include <algorithm>

#include "account/LoginReturnInfoDTO.h"
#include "account/LoginViewController.h"
#include "app/AppDelegate.h"
#include "app/Global.h"
#include "app/VORDataTool.h"
#include "app/AppLaunchTestSupport.h"
#include "chat/IMServerManager.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/services/PushService.h"
#include "kit/services/ServiceJournal.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Window.h"
#include "platform/HttpConnctionManager.h"
#include "standin/Platform.h"
#include "standin/PushChannel.h"
#include "standin/PushCommands.h"
#include "standin/ScoreCommands.h"
#include "standin/StopTestServers.h"
#include "store/LocalImageHelper.h"
#include "store/LoginUserUtil.h"
#include "store/sqliteADO.h"
#include "kit/testing/RequestsInFlight.h"

namespace hl {
namespace {

using standin::Reply;
using standin::Service;

// The account signIn() sets up for each test; the IM login checked further down uses the same id
// behind a prefix, as "1062_1001".
constexpr const char* kUserId = "1001";

class AppLifecycleTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    standin::testPlatform();  // before the manager and the push service read the addresses
    HttpConnctionManager::sharedInstance();
    // Opened once for the suite. SetUp() deletes single rows instead of making a new database, so
    // the tables must exist before it runs.
    sqliteADO::initDatabase();
  }

  void SetUp() override {
    // Comes before the resets, so that a request left over from an earlier test does not bring its
    // answer into the state prepared below.
    kit::testing::finishRequestsInFlight();
    kit::RunLoop::main().reset();
    platform.reset();
    standin::PushChannel::shared().reset();
    resetApp();
    // Must follow resetApp(), which clears the shared state that signing in writes to.
    signIn();
    forgetMarks();
    for (std::string id : {"12", "34", "99"}) {
      sqliteADO::deleteGroupWith("1062" + id);
      sqliteADO::deleteAllMessagesWith("1062" + id);
    }
    platform.store().execute("DELETE FROM standin_dissolved_groups");
    platform.store().execute("DELETE FROM standin_push_max_ids");
    // Launched last, so that the start finds the session, the login file and the emptied marks in
    // place.
    delegate = startApplication();
    // The push test asserts an open channel without waiting for it and relies on this drain.
    kit::RunLoop::main().drain();  // the channel binding
  }

  void TearDown() override {
    // The real handlers back, for tests that replaced one.
    standin::installScoreCommands(platform);
    standin::installPushCommands(platform);
    platform.releaseAllHeld();
    // The foreground observer captures a local counter by reference; left registered, it would
    // write to a dead stack frame in a later test.
    kit::NotificationCenter::defaultCenter().removeObserver(this);
    resetApp();
    forgetMarks();
    kit::RunLoop::main().reset();
  }

  // Runs before and after each test. The IM connection is created again only after both the
  // manager and the chat library were reset, since they would otherwise drop it.
  static void resetApp() {
    kit::Application::shared().reset();
    kit::PushService::shared().reset();
    kit::ServiceJournal::shared().clear();
    IMServerManager::sharedInstance().reset();
    hl::testing::resetChatLibrary();
    IMServerManager::sharedInstance().startCreateConnter();  // the test platform's IM service
    Global::shareInstance().allSetClearForStatics();
    kit::UserDefaults& defaults = kit::UserDefaults::standard();
    // The flags that tests here set or that a trip removes. The user id and IM token keys are not
    // listed because signIn() overwrites them each time.
    for (const char* key : {"KEY_IS_TOURIST", "KEY_IS_LOGINED", "KEY_ZUV_TEL", "KEY_ZUV_NAME"}) {
      defaults.removeObjectForKey(key);
    }
  }

  // Empties the stored marks of types 1 to 3 and the last seen push id of the codes 1001 to 1006.
  // The reload comes last, so that the list is read from the emptied table.
  static void forgetMarks() {
    for (int type : {1, 2, 3}) sqliteADO::deleteBPushModelWithTypeAndParam(type, std::nullopt);
    for (int code = 1001; code <= 1006; ++code) {
      kit::UserDefaults::standard().removeObjectForKey(VORDataTool::sharedVORDataTool().pushLocalKey(code));
    }
    VORDataTool::sharedVORDataTool().reloadPushList();
  }

  // The signed-in state a login leaves: a live session, its stored answer and the
  // login file.
  void signIn() {
    // One session feeds the defaults, the login row and the login file, which have to agree. Its
    // two tokens go to different places: imToken to the defaults, token to the row and the file.
    session = platform.store().createSession(kUserId);
    kit::UserDefaults& defaults = kit::UserDefaults::standard();
    defaults.setString("KEY_REMOTEID", kUserId);
    defaults.setString("KEY_LOGINID_IMTOKEN", session.imToken);
    LoginReturnInfoDTO login;
    login.userId = kUserId;
    login.token = session.token;
    // The old row goes first, so that the one saved next, with the new session's token, is the
    // user's only row.
    sqliteADO::deleteLoginuserreturnInfo(kUserId);
    // A failing ASSERT returns from signIn() alone and SetUp() carries on, but gtest then skips
    // the test body.
    ASSERT_TRUE(sqliteADO::saveLoginUserReturnInfo(login));
    ASSERT_TRUE(LoginUserUtil::writeDictionaryToPlist(loginDictionary()));
  }
  // The `data` of a login answer for the session.
  kit::Json loginDictionary() const {
    return {{"userId", kUserId},    {"type", 2},     {"userType", "2"},
            {"userName", "王老师"}, {"id", kUserId}, {"token", session.token}};
  }

  // Requests of a command the stand-in has answered.
  std::size_t answered(const std::string& command) const {
    // Requests still held or turned down do not count. The number starts again from zero after
    // clearReceived().
    auto received = platform.received();
    return static_cast<std::size_t>(std::count_if(received.begin(), received.end(), [&](const auto& r) {
      return r.command == command && r.outcome == standin::Outcome::Answered;
    }));
  }
  // Gives up after 10 seconds and returns false. The loop has to run while waiting, because the
  // app's own callbacks are delivered on it.
  bool waitFor(const std::function<bool()>& condition) { return kit::RunLoop::main().runUntil(condition, 10.0); }

  // For "12" this stores the group "106212" with one message "m12", so a test can see whether the
  // messages go along with their group.
  static void storeGroupWithMessage(const std::string& id) {
    ADTIMGroup group;
    group.m_strGroupId = "1062" + id;
    group.m_strGroupName = "group " + id;
    ASSERT_TRUE(sqliteADO::saveGroupToDB(group));
    ADTChatMessage m;
    m.m_idInDB = "m" + id;
    m.m_chatId = "1062" + id;
    m.m_contentType = 1;
    m.m_strMessageBody = "hello";
    ASSERT_TRUE(sqliteADO::insertMessage(m));
  }
  static bool groupStored(const std::string& id) { return sqliteADO::queryGroupWith("1062" + id).has_value(); }
  static std::size_t messagesOf(const std::string& id) {
    // A query that gives no result counts as zero messages.
    return sqliteADO::queryAllMessagesWithChatId("1062" + id).value_or(std::vector<ADTChatMessage>()).size();
  }

  // Null unless the window's root is a navigation controller whose bottom screen is the login
  // screen.
  std::shared_ptr<LoginViewController> loginScreen() const {
    auto nav = std::dynamic_pointer_cast<kit::NavigationController>(delegate->window()->rootViewController());
    return nav ? std::dynamic_pointer_cast<LoginViewController>(nav->viewControllers().front()) : nullptr;
  }

  standin::Platform& platform = standin::testPlatform();
  standin::Session session;
  std::shared_ptr<AppDelegate> delegate;
};

TEST_F(AppLifecycleTest, GoingToTheBackgroundUploadsTheCountersAndClearsThemWhenAccepted) {
  Global& global = Global::shareInstance();
  global.homeworkNumAdd1();
  global.homeworkNumAdd1();
  global.aboutNumAdd1();
  // Logged in first, so that the check after entering the background sees a real change.
  IMServerManager::sharedInstance().loginIM();
  kit::Application::shared().enterBackground();
  EXPECT_FALSE(IMServerManager::sharedInstance().isLogined());  // logged out at once
  ASSERT_TRUE(waitFor([&] { return answered("saveUserOperations") == 1; }));
  ASSERT_TRUE(waitFor([&] { return global.homework_num() == "0"; }));
  EXPECT_EQ(global.about_num(), "0");
}

TEST_F(AppLifecycleTest, ARefusedUploadKeepsTheCounters) {
  standin::CommandOptions unchecked;
  unchecked.signature = standin::Signature::Ignored;
  platform.registerCommand(
      Service::Terminal, "saveUserOperations",
      [](const standin::CommandRequest&) {
        // Here `ret` is 0 as in an accepted answer, so the refusal rests on `result` being 0.
        return Reply({{"ret", 0}, {"result", 0}});
      },
      unchecked);
  Global::shareInstance().scoreNumAdd1();
  kit::Application::shared().enterBackground();
  ASSERT_TRUE(waitFor([&] { return answered("saveUserOperations") == 1; }));
  // Lets the queued handling of the answer run; checked earlier, the counter would still be "1"
  // whatever the app did with the refusal.
  kit::RunLoop::main().drain();
  EXPECT_EQ(Global::shareInstance().score_num(), "1");
}

TEST_F(AppLifecycleTest, ComingBackRemovesDissolvedGroupsWithTheirMessagesAndLogsIn) {
  for (const char* id : {"12", "34", "99"}) storeGroupWithMessage(id);
  standin::addDissolvedGroup(platform.store(), kUserId, "12");
  standin::addDissolvedGroup(platform.store(), kUserId, "34");
  kit::UserDefaults& defaults = kit::UserDefaults::standard();
  // resetApp() removed this flag. The logged-out test leaves it unset and expects no IM login.
  defaults.setString("KEY_IS_LOGINED", "1");
  int foregroundPosts = 0;
  kit::NotificationCenter::defaultCenter().addObserver(this, kApplicationWillEnterForeground,
                                                       [&](const kit::Notification&) { ++foregroundPosts; });

  kit::Application& app = kit::Application::shared();
  app.enterBackground();
  ASSERT_TRUE(waitFor([&] { return answered("saveUserOperations") == 1; }));
  // Written while the app is away, to show that coming back removes it.
  defaults.setString("KEY_ZUV_TEL", "13800000000");
  app.setApplicationIconBadgeNumber(3);
  app.becomeActive();  // through the foreground
  EXPECT_EQ(foregroundPosts, 1);
  EXPECT_FALSE(defaults.hasKey("KEY_ZUV_TEL"));
  EXPECT_TRUE(waitFor([] { return IMServerManager::sharedInstance().isLogined(); }));
  EXPECT_EQ(IMServerManager::sharedInstance().loginAccount(), "1062_1001");
  EXPECT_EQ(app.applicationIconBadgeNumber(), 0);

  ASSERT_TRUE(waitFor([&] { return answered("getDissolutionGroupId") == 1; }));
  // The stand-in counts the answer before the app has read it: wait for its effect.
  EXPECT_TRUE(waitFor([&] { return !groupStored("12") && !groupStored("34"); }));
  // Finishes the remaining work before the checks, so that group 99, which is not on the list, is
  // seen to survive all of it.
  kit::RunLoop::main().drain();
  EXPECT_FALSE(groupStored("12"));
  EXPECT_FALSE(groupStored("34"));
  EXPECT_EQ(messagesOf("12"), 0u);
  EXPECT_EQ(messagesOf("34"), 0u);
  EXPECT_TRUE(groupStored("99"));
  EXPECT_EQ(messagesOf("99"), 1u);
}

TEST_F(AppLifecycleTest, OnlyDigitIdsOfTheDissolvedListReachTheStore) {
  for (const char* id : {"12", "34", "99"}) storeGroupWithMessage(id);
  platform.registerCommand(Service::Terminal, "getDissolutionGroupId", [](const standin::CommandRequest&) {
    // Split at the commas, this gives "12" once the outer blanks are trimmed, then " 34", "99 OR
    // 1=1", "9%9" and an empty piece. The first alone is all digits.
    return Reply({{"ret", 0}, {"groupId", "  12, 34,99 OR 1=1,9%9,"}});
  });
  delegate->getDissolutionGroups();
  ASSERT_TRUE(waitFor([&] { return answered("getDissolutionGroupId") == 1; }));
  EXPECT_TRUE(waitFor([&] { return !groupStored("12"); }));
  kit::RunLoop::main().drain();
  EXPECT_FALSE(groupStored("12"));
  EXPECT_TRUE(groupStored("34"));  // " 34" keeps its blank: no such group
  // Two pieces could have hit this group: "99 OR 1=1" read as a condition, and "9%9" read as a
  // pattern in which % matches nothing.
  EXPECT_TRUE(groupStored("99"));
}

TEST_F(AppLifecycleTest, ATouristsTripUploadsNothingAndALoggedOutReturnDoesNotLogIn) {
  kit::UserDefaults::standard().setBool("KEY_IS_TOURIST", true);
  Global::shareInstance().helpNumAdd1();
  kit::Application& app = kit::Application::shared();
  app.enterBackground();
  EXPECT_EQ(IMServerManager::sharedInstance().logoutCount(), 1);
  app.enterForeground();
  EXPECT_EQ(IMServerManager::sharedInstance().loginCount(), 0);
  // The dissolved groups are asked for without a login too. Waiting for that later answer also
  // gives an upload time to show up before its absence is checked.
  ASSERT_TRUE(waitFor([&] { return answered("getDissolutionGroupId") == 1; }));
  EXPECT_EQ(answered("saveUserOperations"), 0u);
  EXPECT_EQ(Global::shareInstance().help_num(), "1");
}

TEST_F(AppLifecycleTest, PushesTravelFromThePlatformToMarksAndMissedOnesAreCaughtUpAfterLogin) {
  kit::PushService& push = kit::PushService::shared();
  ASSERT_TRUE(push.isChannelOpen());
  const std::string channel = push.getChannelId();
  ASSERT_FALSE(channel.empty());
  EXPECT_EQ(kit::UserDefaults::standard().stringForKey("KEY_PUSH_BAIDUDEVICE_TOKEN"), channel);
  VORDataTool& marks = VORDataTool::sharedVORDataTool();
  // Compares the type and the sub_type; the list is copied once so that begin and end belong to
  // the same one.
  auto hasMark = [&](int type, const std::string& sub) {
    auto list = marks.pushList();
    return std::any_of(list.begin(), list.end(),
                       [&](const BPushModel& m) { return m.type == type && m.sub_type == sub; });
  };

  // The platform knew of a notice before: the first login only takes the baseline.
  standin::setMaxPushId(platform.store(), kUserId, 1005, 120);
  auto login = loginScreen();
  ASSERT_NE(login, nullptr);
  login->afterLogin(loginDictionary());
  // Two requests follow a login: one for the highest push ids, one that binds the channel to the
  // user.
  ASSERT_TRUE(waitFor([&] { return answered("getMaxPushIds") == 1 && answered("push_login") == 1; }));
  // The stand-in counts an answer before the app has read it: wait for its effect.
  EXPECT_TRUE(waitFor([&] { return kit::UserDefaults::standard().integerForKey(marks.pushLocalKey(1005)) == 120; }));
  kit::RunLoop::main().drain();
  EXPECT_EQ(kit::UserDefaults::standard().integerForKey(marks.pushLocalKey(1005)), 120);
  // Id 120 was new to the app but raised no mark: with nothing stored for the code, it is taken as
  // the starting point.
  EXPECT_TRUE(marks.pushList().empty());

  // A homework pushed now arrives through the channel the push login bound.
  ASSERT_TRUE(standin::sendPush(platform.store(), kUserId,
                                {{"type", "3"}, {"sub_type", "14"}, {"src_id", "7"}, {"title", "新作业"}}));
  ASSERT_TRUE(waitFor([&] { return hasMark(3, "14"); }));
  // Sub_type 14 is tracked under code 1003, apart from the notices under 1005, and its src_id
  // becomes the last seen id.
  EXPECT_EQ(kit::UserDefaults::standard().integerForKey(marks.pushLocalKey(1003)), 7);

  // While the app is away a notice is sent; the next login catches up on it.
  push.closeChannel();
  ASSERT_TRUE(standin::sendPush(platform.store(), kUserId, {{"type", "3"}, {"sub_type", "2"}, {"src_id", "125"}}));
  // Forgets the first login's requests, so that the count of 1 awaited below belongs to the second
  // login.
  platform.clearReceived();
  login->afterLogin(loginDictionary());
  ASSERT_TRUE(waitFor([&] { return answered("getMaxPushIds") == 1; }));
  EXPECT_TRUE(waitFor([&] {
    // 125 is above the stored 120, so this time the difference raises a mark and moves the stored
    // id up.
    return hasMark(3, "2") && kit::UserDefaults::standard().integerForKey(marks.pushLocalKey(1005)) == 125;
  }));
  kit::RunLoop::main().drain();
  EXPECT_TRUE(hasMark(3, "2"));
  EXPECT_EQ(kit::UserDefaults::standard().integerForKey(marks.pushLocalKey(1005)), 125);
  // The marks are (3, "14") and (3, "2"). Code 1003 already stood at 7, so the second login found
  // nothing newer there.
  EXPECT_EQ(marks.pushList().size(), 2u);  // the homework was not raised twice
}

}  // namespace
}  // namespace hl
