#include "kit/net/ListenSocket.h"
#include "kit/net/HttpClient.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "kit/foundation/Config.h"
#include "kit/foundation/RunLoop.h"
#include "kit/net/Reachability.h"
#include "kit/net/TransferEngine.h"

namespace kit::net {
namespace {

// A loopback server that records what it receives and can hold requests to "/hold"
// open until released.
class TestServer {
 public:
  struct Seen {
    std::string method, path, body, contentType, accept;
  };

  TestServer() {
    // A parked "/hold" request and an idle keep-alive connection each occupy a pool thread, so the
    // pool must be larger than the number of requests the tests hold at once.
    m_server.new_task_queue = [] { return new httplib::ThreadPool(32); };
    m_server.set_keep_alive_timeout(1);
    m_server.set_tcp_nodelay(true);
    // Takes m_mutex itself, so a handler must call it before locking; the mutex is not recursive.
    auto record = [this](const httplib::Request& req, const std::string& body) {
      std::lock_guard lock(m_mutex);
      m_seen.push_back({req.method, req.path, body, req.get_header_value("Content-Type"),
                        req.get_header_value("Accept")});
      m_changed.notify_all();
    };
    m_server.Post("/echo", [record](const httplib::Request& req, httplib::Response& res,
                                    const httplib::ContentReader& reader) {
      std::string body;
      // A plain field has no file name or type, so sig=S becomes "sig|||S".
      if (req.is_multipart_form_data()) {
        // Parts in arrival order, one line each: name|file name|type|content.
        reader(
            [&](const httplib::MultipartFormData& part) {
              body += part.name + "|" + part.filename + "|" + part.content_type + "|";
              return true;
            },
            [&](const char* data, size_t n) {
              body.append(data, n);
              body += "\n";
              return true;
            });
      } else {
        reader([&](const char* data, size_t n) {
          body.append(data, n);
          return true;
        });
      }
      // Recorded before the answer goes out, so a test whose request has completed finds it in
      // seen().
      record(req, body);
      res.set_content(R"({"ret":0,"echo":true})", "application/json");
    });
    m_server.Get("/json", [record](const httplib::Request& req, httplib::Response& res) {
      record(req, "");
      res.set_content(R"({"path":")" + req.path + R"("})", "text/json");
    });
    m_server.Get("/html", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("<html></html>", "text/html");
    });
    // The body is JSON on purpose: only the status can make this answer fail, not its content
    // type.
    m_server.Get("/status", [](const httplib::Request&, httplib::Response& res) {
      res.status = 503;
      res.set_content(R"({"busy":1})", "application/json");
    });
    auto hold = [this, record](const httplib::Request& req, httplib::Response& res) {
      // Comes before m_held is raised, so once waitHeld(n) returns true, the held requests are
      // already in seen().
      record(req, req.body);
      std::unique_lock lock(m_mutex);
      ++m_held;
      m_changed.notify_all();
      // A release aimed at this request's body wins over one for any request.
      auto aimed = [&] { return m_releasedBodies.find(req.body); };
      // The set is searched again at each wake-up, because it may change while the handler waits.
      // m_stopping lets the handler leave when the server is torn down.
      m_changed.wait(lock, [&] { return aimed() != m_releasedBodies.end() || m_releases > 0 || m_stopping; });
      // Erasing through the iterator removes one entry, so a body released twice lets two requests
      // go.
      if (auto it = aimed(); it != m_releasedBodies.end()) {
        m_releasedBodies.erase(it);
      } else if (m_releases > 0) {
        --m_releases;
      }
      --m_held;
      res.set_content(R"({"held":1})", "application/json");
    };
    m_server.Post("/hold", hold);
    m_server.Get("/hold", hold);
    // Must precede the bind, which is when the options are applied to the socket.
    m_server.set_socket_options(kit::net::exclusiveListenSocket);
    // n bytes of a JSON text: with a Content-Length, or chunked (no length announced).
    auto bigBody = [](const httplib::Request& req) {
      // n counts the whole JSON text including its two quotes, so n=65536 gives 65534 letters; n
      // must be at least 2.
      std::size_t n = std::stoul(req.get_param_value("n"));
      return "\"" + std::string(n - 2, 'x') + "\"";
    };
    m_server.Get("/big", [bigBody](const httplib::Request& req, httplib::Response& res) {
      res.set_content(bigBody(req), "application/json");
    });
    m_server.Get("/chunked", [bigBody](const httplib::Request& req, httplib::Response& res) {
      // The provider runs after this handler has returned, so the text is kept alive by the shared
      // pointer in its capture.
      auto body = std::make_shared<std::string>(bigBody(req));
      res.set_chunked_content_provider("application/json", [body](std::size_t offset, httplib::DataSink& sink) {
        // offset is the number of bytes sent so far. A body of 65536 bytes goes out in 16 slices
        // of 4096, and the next call ends the stream.
        if (offset >= body->size()) {
          sink.done();
          return true;
        }
        return sink.write(body->data() + offset, std::min<std::size_t>(4096, body->size() - offset));
      });
    });
    // Bound on the constructing thread, so the port is known before anyone calls url().
    m_port = m_server.bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    kit::net::waitUntilListening(m_server);
  }

