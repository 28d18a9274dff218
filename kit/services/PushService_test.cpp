/*
 * Exercises the push service from registration through binding to delivery, against the
 * process-wide instance. The fixture resets the shared state around each test and turns the
 * network channel off, so the one test that wants it sets a real port itself. Binding answers and
 * payloads from other threads arrive through the main run loop, so the tests drain or run that
 * loop before they look at results. For the channel test a small HTTP server on loopback plays
 * scripted answers and records each poll, which lets the test check both what reached the delegate
 * and what the poller asked for.
 */
#include "kit/net/ListenSocket.h"
#include "kit/services/PushService.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "kit/foundation/Config.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Text.h"
#include "kit/services/ServiceJournal.h"

namespace kit {
namespace {

// An application delegate that takes pushes both ways.
struct PushReceiver : ApplicationDelegate, RemoteNotificationFetchReceiver {
  std::vector<std::string> seen;
  void didReceiveRemoteNotification(Application&, const Json& payload) override {
    seen.push_back("push:" + payload.value("id", std::string()));
  }
  void didReceiveRemoteNotification(Application&, const Json& payload,
                                    std::function<void(FetchResult)> completion) override {
    seen.push_back("fetch:" + payload.value("id", std::string()));
    // Completing at once means the result is already in fetchResults() when a main-thread
    // deliver() returns.
    completion(FetchResult::NewData);
  }
};

class PushServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Config::shared().reset();
    // Port 0 keeps a successful bind from starting a poller; only the channel test replaces it.
    Config::shared().set("services.push.channel.port", 0);
    push.reset();
    ServiceJournal::shared().clear();
    receiver = std::make_shared<PushReceiver>();
    Application::shared().reset();
    Application::shared().setDelegate(receiver);
  }
  void TearDown() override {
    push.reset();
    Application::shared().reset();
    Config::shared().reset();
    RunLoop::main().reset();
  }

  // Binds and returns what the completion received.
  std::pair<Json, std::optional<int>> bind() {
    // The completion writes to this local by reference, so it has to run inside the drain below,
    // before the function returns.
    std::optional<std::pair<Json, std::optional<int>>> got;
    push.bindChannelWithCompleteHandler([&](const Json& r, const std::optional<int>& e) { got.emplace(r, e); });
    EXPECT_FALSE(got);  // the SDK answers later
    RunLoop::main().drain();
    EXPECT_TRUE(got);
    // If no answer came, the empty pair lets the test go on to report failures instead of
    // dereferencing an empty optional.
    return got.value_or(std::pair<Json, std::optional<int>>{});
  }

  PushService& push = PushService::shared();
  std::shared_ptr<PushReceiver> receiver;
};

TEST_F(PushServiceTest, BindingNeedsARegisteredChannelAndADeviceToken) {
  // The setup is built up one step at a time, so each bind fails on the next missing piece: first
  // the registration, then the token.
  EXPECT_EQ(bind().second, PushService::kErrorNotRegistered);
  push.registerChannel(Json::object(), "", 0, nullptr, nullptr, nullptr, true);  // refused: no key
  EXPECT_FALSE(push.registration());
  push.registerChannel(Json::object(), "Hq7LmN2pRs5TvW8xYz1AbC3d", 0, nullptr, nullptr, nullptr, true);
  EXPECT_EQ(bind().second, PushService::kErrorNoDeviceToken);

  push.registerDeviceToken(push.deviceToken());
  push.setChannelId("4321987654321098765");
  auto [result, error] = bind();
  EXPECT_FALSE(error);
  EXPECT_EQ(result["channel_id"], "4321987654321098765");
  EXPECT_EQ(result["error_code"], 0);
  EXPECT_EQ(push.getChannelId(), "4321987654321098765");

  push.setBindFailure(30607);
  EXPECT_EQ(bind().second, 30607);
  // Failed bindings count too: no registration, no token, the success, and the forced 30607 make
  // 4.
  EXPECT_EQ(push.bindRequests(), 4);
  ASSERT_TRUE(push.registration());
  EXPECT_TRUE(push.registration()->isDebug);
}

TEST_F(PushServiceTest, AGeneratedChannelIdIsNineteenDigitsAndStaysTheSame) {
  push.registerChannel(Json::object(), "key", 0, nullptr, nullptr, nullptr, false);
  push.registerDeviceToken("token");
  std::string first = bind().first["channel_id"];
  EXPECT_EQ(first.size(), 19u);
  EXPECT_EQ(first.find_first_not_of("0123456789"), std::string::npos);
  // The id is generated once and kept, so a second bind must return the same one.
  EXPECT_EQ(bind().first["channel_id"], first);
}

TEST_F(PushServiceTest, TheDeviceTokenComesFromTheSettingElseIsRandomAndStable) {
  Config::shared().set("services.push.deviceToken", "00ff10ab");
  // The explicit length 4 matters because the first byte is zero: built from the bare literal, the
  // string would end there and be empty.
  EXPECT_EQ(push.deviceToken(), std::string("\x00\xff\x10\xab", 4));
  // Drops the token taken from the setting, so the next call has to work it out again.
  push.reset();
  // Text that does not decode as hex counts as no setting, which leads to the 32 random bytes.
  Config::shared().set("services.push.deviceToken", "not hex");
  std::string token = push.deviceToken();
  EXPECT_EQ(token.size(), 32u);
  EXPECT_EQ(push.deviceToken(), token);
}

