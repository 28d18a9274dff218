// The IM library's facade against the stand-in: login answers, the fields a login
// sends, logout, the server clock, the connect events and listeners, two users on
// one device, and a login whose session then connects through the stand-in's front
// and a real broker.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <thread>

#include "im/HOZUtil.h"
#include "im/net/NetTestSupport.h"
#include "kit/foundation/Paths.h"
#include "kit/net/Reachability.h"
#include "platform/DES3Util.h"
#include "standin/Broker.h"
#include "standin/TestBroker.h"
#include "tests/ImHttpTestSupport.h"

namespace hl {
namespace {

using im::QuvImKit;
using im::TGSession;

// Results of login and logout completions, with the thread they came on.
struct KitResults {
  // Codes are kept in order of arrival, so comparing the whole list also shows a completion that
  // came twice.
  std::vector<std::int32_t> codes;
  // Stays false once a single completion has come on another thread.
  bool onMain = true;
  // The returned block holds a pointer to this object, which therefore has to outlive the
  // completion.
  QuvImKit::ResultBlock block() {
    return [this](std::int32_t code) {
      onMain = onMain && kit::RunLoop::main().isLoopThread();
      codes.push_back(code);
    };
  }
};

// Keeps the codes of both events in order. The thread is checked for connects only.
class KitConnectRecorder : public im::WexImKitConnectDelegate {
 public:
  void didConnect(std::int32_t code) override {
    onMain = onMain && kit::RunLoop::main().isLoopThread();
    connects.push_back(code);
  }
  void didDisConnect(std::int32_t code) override { disconnects.push_back(code); }
  std::vector<std::int32_t> connects;
  std::vector<std::int32_t> disconnects;
  bool onMain = true;
};

// Counts received messages only, so a sent message that was announced as received would show up as
// an extra count.
class KitListenerRecorder : public im::WexImKitDelegate {
 public:
  void recevieMessage(const im::QuvMessagePtr&) override { ++received; }
  int received = 0;
};

class ImKitTest : public testing::ImHttpTest {
 protected:
  // The base set-up resets the kit, so the address can only be given after it. Requests that this
  // may have started are then finished and forgotten, and each test counts the service's requests
  // from zero.
  void SetUp() override {
    ImHttpTest::SetUp();
    kit().setHttpServerAddress(service.address());
    settle();
    service.clearReceived();
  }

  // Runs one login to its end: the completion, then the work that follows it, then the database
  // queue, so that a store opened by the login can be checked at once. Returns the first code, or
  // -99 when no completion came within the time limit.
  std::int32_t loginAndWait(const std::string& account, const std::string& password,
                            std::optional<std::string> token = std::nullopt, bool badge = false) {
    KitResults results;
    kit().login(account, password, token, badge, results.block());
    EXPECT_TRUE(until([&] { return !results.codes.empty(); }));
    settle();
    EXPECT_TRUE(results.onMain);
    im::MTDatabase::databaseQueue()->waitIdle();
    return results.codes.empty() ? -99 : results.codes[0];
  }
  // Works like loginAndWait but does not wait for the database queue; a test that goes on to look
  // at a store's file waits for that itself.
  std::int32_t logoutAndWait() {
    KitResults results;
    kit().logout(results.block());
    EXPECT_TRUE(until([&] { return !results.codes.empty(); }));
    settle();
    return results.codes.empty() ? -99 : results.codes[0];
  }
  // Reads the session on its own network queue, so the value is not read in the middle of that
  // queue's work.
  static std::optional<std::string> sessionUser() {
    std::optional<std::string> user;
    TGSession::networkDispatchQueue()->sync([&] { user = TGSession::instance()->userId(); });
    return user;
  }
  static std::optional<std::string> sessionKey() {
    std::optional<std::string> key;
    TGSession::networkDispatchQueue()->sync([&] { key = TGSession::instance()->sessionId(); });
    return key;
  }
  // An empty path means that no store is open.
  static std::string storePath() {
    auto store = im::MTDatabase::instance();
    return store ? store->databasePath() : "";
  }
  static std::string documentsFile(const std::string& name) { return kit::paths::join(kit::paths::documents(), name); }

