// The request manager against the stand-in platform over loopback: signed forms,
// the expired-token path, URL resolution, uploads, the queue's width and the
// answer handling of every transport.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kit/foundation/Config.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/net/Reachability.h"
#include "kit/ui/Application.h"
#include "kit/ui/Label.h"
#include "kit/ui/Window.h"
#include "platform/HttpConnctionManager.h"
#include "platform/ReachabilityObserver.h"
#include "platform/ZUVEncrypt.h"
#include "platform/valueCheck.h"
#include "standin/Platform.h"
#include "standin/StandinCommands.h"
#include "standin/StopTestServers.h"
#include "ui/PubllicMaskViewHelper.h"
#include "kit/testing/RequestsInFlight.h"

namespace hl {
namespace {

using standin::Outcome;
using standin::Reply;
using standin::Service;

// What a request's callbacks saw.
struct Calls {
  // Counters rather than flags, so that a callback which runs twice shows as 2 instead of passing
  // unnoticed.
  int successes = 0;
  int failures = 0;
  kit::Json answer;
  std::optional<PlatformError> error;
  // Tells the transports apart: some hand the failed operation to the failure callback, others
  // pass null. It is also false after a success, so read it only once failures is 1.
  bool failedWithOperation = false;

  // The block captures this and writes through it, so the Calls object must outlive the request
  // and stay at the same place in memory until the callback has run.
  SuccessedBlock success() {
    return [this](const kit::Json& a) {
      ++successes;
      answer = a;
    };
  }
  // The error arrives by reference and is copied, so a test can read its domain, code and status
  // after the callback has returned.
  FailedBolck failure() {
    return [this](const RequestOperationPtr& operation, const PlatformError& e) {
      ++failures;
      error = e;
      failedWithOperation = operation != nullptr;
    };
  }
  // True from the first callback of either kind on. A later, surplus callback is seen only by a
  // test that runs the loop further and then compares the counters.
  bool done() const { return successes + failures > 0; }
};

class RequestManagerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    standin::testPlatform();  // before the manager reads the addresses
    HttpConnctionManager::sharedInstance();
  }

  // Manager, platform, run loop and notification center are shared between tests, so what an
  // earlier test left behind is dealt with first. The session is created after platform.reset(),
  // so that its token belongs to the state this test runs against.
  void SetUp() override {
    kit::testing::finishRequestsInFlight();
    kit::RunLoop::main().reset();
    platform.reset();
    session = platform.store().createSession("1001");
    // The expired-session mask is added to the key window, and masks() searches this one, so the
    // window has to be key before a request is answered.
    window = std::make_shared<kit::Window>();
    window->makeKeyAndVisible();
    // Registered under this, the same key TearDown removes it by. The block writes to a member, so
    // it must be gone before the fixture is destroyed.
    observation = kit::NotificationCenter::defaultCenter().addObserver(
        this, TOKEN_OUTDATE, [this](const kit::Notification&) { ++tokenOutdatePosts; });
    // Echoes the page field as the one element of data, so a test can see that a field it sent
    // arrived: page "3" comes back as ["3"].
    platform.registerCommand(Service::Terminal, "getMessageList", [](const standin::CommandRequest& r) {
      return Reply(kit::Json{{"ret", 0}, {"msg", ""}, {"data", kit::Json::array({r.param("page")})}});
    });
  }

  void TearDown() override {
    platform.releaseAllHeld();
    standin::installCommands(platform);  // the stand-in's own handlers again
    kit::NotificationCenter::defaultCenter().removeObserver(this);
    kit::Application::shared().reset();
    kit::RunLoop::main().reset();
  }

  // Callbacks arrive through the main run loop, so it has to be run while waiting. The result is
  // false when no callback came within the limit, which is why callers assert it before they look
  // at the counters.
  bool wait(const Calls& calls) { return kit::RunLoop::main().runUntil([&] { return calls.done(); }, 10.0); }

