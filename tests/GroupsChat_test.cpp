// A temporary chat group end to end between two people of the demo school over
// loopback: 王老师 in this app, whose chat bridge signs in to the test platform's IM
// service and the real broker, and 孙家长, whose chat identity is an hl-im-peer
// process (his phone's chat) while his screens run in this app on a navigation stack
// and a platform session of his own. Making the group, its notice, renaming, the
// introduction, his refused rename, adding, leaving and the dissolve push are each
// checked on both sides and on the stand-in.
//
// The bridge connects for real, so the suite runs in a process of its own (see
// tests/CMakeLists.txt).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ImPeerProcess.h"
#include "PlatformCommandsSupport.h"
#include "app/AppLaunchTestSupport.h"
#include "app/VORDataTool.h"
#include "chat/ADTChatMessage.h"
#include "chat/ChatMainViewController.h"
#include "chat/IMServerManager.h"
#include "classes/AddGroupMemberViewController.h"
#include "classes/CreateGroupViewController.h"
#include "classes/GroupInfo.h"
#include "classes/GroupNameDescViewController.h"
#include "classes/MyGroupViewController.h"
#include "im/net/QuvImKit.h"
#include "im/net/TGSession.h"
#include "im/store/MTDatabase.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/Dispatch.h"
#include "kit/net/Reachability.h"
#include "kit/services/PushChannelPoller.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/Application.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/Window.h"
#include "standin/Broker.h"
#include "standin/DemoSchool.h"
#include "standin/Directory.h"
#include "standin/GroupCommands.h"
#include "standin/ImFront.h"
#include "standin/LoginAccounts.h"
#include "standin/PushChannel.h"

namespace hl::commands_test {
namespace {

class GroupsChatTest : public PlatformCommandsTest {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(standin::Broker::kExecutable)) GTEST_SKIP() << "no mosquitto";
    PlatformCommandsTest::SetUp();
    auto& store = platform.store();
    standin::demo::prepare(store);
    for (const char* table : {"standin_temp_group_members", "standin_temp_groups", "standin_dissolved_groups"}) {
      store.execute(std::string("DELETE FROM ") + table);
    }
    // A class's chat group and a self-made group are both "1062" and their id: the
    // group made here counts from 1000, so that its conversation is its own and not
    // that of a class the people are in (which the phones would hear anyway).
    store.execute("DELETE FROM sqlite_sequence WHERE name = 'standin_temp_groups' AND seq < 1000");
    store.execute(
        "INSERT INTO sqlite_sequence (name, seq) SELECT 'standin_temp_groups', 1000 WHERE NOT EXISTS "
        "(SELECT 1 FROM sqlite_sequence WHERE name = 'standin_temp_groups')");
    m_sun = standin::directory::userByAccount(store, standin::accounts::kParentAccount)->value("userId", "");
    m_zhao = standin::directory::userByAccount(store, standin::accounts::kTeacherAccount)->value("userId", "");
    ASSERT_FALSE(m_sun.empty());
    ASSERT_FALSE(m_zhao.empty());

    kit::RunLoop::main().setManualClock(true);
    kit::net::Reachability::setForcedStatus(kit::net::Reachability::Status::ReachableViaWiFi);
    kit::Application::shared().reset();
    hl::testing::resetChatLibrary();
    im::TGSession::instance()->forceUpdateReachability();
    IMServerManager::sharedInstance().reset();
    IMServerManager::sharedInstance().startCreateConnter();

    // The peers' settings: the same IM service and broker front as the app's.
    m_folder = (std::filesystem::temp_directory_path() / ("hl-groups-chat-" + std::to_string(::getpid()))).string();
    hl::testing::writeImPeerSettings(m_folder);

    window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
    teacherApp = std::make_shared<kit::NavigationController>(std::make_shared<kit::ViewController>());
    sunApp = std::make_shared<kit::NavigationController>(std::make_shared<kit::ViewController>());
    for (const auto& app : {teacherApp, sunApp}) app->setNavigationBarHidden(true);
    window->makeKeyAndVisible();
  }

