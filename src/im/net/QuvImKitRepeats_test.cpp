// The kit's receive road takes each message in once: a QoS 1 delivery made again and
// the echo of one's own send are dropped; messages that differ in sender, time or
// body are all taken in.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "im/net/QuvImKit.h"
#include "im/net/QuvTopics.h"
#include "kit/foundation/RunLoop.h"

namespace hl::im {
namespace {

class ImKitRepeatsCounter : public WexImKitDelegate {
 public:
  void recevieMessage(const QuvMessagePtr& message) override { bodies.push_back(message->mTime); }
  std::vector<std::int64_t> bodies;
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
  int deliver(const std::pair<std::string, std::string>& publish) {
    QuvImKitInstance().receiveMessage(publish.second, publish.first);
    kit::RunLoop::main().drain();
    return static_cast<int>(counter->bodies.size());
  }

  std::shared_ptr<ImKitRepeatsCounter> counter = std::make_shared<ImKitRepeatsCounter>();
};

TEST_F(QuvImKitRepeatsTest, ADeliveryMadeAgainIsTakenInOnce) {
  const auto first = text("1062_8", 1700000000, "你好");
  EXPECT_EQ(deliver(first), 1);
  EXPECT_EQ(deliver(first), 1);  // the broker's redelivery
  // Another sender, another second or other words: each a message of its own.
  EXPECT_EQ(deliver(text("1062_9", 1700000000, "你好")), 2);
  EXPECT_EQ(deliver(text("1062_8", 1700000001, "你好")), 3);
  EXPECT_EQ(deliver(text("1062_8", 1700000000, "你好!")), 4);
  EXPECT_EQ(deliver(first), 4);
}

TEST_F(QuvImKitRepeatsTest, TheEchoOfOnesOwnSendIsNotTakenIn) {
  auto sent = std::make_shared<QuvMessageText>(kQuvChatGroup, "1062300", "大家好");
  QuvImKitInstance().sendeMessage(sent);
  PayloadArray array{PayloadElement::unsignedInteger(1)};
  const std::string payload = sent->pickerToMutableArray(array).value_or("");
  EXPECT_EQ(deliver({payload, QuvMessageTopic(*sent, "t")}), 0);
  // Another member's same words in the same second are a message of their own.
  QuvMessageText other(kQuvChatGroup, "1062300", "大家好");
  other.fromid = "1062_8";
  other.mTime = sent->mTime;
  PayloadArray otherArray{PayloadElement::unsignedInteger(1)};
  EXPECT_EQ(deliver({other.pickerToMutableArray(otherArray).value_or(""), QuvMessageTopic(other, "t")}), 1);
  // The send still waits in the session: logging out fails it.
  TGSession::instance()->clear();
  QuvImKit::sendFileDispatchQueue()->waitIdle();
  kit::RunLoop::main().drain();
}

TEST_F(QuvImKitRepeatsTest, OnlyTheLatestDeliveriesAreRemembered) {
  const auto first = text("1062_8", 1600000000, "x");
  EXPECT_EQ(deliver(first), 1);
  for (std::size_t i = 1; i <= kQuvRecentDeliveries; ++i) deliver(text("1062_8", 1600000000 + i, "x"));
  EXPECT_EQ(static_cast<std::size_t>(deliver(first)), kQuvRecentDeliveries + 2);
}

}  // namespace
}  // namespace hl::im
