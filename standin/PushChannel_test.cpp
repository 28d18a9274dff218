/*
 * Exercises the push channel over real HTTP against the process-wide instance, with send() on one
 * side and a client poll on the other. The fixture starts the server if needed and empties the
 * queues before each test, but sequence numbers carry on, so tests pass `next` back instead of
 * assuming fixed values.
 */
#include "standin/PushChannel.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

#include "kit/foundation/Config.h"
#include "standin/StopTestServers.h"

namespace standin {
namespace {

class PushChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::Config::shared().set("services.push.channel.port", 0);
    ASSERT_TRUE(channel.start());
    channel.reset();
  }

  kit::Json poll(const std::string& query, int* status = nullptr) {
    httplib::Client client("127.0.0.1", channel.port());
    // Longer than the 30 seconds a poll may wait, so the client does not give up before the server
    // answers.
    client.set_read_timeout(40, 0);
    auto res = client.Get("/push/poll?" + query);
    if (!res) return nullptr;
    if (status) *status = res->status;
    // Parses without exceptions: a body that is not JSON gives a discarded value, which then fails
    // the caller's comparison.
    return kit::Json::parse(res->body, nullptr, false);
  }

  PushChannel& channel = PushChannel::shared();
};

TEST_F(PushChannelTest, APollTakesWhatWaitsAndAcknowledgesWhatItSaw) {
  EXPECT_TRUE(channel.send("1234567890123456789", {{"n", 1}}));
  EXPECT_TRUE(channel.send("1234567890123456789", {{"n", 2}}));
  EXPECT_TRUE(channel.send("other", {{"n", 9}}));
  kit::Json first = poll("channel=1234567890123456789&after=0&wait=0");
  ASSERT_TRUE(first.is_object());
  EXPECT_EQ(first["payloads"], kit::Json::array({{{"n", 1}}, {{"n", 2}}}));
  // Nothing is dropped until the next poll acknowledges it.
  EXPECT_EQ(channel.pending("1234567890123456789"), 2u);
  std::int64_t next = first["next"];
  kit::Json second = poll("channel=1234567890123456789&after=" + std::to_string(next) + "&wait=0");
  EXPECT_EQ(second["payloads"], kit::Json::array());
  EXPECT_EQ(second["next"], next);
  EXPECT_EQ(channel.pending("1234567890123456789"), 0u);
  EXPECT_EQ(channel.pending("other"), 1u);
}

TEST_F(PushChannelTest, AWaitingPollReturnsWhenAPushArrives) {
  // Sending only once a poll is counted as waiting makes sure the push wakes a sleeping poll
  // instead of being found in the queue on arrival.
  std::thread sender([this] {
    while (channel.pollsWaiting() == 0) std::this_thread::yield();
    channel.send("55", {{"type", "3"}});
  });
  kit::Json answer = poll("channel=55&after=0&wait=20");
  sender.join();
  EXPECT_EQ(answer["payloads"], kit::Json::array({{{"type", "3"}}}));
}

TEST_F(PushChannelTest, MalformedPollsAndPushesAreRefused) {
  for (const char* query : {"channel=&after=0", "channel=a%20b&after=0", "channel=1&after=-1", "channel=1&after=x",
                            "channel=1&after=0&wait=soon", "after=0"}) {
    // Stays 0 when no response arrives, so a failed connection is not mistaken for a refusal.
    int status = 0;
    poll(query, &status);
    EXPECT_EQ(status, 400) << query;
  }
  EXPECT_FALSE(channel.send("bad id", {{"n", 1}}));
  EXPECT_FALSE(channel.send("ok", "not an object"));
  EXPECT_FALSE(channel.send(std::string(65, '1'), {{"n", 1}}));
}

TEST_F(PushChannelTest, APollerFromAnEarlierRunStillGetsNewPushes) {
  channel.send("77", {{"n", 1}});
  // On a fresh queue the payload holds number 1 and is renumbered to 501, which comes back as
  // `next`.
  kit::Json answer = poll("channel=77&after=500&wait=0");  // counted further than this queue
  EXPECT_EQ(answer["payloads"], kit::Json::array({{{"n", 1}}}));
  std::int64_t next = answer["next"];
  EXPECT_GT(next, 500);
  channel.send("77", {{"n", 2}});
  answer = poll("channel=77&after=" + std::to_string(next) + "&wait=0");
  EXPECT_EQ(answer["payloads"], kit::Json::array({{{"n", 2}}}));
}

}  // namespace
}  // namespace standin
