// The session with its real MQTT client (libmosquitto) against a broker this test
// plays on a loopback socket: what was under way when a connection was lost goes out
// again before anything new on the next one, so the receiver sees the sender's order.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "im/net/NetTestSupport.h"
#include "im/net/SessionTestFixture.h"
#include "im/net/TGSession.h"
#include "kit/foundation/RunLoop.h"
#include "kit/net/Reachability.h"

namespace hl::im {
namespace {

using testing::LoopbackListener;

// One MQTT packet as the played broker reads it.
struct PlayedPacket {
  unsigned char header = 0;  // type and flags
  std::string body;
  unsigned type() const { return header >> 4; }
  bool dup() const { return (header & 0x08) != 0; }
};

// The next packet on `fd`, or nothing when none comes whole within 20 s.
std::optional<PlayedPacket> readPacket(int fd) {
  PlayedPacket packet;
  std::string head = testing::netReadExactly(fd, 1);
  if (head.size() != 1) return std::nullopt;
  packet.header = static_cast<unsigned char>(head[0]);
  std::size_t length = 0;
  for (int shift = 0; shift < 28; shift += 7) {
    std::string digit = testing::netReadExactly(fd, 1);
    if (digit.size() != 1) return std::nullopt;
    length |= static_cast<std::size_t>(static_cast<unsigned char>(digit[0]) & 0x7F) << shift;
    if ((static_cast<unsigned char>(digit[0]) & 0x80) == 0) break;
  }
  packet.body = testing::netReadExactly(fd, length);
  if (packet.body.size() != length) return std::nullopt;
  return packet;
}

// A QoS 1 PUBLISH's payload and message id.
struct PlayedPublish {
  std::string payload;
  std::uint16_t messageId = 0;
  bool dup = false;
};

std::optional<PlayedPublish> readPublish(int fd) {
  auto packet = readPacket(fd);
  if (!packet || packet->type() != 3 || packet->body.size() < 4) return std::nullopt;
  const auto& b = packet->body;
  const std::size_t topicLength = (static_cast<unsigned char>(b[0]) << 8) | static_cast<unsigned char>(b[1]);
  if (b.size() < 2 + topicLength + 2) return std::nullopt;
  PlayedPublish publish;
  publish.messageId = static_cast<std::uint16_t>((static_cast<unsigned char>(b[2 + topicLength]) << 8) |
                                                 static_cast<unsigned char>(b[3 + topicLength]));
  publish.payload = b.substr(4 + topicLength);
  publish.dup = packet->dup();
  return publish;
}

std::string puback(std::uint16_t messageId) {
  return std::string{'\x40', '\x02', static_cast<char>(messageId >> 8), static_cast<char>(messageId & 0xFF)};
}

const std::string kConnackAccepted{'\x20', '\x02', '\x00', '\x00'};

class TGSessionReconnectTest : public testing::SessionTestFixture {
 protected:
  void SetUp() override {
    SessionTestFixture::SetUp();
    session = TGSession::create();
    session->setUserId("t12");
    session->setSessionId("abcdefgh");
    session->setHost("127.0.0.1");
    session->setPort(broker.port());
    idle();
  }

  // The session's state, read on its queue, until `condition` holds (real-time limit).
  bool until(const std::function<bool(const TGSession&)>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
      bool met = false;
      TGSession::networkDispatchQueue()->sync([&] { met = condition(*session); });
      if (met) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      kit::RunLoop::main().runUntil([] { return false; }, 0.01);
    }
  }
  // The next connection of the session, its CONNECT read: the played broker's end.
  int acceptConnection() {
    advance(1.0);  // the connect beat
    int fd = broker.accept();
    if (fd < 0) return -1;
    auto connect = readPacket(fd);
    return connect && connect->type() == 1 ? fd : -1;
  }
  void send(const std::string& payload) {
    session->performRpc(HOZRequest{payload, "u/m/t13/t12", 0},
                        [this, payload](std::int32_t, std::int64_t, const std::optional<TGRPCError>& error) {
                          std::lock_guard lock(mutex);
                          reports.push_back(payload + (error ? " failed" : " sent"));
                        });
  }
  std::vector<std::string> reported() {
    std::lock_guard lock(mutex);
    return reports;
  }

  LoopbackListener broker;
  std::mutex mutex;
  std::vector<std::string> reports;
};

TEST_F(TGSessionReconnectTest, PublishesUnderWayGoOutAgainBeforeAnyNewOne) {
  session->go();
  int first = acceptConnection();
  ASSERT_GE(first, 0);
  ASSERT_TRUE(testing::netWriteAll(first, kConnackAccepted));
  ASSERT_TRUE(until([](const TGSession& s) { return !s.isConnecting() && !s.isWaitingForFirstData(); }));

  // Two texts reach the broker, which goes away before it acknowledges them.
  send("text 11");
  send("text 12");
  for (const char* expected : {"text 11", "text 12"}) {
    auto publish = readPublish(first);
    ASSERT_TRUE(publish);
    EXPECT_EQ(publish->payload, expected);
  }
  broker.closeAccepted();
  ASSERT_TRUE(until([](const TGSession& s) { return s.isConnecting(); }));

  // A text written meanwhile waits for the next connection.
  send("text 13");
  int second = acceptConnection();
  ASSERT_GE(second, 0);
  // A send beat while the broker has not answered yet: nothing may go out before the
  // acknowledgment, after which the client sends again what was under way.
  advance(0.5);
  ASSERT_TRUE(testing::netWriteAll(second, kConnackAccepted));
  std::vector<std::string> order;
  std::vector<PlayedPublish> received;
  for (int i = 0; i < 3; ++i) {
    auto publish = readPublish(second);
    ASSERT_TRUE(publish) << i;
    order.push_back(publish->payload + (publish->dup ? " again" : ""));
    received.push_back(*publish);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"text 11 again", "text 12 again", "text 13"}));

  // Acknowledged: each reported sent, once.
  for (const auto& publish : received) ASSERT_TRUE(testing::netWriteAll(second, puback(publish.messageId)));
  ASSERT_TRUE(until([](const TGSession& s) { return s.runningRequests() == 0 && s.queuedRequests() == 0; }));
  idle();
  EXPECT_EQ(reported(), (std::vector<std::string>{"text 11 sent", "text 12 sent", "text 13 sent"}));
}

}  // namespace
}  // namespace hl::im
