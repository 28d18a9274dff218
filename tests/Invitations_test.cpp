// The invitation composer against the stand-in: the picker's whole class list gives
// the classes of "inviteMsg" and the text's school, class and teacher; the message
// ("sendMessage", type "8") and "inviteMsg" go out side by side and each reports on
// its own, also when the invitation is answered after the composer has left;
// recipients restored from the last send name their classes; the template
// checks; the sent invitation in the list and its detail's copy menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "PlatformCommandsSupport.h"
#include "RecipientPickerSupport.h"
#include "app/AppLaunchTestSupport.h"
#include "classes/InvitationDetailInfoViewController.h"
#include "classes/InvitationFriendViewController.h"
#include "classes/InvitationListViewController.h"
#include "classes/SendInvitationViewController.h"
#include "contacts/FriendGroup.h"
#include "contacts/HeadView.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/services/NetworkActivityIndicatorManager.h"
#include "kit/testing/UIDriver.h"
#include "kit/testing/UnderFinger.h"
#include "kit/ui/Application.h"
#include "kit/ui/MenuController.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Pasteboard.h"
#include "kit/ui/Window.h"
#include "messages/HomeAndSchoolSendInfoDTO.h"
#include "messages/HomeworkTableViewCell.h"
#include "messages/RecipientListViewController.h"
#include "standin/CatalogueReplies.h"
#include "standin/MessageCommands.h"
#include "store/LoginUserUtil.h"
#include "store/sqliteADO.h"

namespace hl::commands_test {
namespace {

std::vector<standin::ReceivedRequest> invitationRequests(const standin::Platform& platform, const std::string& command) {
  std::vector<standin::ReceivedRequest> out;
  for (auto& r : platform.received()) {
    if (r.command == command) out.push_back(r);
  }
  return out;
}

// A class of the invitation list: parents with their invitation state ("0" not
// invited, "1" invited).
kit::Json invitationClass(const std::string& id, const std::string& school, const std::string& name,
                          const std::vector<std::pair<std::string, std::string>>& parents) {
  kit::Json members = kit::Json::array();
  for (const auto& [parent, state] : parents) {
    members.push_back(
        {{"userid", parent}, {"name", "家长" + parent}, {"dn", "139" + parent}, {"mid", ""}, {"login_type", state}});
  }
  return {{"classid", id},          {"name", name},        {"count", std::to_string(parents.size())},
          {"group_type", "1"},      {"school_name", school}, {"memberlist", std::move(members)}};
}

class InvitationComposerTest : public PlatformCommandsTest {
 protected:
  void SetUp() override {
    PlatformCommandsTest::SetUp();
    // Counting requests in flight from the start, for waitForAppIdle.
    kit::NetworkActivityIndicatorManager::sharedManager();
    kit::Application::shared().reset();
    kit::MenuController::sharedMenuController().hideMenu(false);
    sqliteADO::deleteHomeAndSchoolSendInfoTable("YQ");
    // Signed in as a teacher: the lists and details read the sent box.
    kit::UserDefaults::standard().setString(selectTypeKey(), "1");
    window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
    root = std::make_shared<kit::ViewController>();
    navigation = std::make_shared<kit::NavigationController>(root);
    navigation->setNavigationBarHidden(true);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    driver.settle();
  }

  void TearDown() override {
    kit::UserDefaults::standard().removeObjectForKey(selectTypeKey());
    kit::MenuController::sharedMenuController().hideMenu(false);
    sqliteADO::deleteHomeAndSchoolSendInfoTable("YQ");
    kit::Application::shared().reset();
    PlatformCommandsTest::TearDown();
  }

  static std::string selectTypeKey() {
    return "KEY_CURRENT_USER_TYPE_" + LoginUserUtil::accountOfCurrentLoginer().value_or("(null)");
  }

  std::shared_ptr<SendInvitationViewController> openComposer() {
    auto composer = std::make_shared<SendInvitationViewController>();
    navigation->pushViewController(composer, false);
    driver.settle();
    return composer;
  }

