// The kit's receive road takes each message in once: a QoS 1 delivery made again (the
// same packet identifier and bytes), also after a restart of the app, a text the
// service hands over again from its journal, and the echo of one's own send are
// dropped; texts sent alike in one second all come, whatever connection brings them.
// A received text is kept to the longest the chat keeps.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "im/QuvLog.h"
#include "im/net/QuvImKit.h"
#include "im/net/QuvTopics.h"
#include "im/store/MTDatabase.h"
#include "im/store/QuvChatManager.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Text.h"

namespace hl::im {
namespace {

class ImKitRepeatsCounter : public WexImKitDelegate {
 public:
  void recevieMessage(const QuvMessagePtr& message) override {
    bodies.push_back(message->mTime);
    if (auto text = std::dynamic_pointer_cast<QuvMessageText>(message)) texts.push_back(text->messageText.value_or(""));
  }
  std::vector<std::int64_t> bodies;
  std::vector<std::string> texts;
};

class QuvImKitRepeatsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::RunLoop::main().setManualClock(true);
    kit::RunLoop::main().reset();
    quvimkit_testing::reset();
    quvimkit_testing::setLoggedInUser("t", "1062_7");
    QuvImKitInstance().addMessageListener(counter);
  }
  void TearDown() override {
    quvimkit_testing::reset();
    kit::RunLoop::main().reset();
  }
  // A text from `from` to the user, its publish's payload and topic.
  static std::pair<std::string, std::string> text(const std::string& from, std::int64_t time, const std::string& body) {
    QuvMessageText message(kQuvChatSingle, "1062_7", body);
    message.fromid = from;
    message.mTime = time;
    PayloadArray array{PayloadElement::unsignedInteger(1)};
    return {message.pickerToMutableArray(array).value_or(""), QuvMessageTopic(message, "t")};
  }
  // The user's store `name` opened empty (a file left by an earlier run of the test, or
  // by its repetition, removed first).
  static void openEmptyStore(const std::string& name) {
    MTDatabase::destroy();
    QuvChatManagerInstance().forgetConversations();
    const std::string path = kit::paths::join(MTDatabase::documentsPath(), name + ".db");
    std::error_code ignored;
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix, ignored);
    MTDatabase::initDatabaseWithName(name);
  }
  int deliver(const std::pair<std::string, std::string>& publish, std::uint32_t messageId,
              std::uint64_t connection = 0, bool handedAgain = false) {
    QuvImKitInstance().receiveMessage(publish.second, publish.first, messageId, connection, handedAgain);
    // With a store open, the listeners hear of a message once it is stored.
    MTDatabase::databaseQueue()->waitIdle();
    kit::RunLoop::main().drain();
    return static_cast<int>(counter->bodies.size());
  }

  std::shared_ptr<ImKitRepeatsCounter> counter = std::make_shared<ImKitRepeatsCounter>();
};

TEST_F(QuvImKitRepeatsTest, ADeliveryMadeAgainIsTakenInOnce) {
  const auto first = text("1062_8", 1700000000, "你好");
  EXPECT_EQ(deliver(first, 1), 1);
  EXPECT_EQ(deliver(first, 1), 1);  // the broker's redelivery
  // Another sender, another second or other words: each a message of its own.
  EXPECT_EQ(deliver(text("1062_9", 1700000000, "你好"), 2), 2);
  EXPECT_EQ(deliver(text("1062_8", 1700000001, "你好"), 3), 3);
  EXPECT_EQ(deliver(text("1062_8", 1700000000, "你好!"), 4), 4);
  EXPECT_EQ(deliver(first, 1), 4);
  // Another delivery under the first one's identifier: the broker used it again.
  EXPECT_EQ(deliver(text("1062_8", 1700000002, "好"), 1), 5);
}

// Texts written alike within one second have the same bytes: each delivery of its own
// is taken in, at QoS 1 (identifiers of their own) as at QoS 0 (none).
TEST_F(QuvImKitRepeatsTest, TextsSentAlikeInOneSecondAreAllTakenIn) {
  const auto same = text("1062_8", 1700000000, "收到");
  EXPECT_EQ(deliver(same, 11), 1);
  EXPECT_EQ(deliver(same, 12), 2);
  EXPECT_EQ(deliver(same, 13), 3);
  EXPECT_EQ(deliver(same, 0), 4);
  EXPECT_EQ(deliver(same, 0), 5);
  EXPECT_EQ(deliver(same, 12), 5);  // but a repeat of one of them is not
  EXPECT_EQ(counter->texts, std::vector<std::string>(5, "收到"));
}