  void TearDown() override {
    if (IsSkipped()) return;
    if (m_poller) m_poller->stop();
    for (auto& peer : m_peers) peer->stop();
    IMServerManager& bridge = IMServerManager::sharedInstance();
    bridge.logoutFromIMServer();
    pump([] { return im::QuvImKitInstance().userid() == 0; }, 10);
    bridge.reset();
    hl::testing::resetChatLibrary();
    kit::net::Reachability::setForcedStatus(std::nullopt);
    kit::Application::shared().reset();
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
    PlatformCommandsTest::TearDown();
  }

  // The person whose phone is in hand: his platform session and his screens.
  void teacher() {
    signIn(kTeacherId, true);
    window->setRootViewController(teacherApp);
    driver.settle();
  }
  void sun() {
    signIn(m_sun, false);
    window->setRootViewController(sunApp);
    driver.settle();
  }

  hl::testing::ImPeerProcess& startPeer(const std::string& userId) {
    m_peers.push_back(std::make_unique<hl::testing::ImPeerProcess>());
    hl::testing::ImPeerProcess& peer = *m_peers.back();
    EXPECT_TRUE(peer.start(userId, m_folder + "/config.json", m_folder + "/" + userId));
    EXPECT_TRUE(pump([&] { return peer.has("connected ") || peer.has("login failed"); }));
    EXPECT_TRUE(peer.has("connected 0"));
    const std::string identification = standin::testImFront()->prefix() + peer.account;
    EXPECT_TRUE(pump([&] { return standin::testImFront()->liveConnections(identification) == 1; }));
    return peer;
  }