  // Builds a terminal command's fields without sig: commonPostWithDic signs the form itself, and
  // the forged-signature test does so by hand. The three fixed fields are written last, so they
  // replace entries of the same name in keys. The token does not travel bare but as the output of
  // extendDES.
  kit::Json form(const std::string& command, const std::string& token, kit::Json keys = kit::Json::object()) {
    keys["commandtype"] = command;
    keys["extend"] = ZUVEncrypt::extendDES(token);
    keys["origin"] = "l76s73w82";
    return keys;
  }

  // Looks at direct subviews of the window only, and returns all matches rather than the first, so
  // that two masks stacked on each other fail a size check of 1.
  std::vector<std::shared_ptr<kit::View>> masks() const {
    std::vector<std::shared_ptr<kit::View>> found;
    for (const auto& view : window->subviews()) {
      if (view->tag() == PubllicMaskViewHelper::kMaskViewTag) found.push_back(view);
    }
    return found;
  }
  // Takes the first label among the direct subviews. A mask without one gives an empty text, so
  // the comparison in the test fails instead of the test crashing.
  static std::string maskText(const kit::View& mask) {
    for (const auto& sub : mask.subviews()) {
      if (auto label = std::dynamic_pointer_cast<kit::Label>(sub)) return label->text();
    }
    return {};
  }

  HttpConnctionManager& manager = HttpConnctionManager::sharedInstance();
  standin::Platform& platform = standin::testPlatform();
  standin::Session session;
  std::shared_ptr<kit::Window> window;
  kit::NotificationCenter::ObservationId observation = 0;
  int tokenOutdatePosts = 0;
};

TEST_F(RequestManagerTest, SignedPostReachesTheTerminalAndSucceeds) {
  Calls calls;
  manager.commonPostWithDic(form("getMessageList", session.token, {{"page", "3"}}), calls.success(), calls.failure());
  ASSERT_TRUE(wait(calls));
  EXPECT_EQ(calls.successes, 1);
  EXPECT_EQ(calls.answer, (kit::Json{{"ret", 0}, {"msg", ""}, {"data", kit::Json::array({"3"})}}));
  auto received = platform.received();
  // Fatal, because the lines below index received[0] and an empty list would make that invalid.
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].path, "/marlipo/api/terminal");
  EXPECT_EQ(received[0].outcome, Outcome::Answered);
  EXPECT_EQ(received[0].contentType, "application/json");
  // form() puts no sig in, so finding one here shows that the manager added it; the Answered
  // outcome above shows that the platform accepted it.
  EXPECT_TRUE(received[0].field("sig"));
}

TEST_F(RequestManagerTest, ClientAddressNamesTheCommandInThePath) {
  EXPECT_EQ(manager.newUrlWithCommandType("getMessageList"),
            manager.terminalServerAddress() + "/marlipo/api/terminalClient/getMessageList");
  Calls calls;
  // The command is named twice, in the path and in the form's commandtype field, and the form is
  // the same as for the plain terminal address.
  manager.startNormalPostWith(manager.newUrlWithCommandType("getMessageList"), form("getMessageList", session.token),
                              calls.success(), calls.failure());
  ASSERT_TRUE(wait(calls));
  EXPECT_EQ(calls.successes, 1);
  EXPECT_EQ(platform.received().at(0).path, "/marlipo/api/terminalClient/getMessageList");
}