  // The recipients row's add button: the picker in invitation mode.
  std::shared_ptr<RecipientListViewController> openPicker(SendInvitationViewController& composer) {
    window->layoutPass();
    composer.homeworkTableView->layoutSubviews();
    auto recipients = std::dynamic_pointer_cast<HomeworkTableViewCell>(
        composer.homeworkTableView->cellForRowAtIndexPath(kit::IndexPath{0, 0}));
    EXPECT_TRUE(recipients && driver.tap(recipients->addRecipientBtn()));
    driver.advance(0.5);
    auto picker = std::dynamic_pointer_cast<RecipientListViewController>(navigation->topViewController());
    EXPECT_TRUE(picker && picker->isInvitationRecipient);
    if (!picker) return nullptr;
    EXPECT_TRUE(driver.runUntil([&] { return picker->_friendsData.has_value(); }, 10.0));
    driver.advance(0.1);
    return picker;
  }

  // The tick on the header of class `section`: the whole class.
  void tickClass(RecipientListViewController& picker, int section) {
    auto tick = recipientGroupTick(picker, section);
    ASSERT_TRUE(tick);
    ASSERT_TRUE(driver.tap(tick));
  }

  // The composer's send area and the alert's "确认".
  void confirmSend(SendInvitationViewController& composer) {
    ASSERT_TRUE(driver.tap(composer.toolBar->sendButton()));
    ASSERT_TRUE(driver.tapAlertButton("确认"));
  }

  // The picker in invitation mode against the stand-in, every class ticked, done.
  std::vector<std::shared_ptr<FriendGroup>> pickEveryClass(SendInvitationViewController& composer) {
    auto picker = openPicker(composer);
    if (!picker || !picker->_friendsData) return {};
    const auto groups = *picker->_friendsData;
    EXPECT_TRUE(driver.tap(picker->selectAllGroupBtn));
    EXPECT_TRUE(driver.tap(picker->m_rightBtn));
    driver.settle();
    return groups;
  }

  // Confirms the send and waits until both tips were seen (each for its second).
  void sendAndSee(SendInvitationViewController& composer, const std::string& messageTip,
                  const std::string& invitationTip) {
    confirmSend(composer);
    bool sawMessage = false, sawInvitation = false;
    const bool seen = driver.runUntil(
        [&] {
          for (const std::string& text : driver.hudTexts()) {
            if (std::find(m_tipsSeen.begin(), m_tipsSeen.end(), text) == m_tipsSeen.end()) m_tipsSeen.push_back(text);
            sawMessage = sawMessage || text == messageTip;
            sawInvitation = sawInvitation || text == invitationTip;
          }
          return sawMessage && sawInvitation;
        },
        20.0);
    std::string all;
    for (const std::string& text : m_tipsSeen) all += " [" + text + "]";
    EXPECT_TRUE(seen) << "tips seen:" << all;
    m_tipsSeen.clear();
    ASSERT_TRUE(driver.waitFor([&] { return !composer.isSending(); }));
    driver.advance(1.5);
  }

