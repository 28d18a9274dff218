#include "im/net/MosquittoClient.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "im/ImTestSupport.h"
#include "im/net/ImqConnect.h"
#include "im/net/NetTestSupport.h"

namespace hl::im {
namespace {

using testing::bytesOf;
using testing::hexOf;
using testing::LoopbackListener;

// What the client puts on the wire: libmosquitto's CONNECT as the client rewrites it, read by
// a listener standing where the broker would be.
std::string connectBytesOf(MosquittoClient& client, LoopbackListener& broker, std::size_t expected) {
  client.setPort(broker.port());
  EXPECT_EQ(client.connectToHost("127.0.0.1"), 0);
  int fd = broker.accept();
  EXPECT_GE(fd, 0);
  std::string bytes = fd >= 0 ? testing::netReadExactly(fd, expected) : std::string();
  client.disconnect();
  return bytes;
}

TEST(MosquittoClientConnect, SessionConnectIsTheImqPacket) {
  LoopbackListener broker;
  MosquittoClient client("t12");
  client.setUsername("t12");
  client.setPassword("abcdefgh");
  std::string bytes = connectBytesOf(client, broker, 34);
  EXPECT_EQ(hexOf(bytes),
            "10 20 00 03 49 4d 51 03 c2 02 58 00 03 74 31 32 00 03 74 31 32 00 08 "
            "61 62 63 64 65 66 67 68 00 00 00");
}

TEST(MosquittoClientConnect, WithoutUserNameNoPasswordIsWritten) {
  LoopbackListener broker;
  MosquittoClient client("t12");
  client.setPassword("abcdefgh");
  std::string bytes = connectBytesOf(client, broker, 19);
  EXPECT_EQ(hexOf(bytes), "10 11 00 03 49 4d 51 03 02 02 58 00 03 74 31 32 00 00 00");
}

TEST(MosquittoClientConnect, LongClientIdTakesTwoLengthBytes) {
  const std::string id(127, 'a');
  // The 3.1 packet libmosquitto would write for this id, rewritten.
  std::string mqisdp = bytesOf("10 8d 01 00 06 4d 51 49 73 64 70 03 02 02 58 00 7f") + id;
  auto rewritten = imq_connect::rewriteConnect(mqisdp);
  ASSERT_TRUE(rewritten);
  EXPECT_EQ(rewritten->size(), 144u);
  EXPECT_EQ(hexOf(rewritten->substr(0, 14)), "10 8d 01 00 03 49 4d 51 03 02 02 58 00 7f");
  EXPECT_EQ(rewritten->substr(14, 127), id);
  EXPECT_EQ(hexOf(rewritten->substr(141)), "00 00 00");

  // And from the client itself, when libmosquitto takes the id in 3.1 mode.
  LoopbackListener broker;
  MosquittoClient client(id);
  client.setPort(broker.port());
  if (client.connectToHost("127.0.0.1") != 0) GTEST_SKIP() << "libmosquitto refuses a 127-byte id in 3.1 mode";
  int fd = broker.accept();
  ASSERT_GE(fd, 0);
  EXPECT_EQ(testing::netReadExactly(fd, 144), *rewritten);
  client.disconnect();
}

// A receiver that keeps its deliveries when told they are about to be acknowledged,
// holding the loop there until the test lets it go.
class MosquittoKeepingReceiver : public MosquittoClientDelegate {
 public:
  void didConnect(std::int32_t code) override {
    std::lock_guard lock(mutex);
    connected = code == 0;
    changed.notify_all();
  }
  void didDisconnect(std::int32_t) override {}
  void didPublish(std::uint32_t) override {}
  void didReceiveMessage(std::string_view payload, const std::string&, std::uint32_t messageId, bool) override {
    std::lock_guard lock(mutex);
    received.push_back(std::string(payload) + "#" + std::to_string(messageId));
  }
  void willAcknowledgeDeliveries() override {
    std::unique_lock lock(mutex);
    keeping = true;
    changed.notify_all();
    changed.wait(lock, [this] { return released; });
  }
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> received;
  bool connected = false;
  bool keeping = false;
  bool released = false;
};

// A client whose delegate keeps each delivery until released, connected to a loopback
// listener that stands for the broker; its CONNECT has been read.
class MosquittoClientDeliveries : public ::testing::Test {
 protected:
  void SetUp() override {
    client.setDelegate(receiver);
    client.setPort(broker.port());
    ASSERT_EQ(client.connectToHost("127.0.0.1"), 0);
    fd = broker.accept();
    ASSERT_GE(fd, 0);
    ASSERT_EQ(testing::netReadExactly(fd, 19).size(), 19u);  // the CONNECT
  }

