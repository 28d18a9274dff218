/*
 * Checks the indicator against real requests to a loopback server that holds each answer until the
 * test releases it. That lets a test stop at a moment when a known number of requests is in
 * flight, look at the count and the application's flag, and then let a chosen request finish.
 * waitHeld watches the server's side, while waitFor and waitIndicator run the main loop, where the
 * callbacks and indicator updates arrive. The server, the manager and the application outlive the
 * single tests, so SetUp and TearDown bring the shared state back to a known start.
 */
#include "kit/net/ListenSocket.h"
#include "kit/services/NetworkActivityIndicatorManager.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "kit/foundation/RunLoop.h"
#include "kit/net/HttpClient.h"
#include "kit/ui/Application.h"

namespace kit {
namespace {

// A loopback server whose "/hold?id=X" answers only once X is released; "/fast"
// answers at once.
class HoldingServer {
 public:
  HoldingServer() {
    // A held request blocks its worker thread, so the pool needs more threads than the requests a
    // test holds at once.
    m_server.new_task_queue = [] { return new httplib::ThreadPool(8); };
    // Stopping the server waits for idle keep-alive connections; a short timeout keeps that wait
    // short.
    m_server.set_keep_alive_timeout(1);
    m_server.Get("/hold", [this](const httplib::Request& req, httplib::Response& res) {
      const std::string id = req.get_param_value("id");
      std::unique_lock lock(m_mutex);
      ++m_held;
      m_changed.notify_all();
      // Released ids are remembered, so a request that arrives after its release passes at once.
      // m_stopping lets all held handlers go when the server is destroyed.
      m_changed.wait(lock, [&] { return m_released.count(id) > 0 || m_stopping; });
      --m_held;
      m_changed.notify_all();
      res.set_content("{}", "application/json");
    });
    m_server.Get("/fast",
                 [](const httplib::Request&, httplib::Response& res) { res.set_content("{}", "application/json"); });
    m_server.set_socket_options(kit::net::exclusiveListenSocket);
    // Binding is separate from listening so that the port is known before the thread starts.
    m_port = m_server.bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    kit::net::waitUntilListening(m_server);
  }
  ~HoldingServer() {
    {
      std::lock_guard lock(m_mutex);
      // Set before stop(): a handler still waiting would keep its worker busy, and the join below
      // would not return.
      m_stopping = true;
    }
    m_changed.notify_all();
    m_server.stop();
    m_thread.join();
  }

  std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }
  void release(const std::string& id) {
    std::lock_guard lock(m_mutex);
    m_released.insert(id);
    m_changed.notify_all();
  }
  // Waits (real time) until `n` requests are held.
  bool waitHeld(int n) {
    std::unique_lock lock(m_mutex);
    // Waits for exactly `n`, not at least `n`, and gives up with false after five seconds.
    return m_changed.wait_for(lock, std::chrono::seconds(5), [&] { return m_held == n; });
  }

 private:
  httplib::Server m_server;
  std::thread m_thread;
  int m_port = 0;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  // Never cleared, and the suite shares one server, so a test that wants a request held must use
  // an id no earlier request was released under.
  std::set<std::string> m_released;
  int m_held = 0;
  bool m_stopping = false;
};

// One request and what the indicator showed when its callback ran.
struct Call {
  bool done = false;
  bool failed = false;
  bool indicatorAtCallback = false;
};

class NetworkActivityIndicatorManagerTest : public ::testing::Test {
 protected:
  // One server for the suite: stopping one waits out its idle keep-alive connections.
  static void SetUpTestSuite() { s_server = new HoldingServer(); }
  static void TearDownTestSuite() {
    delete s_server;
    s_server = nullptr;
  }
  void SetUp() override {
    Application::shared().reset();
    manager.setEnabled(false);
    // Runs what an earlier test left posted while the manager is off, so that it can't touch the
    // flag during this test.
    RunLoop::main().drain();
    // A leftover operation would shift the counts and keep the indicator on in the test that
    // follows.
    ASSERT_EQ(manager.activityCount(), 0);
  }
  void TearDown() override {
    manager.setEnabled(false);
    Application::shared().reset();
  }

  // The callbacks write to `call` by reference, so it must live until one of them has run; the
  // tests wait for that before they leave its scope.
  void get(net::HttpClient& client, const std::string& path, Call& call) {
    client.GET(
        path, Json::object(),
        [&call](const auto&, const auto&) {
          call.done = true;
          call.indicatorAtCallback = app.isNetworkActivityIndicatorVisible();
        },
        [&call](const auto&, const auto&) {
          // A failure is also done, so waitFor returns for either outcome.
          call.done = call.failed = true;
          call.indicatorAtCallback = app.isNetworkActivityIndicatorVisible();
        });
  }
  bool waitFor(const Call& call) {
    return RunLoop::main().runUntil([&] { return call.done; }, 10.0);
  }
  // Runs the main loop until the indicator shows `visible`; false when it never does.
  bool waitIndicator(bool visible) {
    return RunLoop::main().runUntil([&] { return app.isNetworkActivityIndicatorVisible() == visible; }, 10.0);
  }

