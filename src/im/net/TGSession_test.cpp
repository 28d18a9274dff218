/*
 * Drives a session through its public calls while a fake client writes down what it is asked to
 * do, then compares that log, the reported events and the completions with expected lists. No
 * broker takes part: the tests play its answers by calling didConnect(), didDisconnect() and
 * didPublish() themselves. Time passes through advance(), which lets the beats fire, and idle()
 * lets the work already handed to the queues finish before anything is checked. Two tables hold
 * most of the cases, one for connecting and one for the publish queue, and each case gets a new
 * session. Separate tests cover request tokens, server time, the growing wait after refusals, a
 * login during a pending connection and the sequence ids.
 */
#include "im/net/TGSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "im/net/SessionTestFixture.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/net/Reachability.h"
#include "kit/ui/Application.h"

namespace hl::im {
namespace {

using Status = kit::net::Reachability::Status;
using SessionLog = std::vector<std::string>;

// Stands in for libmosquitto: writes what the session asks of it into a shared log.
class SessionFakeClient : public MosquittoClient {
 public:
  // The log and the mutex are held by reference, so they must outlive the client. The constructor
  // writes a line of its own, which is how a case tells a newly made client from one that is used
  // again.
  SessionFakeClient(const std::string& clientId, SessionLog& log, std::mutex& mutex)
      : MosquittoClient(clientId), m_log(log), m_mutex(mutex) {
    note("new " + clientId);
  }
  // The line carries the credentials and address as they stand at the moment of the call, so a
  // case can see which login a connection was made with; a missing user name or password shows as
  // "-". Only the call's result is returned: no CONNACK follows until the test calls didConnect().
  int connect() override {
    note("connect " + username().value_or("-") + "/" + password().value_or("-") + "@" + host().value_or("") + ":" +
         std::to_string(port()));
    return connectCode;
  }
  int reconnect() override {
    note("reconnect");
    return connectCode;
  }
  void disconnect() override { note("disconnect"); }
  // The attempt is logged even when it is refused. A refusal returns 0 and uses up no id, so with
  // topics good, refused, good the results are 1, 0, 2.
  std::uint32_t publishData(std::string_view payload, const std::string& topic, unsigned qos, bool retain) override {
    note("publish " + topic + " " + std::string(payload) + " q" + std::to_string(qos) + (retain ? " retain" : ""));
    if (refusedTopics.count(topic)) return 0;
    return nextMessageId++;
  }

  // The result of connect() and reconnect(); 0 means that the call was taken.
  int connectCode = 0;
  // Counts from 1 in each client, so didPublish(1) acknowledges the first publish the client
  // accepted.
  std::uint32_t nextMessageId = 1;
  std::set<std::string> refusedTopics;

 private:
  // The session calls the client on its own queue while the test reads the log from another
  // thread, hence the lock.
  void note(std::string line) {
    std::lock_guard lock(m_mutex);
    m_log.push_back(std::move(line));
  }
  SessionLog& m_log;
  std::mutex& m_mutex;
};

// The members are public because the tables' steps reach them through a TGSessionTest&. From a
// derived test class, protected members would not be accessible through a reference to the base.
class TGSessionTest : public testing::SessionTestFixture {
 public:
  void SetUp() override {
    SessionTestFixture::SetUp();
    // The factory runs when the session needs a client, not here, so a case can still set
    // connectCode after SetUp(). The clients list keeps each fake alive after the session has
    // dropped it.
    session = TGSession::create([this](const std::string& clientId) {
      auto client = std::make_shared<SessionFakeClient>(clientId, log, mutex);
      client->connectCode = connectCode;
      clients.push_back(client);
      return client;
    });
    session->setUserId("t12");
    session->setSessionId("abcdefgh");
    session->setHost("broker.test");
    session->setPort(2443);
    session->setActionMessageBlock([this](const std::string& name, const TGActionObject& object) {
      std::lock_guard lock(mutex);
      // Only events that carry a code are recorded, as in "ActionMessage_DidConnect 0"; a received
      // publish is passed over.
      if (auto code = std::get_if<std::int32_t>(&object)) events.push_back(name + " " + std::to_string(*code));
    });
  }