// An expired session (the stand-in's own answer, and handlers answering the code as
// a number and as a text) shows the mask, posts TOKEN_OUTDATE once at 1.0 s and
// then removes the mask. The success callback is never called; the failure
// callback hears of the expired session so that waiting views stop.
TEST_F(RequestManagerTest, ExpiredTokenShowsTheMaskAndPostsTokenOutdateAfterOneSecond) {
  // ret is 0 here although result holds the expired code, so the case also shows that result
  // decides and a good ret does not override it.
  platform.registerCommand(Service::Terminal, "numberCode",
                           [](const auto&) { return Reply(kit::Json{{"result", -10000}, {"ret", 0}}); });
  platform.registerCommand(Service::Terminal, "textCode",
                           [](const auto&) { return Reply(kit::Json{{"result", "-10000"}}); });
  // The first form carries a token that no session has, so it is refused before its handler
  // matters. The other two carry the valid token, so they get through to the handlers registered
  // above.
  const kit::Json forms[] = {form("getMessageList", "no-such-token"), form("numberCode", session.token),
                             form("textCode", session.token)};
  for (const kit::Json& f : forms) {
    SCOPED_TRACE(f["commandtype"].get<std::string>());
    // The flag lives in the shared defaults. Without removing it, the "1" written in the first
    // round would satisfy the check in the second and third, whatever those answers did.
    kit::UserDefaults::standard().removeObjectForKey(KEY_IS_OUTDEATE_TOKEN);
    tokenOutdatePosts = 0;
    Calls calls;
    manager.commonPostWithDic(f, calls.success(), calls.failure());
    ASSERT_TRUE(wait(calls));
    EXPECT_EQ(calls.successes, 0);
    ASSERT_EQ(calls.failures, 1);
    EXPECT_EQ(calls.error->domain, kSessionErrorDomain);
    EXPECT_EQ(calls.error->code, kExpiredSessionCode);
    EXPECT_TRUE(calls.failedWithOperation);
    EXPECT_EQ(kit::UserDefaults::standard().stringForKey(KEY_IS_OUTDEATE_TOKEN), "1");

    auto shown = masks();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(maskText(*shown[0]), "用户身份失效,自动重新登录");

    // Steps right up to the limit: at 0.99 the mask is still there and nothing is posted, and the
    // next 0.01 makes 1.0, where both change. The further 5.0 shows that the post does not repeat.
    kit::RunLoop::main().advance(0.99);
    EXPECT_EQ(tokenOutdatePosts, 0);
    EXPECT_EQ(masks().size(), 1u);
    kit::RunLoop::main().advance(0.01);
    EXPECT_EQ(tokenOutdatePosts, 1);
    EXPECT_TRUE(masks().empty());
    kit::RunLoop::main().advance(5.0);
    EXPECT_EQ(tokenOutdatePosts, 1);
    EXPECT_EQ(calls.successes + calls.failures, 1);
  }
}

TEST_F(RequestManagerTest, OtherResultsReachTheSuccessCallback) {
  // Near misses of the expired code: the text "-1000" is "-10000" with one zero less, so a
  // comparison by prefix would wrongly match it. The last answer has a nonzero result beside a ret
  // of 0, and still counts as a success for the transport.
  const kit::Json answers[] = {kit::Json{{"result", 0}}, kit::Json{{"ret", 0}}, kit::Json{{"result", "-1000"}},
                               kit::Json{{"result", 1}, {"ret", 0}}};
  for (const kit::Json& answer : answers) {
    // Captured by copy, because the handler stays registered after the loop's variables are gone.
    // Registering the same command again replaces the handler of the previous round.
    platform.registerCommand(Service::Terminal, "answer", [answer](const auto&) { return Reply(answer); });
    Calls calls;
    manager.commonPostWithDic(form("answer", session.token), calls.success(), calls.failure());
    ASSERT_TRUE(wait(calls));
    EXPECT_EQ(calls.successes, 1) << answer.dump();
    EXPECT_EQ(calls.answer, answer);
  }
  EXPECT_TRUE(masks().empty());
  // Runs past the 1.0 at which an expired session would post, so a notification that was merely
  // scheduled would be counted too.
  kit::RunLoop::main().advance(2.0);
  EXPECT_EQ(tokenOutdatePosts, 0);
}

TEST_F(RequestManagerTest, PathsResolveAgainstTheClassServer) {
  for (const char* path : {"/api2/user/login", "/api/clazz/list"}) {
    // The forms sent below hold no token, so the handlers are registered as public commands.
    platform.registerCommand(
        Service::ClassServer, path, [](const auto&) { return Reply(kit::Json{{"result", 1}}); },
        standin::publicCommand());
  }
  Calls root, relative;
  manager.startNormalPostWith("/api2/user/login", {{"account", "a"}}, root.success(), root.failure());
  // Waiting here before sending the second request fixes the order in received(), which the checks
  // below index.
  ASSERT_TRUE(wait(root));
  // A path without a leading slash is put below /api/, so "clazz/list" arrives as
  // "/api/clazz/list", while "/api2/user/login" is taken from the server's root as it stands.
  manager.startNormalPostWith("clazz/list", {{"account", "a"}}, relative.success(), relative.failure());
  ASSERT_TRUE(wait(relative));
  EXPECT_EQ(root.successes + relative.successes, 2);
  auto received = platform.received();
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].service, Service::ClassServer);
  EXPECT_EQ(received[0].path, "/api2/user/login");
  EXPECT_EQ(received[1].path, "/api/clazz/list");
  EXPECT_EQ(received[0].outcome, Outcome::Answered);  // the signature checked out
}

