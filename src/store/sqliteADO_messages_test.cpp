// Chat messages in the store: time labels, duplicates, texts, the conversation
// list, unread counts and read marks.
#include "store/StoreTestSupport.h"

namespace hl {
namespace {

class MessageStoreTest : public testing::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    signIn("42");
  }

  static ADTChatMessage message(const std::string& id, const std::string& chatId, std::int32_t status = 1,
                                std::int32_t contentType = 1) {
    ADTChatMessage m;
    m.m_idInDB = id;
    m.m_chatId = chatId;
    m.m_messageStatus = status;
    m.m_contentType = contentType;
    m.m_strMessageBody = "body " + id;
    return m;
  }

  static ADTChatMessage stored(const std::string& id) {
    std::vector<ADTChatMessage> all = sqliteADO::queryAllMessages(0).value_or(std::vector<ADTChatMessage>());
    for (const ADTChatMessage& m : all) {
      if (m.m_idInDB == id) return m;
    }
    ADD_FAILURE() << "no message " << id;
    return {};
  }
};

TEST_F(MessageStoreTest, ABatchBelongsToTheAccountSignedInWhenItBegan) {
  ASSERT_TRUE(sqliteADO::transaction([] {
    EXPECT_TRUE(sqliteADO::insertMessage(message("1", "1062_7")));
    signIn("43");  // the login record changes while the batch is being written
    EXPECT_TRUE(sqliteADO::insertMessage(message("2", "1062_7")));
    return true;
  }));
  // Both rows are 42's; 43 owns nothing, and a write after the batch is 43's.
  EXPECT_TRUE(sqliteADO::queryAllMessages(0).value_or(std::vector<ADTChatMessage>()).empty());
  ASSERT_TRUE(sqliteADO::insertMessage(message("3", "1062_7")));
  EXPECT_EQ(sqliteADO::queryAllMessages(0).value_or(std::vector<ADTChatMessage>()).size(), 1u);
  signIn("42");
  EXPECT_EQ(sqliteADO::queryAllMessages(0).value_or(std::vector<ADTChatMessage>()).size(), 2u);
}

TEST_F(MessageStoreTest, TheFirstMessageOfEachMinuteBucketShowsTheTimeLabel) {
  struct Case {
    const char* id;
    const char* time;
    const char* bucket;  // nullptr: the record's bucket stays as given
    int label;
  };
  const Case cases[] = {
      {"1", "2015-03-02 12:05:00", "2015-03-02 12:5", 1},
      {"2", "2015-03-02 12:05:40", "2015-03-02 12:6", 1},
      {"3", "2015-03-02 12:05:00", "2015-03-02 12:5", 0},
      {"4", "2015-03-02 12:06:00", "2015-03-02 12:6", 0},
      {"5", "2015-03-02 10:59:30", "2015-03-02 11:0", 1},  // the next hour, never ":60"
      {"6", "2015-03-02 10:07:01", "2015-03-02 10:8", 1},
      {"7", "2015-03-02 12:05", nullptr, 1},
      {"8", "2015-03-02 12:05", nullptr, 1},
  };
  for (const Case& c : cases) {
    ADTChatMessage m = message(c.id, "1062_7");
    m.m_strTime = c.time;
    m.m_strBelongToDuration = "given";
    ASSERT_TRUE(sqliteADO::insertMessage(m)) << c.id;
    ADTChatMessage back = stored(c.id);
    EXPECT_EQ(back.m_strBelongToDuration, c.bucket ? c.bucket : "given") << c.id;
    EXPECT_EQ(back.m_timeLabState, c.label) << c.id;
  }
  EXPECT_TRUE(sqliteADO::isHaveExistedShowtimeLabelMsg("2015-03-02 12:5"));
  EXPECT_FALSE(sqliteADO::isHaveExistedShowtimeLabelMsg("2015-03-02 12:7"));
}

TEST_F(MessageStoreTest, TextsRoundTripExactlyAndUnsetTextsReadAsNull) {
  ADTChatMessage m = message("1", "1062_7");
  m.m_strMessageBody = "it's 'quoted' -- and \"double\"; DROP TABLE x";
  m.m_strOppositeSideName = "O'Brien";
  m.m_childId = 9007199254740993;  // needs all 64 bits
  m.m_duration = 12;
  m.m_bIsOfflineMsg = true;
  m.m_isSelfCreateGroup = true;
  m.m_chatType = 1;
  m.m_groupId = std::nullopt;
  m.m_oppositeChaterId = std::nullopt;
  ASSERT_TRUE(sqliteADO::insertMessage(m));
  ADTChatMessage back = stored("1");
  EXPECT_EQ(back.m_strMessageBody, m.m_strMessageBody);
  EXPECT_EQ(back.m_strOppositeSideName, "O'Brien");
  EXPECT_EQ(back.m_childId, 9007199254740993);
  EXPECT_EQ(back.m_duration, 12);
  EXPECT_TRUE(back.m_bIsOfflineMsg);
  EXPECT_TRUE(back.m_isSelfCreateGroup);
  EXPECT_EQ(back.m_groupId, "(null)");
  EXPECT_EQ(back.m_oppositeChaterId, "(null)");
}

