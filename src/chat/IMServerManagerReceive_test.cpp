// The chat bridge's receive road and send results against the app's store: what is
// stored, announced and handed to the screen.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "chat/IMServerManager.h"
#include "im/net/QuvImKit.h"
#include "kit/foundation/NotificationCenter.h"
#include "store/StoreTestSupport.h"

namespace hl {
namespace {

class IMBridgeReceiveDelegate : public IMServerManagerDelegate {
 public:
  void onReceivedNewMessageCallback(const ADTChatMessage& message) override { received.push_back(message); }
  void msgSendStatus(const std::string& msgId, std::int32_t status, float) override { statuses[msgId] = status; }
  std::vector<ADTChatMessage> received;
  std::map<std::string, std::int32_t> statuses;
};

class IMBridgeReceiveTest : public testing::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    signIn("7");
    im::quvimkit_testing::setLoggedInUser("1062", "1062_7");
    IMServerManager::sharedInstance().reset();
    for (const char* name : {"KEY_REFRESH_CHAT_NUM", "showUnreadNotification", "keyforcreategroup"}) {
      kit::NotificationCenter::defaultCenter().addObserver(this, name, [this, name](const kit::Notification&) {
        ++posts[name];
      });
    }
  }
  void TearDown() override {
    kit::NotificationCenter::defaultCenter().removeObserver(this);
    IMServerManager::sharedInstance().reset();
    im::quvimkit_testing::reset();
    StoreTest::TearDown();
  }
  static im::QuvMessagePtr text(std::int32_t chatType, const std::string& from, const std::string& to,
                                const std::string& body, std::uint64_t id) {
    auto m = std::make_shared<im::QuvMessageText>(im::QuvNoNewId{});
    m->chatType = chatType;
    m->fromid = from;
    m->toid = to;
    m->messageText = body;
    m->msgID = id;
    m->mTime = 1425290400;
    m->mStatus = 1;
    return m;
  }
  std::map<std::string, int> posts;
};

TEST_F(IMBridgeReceiveTest, AReceivedTextIsStoredOnceAnnouncedAndHandedToTheScreen) {
  auto delegate = std::make_shared<IMBridgeReceiveDelegate>();
  IMServerManager& bridge = IMServerManager::sharedInstance();
  bridge.setIMDelegate(delegate);
  bridge.recevieMessage(text(0, "1062_8", "1062_7", "hello", 41));
  auto rows = sqliteADO::queryAllMessagesWithChatId("1062_8");
  ASSERT_TRUE(rows.has_value());
  ASSERT_EQ(rows->size(), 1u);
  EXPECT_EQ(rows->front().m_idInDB, "41");
  EXPECT_EQ(rows->front().m_strMessageBody, "hello");
  EXPECT_EQ(rows->front().m_messageStatus, ADTChatMessage::kStatusUnread);
  EXPECT_EQ(posts["KEY_REFRESH_CHAT_NUM"], 1);
  EXPECT_EQ(posts["showUnreadNotification"], 1);
  ASSERT_EQ(delegate->received.size(), 1u);
  EXPECT_EQ(delegate->received.front().m_strMessageBody, "hello");

  // An own message that came back from the service: recognised by the library id.
  bridge.recevieMessage(text(0, "1062_7", "1062_8", "mine", 42));
  rows = sqliteADO::queryAllMessagesWithChatId("1062_8");
  ASSERT_EQ(rows->size(), 2u);
  EXPECT_EQ(rows->back().m_isFromSelf, 1);
  EXPECT_EQ(rows->back().m_messageStatus, ADTChatMessage::kStatusOwnFromService);
}

TEST_F(IMBridgeReceiveTest, ACommandStoresAndAnnouncesNothing) {
  auto delegate = std::make_shared<IMBridgeReceiveDelegate>();
  IMServerManager::sharedInstance().setIMDelegate(delegate);
  auto command = std::make_shared<im::QuvMessageCMD>(im::QuvNoNewId{});
  command->mType = im::kQuvMessageCMD;
  command->fromid = "1062_8";
  command->toid = "1062_7";
  IMServerManager::sharedInstance().recevieMessage(command);
  auto all = sqliteADO::queryAllMessages(0);
  EXPECT_TRUE(!all.has_value() || all->empty());
  EXPECT_TRUE(posts.empty() || (posts["KEY_REFRESH_CHAT_NUM"] == 0 && posts["showUnreadNotification"] == 0));
  EXPECT_TRUE(delegate->received.empty());
}