  // Beats of the clock and of the chat library's queues until `condition` holds
  // (a real-time limit: the peers are other processes).
  bool pump(const std::function<bool()>& condition, double seconds = 60) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
      driver.advance(0.5);
      im::TGSession::networkDispatchQueue()->waitIdle();
      im::MTDatabase::databaseQueue()->waitIdle();
      if (driver.runUntil(condition, 0.05)) return true;
    }
    return condition();
  }

  bool hudShows(const std::string& text) {
    return driver.waitFor([&] {
      auto texts = driver.hudTexts();
      return std::find(texts.begin(), texts.end(), text) != texts.end();
    });
  }
  bool idle() { return hl::testing::waitForAppIdle(driver); }
  // No tip left over `screen` to take a tap.
  bool tipsGone(const std::shared_ptr<kit::ViewController>& screen) {
    return driver.waitFor([&] { return kit::ProgressHUD::allHUDsForView(screen->view()).empty(); });
  }

  template <class Screen>
  std::shared_ptr<Screen> top(const std::shared_ptr<kit::NavigationController>& app) {
    return std::dynamic_pointer_cast<Screen>(app->topViewController());
  }

  std::vector<std::string> members(const std::string& groupId) {
    std::vector<std::string> out;
    for (const auto& row : platform.store().query(
             "SELECT userId FROM standin_temp_group_members WHERE groupId = ? ORDER BY userId", {groupId})) {
      out.push_back(row.value("userId", ""));
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  std::optional<kit::Json> group(const std::string& groupId) {
    auto rows = platform.store().query("SELECT * FROM standin_temp_groups WHERE id = ?", {std::stoll(groupId)});
    if (rows.empty()) return std::nullopt;
    return rows.front();
  }
  std::vector<std::string> groupIds() {
    std::vector<std::string> out;
    for (const auto& row : platform.store().query("SELECT id FROM standin_temp_groups ORDER BY id")) {
      out.push_back(std::to_string(row.value("id", 0LL)));
    }
    return out;
  }
  static std::vector<std::string> sorted(std::vector<std::string> ids) {
    std::sort(ids.begin(), ids.end());
    return ids;
  }

  // Expands every class of the picker (which loads its members) and ticks the
  // people of `everywhere` in each class that holds them, those of `once` in the
  // first; members of the group are left as they are.
  void tick(const std::shared_ptr<AddGroupMemberViewController>& picker, const std::vector<std::string>& everywhere,
            const std::vector<std::string>& once = {}) {
    ASSERT_TRUE(driver.waitFor([&] { return picker->classArr().size() >= 2; }));
    ASSERT_TRUE(idle());
    auto holds = [](const std::vector<std::string>& ids, const std::string& id) {
      return std::find(ids.begin(), ids.end(), id) != ids.end();
    };
    std::vector<std::string> ticked;
    const auto table = picker->tableView();
    for (std::size_t c = 0; c < picker->classArr().size(); ++c) {
      // The class row's drop-down button (a tap on the row itself, which brings it
      // into view, does nothing).
      const auto classRow = kit::IndexPath::forRow(0, static_cast<int>(c));
      ASSERT_TRUE(driver.tapRow(table, classRow));
      auto classCell = std::dynamic_pointer_cast<AddGroupClassCell>(table->cellForRowAtIndexPath(classRow));
      ASSERT_TRUE(classCell);
      ASSERT_TRUE(driver.tap(classCell->dropDownBtn()));
      // A class whose only member is the user (the demo's 一年级三班) lists nobody.
      // Its members are in once the picker's spinner for them is gone (the network
      // going idle can come before the answer's block has run).
      ASSERT_TRUE(idle());
      ASSERT_TRUE(tipsGone(picker));
      const auto& people = picker->classArr()[c].m_arrMember;
      for (std::size_t i = 0; i < people.size(); ++i) {
        const std::string& id = people[i].m_strId;
        if (people[i].isExistInGroup) continue;
        if (holds(everywhere, id) || (holds(once, id) && !holds(ticked, id))) {
          ASSERT_TRUE(driver.tapRow(table, kit::IndexPath::forRow(static_cast<int>(i) + 1, static_cast<int>(c))));
          ticked.push_back(id);
        }
      }
    }
    // The class lists' spinners cover the picker until they are gone: a tap on its
    // button meanwhile would reach the spinner.
    ASSERT_TRUE(tipsGone(picker));
  }

  // A group screen as the chat screen's settings button opens it: the settings over
  // the group's chat over the list.
  std::shared_ptr<CreateGroupViewController> openSettings(const std::shared_ptr<kit::NavigationController>& app,
                                                          const std::string& groupId) {
    ADTChatMessage chat;
    chat.m_chatId = "1062" + groupId;
    chat.m_chatType = ADTChatMessage::kChatGroup;
    app->pushViewController(std::make_shared<ChatMainViewController>(chat), false);
    auto settings = std::make_shared<CreateGroupViewController>();
    settings->groupId = groupId;
    app->pushViewController(settings, false);
    EXPECT_TRUE(driver.waitFor([&] { return !settings->isCreating() && !settings->gi()->groupName.empty(); }));
    EXPECT_TRUE(idle());
    return settings;
  }

  // Through the settings row's editor: types `text` and finishes.
  void edit(const std::shared_ptr<CreateGroupViewController>& settings, int row, const std::string& text) {
    ASSERT_TRUE(tipsGone(settings));
    ASSERT_TRUE(driver.tapRow(settings->tableView(), kit::IndexPath::forRow(row, 0)));
    auto editor =
        std::dynamic_pointer_cast<GroupNameDescViewController>(settings->navigationController()->topViewController());
    ASSERT_TRUE(editor);
    retype(editor->textView(), text);
    ASSERT_TRUE(driver.tap(editor->m_rightBtn));
  }

  // A tap on the text and the keyboard's delete key until it is empty (the editor
  // then puts the keyboard away and shows its hint), then a tap and `text` typed.
  void retype(const std::shared_ptr<kit::TextView>& view, const std::string& text) {
    ASSERT_TRUE(driver.typeText(view, ""));
    for (int n = 0; n < 200 && view->isFirstResponder() && view->deleteBackward(); ++n) {
    }
    driver.settle();
    ASSERT_TRUE(driver.typeText(view, text));
    ASSERT_EQ(view->text(), text);
  }

  // The group notices a peer received for `groupId`.
  static std::vector<std::string> notices(hl::testing::ImPeerProcess& peer, const std::string& groupId) {
    return peer.lines("received text from 1062_" + std::string(kTeacherId) + " to 1062" + groupId + " chat 1 text ");
  }

  std::string m_sun, m_zhao, m_folder;
  std::vector<std::unique_ptr<hl::testing::ImPeerProcess>> m_peers;
  std::unique_ptr<kit::PushChannelPoller> m_poller;
  std::shared_ptr<kit::Window> window;
  std::shared_ptr<kit::NavigationController> teacherApp, sunApp;
  kit::UIDriver driver;
};

TEST_F(GroupsChatTest, TwoPeopleMakeRenameJoinLeaveAndDissolveAGroup) {
  // 王老师 signed in with his chat connected and a one-to-one chat with 李明家长 open;
  // 孙家长's and 李明家长's phones are peers.
  teacher();
  IMServerManager& bridge = IMServerManager::sharedInstance();
  bridge.loginIM();
  const std::string wangIdentification = standin::testImFront()->prefix() + "1062_" + kTeacherId;
  ASSERT_TRUE(pump([&] {
    return bridge.isLogined() && standin::testImFront()->liveConnections(wangIdentification) == 1;
  }));
  hl::testing::ImPeerProcess& sunPhone = startPeer(m_sun);
  hl::testing::ImPeerProcess& liPhone = startPeer(kParentId);
  bridge.createCoversation(liPhone.account, im::kQuvChatSingle);
  const auto openChat = bridge.conversation();

  // The teacher: "我的群组", "创建", the name through the editor, then the people:
  // 孙家长 ticked in both classes and 李明家长 once.
  auto teacherList = std::make_shared<MyGroupViewController>();
  teacherApp->pushViewController(teacherList, false);
  ASSERT_TRUE(idle());
  // The empty list's tip gone, which would take the tap.
  ASSERT_TRUE(tipsGone(teacherList));
  ASSERT_TRUE(driver.tap(teacherList->m_rightBtn));
  driver.settle();
  auto create = top<CreateGroupViewController>(teacherApp);
  ASSERT_TRUE(create);
  ASSERT_TRUE(driver.tapRow(create->tableView(), kit::IndexPath::forRow(0, 0)));
  auto nameEditor = top<GroupNameDescViewController>(teacherApp);
  ASSERT_TRUE(nameEditor);
  ASSERT_TRUE(driver.typeText(nameEditor->textView(), "二班家长群"));
  ASSERT_TRUE(driver.tap(nameEditor->m_rightBtn));
  driver.settle();
  ASSERT_EQ(top<CreateGroupViewController>(teacherApp), create);
  ASSERT_TRUE(driver.tapRow(create->tableView(), kit::IndexPath::forRow(4, 0)));
  auto picker = top<AddGroupMemberViewController>(teacherApp);
  ASSERT_TRUE(picker);
  tick(picker, {m_sun}, {kParentId});
  ASSERT_TRUE(driver.tap(picker->m_rightBtn));
  driver.settle();
  ASSERT_EQ(top<CreateGroupViewController>(teacherApp), create);
  EXPECT_EQ(create->gi()->memNum, 2);
  ASSERT_TRUE(driver.tapText("完成群组创建"));
  ASSERT_TRUE(driver.waitFor([&] { return top<MyGroupViewController>(teacherApp) == teacherList; }));
  EXPECT_TRUE(hudShows("创建群组成功"));

  // The stand-in: one group of three, 孙家长 once.
  ASSERT_EQ(groupIds().size(), 1u);
  const std::string id = groupIds()[0];
  EXPECT_EQ(group(id)->value("name", ""), "二班家长群");
  EXPECT_EQ(members(id), sorted({kTeacherId, kParentId, m_sun}));
  ASSERT_TRUE(driver.waitFor([&] { return teacherList->m_arrData().size() == 1; }));
  EXPECT_EQ(teacherList->m_arrData()[0].m_strGroupId, "1062" + id);

  // The notice reaches both phones in the group's conversation; the teacher's open
  // chat stays current and his next text goes there.
  ASSERT_TRUE(pump([&] { return !notices(sunPhone, id).empty() && !notices(liPhone, id).empty(); }));
  pump([] { return false; }, 1);
  EXPECT_EQ(notices(sunPhone, id).size(), 1u);
  EXPECT_NE(notices(sunPhone, id)[0].find("我创建了新的群组:二班家长群"), std::string::npos);
  EXPECT_EQ(bridge.conversation(), openChat);
  ADTChatMessage next;
  next.m_chatId = liPhone.account;
  next.m_chatType = ADTChatMessage::kChatSingle;
  next.m_contentType = ADTChatMessage::kContentText;
  next.m_isFromSelf = 1;
  next.m_messageStatus = ADTChatMessage::kStatusSending;
  next.m_strMessageBody = "明天见";
  ASSERT_TRUE(bridge.sendMessage(next));
  const std::string toLi = "received text from 1062_" + std::string(kTeacherId) + " to " + liPhone.account + " chat 0";
  ASSERT_TRUE(pump([&] { return liPhone.has(toLi); }));
  EXPECT_NE(liPhone.lines(toLi)[0].find("text 明天见"), std::string::npos);
  EXPECT_EQ(sunPhone.lines("received text").size(), 1u);

  // 孙家长 lists the group.
  sun();
  auto sunList = std::make_shared<MyGroupViewController>();
  sunApp->pushViewController(sunList, false);
  ASSERT_TRUE(driver.waitFor([&] { return sunList->m_arrData().size() == 1 && !sunList->isFetching(); }));
  EXPECT_EQ(sunList->m_arrData()[0].m_strGroupId, "1062" + id);
  EXPECT_EQ(sunList->m_arrData()[0].m_strGroupName, "二班家长群");
  ASSERT_TRUE(idle());

  // The teacher renames the group and changes its introduction from its settings.
  teacher();
  auto teacherSettings = openSettings(teacherApp, id);
  EXPECT_TRUE(groups::isOwner(*teacherSettings->gi()));
  edit(teacherSettings, 0, "二班家长");
  EXPECT_TRUE(hudShows("修改成功"));
  ASSERT_TRUE(driver.waitFor([&] { return top<CreateGroupViewController>(teacherApp) == teacherSettings; }));
  ASSERT_TRUE(idle());
  edit(teacherSettings, 2, "期末安排");
  ASSERT_TRUE(driver.waitFor([&] { return top<CreateGroupViewController>(teacherApp) == teacherSettings; }));
  ASSERT_TRUE(idle());
  EXPECT_EQ(group(id)->value("name", ""), "二班家长");
  EXPECT_EQ(group(id)->value("description", ""), "期末安排");
  EXPECT_EQ(sqliteADO::queryGroupWith("1062" + id)->m_strGroupName, "二班家长");

  // 孙家长 sees both after a refresh; his rename through the editor is refused and
  // his stored name stays.
  sun();
  sunList->dataFromServerForGroup();
  ASSERT_TRUE(driver.waitFor([&] { return !sunList->isFetching(); }));
  ASSERT_EQ(sunList->m_arrData().size(), 1u);
  EXPECT_EQ(sunList->m_arrData()[0].m_strGroupName, "二班家长");
  auto sunSettings = openSettings(sunApp, id);
  EXPECT_EQ(sunSettings->gi()->groupDesc, "期末安排");
  EXPECT_FALSE(groups::isOwner(*sunSettings->gi()));
  auto info = std::make_shared<GroupInfo>(*sunSettings->gi());
  auto sunEditor = std::make_shared<GroupNameDescViewController>(info);
  sunEditor->inputStr = info->groupName;
  sunEditor->maxNum = "20";
  sunApp->pushViewController(sunEditor, false);
  driver.settle();
  retype(sunEditor->textView(), "孙家的群");
  ASSERT_TRUE(driver.tap(sunEditor->m_rightBtn));
  EXPECT_TRUE(hudShows("只有群主可以操作"));
  ASSERT_TRUE(idle());
  EXPECT_EQ(top<GroupNameDescViewController>(sunApp), sunEditor);
  EXPECT_EQ(group(id)->value("name", ""), "二班家长");
  EXPECT_EQ(sqliteADO::queryGroupWith("1062" + id)->m_strGroupName, "二班家长");
  sunApp->popViewController(false);
  ASSERT_TRUE(idle());

  // The teacher adds 赵老师; the members hear of it in the group's conversation.
  teacher();
  ASSERT_TRUE(tipsGone(teacherSettings));
  ASSERT_TRUE(driver.tapRow(teacherSettings->tableView(), kit::IndexPath::forRow(4, 0)));
  picker = top<AddGroupMemberViewController>(teacherApp);
  ASSERT_TRUE(picker);
  tick(picker, {m_zhao});
  ASSERT_TRUE(driver.tap(picker->m_rightBtn));
  EXPECT_TRUE(hudShows("添加成员成功"));
  ASSERT_TRUE(driver.waitFor([&] { return top<CreateGroupViewController>(teacherApp) == teacherSettings; }));
  ASSERT_TRUE(idle());
  EXPECT_EQ(members(id), sorted({kTeacherId, kParentId, m_sun, m_zhao}));
  ASSERT_TRUE(pump([&] { return notices(sunPhone, id).size() == 2; }));
  ASSERT_TRUE(driver.waitFor([&] { return teacherSettings->gi()->memNum == 4; }));

  // 孙家长 leaves: gone on the stand-in and from his phone; the teacher's settings
  // count three.
  sun();
  sunSettings->exitGroup();
  EXPECT_TRUE(hudShows("已退出群组"));
  ASSERT_TRUE(driver.waitFor([&] { return top<MyGroupViewController>(sunApp) == sunList; }));
  ASSERT_TRUE(idle());
  EXPECT_EQ(members(id), sorted({kTeacherId, kParentId, m_zhao}));
  EXPECT_FALSE(sqliteADO::queryGroupWith("1062" + id));
  EXPECT_TRUE(sunList->m_arrData().empty());
  teacher();  // the settings load the group again as they appear
  ASSERT_TRUE(driver.waitFor([&] { return teacherSettings->gi()->memNum == 3; }));
  ASSERT_TRUE(idle());

  // The teacher takes 孙家长 back, and 孙家长 has the group's settings open when the
  // teacher dissolves it: his screen returns to his list with the push's text.
  ASSERT_TRUE(tipsGone(teacherSettings));
  ASSERT_TRUE(driver.tapRow(teacherSettings->tableView(), kit::IndexPath::forRow(4, 0)));
  picker = top<AddGroupMemberViewController>(teacherApp);
  ASSERT_TRUE(picker);
  tick(picker, {m_sun});
  ASSERT_TRUE(driver.tap(picker->m_rightBtn));
  ASSERT_TRUE(driver.waitFor([&] { return top<CreateGroupViewController>(teacherApp) == teacherSettings; }));
  ASSERT_TRUE(idle());
  EXPECT_EQ(members(id), sorted({kTeacherId, kParentId, m_sun, m_zhao}));

  const std::string channel = "groups-chat-" + std::to_string(::getpid());
  platform.store().execute("UPDATE standin_users SET deviceId = ? WHERE id = ?", {channel, std::stoll(m_sun)});
  sun();
  sunList->dataFromServerForGroup();
  ASSERT_TRUE(driver.waitFor([&] { return sunList->m_arrData().size() == 1 && !sunList->isFetching(); }));
  sunSettings = openSettings(sunApp, id);
  ASSERT_TRUE(idle());

  signIn(kTeacherId, true);  // the teacher's phone, while 孙家长's shows the settings
  teacherSettings->exitGroup();
  ASSERT_TRUE(driver.waitFor([&] { return top<MyGroupViewController>(teacherApp) == teacherList; }));
  EXPECT_FALSE(group(id));
  EXPECT_TRUE(members(id).empty());
  EXPECT_FALSE(sqliteADO::queryGroupWith("1062" + id));

  signIn(m_sun, false);
  m_poller = std::make_unique<kit::PushChannelPoller>(
      "http://127.0.0.1:" + std::to_string(standin::PushChannel::shared().port()), channel, 1,
      [](const kit::Json& payload) {
        kit::dispatch::main([payload] { VORDataTool::sharedVORDataTool().checkBPushInput(payload); });
      });
  m_poller->start();
  EXPECT_TRUE(hudShows("群组\"二班家长\"已被群主解散"));
  EXPECT_EQ(top<MyGroupViewController>(sunApp), sunList);
  EXPECT_FALSE(sqliteADO::queryGroupWith("1062" + id));
  m_poller->stop();
  ASSERT_TRUE(idle());
}

}  // namespace
}  // namespace hl::commands_test
