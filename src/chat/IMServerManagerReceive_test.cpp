// The chat bridge's receive road and send results against the app's store: what is
// stored, announced and handed to the screen.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "chat/ChatNotificationTexts.h"
#include "chat/IMServerManager.h"
#include "im/net/QuvImKit.h"
#include "im/store/MTDatabase.h"
#include "im/store/QuvChatManager.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Json.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/services/ServiceJournal.h"
#include "kit/ui/Application.h"
#include "store/StoreTestSupport.h"

namespace hl {
namespace {

class IMBridgeReceiveDelegate : public IMServerManagerDelegate {
 public:
  void onReceivedNewMessageCallback(const ADTChatMessage& message) override { received.push_back(message); }
  void onReceivedNewMessagesCallback(const std::vector<ADTChatMessage>& messages) override {
    ++batches;
    received.insert(received.end(), messages.begin(), messages.end());
  }
  int batches = 0;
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
  // Hands the bridge one message and waits until it is stored and announced.
  static void receive(const im::QuvMessagePtr& message) {
    IMServerManager::sharedInstance().recevieMessage(message);
    ASSERT_TRUE(settle());
  }
  // Waits until everything handed to the bridge is stored and announced.
  static bool settle() {
    return kit::RunLoop::main().runUntil([] { return !IMServerManager::sharedInstance().isReceiving(); }, 30);
  }
  // The lines that report the message table's inserts.
  std::vector<std::string> insertLines() {
    std::vector<std::string> lines;
    for (const std::string& line : log())
      if (line.find("操作数据成功==sql:INSERT INTO messageTable") != std::string::npos) lines.push_back(line);
    return lines;
  }
  std::map<std::string, int> posts;
};

TEST_F(IMBridgeReceiveTest, AReceivedTextIsStoredOnceAnnouncedAndHandedToTheScreen) {
  auto delegate = std::make_shared<IMBridgeReceiveDelegate>();
  IMServerManager& bridge = IMServerManager::sharedInstance();
  bridge.setIMDelegate(delegate);
  receive(text(0, "1062_8", "1062_7", "hello", 41));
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
  receive(text(0, "1062_7", "1062_8", "mine", 42));
  rows = sqliteADO::queryAllMessagesWithChatId("1062_8");
  ASSERT_EQ(rows->size(), 2u);
  EXPECT_EQ(rows->back().m_isFromSelf, 1);
  EXPECT_EQ(rows->back().m_messageStatus, ADTChatMessage::kStatusOwnFromService);
}

// A backlog that the library hands over together (a parent back online after a
// class-wide notice) is written in one transaction, and the screens hear of it once:
// every text stored once and handed over once, in the order it came, the unread
// counts right.
TEST_F(IMBridgeReceiveTest, ABacklogDeliveredTogetherIsStoredInOneTransactionAndAnnouncedOnce) {
  auto delegate = std::make_shared<IMBridgeReceiveDelegate>();
  IMServerManager& bridge = IMServerManager::sharedInstance();
  bridge.setIMDelegate(delegate);
  const int texts = 300;
  for (int n = 0; n < texts; ++n) {
    const std::string from = n % 3 == 0 ? "1062_9" : "1062_8";
    bridge.recevieMessage(text(0, from, "1062_7", "第" + std::to_string(n) + "条", 1000 + static_cast<std::uint64_t>(n)));
  }
  ASSERT_TRUE(settle());

  const std::vector<std::string> inserts = insertLines();
  ASSERT_EQ(inserts.size(), 1u);  // one transaction: its statements logged once, counted
  EXPECT_NE(inserts.front().find("(300次)"), std::string::npos) << inserts.front();
  EXPECT_EQ(posts["KEY_REFRESH_CHAT_NUM"], 1);
  EXPECT_EQ(posts["showUnreadNotification"], 1);
  EXPECT_EQ(delegate->batches, 1);
  ASSERT_EQ(delegate->received.size(), static_cast<std::size_t>(texts));
  for (int n = 0; n < texts; ++n) EXPECT_EQ(delegate->received[n].m_strMessageBody, "第" + std::to_string(n) + "条");
  EXPECT_EQ(bridge.currentMessage()->m_strMessageBody, "第299条");

  auto eight = sqliteADO::queryAllMessagesWithChatId("1062_8");
  auto nine = sqliteADO::queryAllMessagesWithChatId("1062_9");
  ASSERT_TRUE(eight && nine);
  ASSERT_EQ(eight->size(), 200u);
  ASSERT_EQ(nine->size(), 100u);
  for (std::size_t k = 0; k < nine->size(); ++k) EXPECT_EQ((*nine)[k].m_strMessageBody, "第" + std::to_string(3 * k) + "条");
  EXPECT_EQ(sqliteADO::numOfUnreadedMessage(), texts);
  EXPECT_EQ(sqliteADO::numOfUnreadedMessageWithMsg(nine->front()), 100);

  // The next message is a batch of its own.
  clearLog();
  receive(text(0, "1062_8", "1062_7", "晚到的", 2000));
  EXPECT_EQ(insertLines().size(), 1u);
  EXPECT_EQ(posts["KEY_REFRESH_CHAT_NUM"], 2);
  EXPECT_EQ(delegate->batches, 2);
  EXPECT_EQ(delegate->received.back().m_strMessageBody, "晚到的");
  EXPECT_EQ(sqliteADO::numOfUnreadedMessage(), texts + 1);
}

// A backlog larger than one transaction may hold is written in transactions of that
// many rows, in order, and each is announced once: nothing is lost or told twice.
TEST_F(IMBridgeReceiveTest, ABacklogOverTheBoundIsStoredOneBoundAtATime) {
  auto delegate = std::make_shared<IMBridgeReceiveDelegate>();
  IMServerManager& bridge = IMServerManager::sharedInstance();
  bridge.setIMDelegate(delegate);
  const std::size_t bound = IMServerManager::kReceivedRowsPerTransaction;
  const std::size_t texts = 2 * bound + 1;
  for (std::size_t n = 0; n < texts; ++n)
    bridge.recevieMessage(text(0, "1062_8", "1062_7", std::to_string(n), 5000 + n));
  ASSERT_TRUE(settle());

  const std::vector<std::string> inserts = insertLines();
  ASSERT_EQ(inserts.size(), 3u);
  const std::string full = "(" + std::to_string(bound) + "次)";
  EXPECT_NE(inserts[0].find(full), std::string::npos) << inserts[0];
  EXPECT_NE(inserts[1].find(full), std::string::npos) << inserts[1];
  EXPECT_EQ(inserts[2].find("次)"), std::string::npos) << inserts[2];
  EXPECT_EQ(delegate->batches, 3);
  EXPECT_EQ(posts["KEY_REFRESH_CHAT_NUM"], 3);
  EXPECT_EQ(posts["showUnreadNotification"], 3);
  auto rows = sqliteADO::queryAllMessagesWithChatId("1062_8");
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), texts);
  ASSERT_EQ(delegate->received.size(), texts);
  for (std::size_t n = 0; n < texts; ++n) {
    EXPECT_EQ((*rows)[n].m_strMessageBody, std::to_string(n));
    EXPECT_EQ(delegate->received[n].m_idInDB, std::to_string(5000 + n));
  }
}