TEST_F(PushServiceTest, PushesReachTheAppOnTheMainLoopByKind) {
  push.deliver({{"id", "a"}});
  push.deliver({{"id", "b"}, {"aps", {{"content-available", 1}}}});
  // Joining before the check guarantees that "c" has been handed over, so its absence from the
  // list shows it is waiting for the main loop, not that the thread was slow.
  std::thread other([this] { push.deliver({{"id", "c"}}); });
  other.join();
  EXPECT_EQ(receiver->seen, (std::vector<std::string>{"push:a", "fetch:b"}));
  RunLoop::main().drain();
  EXPECT_EQ(receiver->seen, (std::vector<std::string>{"push:a", "fetch:b", "push:c"}));
  EXPECT_EQ(push.fetchResults(), (std::vector<RemoteNotificationFetchReceiver::FetchResult>{
                                     RemoteNotificationFetchReceiver::FetchResult::NewData}));

  // A delegate that takes no fetches gets content-available pushes the plain way.
  struct Plain : ApplicationDelegate {
    int count = 0;
    void didReceiveRemoteNotification(Application&, const Json&) override { ++count; }
  };
  auto plain = std::make_shared<Plain>();
  Application::shared().setDelegate(plain);
  push.deliver({{"aps", {{"content-available", 1}}}});
  EXPECT_EQ(plain->count, 1);
  EXPECT_EQ(PushService::launchOptionsWith({{"id", "x"}}), (Json{{"remoteNotification", {{"id", "x"}}}}));
}

// A push channel on loopback: answers each poll with the next scripted answer, or
// holds it until `wait` seconds pass or the test stops.
class ChannelServer {
 public:
  ChannelServer() {
    m_server.Get("/push/poll", [this](const httplib::Request& req, httplib::Response& res) {
      std::unique_lock lock(m_mutex);
      // Recorded before the wait, so polls() also shows a request that is still being held.
      m_polls.push_back(req.get_param_value("channel") + "|" + req.get_param_value("after") + "|" +
                        req.get_param_value("wait"));
      m_changed.notify_all();
      // The wait releases the lock, so answer() and polls() can run while a request is held. The
      // predicate also covers an answer queued before the poll arrived, which is then sent without
      // waiting.
      m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return !m_answers.empty() || m_stopping; });
      if (m_answers.empty()) {
        res.set_content(R"({"next":0,"payloads":[]})", "application/json");
        return;
      }
      auto [status, body] = m_answers.front();
      m_answers.pop_front();
      res.status = status;
      res.set_content(body, "application/json");
    });
    m_server.set_socket_options(kit::net::exclusiveListenSocket);
    // Bound before the thread starts, so port() is valid once construction ends, and the system
    // picks a free port.
    m_port = m_server.bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    kit::net::waitUntilListening(m_server);
  }
  ~ChannelServer() {
    {
      // The flag is set under the lock so a handler about to sleep cannot miss the wake-up.
      // Without it a held poll could keep its worker busy for up to 20 seconds while the server
      // stops.
      std::lock_guard lock(m_mutex);
      m_stopping = true;
    }
    m_changed.notify_all();
    m_server.stop();
    m_thread.join();
  }
  int port() const { return m_port; }
  void answer(int status, std::string body) {
    std::lock_guard lock(m_mutex);
    m_answers.emplace_back(status, std::move(body));
    m_changed.notify_all();
  }
  std::vector<std::string> polls() {
    std::lock_guard lock(m_mutex);
    return m_polls;
  }

 private:
  httplib::Server m_server;
  std::thread m_thread;
  int m_port = 0;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<std::pair<int, std::string>> m_answers;
  std::vector<std::string> m_polls;
  bool m_stopping = false;
};

TEST_F(PushServiceTest, ABoundChannelBringsTheServersPushesToTheApp) {
  ChannelServer server;
  Config::shared().set("services.push.channel.port", server.port());
  Config::shared().set("services.push.channel.waitSeconds", 5);
  push.registerChannel(Json::object(), "key", 0, nullptr, nullptr, nullptr, false);
  push.registerDeviceToken("token");
  push.setChannelId("1234567890123456789");
  bind();
  EXPECT_TRUE(push.isChannelOpen());

  // The text element is not an object and is skipped, while the payloads on either side of it
  // still arrive.
  server.answer(200, R"({"next":2,"payloads":[{"id":"p1"},"not an object",{"id":"p2"}]})");
  server.answer(500, "broken");  // retried after a pause
  server.answer(200, "not json");
  server.answer(200, R"({"next":3,"payloads":[{"id":"p3"}]})");
  // Answers go out in order, one per poll, so p3 arrives only after the poller has got past both
  // the 500 and the unparsable body.
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return receiver->seen.size() == 3; }, 10.0));
  EXPECT_EQ(receiver->seen, (std::vector<std::string>{"push:p1", "push:p2", "push:p3"}));
  auto polls = server.polls();
  ASSERT_GE(polls.size(), 4u);
  // Each record is channel|after|wait: the first poll starts after 0, and 5 is the waitSeconds
  // setting.
  EXPECT_EQ(polls[0], "1234567890123456789|0|5");
  EXPECT_EQ(polls[1], "1234567890123456789|2|5");  // after the first answer's "next"

  // Closing ends the poll held by the server at once.
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return server.polls().size() >= 5; }, 5.0));
  push.closeChannel();
  EXPECT_FALSE(push.isChannelOpen());
}

}  // namespace
}  // namespace kit