TEST_F(RequestManagerTest, MultipartWithoutFileDataStillSendsTheSignedFields) {
  platform.registerCommand(
      Service::ClassServer, "/attachment/upload",
      [](const standin::CommandRequest& r) {
        return Reply(kit::Json{{"ret", 0}, {"files", r.files.size()}, {"result", -10000}});
      },
      standin::publicCommand());
  Calls calls;
  manager.startMulitDataPost("/attachment/upload", std::nullopt, {{"b", "2"}, {"A", "1"}}, calls.success(),
                             calls.failure());
  ASSERT_TRUE(wait(calls));
  // No expired-token test on uploads: the answer goes to the success callback.
  ASSERT_EQ(calls.successes, 1);
  EXPECT_EQ(calls.answer["files"], 0);
  EXPECT_TRUE(masks().empty());
  auto received = platform.received();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].outcome, Outcome::Answered);
  ASSERT_EQ(received[0].form.size(), 3u);
  // The fields arrive in byte order, "A" (65) before "b" (98), although the call writes them the
  // other way round, and sig follows last.
  EXPECT_EQ(received[0].form[0].first, "A");
  EXPECT_EQ(received[0].form[1].first, "b");
  // The expected signature is computed from the two fields alone, so sig covers neither itself nor
  // the absent file.
  EXPECT_EQ(received[0].form[2], (std::pair<std::string, std::string>{
                                     "sig", valueCheck::addSigdic({{"A", "1"}, {"b", "2"}})["sig"].get<std::string>()}));
  EXPECT_TRUE(received[0].files.empty());
}

TEST_F(RequestManagerTest, UploadPartsAndTheirFailureWithoutOperation) {
  platform.registerCommand(
      Service::ClassServer, "/attachment/upload",
      [](const standin::CommandRequest& r) {
        kit::Json files = kit::Json::array();
        // Turns each received part into a list of name, file name, content type and data, so one
        // comparison covers the number of parts, their order and their contents.
        for (const auto& f : r.files) files.push_back({f.name, f.fileName, f.contentType, f.data});
        return Reply(kit::Json{{"ret", 0}, {"files", files}});
      },
      standin::publicCommand());
  Calls voice, some, none;
  manager.startVoiceMulitDataPost("/attachment/upload", std::string("SPX"), kit::Json::object(), voice.success(),
                                  voice.failure());
  manager.startMulitSomeDataPost("/attachment/upload", std::vector<std::string>{"P1", "P2"}, kit::Json::object(),
                                 some.success(), some.failure());
  manager.startMulitSomeDataPost("/attachment/upload", std::vector<std::string>{}, kit::Json::object(), none.success(),
                                 none.failure());
  // The three uploads run at the same time. Each wait runs the same loop, so while one is awaited
  // the callbacks of the others may come too, and a later wait then returns at once.
  ASSERT_TRUE(wait(voice) && wait(some) && wait(none));
  EXPECT_EQ(voice.answer["files"], (kit::Json{{"fileupload", "voice.spx", "image/jpg", "SPX"}}));
  EXPECT_EQ(some.answer["files"],
            (kit::Json{{"fileupload", "pic.jpg", "image/jpg", "P1"}, {"fileupload", "pic.jpg", "image/jpg", "P2"}}));
  EXPECT_EQ(none.answer["files"], kit::Json::array());

  Calls failed;
  // No handler is registered for this path, hence the 404. The status has to be read from the
  // error, as uploads give the failure callback a null operation.
  manager.startVideoMulitDataPost("/attachment/nowhere", std::string("MP4"), kit::Json::object(), failed.success(),
                                  failed.failure());
  ASSERT_TRUE(wait(failed));
  ASSERT_EQ(failed.failures, 1);
  EXPECT_FALSE(failed.failedWithOperation);
  EXPECT_EQ(failed.error->statusCode, 404);
}