  ~TestServer() {
    {
      std::lock_guard lock(m_mutex);
      // Set under the mutex, so a handler that has just found nothing to release it cannot miss
      // the wake-up. It has to come before the join: the listening thread ends only after its pool
      // threads do, and a parked handler would keep one busy.
      m_stopping = true;
    }
    m_changed.notify_all();
    m_server.stop();
    m_thread.join();
  }

  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }

  // Forgets what was seen and lets every held request go.
  void clear() {
    std::unique_lock lock(m_mutex);
    m_releases = m_held;
    m_changed.notify_all();
    m_changed.wait_for(lock, std::chrono::seconds(5), [&] { return m_held == 0; });
    // Unspent releases must not survive, or a later test's "/hold" request would pass straight
    // through instead of being held.
    m_releases = 0;
    m_releasedBodies.clear();
    m_seen.clear();
  }

  // Lets `count` held requests go, whichever the server's threads pick.
  void release(int count) {
    std::lock_guard lock(m_mutex);
    // Releases add up and wait for takers, so a request arriving later can still use one.
    m_releases += count;
    m_changed.notify_all();
  }
  // Lets the held request with this body go (a request may also be released before
  // it arrives).
  void release(const std::string& body) {
    std::lock_guard lock(m_mutex);
    m_releasedBodies.insert(body);
    m_changed.notify_all();
  }
  // Waits (real time) until `n` requests are held.
  bool waitHeld(int n) {
    std::unique_lock lock(m_mutex);
    // Exactly n, not at least n; false if that count is not met within five seconds.
    return m_changed.wait_for(lock, std::chrono::seconds(5), [&] { return m_held == n; });
  }
  bool waitSeen(std::size_t n) {
    std::unique_lock lock(m_mutex);
    // Counts requests since the last clear(), including those already answered.
    return m_changed.wait_for(lock, std::chrono::seconds(5), [&] { return m_seen.size() >= n; });
  }
  std::vector<Seen> seen() {
    std::lock_guard lock(m_mutex);
    // Returns a copy, because server threads may append while the test reads.
    return m_seen;
  }

 private:
  httplib::Server m_server;
  std::thread m_thread;
  int m_port = 0;
  std::mutex m_mutex;
  // Handlers and the test's waits share this with different conditions, hence notify_all: waking
  // just one could pick a waiter that has nothing to do.
  std::condition_variable m_changed;
  std::vector<Seen> m_seen;
  // m_held is the number of requests parked now; m_releases is the number of unspent releases that
  // any of them may take.
  int m_held = 0, m_releases = 0;
  std::multiset<std::string> m_releasedBodies;
  bool m_stopping = false;
};

// What one operation's callbacks saw.
struct Outcome {
  bool done = false;
  std::optional<Json> object;
  std::optional<Error> error;
  bool onMainThread = false;
};

// Keeps a reference to the Outcome, which must therefore outlive the operation.
HttpClient::Success succeed(Outcome& out) {
  return [&out](const std::shared_ptr<RequestOperation>&, const std::optional<Json>& object) {
    out.done = true;
    out.object = object;
    out.onMainThread = RunLoop::main().isLoopThread();
  };
}
HttpClient::Failure fail(Outcome& out) {
  return [&out](const std::shared_ptr<RequestOperation>&, const Error& error) {
    out.done = true;
    out.error = error;
    out.onMainThread = RunLoop::main().isLoopThread();
  };
}

// One server for the suite: stopping one waits out its idle keep-alive connections.
class HttpClientTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { s_server = new TestServer(); }
  static void TearDownTestSuite() {
    delete s_server;
    s_server = nullptr;
  }
  void SetUp() override { server.clear(); }

  static inline TestServer* s_server = nullptr;
  // The fixture object is built after SetUpTestSuite has run, so s_server is already set here.
  TestServer& server = *s_server;
  // Turns the main loop instead of blocking, since a blocked main thread would never deliver the
  // callback being waited for.
  bool waitFor(const Outcome& out) { return RunLoop::main().runUntil([&] { return out.done; }, 10.0); }
};