  std::shared_ptr<kit::Window> window;
  std::shared_ptr<kit::ViewController> root;
  std::shared_ptr<kit::NavigationController> navigation;
  kit::UIDriver driver;
  std::vector<std::string> m_tipsSeen;
};

TEST_F(InvitationComposerTest, TheWholeListGivesTheClassesAndTheFirstClassNamesTheText) {
  auto composer = openComposer();
  EXPECT_EQ(composer->title(), "邀请使用客户端");
  EXPECT_EQ(composer->smsMessageTypeStr, "8");
  EXPECT_EQ(composer->sendTypeStr, "YQ");
  EXPECT_FALSE(composer->groupIdStr().has_value());

  // Class 12 ticked, whose parent 503 is invited already: only 502 is chosen, and
  // every listed class is still named.
  auto classes = std::make_shared<kit::Json>(kit::Json::array(
      {invitationClass("11", "一小", "一班", {{"501", "0"}}),
       invitationClass("12", "二小", "二班", {{"502", "0"}, {"503", "1"}}), invitationClass("13", "三小", "三班", {})}));
  platform.registerCommand(standin::Service::Terminal, "invitelist", [classes](const standin::CommandRequest&) {
    return standin::Reply(kit::Json{{"ret", 0}, {"msg", ""}, {"list", *classes}});
  });
  composer->homeworkContentStr = "typed before";
  auto picker = openPicker(*composer);
  ASSERT_TRUE(picker);
  ASSERT_EQ(picker->_friendsData->size(), 3u);
  tickClass(*picker, 1);
  ASSERT_TRUE(driver.tap(picker->m_rightBtn));
  driver.advance(0.5);
  ASSERT_EQ(navigation->topViewController(), composer);
  EXPECT_EQ(composer->groupIdStr(), "11,12,13");
  EXPECT_EQ(composer->invitationGroupIds(), "11,12,13");
  EXPECT_EQ(composer->userIdsStr, "502");
  const std::string teacher = LoginUserUtil::nameOfCurrentLoginer().value_or("");
  ASSERT_FALSE(teacher.empty());
  const std::string address = InvitationFriendViewController::clientDownloadAddress();
  EXPECT_EQ(address.rfind("http://", 0), 0u);
  EXPECT_NE(address.find(":3380/qe_cms2/client/download.html"), std::string::npos);
  EXPECT_EQ(composer->homeworkContentStr.rfind("我是一小一班" + teacher + "老师，", 0), 0u) << composer->homeworkContentStr;
  EXPECT_TRUE(composer->homeworkContentStr.ends_with("下载地址：" + address));
  EXPECT_EQ(composer->homeworkContentStr.find("二小"), std::string::npos);
  EXPECT_EQ(composer->homeworkContentStr.find("二班"), std::string::npos);

  // An empty list: no school or class in the text, and no classes to name.
  *classes = kit::Json::array();
  composer->classRoomIdsStr.clear();
  picker = openPicker(*composer);
  ASSERT_TRUE(picker);
  ASSERT_TRUE(driver.tap(picker->m_rightBtn));
  driver.advance(0.5);
  ASSERT_EQ(navigation->topViewController(), composer);
  EXPECT_EQ(composer->groupIdStr(), "");
  EXPECT_EQ(composer->invitationGroupIds(), std::nullopt);
  EXPECT_EQ(composer->homeworkContentStr.rfind("我是" + teacher + "老师，", 0), 0u);
}

TEST_F(InvitationComposerTest, TheRowsAndTheEditingLayoutKeepTheTextInView) {
  auto composer = openComposer();
  auto& table = *composer->homeworkTableView;
  const double T = table.frame().height();
  const double P = (320 - 30) * 0.25 * 0.76;
  auto height = [&](int row) {
    window->layoutPass();
    return table.rectForRowAtIndexPath(kit::IndexPath{0, row}).height();
  };
  auto top = [&] { return composer->view()->frame().y(); };
  // Room left under the text while typing: T − P − C − 100; the screen goes up below 90.
  auto room = [&] { return T - P - composer->homeworkContentHeight - 100; };
  auto textView = [&]() -> std::shared_ptr<kit::TextView> {
    window->layoutPass();
    table.layoutSubviews();
    auto row = std::dynamic_pointer_cast<HomeworkTableViewCell>(table.cellForRowAtIndexPath(kit::IndexPath{0, 2}));
    return row ? std::static_pointer_cast<kit::TextView>(row->homeworkContent()) : nullptr;
  };
  ASSERT_EQ(table.numberOfRowsInSection(0), 5);
  EXPECT_EQ(height(0), 40);
  EXPECT_EQ(height(1), 0) << "no subject for invitations";
  EXPECT_EQ(height(2), 162);
  EXPECT_DOUBLE_EQ(height(4), std::max(140.0, T - P - 162 - 80));

  // A finger on the short text starts typing where it is; a touch on the form's empty
  // part ends it.
  auto text = textView();
  ASSERT_TRUE(text);
  ASSERT_TRUE(composer->hiddenKeyboardBtn()->isHidden());
  ASSERT_TRUE(driver.tap(text));
  EXPECT_TRUE(text->isFirstResponder());
  EXPECT_EQ(top(), 0);
  EXPECT_FALSE(composer->hiddenKeyboardBtn()->isHidden());
  ASSERT_TRUE(driver.tapEmptySpot(composer->homeworkTableView));
  EXPECT_FALSE(text->isFirstResponder());
  EXPECT_TRUE(composer->hiddenKeyboardBtn()->isHidden());

  // Typed line by line: each new height of the text row leaves the screen at 0 while 90
  // points or more are left under it, and moves it up by 100 at the first height that
  // leaves less (the last height with room and the first without stand on either side
  // of the 90 points).
  double shown = composer->homeworkContentHeight;
  double lastRoomy = -1, firstTall = -1;
  for (int chunk = 0; chunk < 40 && firstTall < 0; ++chunk) {
    text = textView();
    ASSERT_TRUE(text);
    ASSERT_TRUE(driver.typeText(text, "作业作业作业"));
    if (composer->homeworkContentHeight == shown) continue;
    shown = composer->homeworkContentHeight;
    SCOPED_TRACE(shown);
    EXPECT_EQ(height(2), shown);
    EXPECT_EQ(composer->textViewRange.length, 0u);
    EXPECT_EQ(composer->textViewRange.location, kit::text::length(text->text()));
    if (room() >= 90) {
      lastRoomy = shown;
      EXPECT_EQ(top(), 0);
    } else {
      firstTall = shown;
      EXPECT_EQ(top(), -150);
    }
  }
  ASSERT_GT(lastRoomy, 162) << "the text grew with room left first";
  ASSERT_GT(firstTall, lastRoomy) << "and then past the room";
  EXPECT_GE(T - P - lastRoomy - 100, 90);
  EXPECT_LT(T - P - firstTall - 100, 90);

  // Another character on the same line changes nothing.
  const double upAt = top();
  text = textView();
  ASSERT_TRUE(driver.typeText(text, "作"));
  EXPECT_EQ(composer->homeworkContentHeight, firstTall);
  EXPECT_EQ(top(), upAt);

  // Starting to type again with too little room takes the screen up to 150.
  ASSERT_TRUE(driver.tapEmptySpot(composer->homeworkTableView));
  EXPECT_FALSE(text->isFirstResponder());
  EXPECT_TRUE(composer->hiddenKeyboardBtn()->isHidden());
  text = textView();
  ASSERT_TRUE(driver.tap(text));
  EXPECT_TRUE(text->isFirstResponder());
  EXPECT_EQ(top(), -150);
  EXPECT_FALSE(composer->hiddenKeyboardBtn()->isHidden());

  // A paste that grows the text puts the screen back, over the 150 that its taking the
  // focus with too little room asks for. While typing, the hide-keyboard button lies
  // over the form and takes the finger; the long press comes after it.
  ASSERT_TRUE(driver.tapEmptySpot(composer->homeworkTableView));
  EXPECT_FALSE(text->isFirstResponder());
  EXPECT_EQ(top(), 0);
  kit::Pasteboard::generalPasteboard().setString("\n一\n二");
  text = textView();
  ASSERT_TRUE(driver.longPress(text)) << kit::testing::underFinger(text);
  ASSERT_TRUE(kit::MenuController::sharedMenuController().isMenuVisible());
  ASSERT_TRUE(driver.tapText(HomeworkTextView::kPasteTitle));
  EXPECT_GT(composer->homeworkContentHeight, firstTall);
  EXPECT_EQ(height(2), composer->homeworkContentHeight);
  EXPECT_EQ(top(), 0);
}

// Typed by a finger: a short text leaves the screen where it is; a text that leaves
// less than 90 points under it while typing moves the screen up. The keys go to the
// text view that has the focus (the row is laid out again as it grows).
TEST_F(InvitationComposerTest, TypingPastTheRoomUnderTheTextMovesTheScreenUp) {
  auto composer = openComposer();
  auto& table = *composer->homeworkTableView;
  const double T = table.frame().height();
  const double P = (320 - 30) * 0.25 * 0.76;
  auto focusedText = [&]() -> std::shared_ptr<kit::TextView> {
    window->layoutPass();
    table.layoutSubviews();
    auto row = std::dynamic_pointer_cast<HomeworkTableViewCell>(table.cellForRowAtIndexPath(kit::IndexPath{0, 2}));
    return row ? std::static_pointer_cast<kit::TextView>(row->homeworkContent()) : nullptr;
  };
  auto text = focusedText();
  ASSERT_TRUE(text);
  ASSERT_TRUE(driver.typeText(text, "请下载"));
  EXPECT_EQ(composer->view()->frame().y(), 0) << "room enough under a short text";
  for (int chunk = 0; chunk < 20; ++chunk) {
    text = focusedText();
    ASSERT_TRUE(text);
    ASSERT_TRUE(text->isFirstResponder()) << chunk;
    ASSERT_TRUE(driver.typeText(text, "作业作业作业作业作业"));
  }
  ASSERT_LT(T - P - composer->homeworkContentHeight - 100, 90) << composer->homeworkContentHeight;
  // Up 100 by the growing text; the row laid out again takes the focus anew, which
  // is a start of typing with too little room: up 150.
  const double top = composer->view()->frame().y();
  EXPECT_TRUE(top == -100 || top == -150) << top;
  EXPECT_TRUE(focusedText()->isFirstResponder()) << "typing goes on";
}

TEST_F(InvitationComposerTest, TheMessageAndTheInvitationGoOutSideBySideAndTheListAndDetailShowIt) {
  auto composer = openComposer();
  const auto groups = pickEveryClass(*composer);
  ASSERT_FALSE(groups.empty());
  const std::set<std::string> own = standin::messages::teacherClassIds(platform.store(), kTeacherId);
  std::string ids;
  for (const auto& group : groups) {
    EXPECT_TRUE(own.count(group->group_id)) << group->group_id;
    ids += (ids.empty() ? "" : ",") + group->group_id;
  }
  EXPECT_EQ(composer->groupIdStr(), ids);
  const std::string teacher = LoginUserUtil::nameOfCurrentLoginer().value_or("");
  EXPECT_EQ(composer->homeworkContentStr.rfind(
                "我是" + groups[0]->group_school_name + groups[0]->group_name + teacher + "老师", 0),
            0u)
      << composer->homeworkContentStr;
  const std::string text = composer->homeworkContentStr;

  platform.clearReceived();
  sendAndSee(*composer, HomeworkViewController::kSentTip, SendInvitationViewController::kInvitedTip);
  const auto messages = invitationRequests(platform, "sendMessage");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].field("smsMessageType"), "8");
  EXPECT_EQ(messages[0].field("messageContent"), text);
  const auto invitations = invitationRequests(platform, "inviteMsg");
  ASSERT_EQ(invitations.size(), 1u);
  EXPECT_EQ(invitations[0].field("groupid"), ids);
  EXPECT_EQ(navigation->topViewController(), root) << "the composer leaves after sending";