// Five signed POSTs held open by the stand-in fill the manager's queue: a sixth
// waits for a free slot while a GET, which runs beside the queue, starts at once.
TEST_F(RequestManagerTest, AtMostFivePostsRunWhileGetsStartAtOnce) {
  // The filter goes by command, so it catches the signed POSTs but lets the GET sent below be
  // answered.
  platform.holdRequests([](const standin::ReceivedRequest& r) { return r.command == "getMessageList"; });
  platform.registerCommand(
      Service::ClassServer, "/api/clazz/list", [](const auto&) { return Reply(kit::Json{{"ret", 0}, {"get", 1}}); },
      standin::publicCommand());
  // Sized before any block is taken: the blocks point at the elements, and a vector that grew
  // later would move them away.
  std::vector<Calls> posts(6);
  for (int i = 0; i < 6; ++i) {
    manager.commonPostWithDic(form("getMessageList", session.token, {{"page", std::to_string(i)}}), posts[i].success(),
                              posts[i].failure());
  }
  // The counts below mean something only once five requests have really reached the platform. Then
  // five running out of six in the queue leaves exactly one waiting.
  ASSERT_TRUE(platform.waitForHeld(5));
  EXPECT_EQ(manager.operationQueue().runningCount(), 5u);
  EXPECT_EQ(manager.operationQueue().operationCount(), 6u);

  Calls get;
  manager.startGetWith(manager.classServerAddress() + "/api/clazz/list", nullptr, get.success(), get.failure());
  ASSERT_TRUE(wait(get));
  EXPECT_EQ(get.answer, (kit::Json{{"ret", 0}, {"get", 1}}));
  EXPECT_EQ(platform.received().size(), 6u);  // five POSTs and the GET; the sixth POST waits
  EXPECT_EQ(platform.heldCount(), 5u);

  // Frees one slot. Six requests had arrived by then, so the seventh, at index 6, must be the POST
  // that was waiting; its page "5" identifies it as the last one queued.
  platform.releaseHeld(1);
  ASSERT_TRUE(platform.waitForReceived(7));
  EXPECT_EQ(platform.received()[6].field("page"), "5");
  // Holding is switched off before the release, so a request that arrives from then on is not held
  // again and the waits below can finish.
  platform.holdRequests(nullptr);
  platform.releaseAllHeld();
  for (auto& post : posts) ASSERT_TRUE(wait(post));
  for (auto& post : posts) EXPECT_EQ(post.successes, 1);
}

TEST_F(RequestManagerTest, UnacceptableContentTypeFailsWithMinus1016) {
  // Token and signature of the request are valid, which leaves the text/html answer as the reason
  // for the failure.
  platform.registerCommand(Service::Terminal, "htmlPage",
                           [](const auto&) { return Reply::raw("<html>proxy error</html>", "text/html"); });
  Calls calls;
  manager.commonPostWithDic(form("htmlPage", session.token), calls.success(), calls.failure());
  ASSERT_TRUE(wait(calls));
  ASSERT_EQ(calls.failures, 1);
  EXPECT_EQ(calls.error->code, -1016);
  EXPECT_TRUE(calls.failedWithOperation);
}

TEST_F(RequestManagerTest, WrongSignatureIsRefusedByThePlatform) {
  // The form is signed properly first and only sig is then overwritten, so the other fields are
  // valid and the refusal can concern nothing but the signature.
  kit::Json signedForm = valueCheck::addSigdic(form("getMessageList", session.token));
  signedForm["sig"] = ZUVEncrypt::ZUVmd5("forged");
  bool failed = false;
  int status = 0;
  // Sends the form as given. commonPostWithDic would not do here, since it signs what it is
  // passed.
  manager.POSTWithAbsoluteUrl(
      manager.terminalAddress(), signedForm, [](auto&&...) {},
      [&](const RequestOperationPtr& operation, const kit::net::Error&) {
        failed = true;
        // Without a response the status becomes 0, so the check for 403 fails cleanly instead of
        // following a null pointer.
        status = operation->response() ? operation->response()->statusCode : 0;
      });
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return failed; }, 10.0));
  EXPECT_EQ(status, 403);
  EXPECT_EQ(platform.received().at(0).outcome, Outcome::BadSignature);
}