TEST_F(HttpClientTest, PostSendsTheFormWithDefaultHeadersAndCompletesOnTheMainLoop) {
  HttpClient client(server.url("/api/"));
  client.requestSerializer().setValue("application/json", "Accept");
  client.requestSerializer().setValue("application/json", "Content-type");
  std::thread::id readerThread;
  ResponseSerializer serializer = ResponseSerializer::json();
  // The capture copies the original reader before it is replaced, so the wrapper calls that one
  // and not itself.
  serializer.reader = [&, json = serializer.reader](const HttpResponse& r) {
    readerThread = std::this_thread::get_id();
    return json(r);
  };
  client.setResponseSerializer(serializer);

  Outcome out;
  // The leading slash replaces the base's path: the server sees "/echo", not "/api/echo".
  client.POST("/echo", Json{{"b", "x y"}, {"A", "1"}}, succeed(out), fail(out));
  ASSERT_TRUE(waitFor(out));
  EXPECT_FALSE(out.error);
  EXPECT_EQ(out.object, (Json{{"ret", 0}, {"echo", true}}));
  EXPECT_TRUE(out.onMainThread);
  // A default id belongs to no thread, so this proves the reader ran; the next check proves it ran
  // off the test's thread.
  EXPECT_NE(readerThread, std::thread::id());
  EXPECT_NE(readerThread, std::this_thread::get_id());

  auto seen = server.seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].path, "/echo");
  // Keys come out sorted although b was given first, and the space is escaped as %20 rather than a
  // plus sign.
  EXPECT_EQ(seen[0].body, "A=1&b=x%20y");
  EXPECT_EQ(seen[0].contentType, "application/json");
  EXPECT_EQ(seen[0].accept, "application/json");
}

TEST_F(HttpClientTest, ResolvesURLsAgainstTheBase) {
  // Nothing is sent here; the addresses are only resolved as text.
  HttpClient client("http://127.0.0.1:9/api/");
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"http://other:1/x", "http://other:1/x"},
      {"/api2/user/login", "http://127.0.0.1:9/api2/user/login"},
      {"clazz/list?token=t", "http://127.0.0.1:9/api/clazz/list?token=t"},
      {"", "http://127.0.0.1:9/api/"},
  };
  for (const auto& c : cases) EXPECT_EQ(client.resolveURL(c.in), c.out) << c.in;
  EXPECT_EQ(HttpClient().resolveURL("x/y"), "x/y");
  // The host comes back in lower case and without its port.
  EXPECT_EQ(HttpClient::hostOf("http://School.Example:80/a?b"), "school.example");
  EXPECT_EQ(HttpClient::hostOf("relative/path"), std::nullopt);
}

TEST_F(HttpClientTest, UnacceptableContentTypeAndBadStatusFail) {
  HttpClient client(server.url("/"));
  Outcome html, status, json;
  client.GET("html", nullptr, succeed(html), fail(html));
  client.GET("status", nullptr, succeed(status), fail(status));
  client.GET("json", Json{{"q", "1"}}, succeed(json), fail(json));
  // The three requests run side by side, so they may finish in any order.
  ASSERT_TRUE(waitFor(html) && waitFor(status) && waitFor(json));
  ASSERT_TRUE(html.error);
  EXPECT_EQ(html.error->code, kErrorCannotDecodeContentData);
  ASSERT_TRUE(status.error);
  EXPECT_EQ(status.error->code, kErrorBadServerResponse);
  EXPECT_EQ(status.error->statusCode, 503);
  // The server's path leaves out the query, so q=1 does not show.
  EXPECT_EQ(json.object, (Json{{"path", "/json"}}));
}