  LoopbackListener broker;
  MosquittoClient client{"t12"};
  std::shared_ptr<MosquittoKeepingReceiver> receiver = std::make_shared<MosquittoKeepingReceiver>();
  int fd = -1;
};

// A QoS 1 delivery is acknowledged only once the receiver has kept it: a receiver that
// dies before it kept a delivery has not acknowledged it, and the broker hands it over
// again.
TEST_F(MosquittoClientDeliveries, TheAcknowledgementGoesOutOnlyAfterTheReceiverKeptTheDelivery) {
  // CONNACK, then a QoS 1 PUBLISH on topic "a", packet identifier 7, payload "hi".
  const std::string answer = bytesOf("20 02 00 00 32 07 00 01 61 00 07 68 69");
  ASSERT_EQ(::write(fd, answer.data(), answer.size()), static_cast<ssize_t>(answer.size()));
  {
    std::unique_lock lock(receiver->mutex);
    ASSERT_TRUE(receiver->changed.wait_for(lock, std::chrono::seconds(20), [&] { return receiver->keeping; }));
    EXPECT_EQ(receiver->received, std::vector<std::string>{"hi#7"});
  }
  // The receiver is keeping the delivery: nothing has gone back to the broker yet.
  pollfd waiting{fd, POLLIN, 0};
  EXPECT_EQ(::poll(&waiting, 1, 0), 0) << "acknowledged before it was kept";
  {
    std::lock_guard lock(receiver->mutex);
    receiver->released = true;
    receiver->changed.notify_all();
  }
  EXPECT_EQ(hexOf(testing::netReadExactly(fd, 4)), "40 02 00 07");  // PUBACK 7
  client.disconnect();
}

// A publish made by another thread while a delivery is being kept is not written with
// the delivery's acknowledgement ahead of it: both wait for the keeping to end, then go
// out in their order. A publish made while the loop waits goes out at once.
TEST_F(MosquittoClientDeliveries, APublishDuringTheKeepingCarriesNoAcknowledgementOutEarly) {
  const std::string connack = bytesOf("20 02 00 00");
  ASSERT_EQ(::write(fd, connack.data(), connack.size()), static_cast<ssize_t>(connack.size()));
  {
    std::unique_lock lock(receiver->mutex);
    ASSERT_TRUE(receiver->changed.wait_for(lock, std::chrono::seconds(20), [&] { return receiver->connected; }));
  }
  // While the loop waits: a QoS 1 PUBLISH on topic "b", payload "x", out at once.
  const std::uint32_t first = client.publishData("x", "b", 1, false);
  ASSERT_NE(first, 0u);
  const std::string published = testing::netReadExactly(fd, 8);
  EXPECT_EQ(hexOf(published.substr(0, 5)), "32 06 00 01 62");
  EXPECT_EQ(published.substr(7), "x");

  // A delivery, held by its receiver while it keeps it; meanwhile another publish.
  const std::string delivery = bytesOf("32 07 00 01 61 00 07 68 69");
  ASSERT_EQ(::write(fd, delivery.data(), delivery.size()), static_cast<ssize_t>(delivery.size()));
  {
    std::unique_lock lock(receiver->mutex);
    ASSERT_TRUE(receiver->changed.wait_for(lock, std::chrono::seconds(20), [&] { return receiver->keeping; }));
  }
  const std::uint32_t second = client.publishData("y", "b", 1, false);
  ASSERT_NE(second, 0u);
  pollfd waiting{fd, POLLIN, 0};
  EXPECT_EQ(::poll(&waiting, 1, 0), 0) << "written while a delivery was being kept";
  {
    std::lock_guard lock(receiver->mutex);
    receiver->released = true;
    receiver->changed.notify_all();
  }
  EXPECT_EQ(hexOf(testing::netReadExactly(fd, 4)), "40 02 00 07");  // PUBACK 7 first
  const std::string after = testing::netReadExactly(fd, 8);
  EXPECT_EQ(hexOf(after.substr(0, 5)), "32 06 00 01 62");
  EXPECT_EQ(after.substr(7), "y");
  client.disconnect();
}

TEST(MosquittoClientThread, StartedTwiceRunsOneThreadAndStopsOnRequest) {
  MosquittoClient client("t12");
  client.startThread();
  client.startThread();
  EXPECT_TRUE(client.isThreadRunning());
  client.stopThread();
  EXPECT_FALSE(client.isThreadRunning());
}

TEST(MosquittoClientLibrary, VersionIsTheLinkedLibrarys) {
  EXPECT_EQ(MosquittoClient::version().rfind("2.", 0), 0u);
}

// --- The rewrite on its own ---------------------------------------------------------------

const std::string kImqConnect31 = bytesOf("10 11 00 06 4d 51 49 73 64 70 03 02 02 58 00 03 74 31 32");
const std::string kImqConnectImq = bytesOf("10 11 00 03 49 4d 51 03 02 02 58 00 03 74 31 32 00 00 00");

TEST(ImqConnectRewrite, AFirstPacketReadByteByByteIsWaitedForThenRewritten) {
  for (std::size_t n = 0; n < kImqConnect31.size(); ++n) {
    EXPECT_GT(imq_connect::missingForFirstPacket(std::string_view(kImqConnect31).substr(0, n)), 0) << n;
  }
  ASSERT_EQ(imq_connect::missingForFirstPacket(kImqConnect31), 0);
  auto rewritten = imq_connect::rewriteConnect(kImqConnect31);
  ASSERT_TRUE(rewritten);
  EXPECT_EQ(hexOf(*rewritten), hexOf(kImqConnectImq));
}

TEST(ImqConnectRewrite, AnythingButA31ConnectIsRefused) {
  struct Case {
    const char* name;
    std::string first;
  };
  const Case cases[] = {
      {"3.1.1 CONNECT", bytesOf("10 0f 00 04 4d 51 54 54 04 02 02 58 00 03 74 31 32")},
      {"PUBLISH first", bytesOf("30 05 00 01 61 68 69")},
      {"five length bytes", bytesOf("10 ff ff ff ff 01")},
      {"name too short", bytesOf("10 03 00 06 4d")},
      {"longer than its length", kImqConnect31 + "x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(imq_connect::rewriteConnect(c.first));
  }
}

TEST(ImqConnectRewrite, MissingBytesCountFromTheLength) {
  EXPECT_EQ(imq_connect::missingForFirstPacket(""), 1);
  EXPECT_EQ(imq_connect::missingForFirstPacket(bytesOf("10")), 1);
  EXPECT_EQ(imq_connect::missingForFirstPacket(bytesOf("10 8d")), 1);
  EXPECT_EQ(imq_connect::missingForFirstPacket(bytesOf("10 8d 01 00")), 140);
  EXPECT_EQ(imq_connect::missingForFirstPacket(bytesOf("20 02")), -1);
  EXPECT_EQ(imq_connect::missingForFirstPacket(bytesOf("10 ff ff ff 7f")), -1);  // beyond the cap
}

}  // namespace
}  // namespace hl::im