// Answers that do not decode never read as success.
TEST_F(RequestManagerTest, UndecodableAnswersFail) {
  // Reply::raw sends the body as it stands. This one is valid JSON under a JSON content type and
  // is still refused, so a terminal answer in bare JSON does not count as decoded.
  platform.registerCommand(Service::Terminal, "plain",
                           [](const auto&) { return Reply::raw(R"({"ret":0})", "application/json"); });
  platform.registerCommand(Service::Terminal, "blank", [](const auto&) { return Reply::raw(" ", "text/plain"); });
  platform.registerCommand(
      Service::Content, "/articles", [](const auto&) { return Reply(kit::Json{{"ret", 0}}); },
      standin::publicCommand());
  Calls plain, blank, deciphering;
  manager.commonPostWithDic(form("plain", session.token), plain.success(), plain.failure());
  manager.commonPostWithDic(form("blank", session.token), blank.success(), blank.failure());
  // The content server's answer fails through startGetWith only: the next test reads the same path
  // with startNormalGetWith and startContentGetWith and succeeds.
  manager.startGetWith(manager.contentServerAddress() + "/articles", nullptr, deciphering.success(),
                       deciphering.failure());
  ASSERT_TRUE(wait(plain) && wait(blank) && wait(deciphering));
  for (const Calls* c : {&plain, &blank, &deciphering}) {
    EXPECT_EQ(c->successes, 0);
    ASSERT_EQ(c->failures, 1);
    EXPECT_EQ(c->error->code, -1016);
  }
}

TEST_F(RequestManagerTest, GetsAndTheContentServer) {
  // Not registered as a public command, which is why the URL requested below carries a token.
  platform.registerCommand(Service::ClassServer, "/api/clazz/detail", [](const standin::CommandRequest& r) {
    return Reply(kit::Json{{"result", -10000}, {"name", r.param("name")}});
  });
  platform.registerCommand(
      Service::Content, "/articles",
      [](const standin::CommandRequest& r) { return Reply(kit::Json{{"page", r.param("pagenum")}}); },
      standin::publicCommand());
  Calls get, plainGet, content;
  // Spaces and Chinese are escaped by the transport; "%26" stays one character of
  // the value.
  manager.startGetWith(manager.classServerAddress() + "/api/clazz/detail?name=张 三%26co&token=" + session.imToken,
                       nullptr, get.success(), get.failure());
  manager.startNormalGetWith(manager.contentServerAddress() + "/articles?pagenum=4", nullptr, plainGet.success(),
                             plainGet.failure());
  manager.startContentGetWith(manager.contentServerAddress() + "/articles?pagenum=2&pagesize=10", content.success(),
                              content.failure());
  ASSERT_TRUE(wait(get) && wait(plainGet) && wait(content));
  // No expired-token test on GETs.
  EXPECT_EQ(get.answer, (kit::Json{{"result", -10000}, {"name", "张 三&co"}}));
  EXPECT_TRUE(masks().empty());
  EXPECT_EQ(plainGet.answer, (kit::Json{{"page", "4"}}));
  EXPECT_EQ(content.answer, (kit::Json{{"page", "2"}}));
}

TEST_F(RequestManagerTest, TokensGoOnlyToPlatformHosts) {
  Calls calls;
  // The form holds a session's token and the host is none of the platform's. The manager's own
  // error code, with no operation handed over, tells this refusal from a connection that failed.
  manager.startOLPostWith("http://192.0.2.1/collect", form("getMessageList", session.token), calls.success(),
                          calls.failure());
  ASSERT_TRUE(wait(calls));
  ASSERT_EQ(calls.failures, 1);
  EXPECT_EQ(calls.error->code, kUntrustedHostCode);
  EXPECT_FALSE(calls.failedWithOperation);
  EXPECT_TRUE(HttpConnctionManager::isPlatformURL(manager.terminalAddress()));
  // The platform's host is only the beginning of this longer host name, so a check on how the URL
  // starts would wrongly accept it.
  EXPECT_FALSE(HttpConnctionManager::isPlatformURL("http://127.0.0.1.example.com/"));
}

