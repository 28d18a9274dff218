// The contact picker driven through a window: badges, their refresh on a new
// message, the send button by mode, role and group, and the rows that open a chat,
// an evaluation or nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/BaseViewController.h"
#include "chat/AskQuestionViewController.h"
#include "chat/ChatMainViewController.h"
#include "chat/IMServerManager.h"
#include "chat/SelectContactToChatViewController.h"
#include "kit/foundation/RunLoop.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Window.h"
#include "scores/CommentDetailViewController.h"
#include "store/StoreTestSupport.h"

namespace hl {
namespace {

class ContactPickerTest : public testing::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    signIn("7", 2);  // a teacher
    kit::RunLoop::main().reset();
    kit::RunLoop::main().setManualClock(true);
    kit::Application::shared().reset();
    kit::AlertView::removeAll();
    IMServerManager::sharedInstance().reset();
    window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
    navigation = std::make_shared<kit::NavigationController>(std::make_shared<BaseViewController>());
    navigation->setNavigationBarHidden(true);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    // Two parents of class 7001 and the teacher herself, stored as a parent too.
    ASSERT_TRUE(sqliteADO::saveContactToDB(kit::Json::array({
                                               {{"type", "1"}, {"childName", "小明"}, {"id", "8"}, {"childid", "81"}},
                                               {{"type", "1"}, {"childName", "小红"}, {"id", "9"}, {"childid", "91"}},
                                               {{"type", "1"}, {"childName", "小七"}, {"id", "7"}, {"childid", "71"}},
                                           }),
                                           7001));
    group.m_strGroupId = "7001";
    group.m_strGroupName = "三年二班";
    group.m_arrMember = sqliteADO::queryAllContactFromDBWith("7001");
  }
  void TearDown() override {
    kit::AlertView::removeAll();
    navigation.reset();
    window.reset();
    kit::Application::shared().reset();
    IMServerManager::sharedInstance().reset();
    kit::RunLoop::main().setManualClock(false);
    kit::UserDefaults::standard().removeObjectForKey("KEY_REMOTEID");
    StoreTest::TearDown();
  }
  std::shared_ptr<SelectContactToChatViewController> open(const ADTIMGroup& g, bool comment = false) {
    auto picker = std::make_shared<SelectContactToChatViewController>(g, comment);
    navigation->pushViewController(picker, false);
    driver.advance(0.1);
    window->layoutIfNeeded();
    return picker;
  }
  static void unread(const std::string& chat, int count) {
    for (int i = 0; i < count; ++i) {
      ADTChatMessage m;
      m.m_idInDB = chat + "-" + std::to_string(i);
      m.m_chatId = chat;  // as the bridge stores a received one-to-one text: no class group id
      m.m_contentType = ADTChatMessage::kContentText;
      m.m_messageStatus = ADTChatMessage::kStatusUnread;
      m.m_strTime = "2015-03-07 09:05:00";
      ASSERT_TRUE(sqliteADO::insertMessage(m));
    }
  }
  std::shared_ptr<SelectContactToChatTableViewCell> rowOf(const std::shared_ptr<SelectContactToChatViewController>& p,
                                                          const std::string& name) {
    for (auto& cell : p->tableView()->visibleCells()) {
      auto row = std::dynamic_pointer_cast<SelectContactToChatTableViewCell>(cell);
      if (row && row->m_nameLab()->text() == name) return row;
    }
    return nullptr;
  }
  static bool badgeShows(const std::shared_ptr<SelectContactToChatTableViewCell>& row) {
    return !row->m_numBg()->isHidden() && !row->m_num()->isHidden();
  }

  std::shared_ptr<kit::Window> window;
  std::shared_ptr<kit::NavigationController> navigation;
  kit::UIDriver driver;
  ADTIMGroup group;
};

