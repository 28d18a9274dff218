#include "standin/Platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include "kit/foundation/Config.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Text.h"
#include "kit/net/FormEncoding.h"
#include "kit/net/HttpClient.h"
#include "platform/CipherSettings.h"
#include "platform/DES3Util.h"
#include "platform/ZUVEncrypt.h"
#include "platform/valueCheck.h"
#include "standin/StopTestServers.h"

namespace standin {
namespace {

// `status` stays 0 when no response came at all, and `envelope` stays empty when the body cannot
// be deciphered or is not JSON, so tests assert `envelope` before reading through it.
struct Answer {
  int status = 0;
  std::string mimeType;
  std::string body;
  std::optional<kit::Json> envelope;  // the deciphered (or plain) JSON
};

// Sends `request` and waits for the raw answer.
Answer send(kit::net::HttpRequest request, bool enciphered = true) {
  Answer answer;
  bool done = false;
  auto operation = kit::net::RequestOperation::create(std::move(request));
  // Both blocks fill the same answer, so a test can look at a refusal such as 403 or 503 just as
  // it looks at a success.
  operation->setCompletionBlock(
      [&](const std::shared_ptr<kit::net::RequestOperation>& op, const std::optional<kit::Json>&) {
        done = true;
        answer.status = op->response()->statusCode;
        answer.mimeType = op->response()->mimeType;
        answer.body = op->response()->body;
      },
      [&](const std::shared_ptr<kit::net::RequestOperation>& op, const kit::net::Error&) {
        done = true;
        // A request that failed before a response arrived has none to read. On this path
        // `mimeType` is left empty.
        if (op->response()) {
          answer.status = op->response()->statusCode;
          answer.body = op->response()->body;
        }
      });
  operation->start();
  // Turning the main loop here lets the completion blocks run while the test waits; the ten
  // seconds keep a lost answer from hanging the run.
  EXPECT_TRUE(kit::RunLoop::main().runUntil([&] { return done; }, 10.0));
  // `decrypt` without a key undoes the platform's key B. The content server answers in plain text,
  // so its callers pass false.
  std::optional<std::string> text = enciphered ? hl::DES3Util::decrypt(answer.body) : answer.body;
  if (text) {
    // With exceptions turned off, a malformed text gives a discarded value instead of throwing,
    // and the envelope stays empty.
    kit::Json json = kit::Json::parse(*text, nullptr, false);
    if (!json.is_discarded()) answer.envelope = std::move(json);
  }
  return answer;
}

kit::net::HttpRequest get(const std::string& url) {
  kit::net::HttpRequest request;
  request.url = url;
  return request;
}

std::string base(int port) { return "http://127.0.0.1:" + std::to_string(port); }

kit::net::HttpRequest post(const std::string& url, const kit::Json& form) {
  kit::net::RequestSerializer serializer;
  serializer.setValue("application/json", "Content-type");
  return serializer.requestWithMethod("POST", url, form);
}

// Returns the form unsigned. Callers make their changes first and call `addSigdic` last, because
// the signature must cover the fields as they are sent. The three fields set here replace entries
// of the same name in `keys`.
kit::Json terminalForm(const std::string& command, const std::string& token, kit::Json keys = kit::Json::object()) {
  kit::Json form = std::move(keys);
  form["commandtype"] = command;
  form["extend"] = hl::ZUVEncrypt::extendDES(token);
  form["origin"] = "l76s73w82";
  return form;
}

// The servers and their ports are shared by the suite, while the fixture object is new for each
// test. Registered commands and tables in the store outlive a test; sessions, faults, holds and
// received requests do not.
class PlatformTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Must come before `start`: a port of 0 asks for a free one, so the suite does not depend on
    // fixed ports being available.
    for (const char* key : {"servers.terminal.port", "servers.classServer.port", "servers.classServer.secondPort",
                            "servers.content.port"}) {
      kit::Config::shared().set(key, 0);
    }
    s_platform = new Platform();
    ASSERT_TRUE(s_platform->start());
  }
  static void TearDownTestSuite() {
    delete s_platform;
    s_platform = nullptr;
  }
  void SetUp() override {
    // The reset drops sessions too, so it has to come before `createSession`; the other way round
    // the test would begin with a dead token.
    platform.reset();
    session = platform.store().createSession("1001");
    // Registering again in each set-up matters: the handler captures `this`, and the one left by
    // the previous test points at a fixture that is gone.
    platform.registerCommand(Service::Terminal, "getMessageList", [this](const CommandRequest& r) {
      // Runs on a server thread. The tests look at these members once the answer has arrived, not
      // while the request is under way.
      lastParams = r.params;
      lastUser = r.session ? r.session->userId : "";
      return Reply(kit::Json{{"ret", 0}, {"msg", ""}, {"data", kit::Json::array({"中文"})}});
    });
    platform.registerCommand(
        Service::Terminal, "login", [](const CommandRequest&) { return Reply(kit::Json{{"ret", 0}, {"result", 1}}); },
        publicCommand());
  }