  // The history list shows it; its detail copies the text.
  auto list = std::make_shared<InvitationListViewController>();
  navigation->pushViewController(list, false);
  driver.settle();
  EXPECT_EQ(list->title(), "邀请使用客户端");
  int row = -1;
  ASSERT_TRUE(driver.waitFor([&] {
    for (std::size_t i = 0; i < list->homeworkListArr.size(); ++i) {
      if (list->homeworkListArr[i].messageContent.value_or("") == text) row = static_cast<int>(i);
    }
    return row >= 0;
  }))
      << list->homeworkListArr.size() << " rows, first: "
      << (list->homeworkListArr.empty() ? "" : list->homeworkListArr[0].messageContent.value_or(""));
  ASSERT_TRUE(driver.tapRow(list->tableView(), kit::IndexPath{0, row}));
  driver.settle();
  auto detail = std::dynamic_pointer_cast<InvitationDetailInfoViewController>(navigation->topViewController());
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->title(), "邀请详情");
  ASSERT_TRUE(driver.waitFor([&] { return detail->messageDetailHomeAndSchoolDto() != nullptr; }));
  EXPECT_EQ(detail->messageDetailHomeAndSchoolDto()->msgContent, text);
  driver.advance(1);
  detail->tableView()->layoutSubviews();
  auto content = detail->tableView()->cellForRowAtIndexPath(kit::IndexPath{2, 0});
  ASSERT_TRUE(content);
  ASSERT_TRUE(driver.longPress(content->contentView()));
  kit::MenuController& menu = kit::MenuController::sharedMenuController();
  ASSERT_TRUE(menu.isMenuVisible());
  EXPECT_EQ(menu.visibleTitles(), std::vector<std::string>{"复制"});
  ASSERT_TRUE(driver.tapText("复制"));
  EXPECT_EQ(kit::Pasteboard::generalPasteboard().string(), text);
  // No voice and no pictures: a 0-high voice row and no picture rows.
  window->layoutPass();
  EXPECT_EQ(detail->tableView()->rectForRowAtIndexPath(kit::IndexPath{3, 0}).height(), 0);
  EXPECT_EQ(detail->tableView()->numberOfRowsInSection(4), 0);

  // The list's right button opens a new composer.
  navigation->popViewController(false);
  driver.settle();
  ASSERT_TRUE(driver.tap(list->m_rightBtn));
  driver.advance(0.5);
  EXPECT_TRUE(std::dynamic_pointer_cast<SendInvitationViewController>(navigation->topViewController()));
}