// The service hands a broker that died again what it still held, under new packet
// identifiers and marked as handed again: on the next connection the first copy of a
// text's bytes is the copy taken in before, and so on, so a replay is known whatever
// its identifier, while texts written alike are each taken in once.
TEST_F(QuvImKitRepeatsTest, ATextHandedOverAgainUnderANewIdentifierIsKnown) {
  const auto hello = text("1062_8", 1700000400, "在吗");
  const auto same = text("1062_8", 1700000401, "好");
  const auto other = text("1062_8", 1700000402, "明天见");
  EXPECT_EQ(deliver(hello, 1, 1), 1);
  EXPECT_EQ(deliver(same, 2, 1), 2);
  EXPECT_EQ(deliver(same, 3, 1), 3);  // written alike in one second: a text of its own
  // Connection 2: all three handed over again under new identifiers, then a third
  // text written alike with the two, and another new text.
  EXPECT_EQ(deliver(same, 700, 2, true), 3);
  EXPECT_EQ(deliver(hello, 701, 2, true), 3);
  EXPECT_EQ(deliver(same, 702, 2, true), 3);
  EXPECT_EQ(deliver(same, 703, 2), 4);
  EXPECT_EQ(deliver(other, 704, 2), 5);
  // Connection 3: the broker's own redelivery of the last (its identifier), and the
  // journal's hand-over of the third, which the app had taken before.
  EXPECT_EQ(deliver(other, 704, 3), 5);
  EXPECT_EQ(deliver(same, 9, 3, true), 5);
  EXPECT_EQ(counter->texts, (std::vector<std::string>{"在吗", "好", "好", "好", "明天见"}));
}

// A connection lost and made again (the network changed) brings texts alike with those
// of the connection before: each is a text of its own, though its copy of the bytes on
// the new connection was taken in on the old one; only the broker's redelivery (the
// identifier it had) is a repeat.
TEST_F(QuvImKitRepeatsTest, TextsAlikeAfterAReconnectionAreEachTakenIn) {
  const auto same = text("1062_8", 1700000600, "收到");
  EXPECT_EQ(deliver(same, 31, 1), 1);
  EXPECT_EQ(deliver(same, 32, 1), 2);
  EXPECT_EQ(deliver(same, 32, 2), 2);  // its acknowledgement was lost with the connection
  EXPECT_EQ(deliver(same, 33, 2), 3);
  EXPECT_EQ(deliver(same, 34, 2), 4);
  EXPECT_EQ(counter->texts, std::vector<std::string>(4, "收到"));
}

// The keys of what was taken in are kept with the messages in the user's store: a
// delivery handed over again after the app started anew is known.
TEST_F(QuvImKitRepeatsTest, ARepeatAfterTheAppStartedAgainIsKnownFromTheStore) {
  openEmptyStore("RIZERU7001");
  const auto first = text("1062_8", 1700000300, "在吗");
  const auto second = text("1062_8", 1700000301, "在吗");
  EXPECT_EQ(deliver(first, 21), 1);
  EXPECT_EQ(deliver(second, 22), 2);
  MTDatabase::databaseQueue()->waitIdle();
  kit::RunLoop::main().drain();
  // A new launch: nothing in memory, the same store file.
  MTDatabase::destroy();
  QuvChatManagerInstance().forgetConversations();
  quvimkit_testing::reset();
  quvimkit_testing::setLoggedInUser("t", "1062_7");
  QuvImKitInstance().addMessageListener(counter);
  MTDatabase::initDatabaseWithName("RIZERU7001");
  EXPECT_EQ(deliver(second, 22), 2);
  EXPECT_EQ(deliver(first, 21), 2);
  EXPECT_EQ(deliver(first, 23), 3);  // the same words sent again
  MTDatabase::databaseQueue()->waitIdle();
  EXPECT_EQ(MTDatabase::instance()->getMessageByConversationId("u1062_8", -1, 0).size(), 3u);
  MTDatabase::destroy();
  QuvChatManagerInstance().forgetConversations();
}

// Texts alike that come after the app started again are each taken in: only the
// broker's redelivery (the identifier it had) is known from the store.
TEST_F(QuvImKitRepeatsTest, TextsAlikeAfterTheAppStartedAgainAreEachTakenIn) {
  openEmptyStore("RIZERU7002");
  const auto same = text("1062_8", 1700000500, "好");
  EXPECT_EQ(deliver(same, 41), 1);
  EXPECT_EQ(deliver(same, 42), 2);
  MTDatabase::databaseQueue()->waitIdle();
  kit::RunLoop::main().drain();
  MTDatabase::destroy();
  QuvChatManagerInstance().forgetConversations();
  quvimkit_testing::reset();
  quvimkit_testing::setLoggedInUser("t", "1062_7");
  QuvImKitInstance().addMessageListener(counter);
  MTDatabase::initDatabaseWithName("RIZERU7002");
  EXPECT_EQ(deliver(same, 42), 2);  // handed again: its acknowledgement was lost
  EXPECT_EQ(deliver(same, 43), 3);
  EXPECT_EQ(deliver(same, 44), 4);
  MTDatabase::databaseQueue()->waitIdle();
  EXPECT_EQ(MTDatabase::instance()->getMessageByConversationId("u1062_8", -1, 0).size(), 4u);
  MTDatabase::destroy();
  QuvChatManagerInstance().forgetConversations();
}