  std::string terminal() const { return base(platform.ports().terminal) + "/marlipo/api/terminal"; }

  static inline Platform* s_platform = nullptr;
  // Bound when the fixture is constructed, which gtest does after `SetUpTestSuite`, so the pointer
  // is already set.
  Platform& platform = *s_platform;
  Session session;
  // Null until the handler runs, which is how tests detect that a refused command did not reach
  // it.
  kit::Json lastParams;
  std::string lastUser;
};

TEST_F(PlatformTest, ListensOnTheConfiguredPortsAndWritesFreeOnesBack) {
  auto ports = platform.ports();
  EXPECT_GT(ports.terminal, 0);
  EXPECT_GT(ports.classServer, 0);
  EXPECT_GT(ports.classServerSecond, 0);
  EXPECT_GT(ports.content, 0);
  // The setting was 0 before the start, so equality with a positive port proves the write-back.
  EXPECT_EQ(kit::Config::shared().integer("servers.terminal.port"), ports.terminal);
  EXPECT_EQ(kit::Config::shared().integer("servers.classServer.secondPort"), ports.classServerSecond);
}

// A second stand-in on ports that are taken does not start (it says why) and does
// not share them: every request still reaches the first.
TEST_F(PlatformTest, APortThatIsTakenIsRefusedWithAClearError) {
  std::vector<std::string> lines;
  // The sink may be called from a server thread while the test runs, hence the lock around
  // `lines`.
  std::mutex linesMutex;
  kit::log::setSink([&](const std::string& line) {
    std::lock_guard lock(linesMutex);
    lines.push_back(line);
  });
  bool started = false;
  {
    // Reads the same settings as the first platform, which by now hold the ports the first one
    // took, so its start must collide.
    Platform second;
    second.registerCommand(Service::Terminal, "getMessageList",
                           [](const CommandRequest&) { return Reply(kit::Json{{"ret", 0}, {"from", "second"}}); });
    started = second.start();
    EXPECT_EQ(second.ports().terminal, 0);
  }
  // Ends the capture before `lines` is searched and before it goes out of scope with the mutex.
  kit::log::setSink({});
  EXPECT_FALSE(started);
  const std::string expected = "standin: the terminal cannot listen on 127.0.0.1:" +
                               std::to_string(platform.ports().terminal) + ": the port is already in use";
  EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << (lines.empty() ? "" : lines.front());

  for (int i = 0; i < 8; ++i) {
    Answer answer = send(post(terminal(), hl::valueCheck::addSigdic(terminalForm("getMessageList", session.token))));
    ASSERT_TRUE(answer.envelope) << answer.body;
    // The first platform's handler sends no "from", so the default "" means it answered; the
    // second would have said "second".
    EXPECT_EQ(answer.envelope->value("from", ""), "") << "request " << i << " reached the second stand-in";
  }
}

TEST_F(PlatformTest, SignedTerminalCommandIsAnsweredEncipheredWithKeyB) {
  Answer answer = send(
      post(terminal(), hl::valueCheck::addSigdic(terminalForm("getMessageList", session.token, {{"page", "1"}}))));
  EXPECT_EQ(answer.status, 200);
  // The body is Base64 text rather than JSON, and the type says so.
  EXPECT_EQ(answer.mimeType, "text/plain");
  ASSERT_TRUE(answer.envelope) << answer.body;
  EXPECT_EQ(*answer.envelope, (kit::Json{{"ret", 0}, {"msg", ""}, {"data", kit::Json::array({"中文"})}}));
  // Enciphering the parsed envelope again gives the same bytes, which needs both a stable key
  // order in `dump` and a cipher without a random part.
  EXPECT_EQ(answer.body, hl::DES3Util::encryptWithKey(answer.envelope->dump(), hl::CipherSettings::keyB()));
  EXPECT_EQ(lastUser, "1001");
  EXPECT_EQ(lastParams["page"], "1");

  auto received = platform.received();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].command, "getMessageList");
  EXPECT_EQ(received[0].outcome, Outcome::Answered);
  EXPECT_EQ(received[0].field("origin"), "l76s73w82");
  ASSERT_TRUE(received[0].session);
  EXPECT_EQ(received[0].session->token, session.token);
}