TEST_F(MessageStoreTest, AOneToOneRowReadsBackWithoutItsGroupId) {
  ADTChatMessage m = message("1", "1062_7");
  m.m_groupId = "88";
  ASSERT_TRUE(sqliteADO::insertMessage(m));
  EXPECT_EQ(stored("1").m_groupId, std::nullopt);
}

TEST_F(MessageStoreTest, OnlyAReceivedMessageWithAKnownServerIdIsSkipped) {
  ADTChatMessage received = message("1", "1062_7");
  ASSERT_TRUE(sqliteADO::insertMessage(received));
  EXPECT_TRUE(sqliteADO::insertMessage(received));  // empty server id: stored again
  received.m_strMsgId = "5001";
  EXPECT_TRUE(sqliteADO::insertMessage(received));
  EXPECT_FALSE(sqliteADO::insertMessage(received));
  ADTChatMessage own = received;
  own.m_isFromSelf = 1;
  EXPECT_TRUE(sqliteADO::insertMessage(own));
  EXPECT_EQ(sqliteADO::queryAllMessages(0)->size(), 4u);
}

TEST_F(MessageStoreTest, TheConversationListHoldsTheNewestMessageOfEachChatByNumericId) {
  for (const char* id : {"9", "10", "2"}) ASSERT_TRUE(sqliteADO::insertMessage(message(id, "1062_7")));
  ASSERT_TRUE(sqliteADO::insertMessage(message("3", "1062_8")));
  ADTChatMessage history = message("99", "1062_8");
  history.m_bIsHistoryMsg = true;
  ASSERT_TRUE(sqliteADO::insertMessage(history));
  ASSERT_TRUE(sqliteADO::insertMessage(message("100", "1062_8", 1, 8)));  // a location: not listed
  ASSERT_TRUE(sqliteADO::insertMessage(message("4", "1062_9", 1, 6)));
  ADTChatMessage onlyHistory = message("5", "1062_10");
  onlyHistory.m_bIsHistoryMsg = true;
  ASSERT_TRUE(sqliteADO::insertMessage(onlyHistory));

  std::optional<std::vector<ADTChatMessage>> list = sqliteADO::queryCellChatLastMsg();
  ASSERT_TRUE(list.has_value());
  std::vector<std::string> newest;
  for (const ADTChatMessage& m : *list) newest.push_back(*m.m_chatId + "=" + *m.m_idInDB);
  EXPECT_EQ(newest, (std::vector<std::string>{"1062_7=10", "1062_8=3", "1062_9=4"}));
  EXPECT_EQ(sqliteADO::queryFinalMessageWithChatId("1062_7")->m_idInDB, "10");
  EXPECT_EQ(sqliteADO::queryFinalMessageWithChatId("1062_11"), std::nullopt);
  EXPECT_EQ(sqliteADO::getMaxDBId(), 100);
}

TEST_F(MessageStoreTest, UnreadCountsFollowStatusThreeOfTheConversation) {
  ADTChatMessage group = message("1", "1062300", 3);
  group.m_chatType = 1;
  group.m_groupId = "300";
  ASSERT_TRUE(sqliteADO::insertMessage(group));
  group.m_idInDB = "2";
  ASSERT_TRUE(sqliteADO::insertMessage(group));
  ASSERT_TRUE(sqliteADO::insertMessage(message("3", "1062_7", 3)));
  ASSERT_TRUE(sqliteADO::insertMessage(message("4", "1062_7", 1)));
  ASSERT_TRUE(sqliteADO::insertMessage(message("5", "1062_7", -1)));
  ASSERT_TRUE(sqliteADO::insertMessage(message("6", "hw", 3, 6)));

  EXPECT_EQ(sqliteADO::numOfUnreadedMessage(), 4);
  EXPECT_EQ(sqliteADO::numOfUnreadedMessageWithMsg(group), 2);
  EXPECT_EQ(sqliteADO::numOfUnreadHomeworkNoti(), 1);

  // A one-to-one chat counts by its chat id, whatever class group the asking row names
  // (received rows carry none).
  ADTChatMessage peer = message("", "1062_7");
  for (const std::optional<std::string>& groupId : {std::optional<std::string>{}, std::optional<std::string>{"300"}}) {
    peer.m_groupId = groupId;
    EXPECT_EQ(sqliteADO::numOfUnreadedMessageWithMsg(peer), 1);
  }

  ASSERT_TRUE(sqliteADO::updateMsgStatusToWithChatid(1, "1062_7"));
  EXPECT_EQ(stored("3").m_messageStatus, 1);
  EXPECT_EQ(stored("5").m_messageStatus, -1);
  EXPECT_EQ(sqliteADO::numOfUnreadedMessage(), 3);

  ASSERT_TRUE(sqliteADO::updateAllHomeworkMsgStateTo(1));
  EXPECT_EQ(sqliteADO::numOfUnreadHomeworkNoti(), 0);
  ASSERT_TRUE(sqliteADO::updateMsgStatusToWithCid(1, "1"));
  EXPECT_EQ(sqliteADO::numOfUnreadedMessageWithMsg(group), 1);
}