  // A platform user and the IM account and password the chat derives for it.
  struct ChatUser {
    std::string userId;
    std::string account;
    std::string password;
  };
  // Creates the platform user, then derives the IM side from its id: id 7 gives the account
  // 1062_7, and the password is that account encrypted. The platform password plays no part in it.
  ChatUser chatUser(const std::string& platformAccount) {
    ChatUser user;
    user.userId =
        standin::directory::createUser(store, platformAccount, "secret", standin::directory::kParentType, "P")
            .value_or("");
    user.account = "1062_" + user.userId;
    user.password = DES3Util::encrypt(user.account);
    return user;
  }
};

// --- Login answers --------------------------------------------------------------------------

TEST_F(ImKitTest, LoginAnswers) {
  // One row holds the second login's answer and the state the kit, the session and the store must
  // show after it.
  struct Case {
    const char* name;
    standin::ImHttpAnswer answer;
    std::int32_t code;
    std::int32_t userid;       // after the answer (1 = unchanged from the previous 1)
    std::string prefix;
    std::string userIdf;
    std::string store;         // "" no store
    std::optional<std::string> sessionUser;
  };
  const kit::Json accepted{{"result", 0}, {"userid", 1234}, {"identification", "ab1234"}, {"sessionid", "k1"},
                           {"prefix", "ab"}};
  // Copies the accepted answer with one key replaced, or removed when the value is the discarded
  // marker.
  auto with = [&accepted](const char* key, kit::Json value) {
    kit::Json answer = accepted;
    if (value.is_discarded()) answer.erase(key);
    else answer[key] = std::move(value);
    return jsonAnswer(answer);
  };
  // A marker for removing a key. It has to differ from nullptr, which puts a JSON null into the
  // answer and is a case of its own.
  const kit::Json gone = kit::Json(kit::Json::value_t::discarded);
  // The prefix is cut from the identification only if it is text and the identification starts
  // with it: ab1234 with ab gives 1234, while the number 12 counts as no prefix. Numbers may come
  // as text, so 77x gives user 77 and its store RIZERU77.db, and a result of "3" is code 3. A
  // result that is absent or null, or an answer that is no object, gives -1.
  const Case cases[] = {
      {"prefix ab", jsonAnswer(accepted), 0, 1234, "ab", "1234", "RIZERU1234.db", "ab1234"},
      {"no prefix to cut", with("identification", "1234"), 0, 1234, "ab", "1234", "RIZERU1234.db", "1234"},
      {"no prefix", with("prefix", gone), 0, 1234, "", "ab1234", "RIZERU1234.db", "ab1234"},
      {"a numeric prefix", with("prefix", 12), 0, 1234, "", "ab1234", "RIZERU1234.db", "ab1234"},
      {"user id as text", with("userid", "77x"), 0, 77, "ab", "1234", "RIZERU77.db", "ab1234"},
      {"result as text 3", jsonAnswer({{"result", "3"}, {"userid", 99}}), 3, 1, "", "", "", std::nullopt},
      {"no result", with("result", gone), -1, 1, "", "", "", std::nullopt},
      {"a null result", with("result", nullptr), -1, 1, "", "", "", std::nullopt},
      {"an array", jsonAnswer(kit::Json::array({0})), -1, 1, "", "", "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row starts from a new kit, an empty session and no open store; what the row before left
    // could otherwise satisfy this row's checks. The server address is set again after the reset.
    im::quvimkit_testing::reset();
    TGSession::instance()->setUserId(std::nullopt);
    TGSession::instance()->setSessionId(std::nullopt);
    im::MTDatabase::destroy();
    kit().setHttpServerAddress(service.address());
    // A previous user 1 (unchanged by refusals).
    service.scriptAnswers("/ClientAPI/checkuserpwd",
                          {jsonAnswer({{"result", 0}, {"userid", 1}, {"identification", ""}, {"sessionid", ""}}),
                           c.answer});
    // Takes the first scripted answer and leaves user 1 in the kit, which makes it visible whether
    // a refusal changes the user.
    ASSERT_EQ(loginAndWait("a", "p"), 0);
    // Closes the store that user 1 opened and clears the session user, so that after a refusal an
    // empty path and no user prove that nothing was started.
    im::MTDatabase::destroy();
    TGSession::instance()->setUserId(std::nullopt);
    im::quvimkit_testing::setDeviceTime(nullptr);
    EXPECT_EQ(loginAndWait("a", "p"), c.code);
    EXPECT_EQ(kit().userid(), c.userid);
    // The prefix, the cut identification and the session key are compared for accepted logins
    // only.
    if (c.code == 0) {
      EXPECT_EQ(kit().prefix(), c.prefix);
      EXPECT_EQ(kit().userIdf(), c.userIdf);
      EXPECT_EQ(sessionKey(), "k1");
    }
    EXPECT_EQ(storePath(), c.store.empty() ? "" : documentsFile(c.store));
    EXPECT_EQ(sessionUser(), c.sessionUser);
  }
}

TEST_F(ImKitTest, AnEmptyAccountOrPasswordSendsNothingAndAnswersLaterOnMain) {
  for (auto [account, password] : {std::pair{"a", ""}, {"", "p"}}) {
    KitResults results;
    kit().login(account, password, std::nullopt, false, results.block());
    EXPECT_TRUE(results.codes.empty());  // never before the call returned
    // No transfer was started either, so the -1 comes from the kit itself and not from the
    // service.
    EXPECT_EQ(kit::net::TransferEngine::shared().activeTransfers(), 0u);
    ASSERT_TRUE(until([&] { return !results.codes.empty(); }));
    EXPECT_EQ(results.codes, std::vector<std::int32_t>{-1});
    EXPECT_TRUE(results.onMain);
  }
  // A login without a completion block must be accepted as well.
  kit().login("", "", std::nullopt, false, nullptr);
  settle();
  EXPECT_TRUE(service.received().empty());
  // A login turned down this way does not leave its account in the kit.
  EXPECT_FALSE(kit().account());
}

TEST_F(ImKitTest, TheFieldsALoginSends) {
  // Both logins are refused, so no session starts while their fields are compared; 9 also shows
  // that the service's code is passed on as it is.
  service.setRefusalCode(9);
  EXPECT_EQ(loginAndWait("1062_ABC", "pw", std::nullopt, false), 9);
  // The same account in lower case, now with a device token and a badge.
  EXPECT_EQ(loginAndWait("1062_abc", "pw", std::string("tok"), true), 9);
  auto logins = receivedAt("/ClientAPI/checkuserpwd");
  ASSERT_EQ(logins.size(), 2u);
  std::vector<std::string> keys;
  for (const auto& [key, value] : logins[0].form) keys.push_back(key);
  // The full list is compared, so an added field fails the test as much as a lost one.
  EXPECT_EQ(keys, (std::vector<std::string>{"account", "deviceno", "devicetoken", "devicetype", "nobadge", "userpwd"}));
  EXPECT_EQ(logins[0].field("account"), "1062_ABC");
  // The digest is made with the account in lower case, so 1062_ABC and 1062_abc send the same one.
  EXPECT_EQ(logins[0].field("userpwd"), logins[1].field("userpwd"));
  EXPECT_EQ(logins[0].field("userpwd"), im::HOZUtil::makePwd(im::QuvMD5Hex("pw"), "1062_abc"));
  EXPECT_EQ(logins[0].field("devicetoken"), "");
  // The field is the opposite of the badge argument: false sends 1, true sends 0.
  EXPECT_EQ(logins[0].field("nobadge"), "1");
  EXPECT_EQ(logins[1].field("devicetoken"), "tok");
  EXPECT_EQ(logins[1].field("nobadge"), "0");
  EXPECT_EQ(logins[0].field("devicetype"), "0");
  const std::string device = logins[0].field("deviceno").value_or("");
  // The device number has the form of a UUID in upper case, 36 characters with its hyphens, and
  // stays the same from one login to the next.
  EXPECT_EQ(device.size(), 36u);
  EXPECT_EQ(device, logins[1].field("deviceno"));
  for (char c : device) EXPECT_TRUE(c == '-' || std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F'));

  // The repeated login after the broker's code 5 sends the same digest, and the log
  // carries neither the digest nor the device token.
  service.clearReceived();
  // The kit repeats its latest login, the one with the token and the badge, so the fields are
  // compared with logins[1].
  kit().actionMessage(im::ActionMessage_DidConnect, std::int32_t{5});
  ASSERT_TRUE(service.waitForReceived(1));
  settle();
  auto repeated = receivedAt("/ClientAPI/checkuserpwd");
  ASSERT_EQ(repeated.size(), 1u);
  EXPECT_EQ(repeated[0].field("userpwd"), logins[1].field("userpwd"));
  EXPECT_EQ(repeated[0].field("devicetoken"), "tok");
  EXPECT_EQ(repeated[0].field("nobadge"), "0");
  // Log lines may still be on their way to the file, so they are written out before it is read.
  im::quvlog_testing::flush();
  std::ifstream log(documentsFile("application-0.log"));
  const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  // Shows that request parameters were logged at all; without this the two searches below would
  // also pass on an empty log.
  EXPECT_NE(text.find("parm:"), std::string::npos);
  EXPECT_EQ(text.find(*logins[0].field("userpwd")), std::string::npos);
  // The quotes are part of the search because the bare letters also occur in the field name
  // devicetoken.
  EXPECT_EQ(text.find("\"tok\""), std::string::npos);
}

// --- Logout ---------------------------------------------------------------------------------

TEST_F(ImKitTest, LogoutWhileLoggedOutSendsNothing) {
  // With nobody logged in the completion still comes, with code 0.
  EXPECT_EQ(logoutAndWait(), 0);
  EXPECT_TRUE(service.received().empty());
}

TEST_F(ImKitTest, LogoutWithTheServerUnreachableEndsLocallyAfterThreeAttempts) {
  service.scriptAnswers("/ClientAPI/checkuserpwd",
                        {jsonAnswer({{"result", 0}, {"userid", 5}, {"identification", "t5"}, {"sessionid", "s"}})});
  ASSERT_EQ(loginAndWait("a", "p"), 0);
  // Changed only after the login, which needed the service; from here on each attempt is refused.
  kit().setHttpServerAddress(refusingAddress);
  KitResults results;
  kit().logout(results.block());
  // The first attempt is made at once and the next ones after a pause of 1 s on the manual clock.
  // After each of the first two the completion must still be open and user 5 still logged in; the
  // second advance sets off the third and last attempt.
  for (int pause = 0; pause < 2; ++pause) {
    settle();
    EXPECT_TRUE(results.codes.empty());
    EXPECT_EQ(kit().userid(), 5);
    kit::RunLoop::main().advance(1.0);
  }
  ASSERT_TRUE(until([&] { return !results.codes.empty(); }));
  // The user is logged out even though no server answered, so the code is 0.
  EXPECT_EQ(results.codes, std::vector<std::int32_t>{0});
  EXPECT_TRUE(results.onMain);
  EXPECT_EQ(kit().userid(), 0);
  // Starts as true so that only the value read on the network queue can make the check pass.
  bool wantsConnection = true;
  TGSession::networkDispatchQueue()->sync([&] { wantsConnection = TGSession::instance()->needsConnection(); });
  EXPECT_FALSE(wantsConnection);
}

TEST_F(ImKitTest, LogoutDuringAnUploadCancelsItWithoutAFinish) {
  service.scriptAnswers("/ClientAPI/checkuserpwd",
                        {jsonAnswer({{"result", 0}, {"userid", 6}, {"identification", "t6"}, {"sessionid", "s"}})});
  ASSERT_EQ(loginAndWait("a", "p"), 0);
  // Holding starts after the login, which would otherwise wait in the service itself.
  service.holdRequests(true);
  std::atomic<int> finishes{0};
  kit().requestUpload(11, std::string("p.jpg"), "jpeg", nullptr,
                      [&](const std::optional<std::string>&) { ++finishes; });
  ASSERT_TRUE(service.waitForHeld(1));
  // The upload is entered on the send-file queue, so that queue is emptied before counting.
  QuvImKit::sendFileDispatchQueue()->waitIdle();
  EXPECT_EQ(kit().pendingUploads(), 1u);
  // New requests pass again while the upload stays held, so the logout can be answered before it.
  service.holdRequests(false);
  EXPECT_EQ(logoutAndWait(), 0);
  EXPECT_EQ(kit().pendingUploads(), 0u);
  // The upload's answer now arrives after the cancel; it must not reach the finish block.
  service.releaseHeld();
  settle();
  // Moves the clock on by a second, so that an attempt put off by a pause would run and be
  // noticed.
  kit::RunLoop::main().advance(1.0);
  settle();
  EXPECT_EQ(finishes, 0);
  EXPECT_EQ(receivedAt("/ClientAPI/cancellationuserinfo")[0].field("userid"), "6");
}

// --- The server clock -----------------------------------------------------------------------

TEST_F(ImKitTest, TheClockIsTakenOnlyFromAPromptPositiveAnswer) {
  // The device clock is moved by the answers below, which the service calls while it handles a
  // request; hence the atomic.
  std::atomic<std::int64_t> device{1'000'000};
  im::quvimkit_testing::setDeviceTime([&device] { return device.load(); });
  auto session = TGSession::instance();
  session->setTimeDifference(0);
  // Asks once with the given server answer and returns the difference the session holds
  // afterwards, which is the old one if the answer was not taken.
  auto ask = [&](std::function<std::int64_t()> answer) {
    service.setClockAnswer(std::move(answer));
    kit().requestTimeDifference();
    settle();
    return session->timeDifference();
  };
  // Answered 2 s after asking, the device 100 s behind the server.
  EXPECT_EQ(ask([&] { return (device += 2) + 100; }), 100);
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  // The standard time is built on the real system clock and not on the device time set above; the
  // 2 s allow for the time between the two readings.
  EXPECT_NEAR(kit().getStandardTime(), now + 100, 2);
  EXPECT_EQ(ask([&] { return (device += 60) + 500; }), 100);  // 60 s late
  EXPECT_EQ(ask([&] { return (device += 59) + 300; }), 300);  // 59 s is still in time
  // A server time of 0 is no time, so the difference of 300 stays.
  EXPECT_EQ(ask([] { return 0; }), 300);
  // 310 is only 10 away from the 300 held and is ignored; 289 on the next line is 11 away and is
  // taken.
  EXPECT_EQ(ask([&] { return device + 310; }), 300);  // a change of 10 s or less
  EXPECT_EQ(ask([&] { return device + 289; }), 289);
  session->setTimeDifference(0);
  // The answers capture this test's locals by reference, so the service must let go of them before
  // the test returns.
  service.setClockAnswer(nullptr);
}

// --- Connect events and listeners -----------------------------------------------------------

TEST_F(ImKitTest, ConnectCodesReachTheDelegateOnMainAndCodeFiveLogsInAgainOnce) {
  auto delegate = std::make_shared<KitConnectRecorder>();
  kit().connectHost("127.0.0.1", 1, delegate);
  // Codes 0 to 4 go straight to the delegate, refusals included; only 5 is treated differently.
  for (std::int32_t code = 0; code <= 4; ++code) kit().actionMessage(im::ActionMessage_DidConnect, code);
  kit().actionMessage(im::ActionMessage_DidDisConnect, std::int32_t{7});
  ASSERT_TRUE(until([&] { return delegate->connects.size() == 5 && delegate->disconnects.size() == 1; }));
  EXPECT_EQ(delegate->connects, (std::vector<std::int32_t>{0, 1, 2, 3, 4}));
  EXPECT_EQ(delegate->disconnects, std::vector<std::int32_t>{7});
  EXPECT_TRUE(delegate->onMain);

  // Code 5 before any login: no login to repeat, and nothing for the delegate.
  kit().actionMessage(im::ActionMessage_DidConnect, std::int32_t{5});
  settle();
  EXPECT_TRUE(service.received().empty());

  service.setRefusalCode(2);
  // A refused login is enough for code 5 to have something to repeat.
  ASSERT_EQ(loginAndWait("a", "p"), 2);
  service.clearReceived();
  kit().actionMessage(im::ActionMessage_DidConnect, std::int32_t{5});
  ASSERT_TRUE(service.waitForReceived(1));
  settle();
  // Exactly one login went out, and the next line shows that the delegate was not told of this
  // first 5.
  EXPECT_EQ(receivedPaths(), std::vector<std::string>{"/ClientAPI/checkuserpwd"});
  EXPECT_EQ(delegate->connects.size(), 5u);
  // A second refusal after that re-login reaches the delegate and logs in no more.
  kit().actionMessage(im::ActionMessage_DidConnect, std::int32_t{5});
  ASSERT_TRUE(until([&] { return delegate->connects.size() == 6; }));
  settle();
  EXPECT_EQ(delegate->connects.back(), 5);
  EXPECT_EQ(service.received().size(), 1u);
  // A connection that succeeds ends that state: the next 5 logs in again.
  kit().actionMessage(im::ActionMessage_DidConnect, std::int32_t{0});
  kit().actionMessage(im::ActionMessage_DidConnect, std::int32_t{5});
  // The count runs since clearReceived, so 2 means the earlier repeated login and this new one.
  ASSERT_TRUE(service.waitForReceived(2));
  settle();

  // Unknown actions change nothing; a delegate that is gone is not called.
  kit().actionMessage("ActionMessage_Whatever", std::int32_t{0});
  std::weak_ptr<KitConnectRecorder> weak = delegate;
  const std::size_t seen = delegate->connects.size();
  settle();
  EXPECT_EQ(delegate->connects.size(), seen);
  delegate.reset();
  // Expires only because the kit holds the delegate weakly; a connect event after this must pass
  // without a call.
  EXPECT_TRUE(weak.expired());
  kit().actionMessage(im::ActionMessage_DidConnect, std::int32_t{1});
  settle();
}

TEST_F(ImKitTest, ListenersAreHeldWeaklyAndCalledOnce) {
  auto kept = std::make_shared<KitListenerRecorder>();
  auto dropped = std::make_shared<KitListenerRecorder>();
  kit().addMessageListener(kept);
  // Adding a listener a second time must not make it hear a message twice.
  kit().addMessageListener(kept);
  kit().addMessageListener(dropped);
  std::weak_ptr<KitListenerRecorder> weak = dropped;
  dropped.reset();
  EXPECT_TRUE(weak.expired());
  auto message = std::make_shared<im::QuvMessageText>();
  kit().announceReceivedMessage(message);
  // A sent message does not reach recevieMessage, so the count below is 1 and not 2.
  kit().announceSentMessage(message);
  // Listeners are called from the main run loop, so they have heard nothing for certain until it
  // is drained.
  kit::RunLoop::main().drain();
  EXPECT_EQ(kept->received, 1);
  kit().removeMessageListener(kept);
  kit().announceReceivedMessage(message);
  kit::RunLoop::main().drain();
  EXPECT_EQ(kept->received, 1);
}

TEST_F(ImKitTest, ConnectHostBeforeALoginConnectsNothing) {
  // With the network reported as reachable, the missing login is what keeps the session from
  // connecting.
  kit::net::Reachability::setForcedStatus(kit::net::Reachability::Status::ReachableViaWiFi);
  auto session = TGSession::instance();
  session->forceUpdateReachability();
  im::testing::LoopbackListener broker;
  auto delegate = std::make_shared<KitConnectRecorder>();
  kit().connectHost("127.0.0.1", broker.port(), delegate);
  // Four seconds of the manual clock give the session's timers the chance to connect; after each
  // one the network queue finishes what the beat started.
  for (int beat = 0; beat < 4; ++beat) {
    kit::RunLoop::main().advance(1.0);
    TGSession::networkDispatchQueue()->waitIdle();
  }
  bool hasClient = true;
  TGSession::networkDispatchQueue()->sync([&] {
    hasClient = session->mqttClient() != nullptr;
    // The port was taken over even though no connection was made.
    EXPECT_EQ(session->port(), broker.port());
  });
  EXPECT_FALSE(hasClient);
  // No connection is waiting at the listener, so nothing reached it on the socket level either.
  EXPECT_EQ(broker.accept(0), -1);
  // The forced status is shared by the whole process and would carry over into later tests.
  kit::net::Reachability::setForcedStatus(std::nullopt);
}

// --- Against the stand-in's own login -----------------------------------------------------------

TEST_F(ImKitTest, TheStandinAcceptsTheChatsDerivedPasswordOnly) {
  const ChatUser user = chatUser("13900000101");
  struct Case {
    std::string account;
    std::string password;
    std::int32_t code;
  };
  // A known account with a wrong password gives 2. An unknown account gives 1 even with the
  // password derived from it, and so does the bare user id without 1062_. The accepted login comes
  // last because the checks after the loop look at its state.
  for (const Case& c : {Case{user.account, "wrong", 2}, Case{"1062_999999", DES3Util::encrypt("1062_999999"), 1},
                        Case{user.userId, DES3Util::encrypt(user.userId), 1}, Case{user.account, user.password, 0}}) {
    SCOPED_TRACE(c.account);
    EXPECT_EQ(loginAndWait(c.account, c.password), c.code);
  }
  EXPECT_EQ(kit().userid(), std::stoi(user.userId));
  // The session user is t and the account; the kit's own identification comes without the t.
  EXPECT_EQ(kit().userIdf(), user.account);
  EXPECT_EQ(sessionUser(), "t" + user.account);
  auto login = front.loginFor("t" + user.account);
  ASSERT_TRUE(login);
  // The kit must use the very session the front made, since the front knows the user by it.
  EXPECT_EQ(sessionKey(), login->sessionId);

  // The logout ends the IM login at the front.
  EXPECT_EQ(logoutAndWait(), 0);
  EXPECT_FALSE(front.loginFor("t" + user.account));
}

TEST_F(ImKitTest, ALoginAskedForDuringALogoutGoesOutAfterItsAnswerAndStays) {
  const ChatUser user = chatUser("13900000104");
  ASSERT_EQ(loginAndWait(user.account, user.password), 0);
  service.clearReceived();
  // From here the logout is kept in the service without an answer, which leaves it in flight when
  // the login is asked for.
  service.holdRequests(true);
  KitResults out;
  kit().logout(out.block());
  ASSERT_TRUE(service.waitForHeld(1));
  // Switched off so that a login sent too early would be received and counted at once, and not
  // hide behind the hold.
  service.holdRequests(false);
  KitResults in;
  kit().login(user.account, user.password, std::nullopt, false, in.block());
  // The login waits for the logout's answer: the service sees only the logout.
  EXPECT_FALSE(service.waitForReceived(2, 0.5));
  service.releaseHeld();
  // Both completions must come: the logout's is not lost because a login followed.
  ASSERT_TRUE(until([&] { return !out.codes.empty() && !in.codes.empty(); }));
  settle();
  im::MTDatabase::databaseQueue()->waitIdle();
  EXPECT_EQ(in.codes, std::vector<std::int32_t>{0});
  const auto paths = service.received();
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(paths[0].path, "/ClientAPI/cancellationuserinfo");
  EXPECT_EQ(paths[1].path, "/ClientAPI/checkuserpwd");
  // Logged in with the newer login's session, which the front still holds.
  EXPECT_EQ(kit().userid(), std::stoi(user.userId));
  EXPECT_EQ(sessionUser(), "t" + user.account);
  auto login = front.loginFor("t" + user.account);
  ASSERT_TRUE(login);
  EXPECT_EQ(sessionKey(), login->sessionId);
}

TEST_F(ImKitTest, ALoginWhoseAnswerALogoutOvertookStartsNothing) {
  const ChatUser user = chatUser("13900000105");
  service.holdRequests(true);
  KitResults in;
  // The service holds the login's request, so the kit logs out while the answer is still open.
  kit().login(user.account, user.password, std::nullopt, false, in.block());
  ASSERT_TRUE(service.waitForHeld(1));
  service.holdRequests(false);
  kit().logout(nullptr);  // logged out before the answer
  service.releaseHeld();
  ASSERT_TRUE(until([&] { return !in.codes.empty(); }));
  settle();
  // The login's completion still comes, as a failure, although the service accepted the login.
  EXPECT_EQ(in.codes, std::vector<std::int32_t>{-1});
  EXPECT_EQ(kit().userid(), 0);
  // The session was not started with the answered login (the front made it).
  auto made = front.loginFor("t" + user.account);
  ASSERT_TRUE(made);
  // The front does hold a login, so this compares with a real session id and not with nothing.
  EXPECT_NE(sessionKey(), made->sessionId);
  bool connecting = true;
  TGSession::networkDispatchQueue()->sync([&] { connecting = TGSession::instance()->needsConnection(); });
  EXPECT_FALSE(connecting);
}

TEST_F(ImKitTest, TheStandinsLogoutLeavesALoginThatArrivedAfterIt) {
  const ChatUser user = chatUser("13900000106");
  ASSERT_EQ(loginAndWait(user.account, user.password), 0);
  // A logout held in the service while a newer login of the same user is made and answered.
  service.holdRequests(true);
  // Sent with a client of its own because the kit would make the next login wait for its logout's
  // answer. Post blocks until the service replies, hence the thread.
  std::thread logout([this, &user] {
    httplib::Client client(url(""));
    client.Post("/ClientAPI/cancellationuserinfo", "userid=" + user.userId, "application/x-www-form-urlencoded");
  });
  ASSERT_TRUE(service.waitForHeld(1));
  service.holdRequests(false);
  ASSERT_EQ(loginAndWait(user.account, user.password), 0);
  auto newer = front.loginFor("t" + user.account);
  ASSERT_TRUE(newer);
  service.releaseHeld();
  // Joined only after the held request was released; before that the thread would wait for a reply
  // that cannot come.
  logout.join();
  auto after = front.loginFor("t" + user.account);
  ASSERT_TRUE(after);
  // The held logout arrived before the newer login, so handling it late must not end that login.
  EXPECT_EQ(after->sessionId, newer->sessionId);
  // A logout that arrives after the login ends it.
  EXPECT_EQ(logoutAndWait(), 0);
  EXPECT_FALSE(front.loginFor("t" + user.account));
}

TEST_F(ImKitTest, TwoUsersOnOneDeviceEachSeeTheirOwnStore) {
  const ChatUser a = chatUser("13900000102");
  const ChatUser b = chatUser("13900000103");
  auto& manager = im::QuvChatManagerInstance();
  // Returns the number of conversations in the open store, or 999, which no check expects, if no
  // answer came within 20 s. It blocks without running the main run loop, so the list has to be
  // delivered on another thread.
  auto conversationsNow = [&manager] {
    std::promise<std::size_t> count;
    manager.getConversations(20, [&count](const std::vector<im::QuvConversationPtr>& list) {
      count.set_value(list.size());
    });
    auto future = count.get_future();
    return future.wait_for(std::chrono::seconds(20)) == std::future_status::ready ? future.get() : 999;
  };

  ASSERT_EQ(loginAndWait(a.account, a.password), 0);
  auto message = std::make_shared<im::QuvMessageText>(im::kQuvChatSingle, "friend", "hello");
  message->mDirect = 1;
  std::promise<void> stored;
  manager.addMessage(message, [&stored] { stored.set_value(); });
  // Waits until the message is stored, so that the logout cannot come before it.
  stored.get_future().wait();
  ASSERT_EQ(logoutAndWait(), 0);
  im::MTDatabase::databaseQueue()->waitIdle();

  ASSERT_EQ(loginAndWait(b.account, b.password), 0);
  EXPECT_EQ(storePath(), documentsFile("RIZERU" + b.userId + ".db"));
  // A's store was closed for B's (its log written into its file then): from here on
  // nothing of B's touches it.
  im::MTDatabase::databaseQueue()->waitIdle();
  const std::string fileA = documentsFile("RIZERU" + a.userId + ".db");
  // Size and write time are noted while B is logged in and before B reads anything; equal values
  // after B's logout show that A's file was left alone.
  const auto sizeA = std::filesystem::file_size(fileA);
  const auto timeA = std::filesystem::last_write_time(fileA);
  EXPECT_EQ(conversationsNow(), 0u);
  // The same friend exists for B only as an empty conversation, with no last message.
  EXPECT_EQ(manager.getConversation("friend", im::kQuvChatSingle)->lastMid, 0u);
  ASSERT_EQ(logoutAndWait(), 0);
  im::MTDatabase::databaseQueue()->waitIdle();
  EXPECT_EQ(std::filesystem::file_size(fileA), sizeA);
  EXPECT_EQ(std::filesystem::last_write_time(fileA), timeA);

  ASSERT_EQ(loginAndWait(a.account, a.password), 0);
  EXPECT_EQ(conversationsNow(), 1u);
  // A's conversation is back from the file, ending with the message stored before B logged in.
  EXPECT_EQ(manager.getConversation("friend", im::kQuvChatSingle)->lastMid, message->msgID);
}


TEST_F(ImKitTest, AfterALoginTheSessionConnectsThroughTheFrontAndTheBroker) {
  // The test needs a real broker program and is skipped on a machine without it.
  if (!std::filesystem::exists(standin::Broker::kExecutable)) GTEST_SKIP() << "no mosquitto";
  kit::net::Reachability::setForcedStatus(kit::net::Reachability::Status::ReachableViaWiFi);
  TGSession::instance()->forceUpdateReachability();
  // The front takes a free port and passes connections on to the test broker.
  ASSERT_TRUE(front.start(0, standin::test_support::testBroker().port()));
  const ChatUser user = chatUser("13900000104");
  auto delegate = std::make_shared<KitConnectRecorder>();
  ASSERT_EQ(loginAndWait(user.account, user.password), 0);
  kit().connectHost("127.0.0.1", front.port(), delegate);
  // The limit is in real time because sockets are involved, while the session's timers follow the
  // manual clock. Each round therefore moves that clock by 0.5 s, lets the network queue work, and
  // runs the main loop for up to 0.05 s for the delegate's call.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (delegate->connects.empty() && std::chrono::steady_clock::now() < deadline) {
    kit::RunLoop::main().advance(0.5);
    TGSession::networkDispatchQueue()->waitIdle();
    kit::RunLoop::main().runUntil([&] { return !delegate->connects.empty(); }, 0.05);
  }
  // A single connect with code 0: no refused attempt came before it.
  EXPECT_EQ(delegate->connects, std::vector<std::int32_t>{0});
  // The front counts the connection under the session user, which ties the connection to this
  // login.
  EXPECT_TRUE(until([&] { return front.liveConnections("t" + user.account) == 1; }));
  EXPECT_EQ(logoutAndWait(), 0);
  front.stop();
  kit::net::Reachability::setForcedStatus(std::nullopt);
}

}  // namespace
}  // namespace hl