TEST_F(PlatformTest, ClientAddressTakesTheCommandFromThePath) {
  std::string client = base(platform.ports().terminal) + "/marlipo/api/terminalClient/";
  Answer ok = send(post(client + "getMessageList", hl::valueCheck::addSigdic(terminalForm("getMessageList", session.token))));
  EXPECT_EQ(ok.status, 200);
  // The path says "login" while the signed form says "getMessageList". The signature is good, so
  // the 400 comes from the disagreement alone.
  Answer mismatch = send(post(client + "login", hl::valueCheck::addSigdic(terminalForm("getMessageList", session.token))));
  EXPECT_EQ(mismatch.status, 400);
  auto received = platform.received();
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[1].outcome, Outcome::BadRequest);
}

TEST_F(PlatformTest, BadSignaturesAreRefused) {
  kit::Json good = hl::valueCheck::addSigdic(terminalForm("getMessageList", session.token, {{"page", "1"}}));
  kit::Json wrongSig = good;
  // Has the length and alphabet of a real signature, so it is the value that is refused, not the
  // shape.
  wrongSig["sig"] = "0123456789ABCDEF0123456789ABCDEF";
  kit::Json noSig = good;
  noSig.erase("sig");
  kit::Json changedAfterSigning = good;
  // Signed with page 1 and sent with page 2: the signature no longer matches the fields.
  changedAfterSigning["page"] = "2";
  kit::Json lowerCase = good;
  // The right digits in lower case are refused as well: the comparison is case-sensitive.
  lowerCase["sig"] = kit::text::toLowerAscii(good["sig"].get<std::string>());
  for (const kit::Json& form : {wrongSig, noSig, changedAfterSigning, lowerCase}) {
    // Cleared for each form, so a handler run in one round cannot be mistaken for one in the next.
    lastParams = nullptr;
    Answer answer = send(post(terminal(), form));
    EXPECT_EQ(answer.status, 403) << form.dump();
    EXPECT_TRUE(lastParams.is_null()) << "the handler ran for " << form.dump();
  }
  for (const auto& r : platform.received()) EXPECT_EQ(r.outcome, Outcome::BadSignature);
}

TEST_F(PlatformTest, UnknownOrExpiredTokensAnswerResultMinus10000) {
  Session expired = platform.store().createSession("1002");
  platform.store().expireSession(expired.token);
  kit::Json wrongKey = terminalForm("getMessageList", session.token);
  // Holds a live token but is enciphered with key B where the platform expects key A, so the key
  // alone makes it fail.
  wrongKey["extend"] = hl::DES3Util::encryptWithKey(session.token + ",20240101120000,5", hl::CipherSettings::keyB());
  kit::Json notCipher = terminalForm("getMessageList", session.token);
  // Not even Base64. The test expects this to read as an expired token, not as a bad request.
  notCipher["extend"] = "not base64!";
  const kit::Json forms[] = {terminalForm("getMessageList", "unknown-token"), terminalForm("getMessageList", expired.token),
                             terminalForm("getMessageList", ""), wrongKey, notCipher};
  for (const kit::Json& form : forms) {
    lastParams = nullptr;
    // Signed after `extend` was replaced, so the request passes the signature check and is refused
    // at the session.
    Answer answer = send(post(terminal(), hl::valueCheck::addSigdic(form)));
    // The refusal lies in the envelope; the HTTP status stays 200, so a client must look at
    // `result`.
    EXPECT_EQ(answer.status, 200);
    ASSERT_TRUE(answer.envelope) << form.dump();
    EXPECT_EQ((*answer.envelope)["result"], -10000) << form.dump();
    EXPECT_TRUE(lastParams.is_null());
  }
  for (const auto& r : platform.received()) EXPECT_EQ(r.outcome, Outcome::ExpiredToken);
}