  // `count` connect beats of the foreground (1 s).
  void beats(int count) {
    for (int i = 0; i < count; ++i) advance(1.0);
  }
  // Up and acknowledged: first report, go, one beat, CONNACK 0.
  void connected() {
    // The first reachability report has to arrive before the beat, since the session counts as
    // offline until then and would not connect.
    idle();
    session->go();
    beats(1);
    session->didConnect(0);
    idle();
  }
  // Runs the function on the network queue and waits for it, so it must not be called from that
  // queue.
  void onQueue(const std::function<void()>& fn) { TGSession::networkDispatchQueue()->sync(fn); }
  // Empties the log as it reads it. A case that calls this midway leaves only the later lines for
  // the table's final comparison.
  SessionLog takeLog() {
    std::lock_guard lock(mutex);
    SessionLog taken;
    taken.swap(log);
    return taken;
  }
  // The client made last; at least one must have been made, as connected() ensures.
  SessionFakeClient& client() { return *clients.back(); }

  int connectCode = 0;
  std::mutex mutex;
  SessionLog log;
  SessionLog events;
  std::vector<std::shared_ptr<SessionFakeClient>> clients;
};

TEST(TGSessionTokens, StartAtOneAndEqualTheCompletionsFirstArgument) {
  kit::RunLoop::main().reset();
  // The token counter is shared by the whole process, so without this the first token would depend
  // on which tests ran before.
  tgsession_testing::resetRequestTokens();
  auto session = TGSession::create([](const std::string& id) { return std::make_shared<MosquittoClient>(id); });
  std::int32_t reported = 0;
  std::int32_t token = session->performRpc(HOZRequest{"a", "u/m/t13/t12", 0},
                                           [&](std::int32_t t, std::int64_t, const std::optional<TGRPCError>&) { reported = t; });
  EXPECT_EQ(token, 1);
  // Without go() nothing is ever sent, so the request is still waiting here and clear() ends it.
  // Its completion has run by the time clear() returns, which lets the next line read the result
  // without a further wait.
  session->clear();
  EXPECT_EQ(reported, token);
  // An empty request without a completion still draws a token of its own.
  EXPECT_EQ(session->performRpc(HOZRequest{}, nullptr), token + 1);
  session->clear();
  session.reset();
  // Work left on the shared queue finishes before the run loop is reset, so that none of it
  // reaches the next test.
  TGSession::networkDispatchQueue()->waitIdle();
  kit::RunLoop::main().reset();
}

// The line connect() writes for the values given in SetUp().
const char* const kSessionFirstConnect = "connect t12/abcdefgh@broker.test:2443";

// --- The connect beat, as a table -----------------------------------------------------------

struct SessionCase {
  const char* name;
  std::function<void(TGSessionTest&)> steps;
  // Compared with what is left in the log when the steps end, so lines already taken by takeLog()
  // do not belong here.
  SessionLog expected;  // what the client was asked, in order
};

class TGSessionBeatTable : public TGSessionTest {};

TEST_F(TGSessionBeatTable, ConnectBeat) {
  const SessionCase cases[] = {
      {"nothing before the first reachability report",
       [](TGSessionTest& t) {
         t.session->go();
         // Even a direct check makes no client while the session is offline; the single "new t12"
         // expected below comes from the beat after the report.
         t.onQueue([&] { t.session->checkIfNeedToConnect(); });
         EXPECT_TRUE(t.session->isOffline());
         t.idle();  // the report
         EXPECT_FALSE(t.session->isOffline());
         t.beats(1);
       },
       {"new t12", kSessionFirstConnect}},
      {"no CONNACK: ten beats of waiting, reconnect on the eleventh",
       [](TGSessionTest& t) {
         t.idle();
         t.session->go();
         t.beats(1);
         // The first beat made the connection, and these ten only count the wait for its answer.
         // The next one gives up on it and calls reconnect() on the same client.
         t.beats(10);
         EXPECT_EQ(t.takeLog(), (SessionLog{"new t12", kSessionFirstConnect}));
         t.beats(1);
       },
       {"reconnect"}},
      {"no CONNACK in the background: reconnect 55 s after the connect",
       [](TGSessionTest& t) {
         t.idle();
         kit::NotificationCenter::defaultCenter().post(kit::Application::DidEnterBackgroundNotification);
         t.session->go();
         t.idle();
         // In the background a beat takes 5 s: the connect comes at 5 s, ten waiting beats last
         // until 55 s, and the eleventh reconnects at 60 s.
         t.advance(5.0);
         EXPECT_EQ(t.takeLog(), (SessionLog{"new t12", kSessionFirstConnect}));
         t.advance(50.0);
         EXPECT_TRUE(t.takeLog().empty());
         t.advance(5.0);
       },
       {"reconnect"}},
      {"CONNACK 5 switches the session off",
       [](TGSessionTest& t) {
         t.connected();
         t.takeLog();
         t.session->didConnect(5);
         t.idle();
         t.session->didDisconnect(7);  // the broker closes after refusing
         t.idle();
         EXPECT_FALSE(t.session->needsConnection());
         // Fifteen beats are more than the eleven after which an unanswered connection is tried
         // again, so an empty log shows that the session has stopped trying.
         t.beats(15);
         EXPECT_EQ(t.events, (SessionLog{"ActionMessage_DidConnect 0", "ActionMessage_DidConnect 5",
                                  "ActionMessage_DidDisConnect 7"}));
       },
       {}},
      {"CONNACK 3 (server unavailable) keeps the session on: the next beat tries again",
       [](TGSessionTest& t) {
         t.connected();
         t.takeLog();
         t.session->didConnect(3);
         t.idle();
         t.session->didDisconnect(7);
         t.idle();
         EXPECT_TRUE(t.session->needsConnection());
         EXPECT_EQ(t.events, (SessionLog{"ActionMessage_DidConnect 0", "ActionMessage_DidConnect 3",
                                  "ActionMessage_DidDisConnect 7"}));
         // The first wait after this refusal is 1 s, just one beat, so the retry falls on the next
         // one.
         t.beats(1);
       },
       {"reconnect"}},
      {"a lost connection reconnects at the next beat",
       [](TGSessionTest& t) {
         t.connected();
         // Three beats on an accepted connection must leave the client alone.
         t.beats(3);
         EXPECT_EQ(t.takeLog(), (SessionLog{"new t12", kSessionFirstConnect}));
         t.session->didDisconnect(7);
         t.idle();
         t.beats(1);
       },
       {"reconnect"}},
      {"Wi-Fi to cellular reconnects without a disconnect",
       [](TGSessionTest& t) {
         t.connected();
         t.takeLog();
         // No didDisconnect() is played: the change of network alone has to make the session give
         // up the old connection.
         kit::net::Reachability::setForcedStatus(Status::ReachableViaWWAN);
         t.idle();
         EXPECT_EQ(t.session->networkStatus(), 1);
         t.beats(1);
       },
       {"reconnect"}},
      {"no network: nothing until it returns",
       [](TGSessionTest& t) {
         t.connected();
         t.takeLog();
         kit::net::Reachability::setForcedStatus(Status::NotReachable);
         t.idle();
         // Longer than the wait for an unanswered connection, so it also shows that no retry gets
         // through while there is no network.
         t.beats(12);
         EXPECT_TRUE(t.takeLog().empty());
         kit::net::Reachability::setForcedStatus(Status::ReachableViaWiFi);
         t.idle();
         t.beats(1);
       },
       {"reconnect"}},
      {"clear then go: a new client with the user name and password of then",
       [](TGSessionTest& t) {
         // The log is not taken in this case, so the expected list covers the first connection
         // too. The old client's "disconnect" comes from clear(), before the new user is set.
         t.connected();
         t.session->clear();
         t.session->setUserId("t13");
         t.session->setSessionId("ijklmnop");
         t.session->go();
         t.beats(1);
       },
       {"new t12", kSessionFirstConnect, "disconnect", "new t13", "connect t13/ijklmnop@broker.test:2443"}},
      {"reconnect clears the host: the next beat connects afresh",
       [](TGSessionTest& t) {
         t.connected();
         t.takeLog();
         // The client is kept, so no "new" line follows. It gets a full connect() instead of the
         // reconnect() that a lost connection leads to.
         t.session->reconnect();
         t.beats(1);
       },
       {"disconnect", kSessionFirstConnect}},
      {"suspended: the client dropped, nothing until resumed",
       [](TGSessionTest& t) {
         t.connected();
         t.takeLog();
         t.session->suspendNetwork();
         t.beats(3);
         EXPECT_EQ(t.takeLog(), (SessionLog{"disconnect"}));
         t.session->resumeNetwork();
         t.beats(1);
       },
       {"new t12", kSessionFirstConnect}},
      {"the run loop's timers dropped after a logout: the next go beats again, connects and sends",
       [](TGSessionTest& t) {
         t.connected();
         t.session->clear();
         t.takeLog();
         // Drops the beats while the session object lives on. Unless go() sets them up again,
         // neither the connect nor the publish expected below would happen.
         kit::RunLoop::main().reset();
         t.session->go();
         t.beats(1);
         t.session->didConnect(0);
         t.idle();
         t.session->performRpc(HOZRequest{"x", "u/m/t13/t12", 0}, nullptr);
         t.idle();
         t.advance(0.5);
       },
       {"new t12", kSessionFirstConnect, "publish u/m/t13/t12 x q1"}},
      {"CONNACK 5, then a login again with a new session: the next connect carries it",
       [](TGSessionTest& t) {
         t.connected();
         t.takeLog();
         t.session->didConnect(5);
         t.session->didDisconnect(5);
         t.idle();
         t.session->setUserId("t12");
         // The user is the same, so the client is kept; the changed session id calls for
         // connect(), as reconnect() would not show the new password in the log.
         t.session->setSessionId("qrstuvwx");
         t.session->go();
         t.beats(1);
       },
       {"connect t12/qrstuvwx@broker.test:2443"}},
      {"another user: a client of its own",
       [](TGSessionTest& t) {
         t.connected();
         t.takeLog();
         // There is no clear() in between: go() with another user must by itself lead to the old
         // client's disconnect and a client with the new id.
         t.session->setUserId("t13");
         t.session->setSessionId("ijklmnop");
         t.session->go();
         t.beats(1);
       },
       {"disconnect", "new t13", "connect t13/ijklmnop@broker.test:2443"}},
      {"a refused connect call is tried again at every beat",
       [](TGSessionTest& t) {
         // Set before the first beat, because the factory copies the value into the client when it
         // makes it.
         t.connectCode = 14;
         t.idle();
         t.session->go();
         t.beats(2);
       },
       {"new t12", kSessionFirstConnect, "reconnect"}},  // connectToHost kept the host
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The test framework has already called SetUp() once before the body, so each round ends the
    // previous session first and the framework's own TearDown() ends the last. The lists are
    // cleared after that, so nothing the old session wrote while ending counts for the next case.
    TearDown();
    events.clear();
    clients.clear();
    log.clear();
    connectCode = 0;
    SetUp();
    c.steps(*this);
    EXPECT_EQ(takeLog(), c.expected);
  }
}

// --- Server time ------------------------------------------------------------------------

TEST_F(TGSessionTest, ATimeDifferenceIsTakenOnlyBeyondTenSeconds) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // The device's own offset from UTC in seconds, daylight saving time included. The session's
  // offset is expected to be this plus the accepted difference.
  const auto zone = static_cast<std::int32_t>(local.tm_gmtoff);