TEST_F(ContactPickerTest, BadgesShowTheUnreadCountAndFollowANewMessageWithoutAPull) {
  unread("1062_9", 12);
  auto picker = open(group);
  EXPECT_EQ(picker->titleLabel()->text(), SelectContactToChatViewController::kChatTitle);
  ASSERT_EQ(picker->m_arrDataSource().size(), 3u);
  auto ming = rowOf(picker, "小明");
  auto hong = rowOf(picker, "小红");
  ASSERT_TRUE(ming && hong);
  EXPECT_FALSE(badgeShows(ming));
  EXPECT_TRUE(badgeShows(hong));
  EXPECT_EQ(hong->m_num()->text(), "12");
  // A message arrives while the picker is the bridge's delegate.
  ASSERT_EQ(IMServerManager::sharedInstance().imDelegate(), picker);
  unread("1062_8", 1);
  ADTChatMessage arrived;
  arrived.m_chatId = "1062_8";
  IMServerManager::sharedInstance().imDelegate()->onReceivedNewMessageCallback(arrived);
  driver.advance(0.1);
  ming = rowOf(picker, "小明");
  ASSERT_TRUE(ming);
  EXPECT_TRUE(badgeShows(ming));
  EXPECT_EQ(ming->m_num()->text(), "1");
}

TEST_F(ContactPickerTest, TheSendButtonIsATeachersInChatModeForAGroupWithMembers) {
  struct Case {
    const char* what;
    bool comment;
    bool teacher;
    bool members;
    bool shown;
  };
  const Case cases[] = {
      {"a teacher's chat mode", false, true, true, true},
      {"comment mode", true, true, true, false},
      {"a group record without members", false, true, false, false},
      {"a parent", false, false, true, false},
  };
  for (const Case& c : cases) {
    signIn("7", c.teacher ? 2 : 1);
    ADTIMGroup g = group;
    if (!c.members) g.m_arrMember.clear();
    auto picker = open(g, c.comment);
    EXPECT_EQ(picker->showsSendButton(), c.shown) << c.what;
    EXPECT_EQ(picker->m_arrDataSource().size(), 3u) << c.what;  // the store has them either way
    if (c.comment) {
      EXPECT_EQ(picker->titleLabel()->text(), SelectContactToChatViewController::kCommentTitle);
    }
    navigation->popToRootViewController(false);
    driver.advance(0.1);
  }
  // A teacher's tap on the shown button opens the group send screen.
  signIn("7", 2);
  auto picker = open(group);
  ASSERT_TRUE(driver.tap(picker->m_rightBtn));
  driver.advance(1.0);
  auto send = std::dynamic_pointer_cast<AskQuestionViewController>(navigation->topViewController());
  ASSERT_TRUE(send);
  EXPECT_EQ(send->currentGroup().m_strGroupId, "7001");
}

TEST_F(ContactPickerTest, RowsOpenAChatAnEvaluationOrForOneselfNothing) {
  auto picker = open(group);
  ASSERT_TRUE(driver.tapRow(picker->tableView(), {0, 2}));  // the teacher's own row
  driver.advance(0.1);
  EXPECT_EQ(navigation->topViewController(), picker);
  EXPECT_TRUE(driver.findByText(SelectContactToChatViewController::kNotYourself));

  driver.advance(1.5);  // the tip has gone

  ASSERT_TRUE(driver.tapRow(picker->tableView(), {0, 0}));
  driver.advance(1.0);
  auto chat = std::dynamic_pointer_cast<ChatMainViewController>(navigation->topViewController());
  ASSERT_TRUE(chat);
  EXPECT_EQ(chat->message().m_chatId, "1062_8");
  EXPECT_EQ(chat->message().m_strOppositeSideName, "小明");
  EXPECT_EQ(chat->message().m_groupId, "7001");
  EXPECT_EQ(chat->message().m_childId, 81);
  EXPECT_EQ(chat->message().m_chatType, ADTChatMessage::kChatSingle);

  navigation->popToRootViewController(false);
  driver.advance(0.1);
  auto comments = open(group, true);
  ASSERT_TRUE(driver.tapRow(comments->tableView(), {0, 1}));
  driver.advance(1.0);
  auto evaluation = std::dynamic_pointer_cast<CommentDetailViewController>(navigation->topViewController());
  ASSERT_TRUE(evaluation);
  EXPECT_EQ(evaluation->student().m_strId, "9");
}