TEST_F(IMBridgeReceiveTest, ACommandStoresAndAnnouncesNothing) {
  auto delegate = std::make_shared<IMBridgeReceiveDelegate>();
  IMServerManager::sharedInstance().setIMDelegate(delegate);
  auto command = std::make_shared<im::QuvMessageCMD>(im::QuvNoNewId{});
  command->mType = im::kQuvMessageCMD;
  command->fromid = "1062_8";
  command->toid = "1062_7";
  receive(command);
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
    receive(text(1, "1062_8", c.group, c.body, ++id));
    auto group = sqliteADO::queryGroupWith(c.group);
    ASSERT_TRUE(group.has_value()) << c.body;
    EXPECT_EQ(group->m_strGroupName, c.name) << c.body;
    EXPECT_TRUE(group->isSelfCreateGroup) << c.body;
    EXPECT_EQ(posts["keyforcreategroup"], 1) << c.body;
    EXPECT_EQ(sqliteADO::queryAllMessagesWithChatId(c.group)->size(), 1u) << c.body;
  }
  // The same group again: not saved or announced again, the message still stored.
  posts.clear();
  receive(text(1, "1062_8", "g1", "我创建了新的群组:别的名字", ++id));
  EXPECT_EQ(posts["keyforcreategroup"], 0);
  EXPECT_EQ(sqliteADO::queryGroupWith("g1")->m_strGroupName, "三年二班");
  EXPECT_EQ(sqliteADO::queryAllMessagesWithChatId("g1")->size(), 2u);
  // A one-to-one message with the same words makes no group.
  receive(text(0, "1062_9", "1062_7", "我创建了新的群组:x", ++id));
  EXPECT_FALSE(sqliteADO::queryGroupWith("1062_7").has_value());
}