  // Static so that the callbacks in get() can read it without capturing the fixture.
  static inline Application& app = Application::shared();
  NetworkActivityIndicatorManager& manager = NetworkActivityIndicatorManager::sharedManager();
  static inline HoldingServer* s_server = nullptr;
  HoldingServer& server = *s_server;
};

TEST_F(NetworkActivityIndicatorManagerTest, ShownWhileAnyRequestIsInFlightAndOffBeforeTheLastCallback) {
  manager.setEnabled(true);
  EXPECT_FALSE(app.isNetworkActivityIndicatorVisible());
  net::HttpClient client(server.url());
  Call first, second;
  get(client, "hold?id=first", first);
  get(client, "hold?id=second", second);
  ASSERT_TRUE(server.waitHeld(2));
  // waitHeld only blocks on the server's condition variable; the updates need the main loop, which
  // runs here.
  EXPECT_TRUE(waitIndicator(true));
  EXPECT_EQ(manager.activityCount(), 2);

  server.release("first");
  ASSERT_TRUE(waitFor(first));
  EXPECT_TRUE(first.indicatorAtCallback) << "the second request is still held";
  EXPECT_TRUE(app.isNetworkActivityIndicatorVisible());

  server.release("second");
  ASSERT_TRUE(waitFor(second));
  // The count went from 2 to 1 and then to 0, and the update for 0 ran before this callback.
  EXPECT_FALSE(second.indicatorAtCallback);
  EXPECT_FALSE(app.isNetworkActivityIndicatorVisible());
  EXPECT_EQ(manager.activityCount(), 0);
}

TEST_F(NetworkActivityIndicatorManagerTest, FailedAndCancelledRequestsAreCountedOut) {
  manager.setEnabled(true);
  // One at a time: the second waits in the queue and is cancelled without a transfer.
  net::HttpClient client(server.url());
  client.operationQueue().setMaxConcurrentOperationCount(1);
  Call running, waiting;
  get(client, "hold?id=never", running);
  get(client, "fast", waiting);
  ASSERT_TRUE(server.waitHeld(1));
  EXPECT_TRUE(waitIndicator(true));
  client.cancelAllOperations();
  // The cancelled requests still report through their failure callbacks, the queued one included.
  ASSERT_TRUE(waitFor(running) && waitFor(waiting));
  EXPECT_TRUE(running.failed && waiting.failed);
  EXPECT_FALSE(app.isNetworkActivityIndicatorVisible());
  server.release("never");  // the server's side of the cancelled request
  // The held count belongs to the shared server, so the handler must have left before another test
  // waits for exactly one held request.
  ASSERT_TRUE(server.waitHeld(0));

  // A transfer that fails before any connection (the client speaks HTTP only).
  Call refused;
  get(client, "ftp://127.0.0.1/file", refused);
  ASSERT_TRUE(waitFor(refused));
  EXPECT_TRUE(refused.failed);
  EXPECT_FALSE(app.isNetworkActivityIndicatorVisible());
  EXPECT_EQ(manager.activityCount(), 0);
}

TEST_F(NetworkActivityIndicatorManagerTest, WhileDisabledTheFlagIsLeftAsItWas) {
  for (bool before : {false, true}) {
    app.setNetworkActivityIndicatorVisible(before);
    net::HttpClient client(server.url());
    Call call;
    // Each pass needs its own id, as the first pass leaves its own released.
    const std::string id = before ? "on" : "off";
    get(client, "hold?id=" + id, call);
    ASSERT_TRUE(server.waitHeld(1));
    // Lets the posted updates run first, so that an unchanged flag means they left it alone and
    // not that they are still to come.
    RunLoop::main().drain();
    EXPECT_EQ(app.isNetworkActivityIndicatorVisible(), before);
    server.release(id);
    ASSERT_TRUE(waitFor(call));
    RunLoop::main().drain();
    EXPECT_EQ(app.isNetworkActivityIndicatorVisible(), before);
  }
}

TEST_F(NetworkActivityIndicatorManagerTest, EnablingShowsWorkInFlightAndDisablingHidesWhatItShowed) {
  net::HttpClient client(server.url());
  Call call;
  get(client, "hold?id=late", call);
  ASSERT_TRUE(server.waitHeld(1));
  RunLoop::main().drain();
  EXPECT_FALSE(app.isNetworkActivityIndicatorVisible());

  manager.setEnabled(true);
  // No wait is needed, as setEnabled updates the flag directly instead of posting.
  EXPECT_TRUE(app.isNetworkActivityIndicatorVisible());
  manager.setEnabled(false);
  EXPECT_FALSE(app.isNetworkActivityIndicatorVisible());

  // Disabled again: the finish no longer touches the flag someone else set.
  app.setNetworkActivityIndicatorVisible(true);
  server.release("late");
  ASSERT_TRUE(waitFor(call));
  RunLoop::main().drain();
  EXPECT_TRUE(app.isNetworkActivityIndicatorVisible());
}

}  // namespace
}  // namespace kit