TEST_F(MessageStoreTest, AGroupCountsItsCreatorsChatForAParentAndItsMembersChatsForATeacher) {
  ADTIMGroup group;
  group.m_strGroupId = "300";
  group.m_strCreaterId = "1062_1";
  group.m_strChildId = "77";
  ASSERT_TRUE(sqliteADO::saveContactToDB(kit::Json::parse(R"([{"id":"1062_2","childid":"70"},
                                                                {"id":"1062_3","childid":"71"}])"),
                                         300));
  auto unread = [](const std::string& id, const std::string& chatId, std::int64_t child) {
    ADTChatMessage m = message(id, chatId, 3);
    m.m_groupId = "300";
    m.m_childId = child;
    return m;
  };
  ASSERT_TRUE(sqliteADO::insertMessage(unread("1", "1062_1", 77)));
  ASSERT_TRUE(sqliteADO::insertMessage(unread("2", "1062_2", 70)));
  ASSERT_TRUE(sqliteADO::insertMessage(unread("3", "1062_3", 71)));
  ASSERT_TRUE(sqliteADO::insertMessage(unread("4", "1062_3", 71)));

  signIn("42", 1);
  EXPECT_EQ(sqliteADO::numOfUnreadedMsgWith(group), 1);
  signIn("42", 2);
  EXPECT_EQ(sqliteADO::numOfUnreadedMsgWith(group), 3);
}

TEST_F(MessageStoreTest, ChatListsAndUpdatesByLocalId) {
  ADTChatMessage child = message("1", "1062_7");
  child.m_childId = 5;
  ASSERT_TRUE(sqliteADO::insertMessage(child));
  ASSERT_TRUE(sqliteADO::insertMessage(message("2", "1062_7", 1, 2)));
  ASSERT_TRUE(sqliteADO::insertMessage(message("3", "1062_7", 1, 8)));
  ASSERT_TRUE(sqliteADO::insertMessage(message("4", "1062_8", 1, 6)));

  EXPECT_EQ(sqliteADO::queryAllMessagesWithChatId("1062_7")->size(), 2u);
  EXPECT_EQ(sqliteADO::queryAllMessagesWithChatId("nobody")->size(), 0u);
  ADTChatMessage probe;
  probe.m_chatId = "1062_7";
  probe.m_childId = 5;
  EXPECT_EQ(sqliteADO::queryAllMessagesWithChatMsg(probe)->size(), 1u);  // both "(null)" group ids
  EXPECT_EQ(sqliteADO::queryAllMessages(9)->size(), 4u);
  EXPECT_EQ(sqliteADO::queryAllMessages(6)->size(), 1u);
  EXPECT_EQ(sqliteADO::queryAllMessages(10)->size(), 3u);
  EXPECT_EQ(sqliteADO::queryAllMessages(3), std::nullopt);

  ASSERT_TRUE(sqliteADO::updateMsgUrlWith("http://files/p.jpg", "2"));
  EXPECT_EQ(stored("2").m_strMessageBody, "http://files/p.jpg");
  ADTChatMessage media = stored("2");
  media.m_strMediaPath = "voice.opus";
  ASSERT_TRUE(sqliteADO::updateMessageMediaPath(media));
  EXPECT_EQ(stored("2").m_strMediaPath, "voice.opus");
  ASSERT_TRUE(sqliteADO::updateTimeTitleState(0, "2"));
  EXPECT_EQ(sqliteADO::checkTimeTitleStateWtiCid("2"), 0);
  EXPECT_EQ(sqliteADO::timeLabelStateWith("2"), 0);
  EXPECT_EQ(sqliteADO::checkTimeTitleStateWtiCid("none"), 0);
  EXPECT_EQ(sqliteADO::timeLabelStateWith("none"), 1);
  EXPECT_FALSE(sqliteADO::updateMsgStatusToWithTimestamp(1, "stamp"));

  ASSERT_TRUE(sqliteADO::deleteAnMsgWith("2"));
  ASSERT_TRUE(sqliteADO::deleteAllMessagesWith("1062_8"));
  EXPECT_EQ(sqliteADO::queryAllMessages(0)->size(), 2u);
}

TEST_F(MessageStoreTest, AMessageMarkedReadTwiceLeavesOneMark) {
  EXPECT_FALSE(sqliteADO::isReadedMsg("501"));
  sqliteADO::setMsgToReaded("501");
  sqliteADO::setMsgToReaded("501");
  EXPECT_TRUE(sqliteADO::isReadedMsg("501"));
  std::int64_t marks = 0;
  SqliteDataManager::sharedInstance()->query("SELECT count(*) FROM unreadMsgTable", {},
                                             [&](const SqlRow& r) { marks = r.int64(0); });
  EXPECT_EQ(marks, 1);
  signIn("43");
  EXPECT_FALSE(sqliteADO::isReadedMsg("501"));
}

}  // namespace
}  // namespace hl