  // A difference of 5 s is within the tolerance and leaves 0 in place, yet the call still sets the
  // offset, to the zone alone.
  session->setTimeDifference(5);
  EXPECT_EQ(session->timeDifference(), 0);
  EXPECT_EQ(session->timeOffsetFromUTC(), zone);
  session->setTimeDifference(11);
  EXPECT_EQ(session->timeDifference(), 11);
  EXPECT_EQ(session->timeOffsetFromUTC(), 11 + zone);

  session->setTimeDifference(-3600);
  const auto device = static_cast<std::int64_t>(std::time(nullptr));
  const std::int64_t standard = session->GetStandardTime();
  // The two clock readings may fall on either side of a full second, hence the margin of one.
  EXPECT_GE(standard, device - 3600 - 1);
  EXPECT_LE(standard, device - 3600 + 1);
}

TEST_F(TGSessionTest, AfterServerUnavailableTheWaitDoublesUpToAMinuteAndAnAcceptedConnectionResetsIt) {
  connected();
  takeLog();
  // One refusal of the broker: CONNACK 3, then the client's connection ends.
  auto refuse = [this] {
    session->didConnect(3);
    idle();
    session->didDisconnect(7);
    idle();
  };
  // The beats (1 s each) until the session tries again.
  auto beatsToNextTry = [this] {
    // The limit is twice the longest wait expected, so a session that never tries again ends in -1
    // instead of an endless loop.
    for (int beat = 1; beat <= 120; ++beat) {
      advance(1.0);
      SessionLog tried = takeLog();
      if (!tried.empty()) {
        EXPECT_EQ(tried, SessionLog{"reconnect"});
        return beat;
      }
    }
    return -1;
  };
  std::vector<int> waits;
  // The wait starts at 1 s and doubles with each refusal: the sixth gives 32, the seventh would
  // give 64 and is held at 60, and the eighth stays there.
  for (int refusal = 0; refusal < 8; ++refusal) {
    refuse();
    waits.push_back(beatsToNextTry());
  }
  EXPECT_EQ(waits, (std::vector<int>{1, 2, 4, 8, 16, 32, 60, 60}));
  EXPECT_TRUE(session->needsConnection());

  // Accepts the attempt made last. Without the reset the following refusal would again cost 60
  // beats instead of 1.
  session->didConnect(0);
  idle();
  refuse();
  EXPECT_EQ(beatsToNextTry(), 1);
}

// A login again while a connection made with the session id before is under way: the
// broker's refusal of that connection ends nothing and is not told; the next beat
// connects afresh with the new session id, and a refusal of that one is told.
TEST_F(TGSessionTest, ARefusalOfTheSessionBeforeALoginAgainEndsNothing) {
  idle();
  session->go();
  beats(1);
  EXPECT_EQ(takeLog().back(), "connect t12/abcdefgh@broker.test:2443");
  // The connection made with the old session id has not been answered yet, so the refusal played
  // next belongs to that one.
  session->setSessionId("ijklmnop");
  session->go();
  session->didConnect(4);
  idle();
  session->didDisconnect(5);
  idle();
  EXPECT_TRUE(session->needsConnection());
  beats(1);
  // A connect() with the new password, not a reconnect(), which would go on with the old one.
  EXPECT_EQ(takeLog(), SessionLog{"connect t12/ijklmnop@broker.test:2443"});
  session->didConnect(4);
  idle();
  EXPECT_FALSE(session->needsConnection());
  std::lock_guard lock(mutex);
  const std::string told = std::string(ActionMessage_DidConnect) + " ";
  // Counts DidConnect events with any code, and the next line those with code 4. One of each means
  // that the first refusal was not passed on and the second was.
  EXPECT_EQ(std::count_if(events.begin(), events.end(), [&](const std::string& e) { return e.rfind(told, 0) == 0; }), 1);
  EXPECT_EQ(std::count(events.begin(), events.end(), told + "4"), 1);
}

// --- The publish queue, as a table --------------------------------------------------------

struct QueueCase {
  const char* name;
  std::function<void(TGSessionTest&, SessionLog& reports)> steps;
  // What the case reports, given its first token.
  std::function<SessionLog(std::int32_t first)> expected;
};

TEST_F(TGSessionTest, PublishQueue) {
  auto request = [](const std::string& topic, const std::string& data) { return HOZRequest{data, topic, 0}; };
  // Queues a request and returns its token; the completion adds a line such as "ok 7 t0" to the
  // reports. It holds references to the reports and the fixture, so it must have run before either
  // goes away.
  auto perform = [request](TGSessionTest& t, SessionLog& reports, const std::string& topic, const std::string& data) {
    return t.session->performRpc(request(topic, data), [&reports, &t](std::int32_t token, std::int64_t time,
                                                                      const std::optional<TGRPCError>& error) {
      std::lock_guard lock(t.mutex);
      reports.push_back((error ? "fail " : "ok ") + std::to_string(token) + " t" + std::to_string(time));
    });
  };
  // The tokens of a case are counted from its first request.
  static std::int32_t first = 0;
  const QueueCase cases[] = {
      {"two queued offline go out in order and are reported at their PUBACKs",
       [perform](TGSessionTest& t, SessionLog& reports) {
         kit::net::Reachability::setForcedStatus(Status::NotReachable);
         t.idle();
         first = perform(t, reports, "u/m/t13/t12", "one");
         perform(t, reports, "u/m/t13/t12", "two");
         t.session->go();
         t.beats(2);
         EXPECT_EQ(t.takeLog(), SessionLog{});
         kit::net::Reachability::setForcedStatus(Status::ReachableViaWiFi);
         t.idle();
         t.beats(1);
         t.session->didConnect(0);
         t.idle();
         // Both publishes are out without a further advance(): the accepted connection itself sets
         // the queue going, in the order of queuing.
         EXPECT_EQ(t.takeLog(), (SessionLog{"new t12", kSessionFirstConnect, "publish u/m/t13/t12 one q1",
                                     "publish u/m/t13/t12 two q1"}));
         EXPECT_TRUE(reports.empty());
         // The second publish is acknowledged first, so the reports follow the order of the
         // PUBACKs: token f + 1, then f.
         t.session->didPublish(2);
         t.idle();
         t.session->didPublish(1);
         t.idle();
         reports.insert(reports.begin(), "first " + std::to_string(first));
       },
       [](std::int32_t f) { return SessionLog{"first " + std::to_string(f), "ok " + std::to_string(f + 1) + " t0", "ok " + std::to_string(f) + " t0"}; }},
      {"a refused publish fails at once, the others of its beat go out",
       [perform](TGSessionTest& t, SessionLog& reports) {
         t.connected();
         t.client().refusedTopics.insert("u/m/bad/t12");
         first = perform(t, reports, "u/m/t13/t12", "a");
         perform(t, reports, "u/m/bad/t12", "b");
         perform(t, reports, "u/m/t14/t12", "c");
         t.advance(0.5);
         // The refused request got no message id and is not kept as running; the other two hold
         // ids 1 and 2.
         EXPECT_EQ(t.session->runningRequests(), 2u);
       },
       [](std::int32_t f) { return SessionLog{"fail " + std::to_string(f + 1) + " t0"}; }},
      {"an unknown PUBACK marks its id; a later publish under it succeeds in its beat",
       [perform](TGSessionTest& t, SessionLog& reports) {
         t.connected();
         // Nothing has been published yet, so id 1 matches no request and is kept as a mark. The
         // request below then gets id 1, is reported as sent at once and uses up the mark. This
         // covers a PUBACK that is handled before its publish is entered as running.
         t.session->didPublish(1);
         t.idle();
         EXPECT_EQ(t.session->acknowledgmentMarks(), 1u);
         first = perform(t, reports, "u/m/t13/t12", "a");
         t.advance(0.5);
         EXPECT_EQ(t.session->runningRequests(), 0u);
         EXPECT_EQ(t.session->acknowledgmentMarks(), 0u);
       },
       [](std::int32_t f) { return SessionLog{"ok " + std::to_string(f) + " t0"}; }},
      {"a mark of an earlier connection acknowledges nothing",
       [perform](TGSessionTest& t, SessionLog& reports) {
         t.connected();
         // The same client goes on after the reconnect and has published nothing, so the request
         // below gets id 1 as well. It stays running only because the mark did not outlive the
         // connection.
         t.session->didPublish(1);
         t.session->didDisconnect(7);
         t.idle();
         t.beats(1);
         t.session->didConnect(0);
         t.idle();
         first = perform(t, reports, "u/m/t13/t12", "a");
         t.advance(0.5);
         EXPECT_EQ(t.session->runningRequests(), 1u);
       },
       [](std::int32_t) { return SessionLog{}; }},
      {"connected in the foreground, a request is published at once, before any beat",
       [perform](TGSessionTest& t, SessionLog& reports) {
         t.connected();
         first = perform(t, reports, "u/m/t13/t12", "a");
         // No time is advanced here, so the publish cannot come from a beat.
         t.idle();
         EXPECT_EQ(t.session->queuedRequests(), 0u);
         EXPECT_EQ(t.session->runningRequests(), 1u);
         t.session->didPublish(1);
         t.idle();
       },
       [](std::int32_t f) { return SessionLog{"ok " + std::to_string(f) + " t0"}; }},
      {"cancel works once and only while queued",
       [perform](TGSessionTest& t, SessionLog& reports) {
         t.connected();
         first = perform(t, reports, "u/m/t13/t12", "a");
         auto published = perform(t, reports, "u/m/t13/t12", "b");
         t.advance(0.5);  // both out
         // The next one waits in the queue: in the background nothing is published.
         kit::NotificationCenter::defaultCenter().post(kit::Application::DidEnterBackgroundNotification);
         t.idle();
         auto queued = perform(t, reports, "u/m/t13/t12", "c");
         // Of these four calls only the first reports a failure: the second finds the request
         // already gone, the third names one that is already published, and the last token names
         // no queued request.
         t.session->cancelRpc(queued, true);
         t.session->cancelRpc(queued, true);
         t.session->cancelRpc(published, true);
         t.session->cancelRpc(9999, false);
         t.idle();
         t.advance(0.5);
         EXPECT_EQ(t.session->runningRequests(), 2u);
       },
       [](std::int32_t f) { return SessionLog{"fail " + std::to_string(f + 2) + " t0"}; }},
      {"clear fails the running request, then the queued one",
       [perform](TGSessionTest& t, SessionLog& reports) {
         t.connected();
         first = perform(t, reports, "u/m/t13/t12", "running");
         t.advance(0.5);
         perform(t, reports, "u/m/t13/t12", "queued");
         t.idle();
         // Both requests are reported as failed, in the order in which they were made.
         t.session->clear();
       },
       [](std::int32_t f) { return SessionLog{"fail " + std::to_string(f) + " t0", "fail " + std::to_string(f + 1) + " t0"}; }},
      {"requests stay queued in the background",
       [perform](TGSessionTest& t, SessionLog& reports) {
         t.connected();
         kit::NotificationCenter::defaultCenter().post(kit::Application::DidEnterBackgroundNotification);
         t.idle();
         first = perform(t, reports, "u/m/t13/t12", "a");
         // Many send beats long, but below the 60 s after which a waiting request fails, so it
         // must still be queued.
         t.advance(30.0);
         EXPECT_EQ(t.session->queuedRequests(), 1u);
         kit::NotificationCenter::defaultCenter().post(kit::Application::WillEnterForegroundNotification);
         t.idle();
         t.advance(0.5);
         EXPECT_EQ(t.session->queuedRequests(), 0u);
         EXPECT_EQ(t.session->runningRequests(), 1u);
       },
       [](std::int32_t) { return SessionLog{}; }},
      {"a lost acknowledgment fails the request 60 s after its publish; a late PUBACK reports nothing",
       [perform](TGSessionTest& t, SessionLog& reports) {
         t.connected();
         first = perform(t, reports, "u/m/t13/t12", "a");
         t.advance(0.5);  // published
         EXPECT_EQ(t.session->runningRequests(), 1u);
         // 59.5 s have passed since the request was made, just inside the limit; the next second
         // takes it to 60.5 s and the request fails.
         t.advance(59.0);
         EXPECT_EQ(t.session->runningRequests(), 1u);
         EXPECT_TRUE(reports.empty());
         t.advance(1.0);
         EXPECT_EQ(t.session->runningRequests(), 0u);
         // The request is no longer running, so this must not add an "ok" after the failure
         // already reported.
         t.session->didPublish(1);
         t.idle();
       },
       [](std::int32_t f) { return SessionLog{"fail " + std::to_string(f) + " t0"}; }},
      {"a request that cannot go out fails 60 s after it was queued",
       [perform](TGSessionTest& t, SessionLog& reports) {
         kit::net::Reachability::setForcedStatus(Status::NotReachable);
         t.idle();
         t.session->go();
         first = perform(t, reports, "u/m/t13/t12", "a");
         t.idle();
         // The limit counts from the queuing, as no publish ever happens: still queued at 59.5 s,
         // failed by 60.5 s.
         t.advance(59.5);
         EXPECT_EQ(t.session->queuedRequests(), 1u);
         EXPECT_TRUE(reports.empty());
         t.advance(1.0);
         EXPECT_EQ(t.session->queuedRequests(), 0u);
       },
       [](std::int32_t f) { return SessionLog{"fail " + std::to_string(f) + " t0"}; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    clients.clear();
    log.clear();
    SetUp();
    SessionLog reports;
    c.steps(*this, reports);
    idle();
    {
      // The lock ends with this block, before clear() below: clear() waits while completions run,
      // and those take the same mutex, so holding it there would block both sides.
      std::lock_guard lock(mutex);
      EXPECT_EQ(reports, c.expected(first));
    }
    // Some cases leave a request running. Its completion writes to this round's list, so it has to
    // run while the list exists, and only after the comparison, so that its failure is not
    // counted.
    session->clear();  // before `reports` goes
    idle();
  }
}

TEST(TGSessionSeqid, RunsFromOneAndSkips65535) {
  // The counter is shared by the process and other tests may have moved it, so only a lower bound
  // can be checked.
  std::uint16_t first = TGSession::getNextSeqid();
  EXPECT_GE(first, 1);
  std::uint16_t last = first;
  // More steps than a 16-bit number has values, so the counter wraps at least once wherever it
  // started.
  for (int i = 0; i < 70000; ++i) {
    std::uint16_t next = TGSession::getNextSeqid();
    EXPECT_NE(next, 0);
    EXPECT_NE(next, 65535);
    // The step after 65534 is the wrap, where the next id is not the last plus one; the two checks
    // above still rule out 65535 and 0 there.
    if (last != 65534) {
      EXPECT_EQ(next, last + 1);
    }
    last = next;
  }
}

}  // namespace
}  // namespace hl::im