TEST_F(IMBridgeReceiveTest, GroupCreationNoticesSaveTheirGroupOnce) {
  struct Case {
    const char* body;
    const char* group;
    const char* name;
  };
  const Case cases[] = {
      {"我创建了新的群组:三年二班", "g1", "三年二班"},
      {"我创建了新的群组：三年二班", "g2", "三年二班"},
      {"我创建了新的群组:三年:二班", "g3", ""},
  };
  std::uint64_t id = 100;
  for (const Case& c : cases) {
    posts.clear();
    IMServerManager::sharedInstance().recevieMessage(text(1, "1062_8", c.group, c.body, ++id));
    auto group = sqliteADO::queryGroupWith(c.group);
    ASSERT_TRUE(group.has_value()) << c.body;
    EXPECT_EQ(group->m_strGroupName, c.name) << c.body;
    EXPECT_TRUE(group->isSelfCreateGroup) << c.body;
    EXPECT_EQ(posts["keyforcreategroup"], 1) << c.body;
    EXPECT_EQ(sqliteADO::queryAllMessagesWithChatId(c.group)->size(), 1u) << c.body;
  }
  // The same group again: not saved or announced again, the message still stored.
  posts.clear();
  IMServerManager::sharedInstance().recevieMessage(text(1, "1062_8", "g1", "我创建了新的群组:别的名字", ++id));
  EXPECT_EQ(posts["keyforcreategroup"], 0);
  EXPECT_EQ(sqliteADO::queryGroupWith("g1")->m_strGroupName, "三年二班");
  EXPECT_EQ(sqliteADO::queryAllMessagesWithChatId("g1")->size(), 2u);
  // A one-to-one message with the same words makes no group.
  IMServerManager::sharedInstance().recevieMessage(text(0, "1062_9", "1062_7", "我创建了新的群组:x", ++id));
  EXPECT_FALSE(sqliteADO::queryGroupWith("1062_7").has_value());
}

TEST_F(IMBridgeReceiveTest, SendResultsReachTheScreenOrTheTable) {
  IMServerManager& bridge = IMServerManager::sharedInstance();
  ADTChatMessage row;
  row.m_idInDB = "77";
  row.m_chatId = "1062_8";
  row.m_contentType = ADTChatMessage::kContentPicture;
  row.m_strMessageBody = "t.jpg";
  row.m_isFromSelf = 1;
  row.m_strTime = "2015-03-02 10:00:00";
  ASSERT_TRUE(sqliteADO::insertMessage(row));

  auto picture = std::make_shared<im::QuvMessageFileImage>(im::QuvNoNewId{});
  picture->msgID = 77;
  picture->remoteUrl = "http://m/p.jpg";
  picture->mStatus = 0;  // still on its way: ignored
  bridge.completionSendMessage(picture);
  EXPECT_EQ(sqliteADO::queryAllMessagesWithChatId("1062_8")->front().m_messageStatus, 0);
  picture->mStatus = 1;
  bridge.completionSendMessage(picture);
  auto stored = sqliteADO::queryAllMessagesWithChatId("1062_8")->front();
  EXPECT_EQ(stored.m_messageStatus, ADTChatMessage::kStatusRead);
  EXPECT_EQ(stored.m_strMessageBody, "http://m/p.jpg");

  auto delegate = std::make_shared<IMBridgeReceiveDelegate>();
  bridge.setIMDelegate(delegate);
  picture->mStatus = 2;
  bridge.completionSendMessage(picture);
  EXPECT_EQ(delegate->statuses["77"], ADTChatMessage::kStatusFailed);
  EXPECT_EQ(sqliteADO::queryAllMessagesWithChatId("1062_8")->front().m_messageStatus, ADTChatMessage::kStatusFailed);
}

}  // namespace
}  // namespace hl