TEST_F(InvitationComposerTest, EachRequestReportsOnItsOwnWhenTheOtherFails) {
  struct Case {
    const char* name;
    standin::Handler sendMessage;  // nullptr: the stand-in's own
    standin::Handler inviteMsg;
    std::string messageTip;
    std::string invitationTip;
  };
  const Case cases[] = {
      {"the message refused", [](const standin::CommandRequest&) { return standin::replies::refusal("消息发送失败"); },
       nullptr, "消息发送失败", SendInvitationViewController::kInvitedTip},
      {"the invitation refused", nullptr,
       [](const standin::CommandRequest&) { return standin::replies::refusal("今日邀请次数已满"); },
       HomeworkViewController::kSentTip, "今日邀请次数已满"},
      {"the invitation lost", nullptr,
       [](const standin::CommandRequest&) { return standin::Reply::raw("down", "text/plain", 500); },
       HomeworkViewController::kSentTip, SendInvitationViewController::kInviteFailedTip},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    standin::installCommands(platform);
    if (c.sendMessage) platform.registerCommand(standin::Service::Terminal, "sendMessage", c.sendMessage);
    if (c.inviteMsg) platform.registerCommand(standin::Service::Terminal, "inviteMsg", c.inviteMsg);
    navigation->popToRootViewController(false);
    driver.settle();
    auto composer = openComposer();
    composer->classRoomIdsStr = "1";
    composer->recipientPerson = "一年级一班";
    composer->homeworkContentStr = std::string("请下载客户端 ") + c.name;
    platform.clearReceived();
    sendAndSee(*composer, c.messageTip, c.invitationTip);
    EXPECT_EQ(invitationRequests(platform, "sendMessage").size(), 1u);
    EXPECT_EQ(invitationRequests(platform, "inviteMsg").size(), 1u);
  }
  standin::installCommands(platform);
}