TEST_F(QuvImKitRepeatsTest, TheEchoOfOnesOwnSendIsNotTakenIn) {
  // The same words sent twice in one second: two sends, two echoes.
  auto sent = std::make_shared<QuvMessageText>(kQuvChatGroup, "1062300", "大家好");
  auto again = std::make_shared<QuvMessageText>(kQuvChatGroup, "1062300", "大家好");
  again->mTime = sent->mTime;
  QuvImKitInstance().sendeMessage(sent);
  QuvImKitInstance().sendeMessage(again);
  PayloadArray array{PayloadElement::unsignedInteger(1)};
  const std::string payload = sent->pickerToMutableArray(array).value_or("");
  EXPECT_EQ(deliver({payload, QuvMessageTopic(*sent, "t")}, 31), 0);
  EXPECT_EQ(deliver({payload, QuvMessageTopic(*sent, "t")}, 32), 0);
  // Another member's same words in the same second are a message of their own.
  QuvMessageText other(kQuvChatGroup, "1062300", "大家好");
  other.fromid = "1062_8";
  other.mTime = sent->mTime;
  PayloadArray otherArray{PayloadElement::unsignedInteger(1)};
  EXPECT_EQ(deliver({other.pickerToMutableArray(otherArray).value_or(""), QuvMessageTopic(other, "t")}, 33), 1);
  // No send waits for a third echo.
  EXPECT_EQ(deliver({payload, QuvMessageTopic(*sent, "t")}, 34), 2);
  // The send still waits in the session: logging out fails it.
  TGSession::instance()->clear();
  QuvImKit::sendFileDispatchQueue()->waitIdle();
  kit::RunLoop::main().drain();
}

TEST_F(QuvImKitRepeatsTest, OnlyTheLatestDeliveriesAreRemembered) {
  const auto first = text("1062_8", 1600000000, "x");
  EXPECT_EQ(deliver(first, 1), 1);
  for (std::size_t i = 1; i <= kQuvRecentDeliveries; ++i)
    deliver(text("1062_8", 1600000000 + i, "x"), static_cast<std::uint32_t>(i + 1));
  EXPECT_EQ(static_cast<std::size_t>(deliver(first, 1)), kQuvRecentDeliveries + 2);
}

// Anyone may send a text as large as a payload may be (4 MiB): the kit keeps its first
// 3 000 UTF-16 units, cut between characters, and says so in its log without the text.
TEST_F(QuvImKitRepeatsTest, AReceivedTextIsKeptToTheLongestTheChatKeeps) {
  std::mutex mutex;
  std::vector<std::string> log;
  kit::log::setSink([&](const std::string& line) {
    std::lock_guard lock(mutex);
    log.push_back(line);
  });
  const std::size_t bound = kQuvMaxReceivedTextUnits;
  const std::string atBound = std::string(bound - 1, 'a') + "中";
  // The emoji's pair would straddle the bound: it goes whole.
  const std::string straddling = std::string(bound - 1, 'b') + "😀" + std::string(100, 'c') + "SECRETTAIL";
  const std::string huge = std::string(bound, 'd') + std::string(1 << 20, 'e') + "SECRETTAIL";
  std::int64_t time = 1700000100;
  for (const std::string& body : {atBound, straddling, huge}) deliver(text("1062_8", ++time, body), 0);
  quvlog_testing::flush();
  kit::log::setSink(nullptr);

  // Compared whole but reported by size: a failure must not print a megabyte.
  ASSERT_EQ(counter->texts.size(), 3u);
  const std::string expected[] = {atBound, std::string(bound - 1, 'b'), std::string(bound, 'd')};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(counter->texts[i] == expected[i]) << i << ": " << counter->texts[i].size() << " bytes";
    EXPECT_LE(kit::text::length(counter->texts[i]), bound) << i;
  }
  std::size_t cuts = 0;
  for (const std::string& line : log) {
    EXPECT_EQ(line.find("SECRETTAIL"), std::string::npos) << line;
    EXPECT_EQ(line.find("bbbbbbbb"), std::string::npos) << line;
    if (line.find("kept to its first") != std::string::npos) ++cuts;
  }
  EXPECT_EQ(cuts, 2u);
}

}  // namespace
}  // namespace hl::im