// Members stored without a name (teachers have no child's name) are called by the class
// list's creator name, the class member list's or the friend list's name, else the phone
// number; a chat opened from such a row is titled by that name.
TEST_F(ContactPickerTest, NamelessMembersShowTheClassListsNameOrThePhoneNumber) {
  ASSERT_TRUE(sqliteADO::saveContactToDB(kit::Json::array({
                                             {{"type", "1"}, {"childName", ""}, {"id", "20"}},
                                             {{"type", "1"}, {"childName", ""}, {"id", "21"}},
                                             {{"type", "1"}, {"childName", ""}, {"id", "22"}},
                                             {{"type", "1"}, {"childName", ""}, {"id", "23"}},
                                         }),
                                         7002));
  AddFriendListDTO classMember;
  classMember.friendUserId = "21";
  classMember.friendName = "李老师";
  classMember.index = "m21";
  ASSERT_TRUE(sqliteADO::saveClassMembers(classMember));
  ADT_JoinedFriendInfo friendInfo;
  friendInfo.m_strFriendId = "22";
  friendInfo.m_strNickName = "";
  friendInfo.m_strFriendPhone = "13800000022";
  ASSERT_TRUE(sqliteADO::saveFriendInfoToDB(friendInfo));
  ADTIMGroup other;
  other.m_strGroupId = "7002";
  other.m_strCreaterId = "20";
  other.m_strCreaterName = "王老师";
  other.m_arrMember = sqliteADO::queryAllContactFromDBWith("7002");
  auto picker = open(other);
  ASSERT_EQ(picker->m_arrDataSource().size(), 4u);
  std::vector<std::string> shown;
  for (const auto& member : picker->m_arrDataSource()) shown.push_back(member.m_strName);
  EXPECT_EQ(shown, (std::vector<std::string>{"王老师", "李老师", "13800000022", ""}));
  ASSERT_TRUE(rowOf(picker, "李老师"));
  ASSERT_TRUE(driver.tapRow(picker->tableView(), {0, 1}));
  driver.advance(1.0);
  auto chat = std::dynamic_pointer_cast<ChatMainViewController>(navigation->topViewController());
  ASSERT_TRUE(chat);
  EXPECT_EQ(chat->message().m_strOppositeSideName, "李老师");
}

TEST_F(ContactPickerTest, AGroupWithoutStoredMembersShowsTheTip) {
  ADTIMGroup empty;
  empty.m_strGroupId = "7002";
  auto picker = open(empty);
  EXPECT_TRUE(picker->m_arrDataSource().empty());
  EXPECT_TRUE(driver.findByText(SelectContactToChatViewController::kNoContacts));
}