TEST(ChatNotificationTexts, KeysAndTextsByChatAndContentType) {
  struct Case {
    std::int32_t chatType;
    std::int32_t contentType;
    const char* body;
    const char* key;  // nullptr: no text
    const char* text;
  };
  const Case cases[] = {
      {0, 1, "你好", "MESSAGE_TEXT", "王老师：你好"},
      {0, 1, "", "MESSAGE_NOTEXT", "王老师发来一条消息"},
      {0, 2, "a.opus", "MESSAGE_VOICE", "王老师发来一段语音"},
      {0, 3, "p.jpg", "MESSAGE_IMAGE", "王老师发来一张图片"},
      {1, 1, "你好", "GROUP_MESSAGE_TEXT", "王老师（三年二班）：你好"},
      {1, 1, "", "GROUP_MESSAGE_NOTEXT", "王老师（三年二班）发来一条消息"},
      {1, 2, "a.opus", "GROUP_MESSAGE_VOICE", "王老师（三年二班）发来一段语音"},
      {1, 3, "p.jpg", "GROUP_MESSAGE_IMAGE", "王老师（三年二班）发来一张图片"},
      // The text is never read as a format.
      {1, 1, "%1$@ %3$@ 100%", "GROUP_MESSAGE_TEXT", "王老师（三年二班）：%1$@ %3$@ 100%"},
      {0, 0, "x", nullptr, nullptr},
      {0, 5, "x", nullptr, nullptr},
      {0, 6, "x", nullptr, nullptr},
      {1, 7, "x", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    ADTChatMessage record;
    record.m_chatType = c.chatType;
    record.m_contentType = c.contentType;
    record.m_strMessageBody = c.body;
    SCOPED_TRACE(std::to_string(c.chatType) + "/" + std::to_string(c.contentType) + " " + c.body);
    auto key = chatnotification::keyOf(record);
    auto text = chatnotification::textOf(record, "王老师", "三年二班");
    if (!c.key) {
      EXPECT_FALSE(key);
      EXPECT_FALSE(text);
      continue;
    }
    EXPECT_EQ(key, c.key);
    EXPECT_EQ(text, c.text);
  }
  EXPECT_EQ(chatnotification::fill("%2$@-%1$@-%9$@-%$@-%x", {"a", "b"}), "b-a--%$@-%x");
}

TEST_F(IMBridgeReceiveTest, InTheBackgroundAStoredMessagePreparesItsNotificationTextAndShowsNothing) {
  IMServerManager& bridge = IMServerManager::sharedInstance();
  ADTIMGroup group;
  group.m_strGroupId = "300";
  group.m_strGroupName = "三年二班";
  ASSERT_TRUE(sqliteADO::saveGroupToDB(group));
  ASSERT_TRUE(sqliteADO::saveContactToDB(kit::Json::parse(R"([{"id":"8","childName":"小明"}])"), 300));
  kit::ServiceJournal::shared().clear();

  // In the foreground: nothing is prepared.
  kit::Application::shared().reset();
  receive(text(0, "1062_8", "1062_7", "SECRETONE", 51));
  kit::dispatch::waitGlobalIdle();
  EXPECT_EQ(bridge.preparedNotificationTexts().first, 0);

  kit::Application::shared().enterBackground();
  ASSERT_EQ(kit::Application::shared().state(), kit::ApplicationState::Background);
  receive(text(0, "1062_8", "1062_7", "SECRETTWO", 52));
  kit::dispatch::waitGlobalIdle();
  EXPECT_EQ(bridge.preparedNotificationTexts(), (std::pair<int, std::string>{1, "小明：SECRETTWO"}));
  receive(text(1, "1062_8", "300", "SECRETTHREE", 53));
  kit::dispatch::waitGlobalIdle();
  EXPECT_EQ(bridge.preparedNotificationTexts(), (std::pair<int, std::string>{2, "小明（三年二班）：SECRETTHREE"}));
  // A command writes no row: nothing is prepared.
  auto command = std::make_shared<im::QuvMessageCMD>(im::QuvNoNewId{});
  command->mType = im::kQuvMessageCMD;
  command->fromid = "1062_8";
  command->toid = "1062_7";
  receive(command);
  kit::dispatch::waitGlobalIdle();
  EXPECT_EQ(bridge.preparedNotificationTexts().first, 2);
  // Texts that arrive together prepare one notification text, the newest one's.
  for (std::uint64_t n = 0; n < 5; ++n)
    bridge.recevieMessage(text(0, "1062_8", "1062_7", "SECRET" + std::to_string(n), 60 + n));
  ASSERT_TRUE(settle());
  kit::dispatch::waitGlobalIdle();
  EXPECT_EQ(bridge.preparedNotificationTexts(), (std::pair<int, std::string>{3, "小明：SECRET4"}));

  // Nothing shown, and no message text in the log.
  EXPECT_TRUE(kit::ServiceJournal::shared().names().empty());
  for (const std::string& line : log()) EXPECT_EQ(line.find("SECRET"), std::string::npos) << line;
  kit::Application::shared().enterForeground();
  kit::Application::shared().reset();
}

TEST_F(IMBridgeReceiveTest, TheOlderProtocolsActionCodesAndDictionaries) {
  IMServerManager& bridge = IMServerManager::sharedInstance();
  struct Case {
    const char* text;
    std::int32_t action;  // after the text, starting from 0
  };
  const Case cases[] = {
      {R"({"type":"message"})", 4}, {R"({"type":"hb","x":1})", 6}, {R"({"type":"auth-success"})", 0},
      {R"({"type":4})", 0},          {R"(["hb"])", 0},             {"not json", 0},
      {"", 0},                       {"{\"type\":\"hb\"", 0},
  };
  for (const Case& c : cases) {
    bridge.startConnectIMServer();
    EXPECT_EQ(bridge.currentActionType(), 0);
    bridge.processReturnedData(c.text);
    EXPECT_EQ(bridge.currentActionType(), c.action) << c.text;
  }
  bridge.startSendHB();
  bridge.setStrJSONBody("{}");
  EXPECT_EQ(bridge.strJSONBody(), "{}");

  // A dictionary is read and dropped: nothing is stored or announced.
  bridge.insertDataToDBAndRefreshTableView(kit::Json{{"type", "auth-success"}});
  bridge.insertDataToDBAndRefreshTableView(
      kit::Json{{"content_type", "txt"}, {"content", "hi"}, {"from", {{"id", 8}, {"name", "x"}}}});
  bridge.insertDataToDBAndRefreshTableView(kit::Json::array({1, 2}));
  auto all = sqliteADO::queryAllMessages(0);
  EXPECT_TRUE(!all.has_value() || all->empty());
  EXPECT_TRUE(posts.empty());
}

TEST_F(IMBridgeReceiveTest, DownloadReportsStoreTheCurrentMessageAgainWithItsFile) {
  IMServerManager& bridge = IMServerManager::sharedInstance();
  // No current message: the reports change nothing but the flag.
  bridge.downloadAudioFileFailed();
  bridge.downloadPictureFileSucceed("upload/p.jpg");
  EXPECT_TRUE(bridge.isFinishedDownFile());
  EXPECT_TRUE(posts.empty());

  auto delegate = std::make_shared<IMBridgeReceiveDelegate>();
  bridge.setIMDelegate(delegate);
  receive(text(0, "1062_8", "1062_7", "hello", 61));
  posts.clear();
  bridge.downloadAudioFileSucceed("upload/a.opus", kit::Json::object());
  auto rows = sqliteADO::queryAllMessagesWithChatId("1062_8");
  ASSERT_TRUE(rows.has_value());
  ASSERT_EQ(rows->size(), 2u);  // the table has no key: the same message a second time
  EXPECT_EQ(rows->back().m_idInDB, "61");
  EXPECT_EQ(rows->back().m_strMediaPath, "upload/a.opus");
  EXPECT_EQ(posts["KEY_REFRESH_CHAT_NUM"], 1);
  EXPECT_EQ(posts["showUnreadNotification"], 0);
  ASSERT_EQ(delegate->received.size(), 2u);
  EXPECT_EQ(delegate->received.back().m_strMediaPath, "upload/a.opus");

  bridge.downloadPictureFileFailed();
  EXPECT_EQ(sqliteADO::queryAllMessagesWithChatId("1062_8")->size(), 3u);
  EXPECT_EQ(posts["KEY_REFRESH_CHAT_NUM"], 2);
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

namespace hl {
namespace {

// The library's store of the signed-in user, holding received texts `first`..`last`
// (library ids `first`..`last`, one a text) as the library writes them before it
// acknowledges them.
void imBridgeKeepInLibrary(std::uint64_t first, std::uint64_t last) {
  if (!im::MTDatabase::instance()) {
    im::MTDatabase::initDatabaseWithName("RIZERU7");
    im::MTDatabase::databaseQueue()->waitIdle();
  }
  for (std::uint64_t id = first; id <= last; ++id) {
    auto m = std::make_shared<im::QuvMessageText>(im::QuvNoNewId{});
    m->chatType = 0;
    m->fromid = "1062_8";
    m->toid = "1062_7";
    m->messageText = "kept " + std::to_string(id);
    m->msgID = id;
    m->mTime = 1425290400;
    m->mDirect = 0;
    im::QuvChatManagerInstance().addMessage(m, nullptr);
  }
  im::MTDatabase::databaseQueue()->waitIdle();
}

std::vector<std::string> imBridgeStoredBodies() {
  std::vector<std::string> bodies;
  for (const ADTChatMessage& row : sqliteADO::queryAllMessagesWithChatId("1062_8").value_or(std::vector<ADTChatMessage>{}))
    bodies.push_back(row.m_strMessageBody);
  return bodies;
}

class IMBridgeRecoveryTest : public IMBridgeReceiveTest {
 protected:
  void TearDown() override {
    im::MTDatabase::databaseQueue()->waitIdle();
    im::MTDatabase::destroy();
    im::QuvChatManagerInstance().forgetConversations();
    IMBridgeReceiveTest::TearDown();
  }
};

// What the library took in (and so acknowledged) while the app died before writing it
// to the message table is written at the next start, once, in the order taken, before
// what arrives after; a row deleted from the table does not come back.
TEST_F(IMBridgeRecoveryTest, WhatTheLibraryKeptAndTheTableLacksIsWrittenOnceInOrderAtTheNextStart) {
  auto delegate = std::make_shared<IMBridgeReceiveDelegate>();
  IMServerManager& bridge = IMServerManager::sharedInstance();
  bridge.setIMDelegate(delegate);
  // A run stored texts 100 and 101 in both stores, then died with the rest in the
  // library's store alone (more than one transaction's worth).
  const std::uint64_t last = 100 + IMServerManager::kReceivedRowsPerTransaction + 50;
  imBridgeKeepInLibrary(100, last);
  receive(im::QuvChatManagerInstance().getMessageByMid(100));
  receive(im::QuvChatManagerInstance().getMessageByMid(101));
  ASSERT_TRUE(sqliteADO::deleteAnMsgWith("100"));
  delegate->received.clear();

  // The next start: the recovery, and a text that arrives while it runs.
  bridge.recoverReceived();
  imBridgeKeepInLibrary(last + 1, last + 1);
  bridge.recevieMessage(im::QuvChatManagerInstance().getMessageByMid(last + 1));
  ASSERT_TRUE(settle());
  std::vector<std::string> expected;
  for (std::uint64_t id = 101; id <= last + 1; ++id) expected.push_back("kept " + std::to_string(id));
  EXPECT_EQ(imBridgeStoredBodies(), expected);
  ASSERT_EQ(delegate->received.size(), expected.size() - 1);  // 101 was told before
  EXPECT_EQ(delegate->received.front().m_strMessageBody, "kept 102");
  EXPECT_EQ(delegate->received.back().m_strMessageBody, "kept " + std::to_string(last + 1));

  // Another start finds nothing to copy.
  delegate->received.clear();
  bridge.recoverReceived();
  ASSERT_TRUE(settle());
  EXPECT_EQ(imBridgeStoredBodies(), expected);
  EXPECT_TRUE(delegate->received.empty());
}

// Once the app has begun to end, the bridge writes nothing (a batch being written is
// finished first); what it held is written at the next start from the library's store.
TEST_F(IMBridgeRecoveryTest, AfterTheStopForExitNothingIsWrittenAndTheNextStartWritesIt) {
  IMServerManager& bridge = IMServerManager::sharedInstance();
  imBridgeKeepInLibrary(200, 203);
  receive(im::QuvChatManagerInstance().getMessageByMid(200));
  bridge.recevieMessage(im::QuvChatManagerInstance().getMessageByMid(201));
  bridge.stopForExit();
  bridge.recevieMessage(im::QuvChatManagerInstance().getMessageByMid(202));
  kit::RunLoop::main().runUntil([] { return false; }, 0.2);
  EXPECT_EQ(imBridgeStoredBodies(), std::vector<std::string>{"kept 200"});

  // The next start (a fresh bridge, the same stores).
  bridge.reset();
  bridge.recoverReceived();
  ASSERT_TRUE(settle());
  EXPECT_EQ(imBridgeStoredBodies(), (std::vector<std::string>{"kept 200", "kept 201", "kept 202", "kept 203"}));
}

}  // namespace
}  // namespace hl