// A fault stands for its one command until reset; the handler does not run, and an
// expired session still reads as one.
TEST_F(PlatformTest, InjectedFaultsAnswerTheirCommandUntilReset) {
  auto ask = [&](const std::string& token) {
    return send(post(terminal(), hl::valueCheck::addSigdic(terminalForm("getMessageList", token))));
  };
  platform.injectFault(Service::Terminal, "getMessageList", CommandFault::refuse(3, "消息不存在"));
  Answer refused = ask(session.token);
  ASSERT_TRUE(refused.envelope) << refused.body;
  EXPECT_EQ((*refused.envelope)["ret"], 3);
  EXPECT_EQ((*refused.envelope)["msg"], "消息不存在");
  EXPECT_TRUE(lastParams.is_null());
  // The fault is still set, yet the session is checked first, so -10000 wins over `ret` 3.
  Answer expired = ask("unknown-token");
  ASSERT_TRUE(expired.envelope);
  EXPECT_EQ((*expired.envelope)["result"], -10000);

  // Replaces the earlier refusal of the same command; the two do not add up.
  platform.injectFault(Service::Terminal, "getMessageList", CommandFault::fail());
  Answer failed = ask(session.token);
  EXPECT_EQ(failed.status, 503);
  EXPECT_TRUE(failed.body.empty());
  EXPECT_TRUE(lastParams.is_null());

  platform.reset();
  // The reset that cleared the fault also ended the session, so the old token would answer -10000
  // here.
  session = platform.store().createSession("1001");
  Answer normal = ask(session.token);
  ASSERT_TRUE(normal.envelope) << normal.body;
  EXPECT_EQ((*normal.envelope)["ret"], 0);
}

TEST_F(PlatformTest, PublicCommandsNeedNoSessionButStillASignature) {
  // The empty token belongs to no session, which a public command does not mind. The space in "a
  // b" must survive form encoding, or the signature computed on arrival would differ.
  Answer login = send(post(terminal(), hl::valueCheck::addSigdic(terminalForm("login", "", {{"account", "a b"}}))));
  ASSERT_TRUE(login.envelope);
  EXPECT_EQ((*login.envelope)["result"], 1);
  Answer unsigned_ = send(post(terminal(), terminalForm("login", "")));
  EXPECT_EQ(unsigned_.status, 403);
  // Signature and session are both good, leaving the missing handler as the reason for the 404.
  Answer unknown = send(post(terminal(), hl::valueCheck::addSigdic(terminalForm("noSuchCommand", session.token))));
  EXPECT_EQ(unknown.status, 404);
}

TEST_F(PlatformTest, ClassServerTakesTheTokenFromTheQueryOrForm) {
  platform.registerCommand(Service::ClassServer, "/api/clazz/list", [](const CommandRequest& r) {
    // `session` is read without a check because the default access is `Access::Session`: without a
    // live session the handler is not run.
    return Reply(kit::Json{{"ret", 0}, {"user", r.session->userId}, {"q", r.param("q")}});
  });
  // Unescaped, the ampersand would end `q` at "a" and start another field named "b".
  std::string url = base(platform.ports().classServer) + "/api/clazz/list?q=" + kit::net::escapeFormValue("a&b") +
                    "&token=" + session.imToken;
  // No `sig` is sent and the request still passes, as the class server checks a signature only
  // when there is one. The token is the session's `imToken`, which finds the same session as
  // `token`.
  Answer getAnswer = send(get(url));
  ASSERT_TRUE(getAnswer.envelope) << getAnswer.body;
  EXPECT_EQ(*getAnswer.envelope, (kit::Json{{"ret", 0}, {"user", "1001"}, {"q", "a&b"}}));

  Answer noToken = send(get(base(platform.ports().classServer) + "/api/clazz/list"));
  ASSERT_TRUE(noToken.envelope);
  EXPECT_EQ((*noToken.envelope)["result"], -10000);

  // Signed when the form carries a signature: a wrong one is refused.
  kit::Json form = hl::valueCheck::addSigdic({{"token", session.token}});
  // The token is live, so the 403 can come only from the signature.
  form["sig"] = "BAD";
  EXPECT_EQ(send(post(base(platform.ports().classServer) + "/api/clazz/list", form)).status, 403);
}

TEST_F(PlatformTest, SecondServiceAndContentServer) {
  platform.registerCommand(
      Service::ClassServerSecond, "/api.UserApi/getClazzKaoqinDetail",
      [](const CommandRequest&) { return Reply(kit::Json{{"ret", 0}}); }, publicCommand());
  platform.registerCommand(
      Service::Content, "/articles",
      [](const CommandRequest& r) { return Reply(kit::Json{{"page", r.param("pagenum")}}); },
      publicCommand());
  Answer second = send(get(base(platform.ports().classServerSecond) + "/api.UserApi/getClazzKaoqinDetail"));
  ASSERT_TRUE(second.envelope);
  EXPECT_EQ(*second.envelope, (kit::Json{{"ret", 0}}));
  Answer content = send(get(base(platform.ports().content) + "/articles?pagenum=2&pagesize=10"),
                        /*enciphered=*/false);
  EXPECT_EQ(content.mimeType, "application/json");
  // Compared as exact text: the page is the string "2", since parameters reach a handler as texts.
  EXPECT_EQ(content.body, R"({"page":"2"})");
}