TEST_F(InvitationComposerTest, AnInvitationAnsweredAfterTheComposerHasLeftStillShowsItsTip) {
  // The invitation's answer waits at the stand-in until the message has been sent
  // and the composer has left.
  platform.holdRequests([](const standin::ReceivedRequest& r) { return r.command == "inviteMsg"; });
  auto composer = openComposer();
  composer->classRoomIdsStr = "1";
  composer->recipientPerson = "一年级一班";
  composer->homeworkContentStr = "请下载客户端";
  confirmSend(*composer);
  composer.reset();  // the navigation controller alone keeps it, as in the app
  ASSERT_TRUE(driver.waitFor([&] { return navigation->topViewController() == root; }));
  driver.advance(1.5);
  platform.holdRequests({});
  platform.releaseAllHeld();
  EXPECT_TRUE(driver.runUntil(
      [&] {
        const auto texts = driver.hudTexts();
        return std::find(texts.begin(), texts.end(), SendInvitationViewController::kInvitedTip) != texts.end();
      },
      20.0));
  EXPECT_EQ(invitationRequests(platform, "inviteMsg").size(), 1u);
}

TEST_F(InvitationComposerTest, RestoredRecipientsNameTheirClassesAndWithoutClassesNoInvitationIsSent) {
  struct Case {
    const char* name;
    std::string classroomIds;
    std::string userIds;
    std::optional<std::string> groupid;  // nullopt: no "inviteMsg"
  };
  const Case cases[] = {
      {"a class", "1", "", "1"},
      {"single parents only", "", kParentId, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    navigation->popToRootViewController(false);
    driver.settle();
    HomeAndSchoolSendInfoDTO kept;
    kept.sendType = "YQ";
    kept.classroomIds = c.classroomIds;
    kept.userIds = c.userIds;
    kept.userNames = "上次的收件人";
    sqliteADO::deleteHomeAndSchoolSendInfoTable("YQ");
    ASSERT_TRUE(sqliteADO::saveHomeAndSchoolSendInfo(kept));
    auto composer = openComposer();
    EXPECT_EQ(composer->classRoomIdsStr, c.classroomIds);
    EXPECT_EQ(composer->invitationGroupIds(), c.groupid);
    composer->homeworkContentStr = std::string("请下载客户端 ") + c.name;
    platform.clearReceived();
    if (c.groupid) {
      // The app's own answers, both of them: the invitation may reach the stand-in
      // after the message has been answered.
      sendAndSee(*composer, HomeworkViewController::kSentTip, SendInvitationViewController::kInvitedTip);
    } else {
      confirmSend(*composer);
      ASSERT_TRUE(driver.runUntil(
          [&] {
            const auto texts = driver.hudTexts();
            return std::find(texts.begin(), texts.end(), HomeworkViewController::kSentTip) != texts.end();
          },
          20.0));
      ASSERT_TRUE(driver.waitFor([&] { return !composer->isSending(); }));
      // An invitation sent after all would be seen below, not in the next case.
      ASSERT_TRUE(hl::testing::waitForAppIdle(driver));
      driver.advance(1.5);
    }
    const auto invitations = invitationRequests(platform, "inviteMsg");
    if (c.groupid) {
      ASSERT_EQ(invitations.size(), 1u);
      EXPECT_EQ(invitations[0].field("groupid"), *c.groupid);
    } else {
      EXPECT_TRUE(invitations.empty());
    }
  }
}

TEST_F(InvitationComposerTest, TheStandInTakesOnlyTheTeachersOwnClasses) {
  const std::set<std::string> own = standin::messages::teacherClassIds(platform.store(), kTeacherId);
  ASSERT_FALSE(own.empty());
  struct Case {
    const char* name;
    std::string groupid;
    bool accepted;
  };
  const std::string first = *own.begin();
  const Case cases[] = {
      {"his class", first, true},
      {"his class and a stranger's", first + ",987654", false},
      {"not a number", first + ",x", false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Calls calls = send([&](HttpConnctionManager& m, SuccessedBlock s, FailedBolck f) {
      m.invitationMessageGroupid(c.groupid, std::move(s), std::move(f));
    });
    EXPECT_EQ(calls.ret() == 0, c.accepted) << calls.msg();
  }
}

TEST_F(InvitationComposerTest, TemplatesAreCheckedAndSavedAsInvitationTemplates) {
  struct Case {
    const char* name;
    std::string title;
    std::string text;
    const char* tip;  // nullptr: saved
  };
  const Case cases[] = {
      {"four characters with blanks", " 邀 请 家 长 ", "请下载客户端", nullptr},
      {"eleven characters", "一二三四五六七八九十一", "请下载客户端", HomeworkViewController::kTemplateTitleTip},
      {"blanks only", "   ", "请下载客户端", HomeworkViewController::kTemplateTitleTip},
      {"no text", "邀请", "", HomeworkViewController::kTemplateTextTip},
      {"245 characters", "邀请", std::string(245, 'a'), HomeworkViewController::kTemplateTextTip},
  };
  auto composer = openComposer();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit::RunLoop::main().advance(1.0);  // the last tip goes
    composer->homeworkContentStr = c.text;
    window->layoutPass();
    composer->homeworkTableView->layoutSubviews();
    auto voiceRow = std::dynamic_pointer_cast<HomeworkTableViewCell>(
        composer->homeworkTableView->cellForRowAtIndexPath(kit::IndexPath{0, 4}));
    ASSERT_TRUE(voiceRow);
    ASSERT_TRUE(driver.tap(voiceRow->saveModelBtn()));
    ASSERT_TRUE(composer->saveModelView);
    ASSERT_TRUE(driver.typeText(composer->saveModelView->reasonContentTextView(), c.title));
    platform.clearReceived();
    ASSERT_TRUE(driver.tap(composer->saveModelView->sureBtn()));
    EXPECT_TRUE(composer->saveModelView->isHidden());
    if (c.tip) {
      EXPECT_TRUE(driver.runUntil([&] {
        auto texts = driver.hudTexts();
        return std::find(texts.begin(), texts.end(), c.tip) != texts.end();
      }));
      EXPECT_TRUE(invitationRequests(platform, "userTemplateSave").empty());
      continue;
    }
    ASSERT_TRUE(driver.runUntil(
        [&] {
          auto texts = driver.hudTexts();
          return std::find(texts.begin(), texts.end(), HomeworkViewController::kTemplateSavedTip) != texts.end();
        },
        10.0));
    auto saved = invitationRequests(platform, "userTemplateSave");
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].field("title"), c.title);
    EXPECT_EQ(saved[0].field("type"), "8");
  }
}

}  // namespace
}  // namespace hl::commands_test