TEST_F(HttpClientTest, QueueRunsAtMostItsWidthWhileOperationsOutsideItStartAtOnce) {
  HttpClient client(server.url("/"));
  client.operationQueue().setMaxConcurrentOperationCount(2);
  Outcome a, b, c, outside;
  client.POST("hold", Json{{"n", "1"}}, succeed(a), fail(a));
  client.POST("hold", Json{{"n", "2"}}, succeed(b), fail(b));
  client.POST("hold", Json{{"n", "3"}}, succeed(c), fail(c));
  ASSERT_TRUE(server.waitHeld(2));
  EXPECT_EQ(client.operationQueue().runningCount(), 2u);
  EXPECT_EQ(client.operationQueue().operationCount(), 3u);

  // This operation is started by hand and never added to the queue, so it takes none of its two
  // slots.
  auto get = client.HTTPRequestOperation(client.requestSerializer().requestWithMethod("GET", server.url("/hold"), {}),
                                         succeed(outside), fail(outside));
  get->start();
  ASSERT_TRUE(server.waitHeld(3));  // the GET is in, the third POST is not
  auto seen = server.seen();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[2].method, "GET");

  // Released by body because release(1) might let the GET go, which frees no slot, and the third
  // POST would stay waiting.
  server.release("n=1");  // a queued POST's slot frees, not the GET's
  ASSERT_TRUE(server.waitSeen(4));
  EXPECT_EQ(server.seen()[3].body, "n=3");
  // Covers n=2, n=3 and the GET. A request is seen slightly before it is held, but a release left
  // over waits for n=3 to park.
  server.release(3);
  ASSERT_TRUE(waitFor(a) && waitFor(b) && waitFor(c) && waitFor(outside));
  EXPECT_FALSE(a.error || b.error || c.error || outside.error);
  EXPECT_EQ(client.operationQueue().operationCount(), 0u);
}

TEST_F(HttpClientTest, CancelAllFailsWaitingAndRunningOperationsAsCancelled) {
  HttpClient client(server.url("/"));
  // With a width of one, the second POST is still waiting when everything is cancelled, so both
  // paths are covered.
  client.operationQueue().setMaxConcurrentOperationCount(1);
  Outcome running, waiting;
  auto first = client.POST("hold", Json::object(), succeed(running), fail(running));
  auto second = client.POST("hold", Json::object(), succeed(waiting), fail(waiting));
  ASSERT_TRUE(server.waitHeld(1));
  client.cancelAllOperations();
  ASSERT_TRUE(waitFor(running) && waitFor(waiting));
  ASSERT_TRUE(running.error && waiting.error);
  EXPECT_EQ(running.error->code, kErrorCancelled);
  EXPECT_EQ(waiting.error->code, kErrorCancelled);
  EXPECT_TRUE(first->isCancelled() && first->isFinished());
  EXPECT_TRUE(second->isFinished());
  // Cancelling ends only the client's side; the server's handler is still parked and needs a
  // release.
  server.release(1);
  EXPECT_EQ(server.seen().size(), 1u);  // the waiting one never went out
}

TEST_F(HttpClientTest, MultipartSendsFieldsThenFileParts) {
  HttpClient client(server.url("/"));
  client.requestSerializer().setValue("application/json", "Content-type");
  Outcome out;
  client.POST("echo", Json{{"sig", "S"}, {"Account", "a"}}, {{"fileupload", "voice.spx", "image/jpg", "SPX"}},
              succeed(out), fail(out));
  ASSERT_TRUE(waitFor(out));
  // The streamed text is evaluated only when the check fails, so error is not read while empty.
  EXPECT_FALSE(out.error) << out.error->description << " " << out.error->failureReason;
  auto seen = server.seen();
  ASSERT_EQ(seen.size(), 1u);
  // The caller's Content-type gives way here, because the receiver needs the boundary to split the
  // parts.
  EXPECT_TRUE(seen[0].contentType.starts_with("multipart/form-data; boundary=")) << seen[0].contentType;
  EXPECT_EQ(seen[0].body, "Account|||a\nsig|||S\nfileupload|voice.spx|image/jpg|SPX\n");
}

// Transfers one after another run on reused easy handles: none may keep the method,
// headers, form parts or body of the one before.
TEST_F(HttpClientTest, EachTransferSendsOnlyItsOwnMethodHeadersAndBody) {
  HttpClient withHeaders(server.url("/"));
  withHeaders.requestSerializer().setValue("application/json", "Accept");
  withHeaders.requestSerializer().setValue("application/json", "Content-type");
  HttpClient plain(server.url("/"));
  plain.setResponseSerializer(ResponseSerializer::json());

  Outcome upload, get, post;
  withHeaders.POST("echo", Json{{"k", "v"}}, {{"fileupload", "a.jpg", "image/jpg", "JPG"}}, succeed(upload),
                   fail(upload));
  // Waiting after each transfer keeps them strictly one after another, so a handle can be reused.
  ASSERT_TRUE(waitFor(upload));
  plain.GET("json", nullptr, succeed(get), fail(get));
  ASSERT_TRUE(waitFor(get));
  plain.POST("echo", Json{{"a", "1"}}, succeed(post), fail(post));
  ASSERT_TRUE(waitFor(post));
  EXPECT_FALSE(upload.error || get.error || post.error);

  auto seen = server.seen();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_TRUE(seen[0].contentType.starts_with("multipart/form-data")) << seen[0].contentType;
  EXPECT_EQ(seen[0].accept, "application/json");
  EXPECT_EQ(seen[1].method, "GET");
  // A GET has no body, so a type here would be left over from the upload.
  EXPECT_EQ(seen[1].contentType, "");
  EXPECT_NE(seen[1].accept, "application/json");
  EXPECT_EQ(seen[2].method, "POST");
  EXPECT_EQ(seen[2].body, "a=1");
  EXPECT_EQ(seen[2].contentType, "application/x-www-form-urlencoded; charset=utf-8");
}