TEST_F(PlatformTest, MultipartFieldsAndFilesAreKeptInOrder) {
  platform.registerCommand(
      Service::ClassServer, "/attachment/upload",
      [](const CommandRequest& r) {
        // `at` throws when no file came, which the platform would answer with status 500 instead
        // of a path.
        return Reply(kit::Json{{"ret", 0}, {"path", "/files/" + r.files.at(0).fileName}});
      },
      publicCommand());
  kit::net::RequestSerializer serializer;
  // The length 4 is given because the data holds a zero byte; built from the literal alone, the
  // string would stop after two bytes.
  auto request = serializer.multipartFormRequest(base(platform.ports().classServer) + "/attachment/upload",
                                                 hl::valueCheck::addSigdic({{"b", "2"}, {"a", "1"}}),
                                                 {{"fileupload", "pic.jpg", "image/jpg", std::string("\xFF\xD8\x00x", 4)}});
  Answer answer = send(request);
  ASSERT_TRUE(answer.envelope) << answer.status;
  EXPECT_EQ((*answer.envelope)["path"], "/files/pic.jpg");
  auto received = platform.received();
  ASSERT_EQ(received.size(), 1u);
  ASSERT_EQ(received[0].form.size(), 3u);
  // "b" was given before "a", yet "a" arrives first: the fields go out sorted by name, with `sig`
  // after both.
  EXPECT_EQ(received[0].form[0].first, "a");
  EXPECT_EQ(received[0].form[2].first, "sig");
  ASSERT_EQ(received[0].files.size(), 1u);
  EXPECT_EQ(received[0].files[0].contentType, "image/jpg");
  EXPECT_EQ(received[0].files[0].data, std::string("\xFF\xD8\x00x", 4));
}

TEST_F(PlatformTest, HeldRequestsWaitUntilReleased) {
  platform.holdRequests([](const ReceivedRequest& r) { return r.command == "getMessageList"; });
  bool done = false;
  auto operation = kit::net::RequestOperation::create(
      post(terminal(), hl::valueCheck::addSigdic(terminalForm("getMessageList", session.token))));
  operation->setCompletionBlock([&](auto&&...) { done = true; }, [&](auto&&...) { done = true; });
  operation->start();
  // Wait for the hold before testing that nothing completes; otherwise the next check could pass
  // merely because the request had not arrived.
  ASSERT_TRUE(platform.waitForHeld(1));
  // The loop keeps turning for 0.2 seconds, so a completion that came too early would be delivered
  // and noticed.
  EXPECT_FALSE(kit::RunLoop::main().runUntil([&] { return done; }, 0.2));
  EXPECT_EQ(platform.received().at(0).outcome, Outcome::Pending);
  platform.releaseHeld(1);
  EXPECT_TRUE(kit::RunLoop::main().runUntil([&] { return done; }, 5.0));
  EXPECT_EQ(platform.heldCount(), 0u);
}

// A release lets the request held longest go on: a test that holds two requests and
// releases one knows which one answers.
TEST_F(PlatformTest, HeldRequestsGoOnOldestFirst) {
  platform.holdRequests([](const ReceivedRequest& r) { return r.command == "getMessageList"; });
  std::vector<bool> done(3, false);
  std::vector<std::shared_ptr<kit::net::RequestOperation>> operations;
  for (std::size_t i = 0; i < done.size(); ++i) {
    auto operation = kit::net::RequestOperation::create(post(
        terminal(), hl::valueCheck::addSigdic(terminalForm("getMessageList", session.token,
                                                           kit::Json{{"page", std::to_string(i)}}))));
    // `i` is captured by value, as the loop variable has moved on by the time an answer arrives.
    operation->setCompletionBlock([&done, i](auto&&...) { done[i] = true; }, [&done, i](auto&&...) { done[i] = true; });
    operation->start();
    operations.push_back(operation);
    // Sending the next request only once this one is held fixes the order of arrival that the
    // releases below rely on.
    ASSERT_TRUE(platform.waitForHeld(i + 1));
  }
  // Stops one short of the end: with three requests, 0 and 1 are released singly and 2 is left for
  // `releaseAllHeld`.
  for (std::size_t i = 0; i + 1 < done.size(); ++i) {
    SCOPED_TRACE(i);
    platform.releaseHeld(1);
    // `std::vector<bool>` hands out a proxy object, so the cast makes the predicate return a plain
    // bool.
    ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return static_cast<bool>(done[i]); }, 10.0));
    // Of three held requests, 3 - 0 - 1 = 2 remain after the first release and 1 after the second.
    EXPECT_EQ(platform.heldCount(), done.size() - i - 1);
    for (std::size_t later = i + 1; later < done.size(); ++later) EXPECT_FALSE(done[later]) << later;
  }
  platform.releaseAllHeld();
  EXPECT_TRUE(kit::RunLoop::main().runUntil([&] { return static_cast<bool>(done.back()); }, 10.0));
  EXPECT_EQ(platform.heldCount(), 0u);
  platform.holdRequests({});
}