// A class header: its look before and after it is filled, a tap that toggles it and
// opens the group's chat, and, without a group, the tick that follows the selection.
TEST_F(ContactPickerTest, AClassHeaderShowsItsGroupAndATapOpensTheGroupChat) {
  auto picker = open(group);
  auto header = std::make_shared<ClassContactHeaderView>();
  EXPECT_EQ(header->button()->frame(), kit::Rect(0, 0, 320, 40));
  EXPECT_EQ(header->flag()->frame(), kit::Rect(10, 12, 12, 12));
  EXPECT_EQ(header->titleLabel()->frame(), kit::Rect(42, 10, 250, 20));
  EXPECT_EQ(header->titleLabel()->textColor(), kit::Color::rgba(1, 0.5, 0));
  EXPECT_TRUE(header->isOpen());
  EXPECT_FALSE(header->isSelected());
  EXPECT_EQ(header->backgroundImage(), nullptr);

  header->setHeaderData(group, 3);
  EXPECT_EQ(header->section(), 3);
  EXPECT_EQ(header->titleLabel()->text(), "三年二班(成员3人)");
  EXPECT_EQ(header->titleLabel()->textColor(), kit::Color::rgba(0, 1, 0));
  EXPECT_EQ(header->flag()->frame(), kit::Rect(10, 5, 30, 30));
  ASSERT_NE(header->backgroundImage(), nullptr);
  EXPECT_EQ(header->backgroundImage()->image()->name(), "section_bg");

  header->setDelegate(picker);
  picker->view()->addSubview(header);
  window->layoutIfNeeded();
  ASSERT_TRUE(driver.tap(header->button()));
  driver.advance(1.0);
  EXPECT_FALSE(header->isOpen());
  EXPECT_TRUE(header->isSelected());
  auto chat = std::dynamic_pointer_cast<ChatMainViewController>(navigation->topViewController());
  ASSERT_TRUE(chat);
  EXPECT_EQ(chat->message().m_chatType, ADTChatMessage::kChatGroup);
  EXPECT_EQ(chat->message().m_chatId, "7001");
  EXPECT_EQ(chat->message().m_oppositeChaterId, "7001");
  EXPECT_EQ(chat->message().m_groupId, "7001");
  EXPECT_EQ(chat->message().m_strOppositeSideName, "三年二班");

  navigation->popToRootViewController(false);
  driver.advance(0.1);
  auto again = open(group);
  auto bare = std::make_shared<ClassContactHeaderView>();
  bare->setDelegate(again);
  again->view()->addSubview(bare);
  window->layoutIfNeeded();
  for (const char* tick : {"sms_contact_checkbox_checked", "contact_no"}) {
    ASSERT_TRUE(driver.tap(bare->button()));
    driver.advance(1.0);
    EXPECT_EQ(navigation->topViewController(), again) << "a header without a group opens nothing";
    ASSERT_NE(bare->flag()->image(), nullptr);
    EXPECT_EQ(bare->flag()->image()->name(), tick);
  }

  struct IndicatorCase {
    bool open, groupView;
    kit::Color colour;
  };
  for (const IndicatorCase& c : {IndicatorCase{true, true, kit::Color::rgba(0, 0, 1)},
                                 IndicatorCase{false, true, kit::Color::rgba(0, 0, 1)},
                                 IndicatorCase{true, false, kit::Color::rgba(1, 0, 0)},
                                 IndicatorCase{false, false, kit::Color::white(0.5)}}) {
    bare->setIndicatorImage(c.open, c.groupView);
    EXPECT_EQ(bare->flag()->backgroundColor(), c.colour) << c.open << c.groupView;
  }
  bare->setTitleColor(kit::Color::black());
  EXPECT_EQ(bare->titleLabel()->textColor(), kit::Color::black());
}

TEST_F(ContactPickerTest, TheTwoTabsRetitleTheScreenAndSwapTheirColours) {
  auto picker = open(group);
  kit::Button sender;
  // Without its buttons (as the screen is made) only the title follows.
  picker->allGroupBtnClicked(sender);
  EXPECT_EQ(picker->title(), SelectContactToChatViewController::kGroupsTab);
  picker->defaultGroupBtnClicked(sender);
  EXPECT_EQ(picker->title(), SelectContactToChatViewController::kContactsTab);

  picker->allGroupBtn = std::make_shared<kit::Button>();
  picker->defaultGroupBtn = std::make_shared<kit::Button>();
  picker->createNewGroupBtn = std::make_shared<kit::Button>();
  const kit::Color chosen = kit::Color::rgb255(20, 136, 220);
  picker->allGroupBtnClicked(*picker->allGroupBtn);
  EXPECT_EQ(picker->allGroupBtn->backgroundColor(), chosen);
  EXPECT_EQ(picker->defaultGroupBtn->backgroundColor(), kit::Color::whiteColor());
  EXPECT_FALSE(picker->createNewGroupBtn->isHidden());
  picker->defaultGroupBtnClicked(*picker->defaultGroupBtn);
  EXPECT_EQ(picker->title(), SelectContactToChatViewController::kContactsTab);
  EXPECT_EQ(picker->defaultGroupBtn->backgroundColor(), chosen);
  EXPECT_EQ(picker->allGroupBtn->backgroundColor(), kit::Color::whiteColor());
  EXPECT_TRUE(picker->createNewGroupBtn->isHidden());
}

}  // namespace
}  // namespace hl