TEST_F(HttpClientTest, TransportFailuresCarryURLCodes) {
  // A port nobody listens on: bind one and close it again.
  int port = 0;
  {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Port 0 was asked for, so the number the system picked has to be read back.
    ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
    port = ntohs(address.sin_port);
    close(fd);
  }
  HttpClient client("http://127.0.0.1:" + std::to_string(port) + "/");
  Outcome refused, badScheme;
  client.GET("x", nullptr, succeed(refused), fail(refused));
  // An absolute URL ignores the base, so the file scheme itself reaches the transfer and is
  // refused.
  client.GET("file:///etc/passwd", nullptr, succeed(badScheme), fail(badScheme));
  ASSERT_TRUE(waitFor(refused) && waitFor(badScheme));
  ASSERT_TRUE(refused.error);
  EXPECT_EQ(refused.error->code, kErrorCannotConnectToHost);
  EXPECT_TRUE(refused.onMainThread);
  ASSERT_TRUE(badScheme.error);
  EXPECT_EQ(badScheme.error->code, kErrorUnsupportedURL);
}

// Answers are kept in memory, so past the setting net.maxAnswerBytes the transfer
// stops and the request fails, whether the length was announced or not.
TEST_F(HttpClientTest, AnswersPastTheSizeLimitFail) {
  // Checks the default of 16 MiB before lowering it for this test.
  EXPECT_EQ(Config::shared().integer("net.maxAnswerBytes"), 16 * 1024 * 1024);
  Config::shared().set("net.maxAnswerBytes", 64 * 1024);
  HttpClient client(server.url("/"));
  client.setResponseSerializer(ResponseSerializer::json(true));
  Outcome atLimit, announced, chunkedAtLimit, chunked;
  // 65536 bytes is exactly the limit and passes; 65537 is one too many.
  client.GET("big?n=65536", nullptr, succeed(atLimit), fail(atLimit));
  client.GET("big?n=65537", nullptr, succeed(announced), fail(announced));
  client.GET("chunked?n=65536", nullptr, succeed(chunkedAtLimit), fail(chunkedAtLimit));
  client.GET("chunked?n=4000000", nullptr, succeed(chunked), fail(chunked));
  bool done = waitFor(atLimit) && waitFor(announced) && waitFor(chunkedAtLimit) && waitFor(chunked);
  // Reset before the first assertion that could leave the test, so the small limit does not leak
  // into later tests.
  Config::shared().reset();
  ASSERT_TRUE(done);
  EXPECT_FALSE(atLimit.error);
  ASSERT_TRUE(atLimit.object);
  // The limit applies to the text as sent, 65536 bytes; parsing drops the two quotes.
  EXPECT_EQ(atLimit.object->get_ref<const std::string&>().size(), 65534u);
  EXPECT_FALSE(chunkedAtLimit.error);
  for (const Outcome* over : {&announced, &chunked}) {
    ASSERT_TRUE(over->error);
    EXPECT_EQ(over->error->code, kErrorDataLengthExceedsMaximum);
    EXPECT_FALSE(over->object);
  }
}

TEST(ReachabilityTest, ForcedStatusWins) {
  Reachability::setForcedStatus(Reachability::Status::NotReachable);
  EXPECT_EQ(Reachability::currentStatus(), Reachability::Status::NotReachable);
  Reachability::setForcedStatus(Reachability::Status::ReachableViaWWAN);
  EXPECT_EQ(Reachability::currentStatus(), Reachability::Status::ReachableViaWWAN);
  // Clears the forced status, which is shared by the whole process.
  Reachability::setForcedStatus(std::nullopt);
}

}  // namespace
}  // namespace kit::net