TEST(StandinStoreTest, ValuesAreBoundNeverSpliced) {
  StandinStore store;
  ASSERT_TRUE(store.execute("CREATE TABLE t (id TEXT, name TEXT)"));
  for (const char* id : {"1", "2", "1 OR 1=1"}) ASSERT_TRUE(store.execute("INSERT INTO t VALUES (?, ?)", {id, "x"}));
  // Spliced into the statement, this id would read `WHERE id = 1 OR 1=1` and change all three
  // rows. Bound as a value, it matches just the third.
  ASSERT_TRUE(store.execute("UPDATE t SET name = ? WHERE id = ?", {"changed", "1 OR 1=1"}));
  auto rows = store.query("SELECT id, name FROM t ORDER BY rowid");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0]["name"], "x");
  EXPECT_EQ(rows[1]["name"], "x");
  EXPECT_EQ(rows[2]["name"], "changed");
  // Errors in SQL show in the results, false here and no rows below, rather than as exceptions.
  EXPECT_FALSE(store.execute("NOT SQL"));
  EXPECT_TRUE(store.query("SELECT * FROM missing").empty());
}

TEST(StandinStoreTest, TransactionsKeepOrUndoAllTheirWritesAndNest) {
  StandinStore store;
  ASSERT_TRUE(store.execute("CREATE TABLE t (id TEXT)"));
  // The callback's return value decides: true keeps its writes, false undoes them.
  EXPECT_TRUE(store.transaction([&] {
    store.execute("INSERT INTO t VALUES ('kept')");
    // An inner transaction that fails undoes its own writes only.
    EXPECT_FALSE(store.transaction([&] {
      store.execute("INSERT INTO t VALUES ('inner')");
      return false;
    }));
    return true;
  }));
  EXPECT_FALSE(store.transaction([&] {
    store.execute("INSERT INTO t VALUES ('undone')");
    return false;
  }));
  auto rows = store.query("SELECT id FROM t");
  // "inner" is gone although the transaction around it was kept, and "undone" went with its own.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["id"], "kept");
  // The store is usable afterwards, outside any transaction.
  EXPECT_TRUE(store.execute("INSERT INTO t VALUES ('after')"));
  // "kept" and "after" make two, so the rollback left no transaction open that would swallow later
  // writes.
  EXPECT_EQ(store.query("SELECT id FROM t").size(), 2u);
}

TEST(StandinStoreTest, SessionsAnswerToBothTokensUntilTheyExpire) {
  StandinStore store;
  Session s = store.createSession("7");
  EXPECT_EQ(s.token.size(), 32u);
  EXPECT_NE(s.token, s.imToken);
  EXPECT_EQ(store.sessionForToken(s.token)->userId, "7");
  EXPECT_EQ(store.sessionForToken(s.imToken)->userId, "7");
  EXPECT_FALSE(store.sessionForToken(""));
  // Spliced between quotes, this text would turn the lookup into a condition that holds for any
  // row; as a bound value it is just an unknown token.
  EXPECT_FALSE(store.sessionForToken("' OR ''='"));
  // Expiring by one token ends the session itself, so the other token stops working too.
  store.expireSession(s.imToken);
  EXPECT_FALSE(store.sessionForToken(s.token));
  // A negative lifetime puts the expiry in the past, giving a session that is dead from the start
  // without any waiting.
  Session shortLived = store.createSession("8", -1);
  EXPECT_FALSE(store.sessionForToken(shortLived.token));
}

}  // namespace
}  // namespace standin