TEST_F(RequestManagerTest, APlatformAddressIsAPlatformHostAtAPlatformServersPort) {
  kit::Config& config = kit::Config::shared();
  // The ports are read from the configuration, so the cases name those the servers use in this
  // run.
  const std::string content = std::to_string(config.integer("servers.content.port"));
  const std::string terminal = std::to_string(config.integer("servers.terminal.port"));
  struct Case {
    std::string url;
    bool platform;
  };
  const std::vector<Case> cases = {
      {"http://127.0.0.1:" + content + "/topic/1.html", true},
      {"http://localhost:" + terminal + "/x", true},
      {"http://127.0.0.1:6379/", false},  // another program on a platform host
      {"http://127.0.0.1/page.html", false},  // the scheme's port, which no server uses here
      {"https://127.0.0.1/page.html", false},
      {"http://school.example:" + content + "/", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(HttpConnctionManager::isPlatformURL(c.url), c.platform);
  }
  // A server on the scheme's port: an address that writes none reaches it.
  const std::int64_t port = config.integer("servers.content.port");
  // Takes effect at once, which shows that isPlatformURL goes by the current configuration and not
  // by a copy made when the manager was created.
  config.set("servers.content.port", 80);
  EXPECT_TRUE(HttpConnctionManager::isPlatformURL("http://127.0.0.1/page.html"));
  // Still false: an https address without a port means 443, and the content server is now
  // configured on 80.
  EXPECT_FALSE(HttpConnctionManager::isPlatformURL("https://127.0.0.1/page.html"));
  EXPECT_TRUE(HttpConnctionManager::isPlatformURL("http://127.0.0.1:80/page.html"));
  // The configuration is shared by the whole process, so later tests need the real port back. The
  // checks above are EXPECT because a failed ASSERT would return before this line.
  config.set("servers.content.port", port);
}

TEST_F(RequestManagerTest, CancelAllReqFailsWhatIsQueued) {
  platform.holdRequests([](const standin::ReceivedRequest& r) { return r.command == "getMessageList"; });
  Calls calls;
  manager.commonPostWithDic(form("getMessageList", session.token), calls.success(), calls.failure());
  // Makes sure the request has reached the platform, so the cancellation meets one that is
  // running.
  ASSERT_TRUE(platform.waitForHeld(1));
  manager.cancelAllReq();
  // Cancelling does not silence a request: its failure callback still runs, once, with the
  // cancelled code.
  ASSERT_TRUE(wait(calls));
  ASSERT_EQ(calls.failures, 1);
  EXPECT_EQ(calls.error->code, kit::net::kErrorCancelled);
}

// Overrides nothing, as only the object's identity matters below. It can be created only while
// every method of the delegate interface has a body.
struct RecordingDelegate : HttpConnctionManagerDelegate {};

TEST_F(RequestManagerTest, OneDelegateSlotHeldWeakly) {
  auto first = std::make_shared<RecordingDelegate>();
  auto second = std::make_shared<RecordingDelegate>();
  manager.setDelegate(first);
  manager.setDelegate(second);
  EXPECT_EQ(manager.delegate(), second);
  // Drops the last owner. That delegate() then gives null shows the manager holds no ownership,
  // and since first is still alive, also that it does not fall back to an earlier delegate.
  second.reset();
  EXPECT_EQ(manager.delegate(), nullptr);
}

TEST_F(RequestManagerTest, ReachabilityFollowsTheDevice) {
  kit::net::Reachability::setForcedStatus(kit::net::Reachability::Status::NotReachable);
  EXPECT_FALSE(ReachabilityObserver::isCanSendMsg());
  kit::net::Reachability::setForcedStatus(kit::net::Reachability::Status::ReachableViaWWAN);
  EXPECT_TRUE(ReachabilityObserver::isCanSendMsg());
  // The forced status is static and would outlive the test, so it is lifted here for the tests
  // that follow.
  kit::net::Reachability::setForcedStatus(std::nullopt);
}

}  // namespace
}  // namespace hl
