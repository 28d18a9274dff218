#include "standin/ImFront.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <list>
#include <mutex>
#include <thread>

#include <httplib.h>

#include "im/HOZUtil.h"
#include "im/QuvLog.h"
#include "im/net/MosquittoClient.h"
#include "im/net/NetTestSupport.h"
#include "im/net/TGSession.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/RunLoop.h"
#include "kit/net/Reachability.h"
#include "kit/testing/LogLines.h"
#include "standin/Broker.h"
#include "platform/DES3Util.h"
#include "standin/Directory.h"
#include "standin/ImHttpService.h"
#include "standin/MqttFrames.h"
#include "standin/TestBroker.h"

namespace standin {
namespace {

using hl::im::TGSession;


// What one MQTT session saw.
struct SessionRecord {
  std::mutex mutex;
  std::vector<std::string> events;
  std::vector<std::string> received;
  std::vector<std::string> reports;
  bool has(const std::string& event) {
    std::lock_guard lock(mutex);
    return std::find(events.begin(), events.end(), event) != events.end();
  }
  std::size_t receivedCount() {
    std::lock_guard lock(mutex);
    return received.size();
  }
  std::vector<std::string> receivedCopy() {
    std::lock_guard lock(mutex);
    return received;
  }
  std::optional<std::string> firstStartingWith(const std::string& head) {
    std::lock_guard lock(mutex);
    for (const auto& event : events)
      if (event.rfind(head, 0) == 0) return event;
    return std::nullopt;
  }
};

class ImFrontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::RunLoop::main().setManualClock(true);
    kit::RunLoop::main().reset();
    kit::net::Reachability::setForcedStatus(kit::net::Reachability::Status::ReachableViaWiFi);
    directory::prepare(store);
    ASSERT_TRUE(front.setJournalFolder(test_support::testBroker().folder()));
    ASSERT_TRUE(front.start(0, test_support::testBroker().port()));
  }
  void TearDown() override {
    for (auto& session : sessions) session->clear();
    TGSession::networkDispatchQueue()->waitIdle();
    sessions.clear();
    TGSession::networkDispatchQueue()->waitIdle();
    front.stop();
    kit::net::Reachability::setForcedStatus(std::nullopt);
    kit::RunLoop::main().reset();
  }

  // Sends `texts` from `from` to `to` through `through`, on a raw session of their
  // own with QoS 1, each noted in `sent` (whose size numbers the packets); waits for
  // every acknowledgement and for the session to end at the front.
  void sendTextsAs(ImFront& through, const std::string& from, const std::string& to,
                   const std::vector<std::string>& texts, std::vector<std::string>& sent);

  // A (user `tagA`) sends B (user `tagB`) `count` texts ("<word> 1", …) while B is
  // connected; B reads them without acknowledging any (their packet identifiers in
  // `ids`), and the broker is killed. B's connection stays open (`fb`).
  struct HandedThenBrokerKilled {
    ImLogin a, b;
    std::string toB;
    std::vector<std::string> sent;
    std::vector<std::uint16_t> ids;
    int fb = -1;
  };
  void handToBThenKillTheBroker(const std::string& tagA, const std::string& tagB, const std::string& word,
                                std::uint16_t count, HandedThenBrokerKilled& out);

  // Beats of the manual clock until `condition` holds (the network works meanwhile).
  bool pumpUntil(const std::function<bool()>& condition, double realSeconds = 30) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
      kit::RunLoop::main().advance(0.5);
      TGSession::networkDispatchQueue()->waitIdle();
      if (condition()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return condition();
  }

  // The answer to the session's first CONNECT ("ActionMessage_DidConnect <code>").
  // The clock stands still while a CONNECT is out: the connect beat would otherwise,
  // on a busy machine, give up on it and connect again before the front answered,
  // and the answer meant for the test would go to the dropped connection.
  std::optional<std::string> firstConnectAnswer(TGSession& session, SessionRecord& record, double realSeconds = 30) {
    const std::string head = std::string(hl::im::ActionMessage_DidConnect) + " ";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
      bool connectOut = false;
      TGSession::networkDispatchQueue()->sync(
          [&] { connectOut = !session.isConnecting() && session.isWaitingForFirstData(); });
      if (auto answer = record.firstStartingWith(head)) return answer;
      if (!connectOut) kit::RunLoop::main().advance(0.5);
      TGSession::networkDispatchQueue()->waitIdle();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return record.firstStartingWith(head);
  }

  std::shared_ptr<TGSession> startSession(const std::string& identification, const std::string& password,
                                          SessionRecord& record) {
    auto session = TGSession::create();
    session->setUserId(identification);
    session->setSessionId(password);
    session->setHost("127.0.0.1");
    session->setPort(front.port());
    session->setActionMessageBlock([&record](const std::string& name, const hl::im::TGActionObject& object) {
      std::lock_guard lock(record.mutex);
      if (auto code = std::get_if<std::int32_t>(&object))
        record.events.push_back(name + " " + std::to_string(*code));
      else
        record.received.emplace_back(std::get<hl::im::TGReceivedPublish>(object).payload);
    });
    session->go();
    sessions.push_back(session);
    return session;
  }

  std::int32_t publish(TGSession& session, SessionRecord& record, const std::string& topic, const std::string& data) {
    return session.performRpc(hl::im::HOZRequest{data, topic, 0},
                              [&record](std::int32_t token, std::int64_t, const std::optional<hl::im::TGRPCError>& error) {
                                std::lock_guard lock(record.mutex);
                                record.reports.push_back((error ? "fail " : "ok ") + std::to_string(token));
                              });
  }

  std::string userNamed(const std::string& account) {
    return directory::createUser(store, account, "secret", directory::kParentType, "Parent " + account).value_or("");
  }

  // Records live as long as the fixture: late events of a session land in them.
  SessionRecord& newRecord() { return records.emplace_back(); }

  StandinStore store;
  ImFront front{store};
  std::list<SessionRecord> records;
  std::vector<std::shared_ptr<TGSession>> sessions;
};

// --- Who may connect ------------------------------------------------------------------------

TEST_F(ImFrontTest, ConnectAnswersReachTheSession) {
  struct Case {
    const char* name;
    std::function<std::string(ImFront&, const ImLogin&)> password;  // may force a code
    int expected;
  };
  const Case cases[] = {
      {"the right session id", [](ImFront&, const ImLogin& l) { return l.sessionId; }, 0},
      {"a wrong session id", [](ImFront&, const ImLogin& l) { return l.sessionId + "x"; }, 4},
      {"an unknown identification", [](ImFront& f, const ImLogin& l) { f.endLogin(l.identification); return l.sessionId; }, 5},
      {"forced 1", [](ImFront& f, const ImLogin& l) { f.forceConnack(l.identification, 1); return l.sessionId; }, 1},
      {"forced 2", [](ImFront& f, const ImLogin& l) { f.forceConnack(l.identification, 2); return l.sessionId; }, 2},
      {"forced 3", [](ImFront& f, const ImLogin& l) { f.forceConnack(l.identification, 3); return l.sessionId; }, 3},
      {"forced 4", [](ImFront& f, const ImLogin& l) { f.forceConnack(l.identification, 4); return l.sessionId; }, 4},
      {"forced 5", [](ImFront& f, const ImLogin& l) { f.forceConnack(l.identification, 5); return l.sessionId; }, 5},
  };
  int account = 555;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An account of its own per case: a code forced for one case can only be taken
    // by that case's connection.
    const std::string accountName = std::to_string(account++);
    ImLogin login = front.createLogin(userNamed(accountName), accountName);
    SessionRecord& record = newRecord();
    auto session = startSession(login.identification, c.password(front, login), record);
    const std::string expected = std::string(hl::im::ActionMessage_DidConnect) + " " + std::to_string(c.expected);
    EXPECT_EQ(firstConnectAnswer(*session, record), expected);
    // Accepted, or refused for a while ("server unavailable": the next beat tries
    // again); every other refusal switches the session off.
    const bool stillOn = c.expected == 0 || c.expected == 3;
    TGSession::networkDispatchQueue()->sync([&] { EXPECT_EQ(session->needsConnection(), stillOn); });
    session->clear();
    sessions.clear();
  }
}

// A stand-in started again at once takes its front's port again, although the
// connections the last run closed leave it in TIME_WAIT; a port another front still
// listens on is refused.
TEST_F(ImFrontTest, TheFrontStartsAgainAtOnceOnItsPortButNeverSharesOne) {
  const std::string userId = userNamed("560");
  ImLogin login = front.createLogin(userId, "560");
  SessionRecord& record = newRecord();
  startSession(login.identification, login.sessionId, record);
  ASSERT_TRUE(pumpUntil([&] { return record.has(std::string(hl::im::ActionMessage_DidConnect) + " 0"); }));
  const std::uint16_t port = front.port();
  front.stop();  // the front closes the live connection first
  for (auto& session : sessions) session->clear();
  TGSession::networkDispatchQueue()->waitIdle();
  sessions.clear();

  ASSERT_TRUE(front.start(port, test_support::testBroker().port()));
  EXPECT_EQ(front.port(), port);
  ImFront other(store);
  EXPECT_FALSE(other.start(port, test_support::testBroker().port()));
}

TEST_F(ImFrontTest, MalformedConnectsAreClosedWithoutAnAnswer) {
  ImLogin login = front.createLogin(userNamed("556"), "556");
  auto imq = [&](const std::string& trailer, const std::string& name) {
    std::string body;
    auto text = [&](const std::string& t) {
      body.push_back(static_cast<char>(t.size() >> 8));
      body.push_back(static_cast<char>(t.size() & 0xFF));
      body += t;
    };
    text(name);
    body += std::string("\x03\xc2\x02\x58", 4);
    text(login.identification);
    text(login.identification);
    text(login.sessionId);
    body += trailer;
    std::string packet(1, '\x10');
    packet.push_back(static_cast<char>(body.size()));
    return packet + body;
  };
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"a standard MQIsdp CONNECT", imq("", "MQIsdp")},
      {"non-zero trailing bytes", imq(std::string("\0\0\1", 3), "IMQ")},
      {"no trailing bytes", imq("", "IMQ")},
      {"a PUBLISH first", std::string("\x30\x05\x00\x01\x61hi", 7)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int fd = hl::im::testing::netConnectLoopback(front.port());
    ASSERT_GE(fd, 0);
    hl::im::testing::netWriteAll(fd, c.bytes);
    EXPECT_EQ(hl::im::testing::netReadExactly(fd, 4), "");  // closed, no CONNACK
    ::close(fd);
  }
  // A connection that never sends its CONNECT does not hold up stopping.
  int silent = hl::im::testing::netConnectLoopback(front.port());
  ASSERT_GE(silent, 0);
  front.stop();
  EXPECT_TRUE(hl::im::testing::netClosedByPeer(silent, 5));
  ::close(silent);
  ASSERT_TRUE(front.start(0, test_support::testBroker().port()));

  // The well-formed one is accepted: CONNACK 0.
  int fd = hl::im::testing::netConnectLoopback(front.port());
  hl::im::testing::netWriteAll(fd, imq(std::string("\0\0\0", 3), "IMQ"));
  EXPECT_EQ(hl::im::testing::netReadExactly(fd, 4), std::string("\x20\x02\x00\x00", 4));
  ::close(fd);
}

// --- Through the front to the real broker ---------------------------------------------------

// mosquitto_sub on the broker, printing "topic payload" lines; ready once subscribed.
// Line-buffered: on a pipe it would keep the messages in its buffer and lose them
// when it ends.
class BrokerWatcher {
 public:
  BrokerWatcher(std::uint16_t port, int count) {
    std::string command = "exec timeout 60 stdbuf -oL mosquitto_sub -h 127.0.0.1 -p " + std::to_string(port) +
                          " -d -v -t 'u/m/#' -t 'g/m/#' -C " + std::to_string(count);
    m_pipe = ::popen(command.c_str(), "r");
  }
  ~BrokerWatcher() {
    if (m_pipe) ::pclose(m_pipe);
  }
  // Lines until the SUBACK is seen.
  bool waitSubscribed() {
    char line[4096];
    while (m_pipe && std::fgets(line, sizeof line, m_pipe))
      if (std::string(line).find("SUBACK") != std::string::npos) return true;
    return false;
  }
  // The next "topic payload" line (debug lines skipped).
  std::string nextMessage() {
    char line[70000];
    while (m_pipe && std::fgets(line, sizeof line, m_pipe)) {
      std::string text(line);
      if (text.rfind("Client ", 0) == 0 || text.rfind("Subscribed", 0) == 0) continue;
      if (!text.empty() && text.back() == '\n') text.pop_back();
      return text;
    }
    return {};
  }

 private:
  FILE* m_pipe = nullptr;
};

TEST_F(ImFrontTest, TwoSessionsExchangeMessagesAndTheBrokerSeesEachPublish) {
  ImLogin a = front.createLogin(userNamed("601"), "601");
  ImLogin b = front.createLogin(userNamed("602"), "602");
  SessionRecord& ra = newRecord();
  SessionRecord& rb = newRecord();
  auto sa = startSession(a.identification, a.sessionId, ra);
  auto sb = startSession(b.identification, b.sessionId, rb);
  ASSERT_TRUE(pumpUntil([&] { return ra.has("ActionMessage_DidConnect 0") && rb.has("ActionMessage_DidConnect 0"); }));
  ASSERT_TRUE(pumpUntil([&] { return front.liveConnections(a.identification) == 1 && front.liveConnections(b.identification) == 1; }));

  BrokerWatcher watcher(test_support::testBroker().port(), 2);
  ASSERT_TRUE(watcher.waitSubscribed());
  const std::string toB = "u/m/" + b.identification + "/" + a.identification;
  const std::string toA = "u/m/" + a.identification + "/" + b.identification;
  auto tokenA = publish(*sa, ra, toB, "\x92\x01\xa2hi");
  ASSERT_TRUE(pumpUntil([&] { return rb.receivedCount() == 1; }));
  auto tokenB = publish(*sb, rb, toA, "back");
  ASSERT_TRUE(pumpUntil([&] { return ra.receivedCount() == 1; }));
  EXPECT_EQ(rb.receivedCopy(), std::vector<std::string>{"\x92\x01\xa2hi"});
  EXPECT_EQ(ra.receivedCopy(), std::vector<std::string>{"back"});
  EXPECT_TRUE(pumpUntil([&] {
    std::scoped_lock lock(ra.mutex, rb.mutex);
    return ra.reports.size() == 1 && rb.reports.size() == 1;
  }));
  EXPECT_EQ(ra.reports, std::vector<std::string>{"ok " + std::to_string(tokenA)});
  EXPECT_EQ(rb.reports, std::vector<std::string>{"ok " + std::to_string(tokenB)});
  EXPECT_EQ(watcher.nextMessage(), toB + " \x92\x01\xa2hi");
  EXPECT_EQ(watcher.nextMessage(), toA + " back");
}

TEST_F(ImFrontTest, GroupMessagesReachTheOtherMembersNotTheSender) {
  const std::string userA = userNamed("611"), userB = userNamed("612"), userC = userNamed("613");
  std::string classroom = directory::createClassroom(store, userA, "Class 1", "", "");
  store.execute("UPDATE standin_classrooms SET taskid = 'G77' WHERE id = ?", {classroom});
  store.execute("INSERT INTO standin_class_members (classroomId, userId, state) VALUES (?, ?, 'joined')",
                {classroom, userB});
  EXPECT_EQ(front.groupsOf(userB), std::vector<std::string>{"G77"});
  ImLogin a = front.createLogin(userA, "611"), b = front.createLogin(userB, "612"), c = front.createLogin(userC, "613");
  SessionRecord& ra = newRecord();
  SessionRecord& rb = newRecord();
  SessionRecord& rc = newRecord();
  auto sa = startSession(a.identification, a.sessionId, ra);
  auto sb = startSession(b.identification, b.sessionId, rb);
  auto sc = startSession(c.identification, c.sessionId, rc);
  ASSERT_TRUE(pumpUntil([&] {
    return front.liveConnections(a.identification) == 1 && front.liveConnections(b.identification) == 1 &&
           front.liveConnections(c.identification) == 1;
  }));

  publish(*sa, ra, "g/m/G77/" + a.identification, "to the class");
  ASSERT_TRUE(pumpUntil([&] { return rb.receivedCount() == 1; }));
  // B then writes to A and C: what reaches them after the group message shows it did not.
  publish(*sb, rb, "u/m/" + a.identification + "/" + b.identification, "direct");
  publish(*sb, rb, "u/m/" + c.identification + "/" + b.identification, "direct");
  ASSERT_TRUE(pumpUntil([&] { return ra.receivedCount() == 1 && rc.receivedCount() == 1; }));
  EXPECT_EQ(ra.receivedCopy(), std::vector<std::string>{"direct"});
  EXPECT_EQ(rc.receivedCopy(), std::vector<std::string>{"direct"});

  // C joins the class: refreshing its subscriptions brings it the next group message.
  store.execute("INSERT INTO standin_class_members (classroomId, userId, state) VALUES (?, ?, 'joined')",
                {classroom, userC});
  front.refreshSubscriptions(userC);
  // A message of C to the group now passes the front (C is a member) and reaches A and B.
  publish(*sc, rc, "g/m/G77/" + c.identification, "hello class");
  ASSERT_TRUE(pumpUntil([&] { return ra.receivedCount() == 2 && rb.receivedCount() == 2; }));
  // And C, now subscribed, hears the class.
  publish(*sa, ra, "g/m/G77/" + a.identification, "welcome");
  ASSERT_TRUE(pumpUntil([&] { return rc.receivedCount() == 2 && rb.receivedCount() == 3; }));
  EXPECT_EQ(rc.receivedCopy(), (std::vector<std::string>{"direct", "welcome"}));
  EXPECT_EQ(front.refusedPublishes(), 0u);
}

TEST_F(ImFrontTest, APublishUnderAnotherSenderClosesTheConnectionAndReachesNobody) {
  ImLogin a = front.createLogin(userNamed("621"), "621");
  ImLogin b = front.createLogin(userNamed("622"), "622");
  SessionRecord& ra = newRecord();
  SessionRecord& rb = newRecord();
  auto sa = startSession(a.identification, a.sessionId, ra);
  auto sb = startSession(b.identification, b.sessionId, rb);
  ASSERT_TRUE(pumpUntil([&] { return front.liveConnections(a.identification) == 1 && front.liveConnections(b.identification) == 1; }));

  publish(*sa, ra, "u/m/" + b.identification + "/" + b.identification, "forged");
  ASSERT_TRUE(pumpUntil([&] {
    std::lock_guard lock(ra.mutex);
    return std::any_of(ra.events.begin(), ra.events.end(),
                       [](const std::string& e) { return e.rfind("ActionMessage_DidDisConnect", 0) == 0; });
  }));
  EXPECT_EQ(front.refusedPublishes(), 1u);
  sa->clear();  // libmosquitto would send the forged publish again on reconnecting

  // B hears from A only what A may send.
  SessionRecord& ra2 = newRecord();
  ImLogin a2 = front.createLogin(userNamed("623"), "623");
  auto sa2 = startSession(a2.identification, a2.sessionId, ra2);
  publish(*sa2, ra2, "u/m/" + b.identification + "/" + a2.identification, "genuine");
  ASSERT_TRUE(pumpUntil([&] { return rb.receivedCount() >= 1; }));
  EXPECT_EQ(rb.receivedCopy(), std::vector<std::string>{"genuine"});
}

TEST_F(ImFrontTest, AfterTheBrokerRestartsSessionsReconnectAndSendWhatWasQueued) {
  ImLogin a = front.createLogin(userNamed("631"), "631");
  ImLogin b = front.createLogin(userNamed("632"), "632");
  SessionRecord& ra = newRecord();
  SessionRecord& rb = newRecord();
  auto sa = startSession(a.identification, a.sessionId, ra);
  auto sb = startSession(b.identification, b.sessionId, rb);
  ASSERT_TRUE(pumpUntil([&] { return front.liveConnections(a.identification) == 1 && front.liveConnections(b.identification) == 1; }));

  ASSERT_TRUE(test_support::testBroker().restart());
  ASSERT_TRUE(pumpUntil([&] {
    std::scoped_lock lock(ra.mutex, rb.mutex);
    auto lost = [](const std::vector<std::string>& events) {
      return std::any_of(events.begin(), events.end(), [](const std::string& e) { return e.rfind("ActionMessage_DidDisConnect", 0) == 0; });
    };
    return lost(ra.events) && lost(rb.events);
  }));
  // Queued while the broker was away: it goes out (the new broker acknowledges it)
  // once the session is back. B may not be subscribed again yet, so it proves only
  // the sending.
  auto queued = publish(*sa, ra, "u/m/" + b.identification + "/" + a.identification, "queued meanwhile");
  ASSERT_TRUE(pumpUntil([&] {
    std::lock_guard lock(ra.mutex);
    return ra.reports == std::vector<std::string>{"ok " + std::to_string(queued)};
  }));
  // Both back by themselves: messages flow again.
  ASSERT_TRUE(pumpUntil([&] { return front.liveConnections(a.identification) == 1 && front.liveConnections(b.identification) == 1; }));
  // B may also get the queued message, when it was subscribed again before it went out.
  publish(*sa, ra, "u/m/" + b.identification + "/" + a.identification, "after the restart");
  EXPECT_TRUE(pumpUntil([&] {
    std::vector<std::string> received = rb.receivedCopy();
    return std::find(received.begin(), received.end(), "after the restart") != received.end();
  }));
}

// --- Offline delivery -------------------------------------------------------------------------

// A message the broker acknowledged to its sender reaches a receiver who was not
// connected, at its next connection, in order and once; also after the broker was
// restarted meanwhile, and for a group member who was away.
TEST_F(ImFrontTest, MessagesToAnOfflineIdentityArriveInOrderOnceAtItsNextConnection) {
  const std::string userA = userNamed("651"), userB = userNamed("652"), userC = userNamed("653");
  std::string classroom = directory::createClassroom(store, userA, "Class 5", "", "");
  store.execute("UPDATE standin_classrooms SET taskid = 'G65' WHERE id = ?", {classroom});
  store.execute("INSERT INTO standin_class_members (classroomId, userId, state) VALUES (?, ?, 'joined')",
                {classroom, userC});
  ImLogin a = front.createLogin(userA, "651");
  SessionRecord& ra = newRecord();
  auto sa = startSession(a.identification, a.sessionId, ra);
  ASSERT_TRUE(pumpUntil([&] { return front.liveConnections(a.identification) == 1; }));

  // B and C have never connected.
  const std::string b = front.identificationOf(userB);
  std::vector<std::string> sent;
  for (int i = 1; i <= 5; ++i) {
    sent.push_back("offline " + std::to_string(i));
    publish(*sa, ra, "u/m/" + b + "/" + a.identification, sent.back());
  }
  publish(*sa, ra, "g/m/G65/" + a.identification, "to the class");
  ASSERT_TRUE(pumpUntil([&] {
    std::lock_guard lock(ra.mutex);
    return ra.reports.size() == 6;
  }));
  for (const auto& report : ra.reports) EXPECT_EQ(report.rfind("ok ", 0), 0u) << report;
  ASSERT_TRUE(test_support::testBroker().restart());

  // They sign in with their chat accounts, as the IM HTTP service names them.
  ImLogin lb = front.createLogin(userB, kImAccountPrefix + userB);
  ImLogin lc = front.createLogin(userC, kImAccountPrefix + userC);
  ASSERT_EQ(lb.identification, b);
  SessionRecord& rb = newRecord();
  SessionRecord& rc = newRecord();
  auto sb = startSession(lb.identification, lb.sessionId, rb);
  auto sc = startSession(lc.identification, lc.sessionId, rc);
  ASSERT_TRUE(pumpUntil([&] { return rb.receivedCount() >= 5 && rc.receivedCount() >= 1; }));
  // Connected again, and a later message through: nothing arrives twice.
  sb->clear();
  sessions.erase(std::find(sessions.begin(), sessions.end(), sb));
  SessionRecord& rb2 = newRecord();
  auto sb2 = startSession(lb.identification, lb.sessionId, rb2);
  ASSERT_TRUE(pumpUntil([&] {
    return front.liveConnections(lb.identification) == 1 && front.liveConnections(a.identification) == 1;
  }));
  publish(*sa, ra, "u/m/" + b + "/" + a.identification, "later");
  ASSERT_TRUE(pumpUntil([&] { return rb2.receivedCount() >= 1; }));
  EXPECT_EQ(rb.receivedCopy(), sent);
  EXPECT_EQ(rb2.receivedCopy(), std::vector<std::string>{"later"});
  EXPECT_EQ(rc.receivedCopy(), std::vector<std::string>{"to the class"});
}

// A group the user left while away: what the broker kept for it is not handed on.
TEST_F(ImFrontTest, AGroupLeftWhileAwayBringsNothingAtTheNextConnection) {
  const std::string userA = userNamed("656"), userB = userNamed("657");
  std::string classroom = directory::createClassroom(store, userA, "Class 6", "", "");
  store.execute("UPDATE standin_classrooms SET taskid = 'G66' WHERE id = ?", {classroom});
  store.execute("INSERT INTO standin_class_members (classroomId, userId, state) VALUES (?, ?, 'joined')",
                {classroom, userB});
  ImLogin a = front.createLogin(userA, "656");
  SessionRecord& ra = newRecord();
  auto sa = startSession(a.identification, a.sessionId, ra);
  ASSERT_TRUE(pumpUntil([&] { return front.liveConnections(a.identification) == 1; }));
  publish(*sa, ra, "g/m/G66/" + a.identification, "before leaving");
  ASSERT_TRUE(pumpUntil([&] {
    std::lock_guard lock(ra.mutex);
    return ra.reports.size() == 1;
  }));
  store.execute("DELETE FROM standin_class_members WHERE userId = ?", {userB});

  ImLogin b = front.createLogin(userB, kImAccountPrefix + userB);
  SessionRecord& rb = newRecord();
  auto sb = startSession(b.identification, b.sessionId, rb);
  ASSERT_TRUE(pumpUntil([&] { return front.liveConnections(b.identification) == 1; }));
  publish(*sa, ra, "u/m/" + b.identification + "/" + a.identification, "direct");
  ASSERT_TRUE(pumpUntil([&] { return rb.receivedCount() >= 1; }));
  EXPECT_EQ(rb.receivedCopy(), std::vector<std::string>{"direct"});
}

// --- No one speaks for another ---------------------------------------------------------------

// The service's CONNECT for `login`, with `extraFlags` and, when the Will flag is
// among them, a Will on `willTopic`.
std::string imFrontRawConnect(const ImLogin& login, std::uint8_t extraFlags = 0, const std::string& willTopic = "") {
  std::string body;
  auto text = [&](const std::string& t) {
    body.push_back(static_cast<char>(t.size() >> 8));
    body.push_back(static_cast<char>(t.size() & 0xFF));
    body += t;
  };
  text("IMQ");
  body.push_back(3);
  body.push_back(static_cast<char>(0xC2 | extraFlags));
  body += std::string("\x02\x58", 2);
  text(login.identification);
  if (extraFlags & mqtt::kConnectWill) {
    text(willTopic);
    text("\x92\x01\xa6"
         "forged");
  }
  text(login.identification);
  text(login.sessionId);
  body += std::string("\0\0\0", 3);
  std::string packet(1, '\x10');
  packet.push_back(static_cast<char>(body.size()));
  return packet + body;
}

std::string imFrontRawPublish(const std::string& topic, const std::string& payload, bool retain) {
  std::string body;
  body.push_back(static_cast<char>(topic.size() >> 8));
  body.push_back(static_cast<char>(topic.size() & 0xFF));
  body += topic;
  body += std::string("\x00\x01", 2);  // message id 1
  body += payload;
  std::string packet(1, static_cast<char>(0x32 | (retain ? 1 : 0)));  // QoS 1
  packet.push_back(static_cast<char>(body.size()));
  return packet + body;
}

// A Will would be published by the broker on a topic no rule checked, as if the
// other person had said it: refused, whatever its topic; nothing reaches the
// receiver, then or when the raw client goes away.
TEST_F(ImFrontTest, AConnectWithAWillIsRefusedAndItsWillNeverPublished) {
  ImLogin a = front.createLogin(userNamed("661"), "661");
  ImLogin b = front.createLogin(userNamed("662"), "662");
  ImLogin c = front.createLogin(userNamed("663"), "663");
  SessionRecord& rb = newRecord();
  auto sb = startSession(b.identification, b.sessionId, rb);
  ASSERT_TRUE(pumpUntil([&] { return front.liveConnections(b.identification) == 1; }));
  for (const std::string& willTopic : {"u/m/" + b.identification + "/" + c.identification,
                                       "u/m/" + b.identification + "/" + a.identification}) {
    SCOPED_TRACE(willTopic);
    int fd = hl::im::testing::netConnectLoopback(front.port());
    ASSERT_GE(fd, 0);
    hl::im::testing::netWriteAll(fd, imFrontRawConnect(a, mqtt::kConnectWill | 0x08, willTopic));
    EXPECT_EQ(hl::im::testing::netReadExactly(fd, 4), std::string("\x20\x02\x00\x05", 4));
    EXPECT_TRUE(hl::im::testing::netClosedByPeer(fd, 10));
    ::close(fd);
  }
  // A genuine message after them is the only one B gets.
  SessionRecord& ra = newRecord();
  auto sa = startSession(a.identification, a.sessionId, ra);
  publish(*sa, ra, "u/m/" + b.identification + "/" + a.identification, "genuine");
  ASSERT_TRUE(pumpUntil([&] { return rb.receivedCount() >= 1; }));
  EXPECT_EQ(rb.receivedCopy(), std::vector<std::string>{"genuine"});
}

// A retained message would reach every later subscriber again, at each connection:
// the publish is refused and the connection closed; a receiver connecting later
// gets nothing.
TEST_F(ImFrontTest, ARetainedPublishIsRefusedAndNeverHandedToALaterSubscriber) {
  ImLogin a = front.createLogin(userNamed("666"), "666");
  ImLogin b = front.createLogin(userNamed("667"), "667");
  const std::string toB = "u/m/" + b.identification + "/" + a.identification;
  int fd = hl::im::testing::netConnectLoopback(front.port());
  ASSERT_GE(fd, 0);
  hl::im::testing::netWriteAll(fd, imFrontRawConnect(a));
  ASSERT_EQ(hl::im::testing::netReadExactly(fd, 4), std::string("\x20\x02\x00\x00", 4));
  ASSERT_TRUE(pumpUntil([&] { return front.liveConnections(a.identification) == 1; }));
  hl::im::testing::netWriteAll(fd, imFrontRawPublish(toB, "retained", true));
  EXPECT_TRUE(hl::im::testing::netClosedByPeer(fd, 10));
  ::close(fd);
  EXPECT_EQ(front.refusedPublishes(), 1u);

  // B connects twice; each time A then sends a plain message: only that one arrives.
  for (int i = 0; i < 2; ++i) {
    SessionRecord& rb = newRecord();
    auto sb = startSession(b.identification, b.sessionId, rb);
    ASSERT_TRUE(pumpUntil([&] { return front.liveConnections(b.identification) == 1; }));
    SessionRecord& ra = newRecord();
    auto sa = startSession(a.identification, a.sessionId, ra);
    publish(*sa, ra, toB, "plain " + std::to_string(i));
    ASSERT_TRUE(pumpUntil([&] { return rb.receivedCount() >= 1; }));
    EXPECT_EQ(rb.receivedCopy(), std::vector<std::string>{"plain " + std::to_string(i)});
    for (auto& session : sessions) session->clear();
    TGSession::networkDispatchQueue()->waitIdle();
    sessions.clear();
    ASSERT_TRUE(pumpUntil([&] { return front.liveConnections(b.identification) == 0; }));
  }
}

// The stand-in's own broker takes the front's login and nobody else's: not an
// anonymous client, not a wrong password; its password file holds only a digest, and
// its folder (the queued chats of offline users) is its owner's alone.
TEST_F(ImFrontTest, OnlyTheFrontConnectsToTheStandinsBroker) {
  namespace fs = std::filesystem;
  const std::string folder = (fs::temp_directory_path() / ("hl-front-only-" + std::to_string(::getpid()))).string();
  // A folder left open to everyone by an earlier run is closed again.
  // So is a configuration file left readable to everyone.
  fs::create_directories(folder);
  fs::permissions(folder, fs::perms::all, fs::perm_options::replace);
  std::ofstream(folder + "/mosquitto.conf") << "# an earlier run's\n";
  fs::permissions(folder + "/mosquitto.conf", fs::perms::all, fs::perm_options::replace);
  {
    Broker broker(folder);
    ASSERT_TRUE(broker.start());
    EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all);
    for (const char* name : {"/mosquitto.conf", "/passwords"})
      EXPECT_EQ(fs::status(folder + name).permissions(), fs::perms::owner_read | fs::perms::owner_write) << name;
    auto pub = [&](const std::string& login) {
      const std::string command = "timeout 30 mosquitto_pub -h 127.0.0.1 -p " + std::to_string(broker.port()) + login +
                                  " -q 1 -t probe -m raw >/dev/null 2>&1";
      return std::system(command.c_str());
    };
    EXPECT_NE(pub(""), 0);
    EXPECT_NE(pub(" -u front -P wrong"), 0);
    EXPECT_NE(pub(" -u " + broker.frontUser()), 0);
    std::ifstream passwords(folder + "/passwords");
    std::string line;
    std::getline(passwords, line);
    EXPECT_EQ(line.rfind(broker.frontUser() + ":$7$101$", 0), 0u) << line;
    EXPECT_EQ(line.find(broker.frontPassword()), std::string::npos);
    // A raw MQTT CONNECT without a login is refused too.
    int raw = hl::im::testing::netConnectLoopback(broker.port());
    ASSERT_GE(raw, 0);
    mqtt::Connect anonymous;
    anonymous.flags = mqtt::kConnectCleanSession;
    anonymous.keepAlive = 60;
    anonymous.clientId = "raw";
    hl::im::testing::netWriteAll(raw, mqtt::mqisdpConnect(anonymous));
    EXPECT_EQ(hl::im::testing::netReadExactly(raw, 4), std::string("\x20\x02\x00\x05", 4));
    ::close(raw);

    // The front without the login cannot get through: its client hears "server unavailable".
    front.setBrokerPort(broker.port());
    ImLogin a = front.createLogin(userNamed("671"), "671");
    int fd = hl::im::testing::netConnectLoopback(front.port());
    hl::im::testing::netWriteAll(fd, imFrontRawConnect(a));
    EXPECT_EQ(hl::im::testing::netReadExactly(fd, 4), std::string("\x20\x02\x00\x03", 4));
    ::close(fd);
    // With it, two sessions talk.
    front.setBrokerLogin(broker.frontUser(), broker.frontPassword());
    ImLogin b = front.createLogin(userNamed("672"), "672");
    SessionRecord& ra = newRecord();
    SessionRecord& rb = newRecord();
    auto sa = startSession(a.identification, a.sessionId, ra);
    auto sb = startSession(b.identification, b.sessionId, rb);
    ASSERT_TRUE(pumpUntil([&] {
      return front.liveConnections(a.identification) == 1 && front.liveConnections(b.identification) == 1;
    }));
    publish(*sa, ra, "u/m/" + b.identification + "/" + a.identification, "through the front");
    EXPECT_TRUE(pumpUntil([&] { return rb.receivedCount() == 1; }));
    for (auto& session : sessions) session->clear();
    TGSession::networkDispatchQueue()->waitIdle();
    sessions.clear();
    front.stop();
    // What the broker wrote (the persistence file holds b's session) is no one else's.
    broker.stop();
    ASSERT_TRUE(fs::exists(folder + "/mosquitto.db"));
    for (const char* name : {"/mosquitto.db", "/mosquitto.log"})
      EXPECT_EQ(fs::status(folder + name).permissions() & (fs::perms::group_all | fs::perms::others_all),
                fs::perms::none)
          << name;
  }
  std::error_code error;
  std::filesystem::remove_all(folder, error);
}

// A broker that dies (SIGKILL) is reaped and started again by its watcher on the same
// port and folder, the log says so, and the chat goes on: both sessions come back by
// themselves and a message reaches its receiver.
TEST_F(ImFrontTest, AKilledBrokerIsStartedAgainAndTheChatGoesOn) {
  namespace fs = std::filesystem;
  const std::string folder = (fs::temp_directory_path() / ("hl-broker-killed-" + std::to_string(::getpid()))).string();
  kit::testing::LogLines log("");
  {
    Broker broker(folder);
    ASSERT_TRUE(broker.start());
    std::atomic<int> told{0};
    broker.watch([&] {
      front.brokerRestarted();
      ++told;
    });
    front.setBrokerPort(broker.port());
    front.setBrokerLogin(broker.frontUser(), broker.frontPassword());
    ImLogin a = front.createLogin(userNamed("691"), "691");
    ImLogin b = front.createLogin(userNamed("692"), "692");
    SessionRecord& ra = newRecord();
    SessionRecord& rb = newRecord();
    auto sa = startSession(a.identification, a.sessionId, ra);
    auto sb = startSession(b.identification, b.sessionId, rb);
    auto bothLive = [&] {
      return front.liveConnections(a.identification) == 1 && front.liveConnections(b.identification) == 1;
    };
    ASSERT_TRUE(pumpUntil(bothLive));
    publish(*sa, ra, "u/m/" + b.identification + "/" + a.identification, "before");
    ASSERT_TRUE(pumpUntil([&] { return rb.receivedCount() == 1; }));

    // The owner's own restart is no death: the watcher leaves it alone.
    ASSERT_TRUE(broker.restart());
    const pid_t killed = broker.pid();
    const std::uint16_t port = broker.port();
    ASSERT_EQ(::kill(killed, SIGKILL), 0);
    ASSERT_TRUE(pumpUntil([&] { return told == 1; }));
    EXPECT_EQ(broker.restarts(), 1);
    EXPECT_TRUE(broker.isRunning());
    EXPECT_NE(broker.pid(), killed);
    EXPECT_EQ(broker.port(), port);
    // Reaped: no zombie of it is left to this process.
    int status = 0;
    EXPECT_EQ(::waitpid(killed, &status, WNOHANG), -1);
    EXPECT_NE(log.text().find("the broker (process " + std::to_string(killed) + ") ended killed by signal 9"),
              std::string::npos) << log.text();
    EXPECT_NE(log.text().find("the broker is back on port " + std::to_string(port)), std::string::npos) << log.text();

    ASSERT_TRUE(pumpUntil(bothLive));
    publish(*sa, ra, "u/m/" + b.identification + "/" + a.identification, "after");
    EXPECT_TRUE(pumpUntil([&] {
      auto received = rb.receivedCopy();
      return std::find(received.begin(), received.end(), "after") != received.end();
    }));
    for (auto& session : sessions) session->clear();
    TGSession::networkDispatchQueue()->waitIdle();
    sessions.clear();
    front.stop();
    front.setBrokerPort(test_support::testBroker().port());
    front.setBrokerLogin("", "");
  }
  std::error_code error;
  fs::remove_all(folder, error);
}

// --- What the log shows of IM logins --------------------------------------------------------------

// The IM password is the account enciphered with a key every app holds: each login
// is logged with the user's platform session state and whether it takes over a live
// chat connection, never with a password, digest or session id.
TEST_F(ImFrontTest, EachImLoginIsLoggedWithThePlatformSessionOfItsUserAndNoSecret) {
  kit::testing::LogLines log("");
  kit::Config::shared().set("servers.imHttp.port", 0);
  ImHttpService service(store, front);
  ASSERT_TRUE(service.start());
  const std::string userId = userNamed("681");
  const std::string account = std::string(kImAccountPrefix) + userId;
  const std::string password = hl::DES3Util::encrypt(account);
  const std::string digest = hl::im::HOZUtil::makePwd(hl::im::QuvMD5Hex(password), account);
  httplib::Client client("127.0.0.1", service.port());
  auto login = [&] {
    auto answer = client.Post("/ClientAPI/checkuserpwd", httplib::Params{{"account", account}, {"userpwd", digest}});
    EXPECT_TRUE(answer && answer->status == 200);
    return answer ? kit::Json::parse(answer->body, nullptr, false) : kit::Json();
  };
  auto logged = [&] { return log.text(); };

  kit::Json first = login();
  ASSERT_TRUE(first.contains("sessionid"));
  EXPECT_NE(logged().find("IM login of " + account + ": no platform session\n"), std::string::npos) << logged();
  SessionRecord& record = newRecord();
  const std::string identification = first["identification"].get<std::string>();
  startSession(identification, first["sessionid"].get<std::string>(), record);
  ASSERT_TRUE(pumpUntil([&] { return front.liveConnections(identification) == 1; }));

  store.createSession(userId);
  kit::Json second = login();
  EXPECT_NE(logged().find("IM login of " + account + ": signed in on the platform; takes over a live chat connection\n"),
            std::string::npos)
      << logged();
  service.stop();
  for (const std::string& secret : {password, digest, first["sessionid"].get<std::string>(),
                                    second.value("sessionid", std::string("-"))})
    EXPECT_EQ(log.text().find(secret), std::string::npos) << secret;
}

// Whoever signs in to the chat as a user takes the messages that waited for him: each
// connection that resumes a persistent session is logged with whether the user also
// holds a platform session, so that a queue drained by an intruder shows.
TEST_F(ImFrontTest, EachResumedSessionIsLoggedWithThePlatformSessionOfItsUser) {
  kit::testing::LogLines log("");
  auto logged = [&] { return log.text(); };
  ImLogin a = front.createLogin(userNamed("691"), "691");
  SessionRecord& ra = newRecord();
  auto sa = startSession(a.identification, a.sessionId, ra);
  ASSERT_TRUE(pumpUntil([&] { return front.liveConnections(a.identification) == 1; }));
  // B, never signed in on the platform, has texts waiting.
  const std::string userB = userNamed("692");
  const std::string b = front.identificationOf(userB);
  for (const char* text : {"waiting 1", "waiting 2"}) publish(*sa, ra, "u/m/" + b + "/" + a.identification, text);
  ASSERT_TRUE(pumpUntil([&] {
    std::lock_guard lock(ra.mutex);
    return ra.reports.size() == 2;
  }));

  // Someone signs in to the chat as B: the texts go to that connection, and the log says so.
  ImLogin intruder = front.createLogin(userB, kImAccountPrefix + userB);
  SessionRecord& ri = newRecord();
  auto si = startSession(intruder.identification, intruder.sessionId, ri);
  ASSERT_TRUE(pumpUntil([&] { return ri.receivedCount() == 2; }));
  const std::string resumed = "standin: IM front: " + b + " resumes its persistent session";
  EXPECT_NE(logged().find(resumed + ", what waited for it goes to this connection; no platform session\n"),
            std::string::npos)
      << logged();
  si->clear();
  sessions.erase(std::find(sessions.begin(), sessions.end(), si));

  // B signed in on the platform, connecting again: the same line says so.
  store.createSession(userB);
  SessionRecord& rb = newRecord();
  startSession(intruder.identification, intruder.sessionId, rb);
  EXPECT_TRUE(pumpUntil([&] {
    return logged().find(resumed + ", what waited for it goes to this connection; signed in on the platform\n") !=
           std::string::npos;
  })) << logged();
  for (const std::string& secret : {a.sessionId, intruder.sessionId}) EXPECT_EQ(log.text().find(secret), std::string::npos);
}

// --- The client's own resources ----------------------------------------------------------------

// --- Load ---------------------------------------------------------------------------------------

// A publish of any size: QoS 0, or QoS 1 with `messageId`.
std::string imFrontRawPublishOf(const std::string& topic, const std::string& payload, int qos,
                                std::uint16_t messageId = 1) {
  std::string body;
  body.push_back(static_cast<char>(topic.size() >> 8));
  body.push_back(static_cast<char>(topic.size() & 0xFF));
  body += topic;
  if (qos > 0) {
    body.push_back(static_cast<char>(messageId >> 8));
    body.push_back(static_cast<char>(messageId & 0xFF));
  }
  body += payload;
  std::string packet(1, static_cast<char>(qos > 0 ? 0x32 : 0x30));
  for (std::size_t length = body.size();;) {
    const auto digit = static_cast<unsigned char>(length % 128);
    length /= 128;
    packet.push_back(static_cast<char>(length > 0 ? digit | 0x80 : digit));
    if (length == 0) break;
  }
  return packet + body;
}

// A raw connection of `login` through the front, with the given socket buffers (0:
// the system's) and a send that gives up after 30 s rather than hanging a test.
int imFrontRawSession(ImFront& front, const ImLogin& login, int bufferBytes = 0) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (bufferBytes > 0) {
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bufferBytes, sizeof bufferBytes);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &bufferBytes, sizeof bufferBytes);
  }
  timeval timeout{30, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(front.port());
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      !hl::im::testing::netWriteAll(fd, imFrontRawConnect(login)) ||
      hl::im::testing::netReadExactly(fd, 4) != std::string("\x20\x02\x00\x00", 4)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void ImFrontTest::sendTextsAs(ImFront& through, const std::string& from, const std::string& to,
                              const std::vector<std::string>& texts, std::vector<std::string>& sent) {
  ImLogin login = through.createLogin(from, kImAccountPrefix + from);
  int fd = imFrontRawSession(through, login);
  ASSERT_GE(fd, 0);
  const std::string topic = "u/m/" + through.identificationOf(to) + "/" + login.identification;
  for (const std::string& text : texts) {
    sent.push_back(text);
    ASSERT_TRUE(
        hl::im::testing::netWriteAll(fd, imFrontRawPublishOf(topic, text, 1, static_cast<std::uint16_t>(sent.size()))));
  }
  EXPECT_EQ(hl::im::testing::netReadExactly(fd, 4 * texts.size()).size(), 4 * texts.size());
  ::close(fd);
  ASSERT_TRUE(pumpUntil([&] { return through.liveConnections(login.identification) == 0; }));
}

// Reads publishes from a raw connection until `count` are in (each QoS 1 one
// acknowledged, as a client does, unless `unacknowledged` takes their identifiers) or
// nothing comes for 30 s; their payloads.
std::vector<std::string> imFrontReadPublishes(int fd, std::size_t count,
                                              std::vector<std::uint16_t>* unacknowledged = nullptr,
                                              std::vector<bool>* retained = nullptr) {
  std::vector<std::string> payloads;
  mqtt::FrameReader reader(1 << 24);
  char buffer[65536];
  while (payloads.size() < count) {
    if (auto packet = reader.next()) {
      if (packet->type() != mqtt::kPublish) continue;
      auto publish = mqtt::parsePublish(*packet);
      if (!publish) break;
      std::string_view body = packet->body();
      const std::size_t head = 2 + publish->topic.size() + (publish->qos > 0 ? 2 : 0);
      payloads.emplace_back(body.substr(head));
      if (retained) retained->push_back(publish->retain);
      if (publish->qos == 1 && unacknowledged) {
        unacknowledged->push_back(publish->messageId);
      } else if (publish->qos == 1 && !hl::im::testing::netWriteAll(fd, mqtt::puback(publish->messageId))) {
        break;
      }
      continue;
    }
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 30000) <= 0) break;
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    reader.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
  }
  return payloads;
}

void ImFrontTest::handToBThenKillTheBroker(const std::string& tagA, const std::string& tagB, const std::string& word,
                                          std::uint16_t count, HandedThenBrokerKilled& out) {
  const std::string userA = userNamed(tagA), userB = userNamed(tagB);
  out.a = front.createLogin(userA, kImAccountPrefix + userA);
  out.b = front.createLogin(userB, kImAccountPrefix + userB);
  out.toB = "u/m/" + out.b.identification + "/" + out.a.identification;
  out.fb = imFrontRawSession(front, out.b);
  ASSERT_GE(out.fb, 0);
  ASSERT_TRUE(pumpUntil([&] { return front.liveConnections(out.b.identification) == 1; }));
  int fa = imFrontRawSession(front, out.a);
  ASSERT_GE(fa, 0);
  for (std::uint16_t i = 1; i <= count; ++i) {
    out.sent.push_back(word + " " + std::to_string(i));
    ASSERT_TRUE(hl::im::testing::netWriteAll(fa, imFrontRawPublishOf(out.toB, out.sent.back(), 1, i)));
  }
  ASSERT_EQ(hl::im::testing::netReadExactly(fa, 4u * count).size(), 4u * count);
  ::close(fa);
  ASSERT_EQ(imFrontReadPublishes(out.fb, out.sent.size(), &out.ids), out.sent);
  standin::Broker& broker = standin::test_support::testBroker();
  ASSERT_EQ(::kill(broker.pid(), SIGKILL), 0);
  broker.stop();
}

// The payloads handed on `fd` (each acknowledged) up to the first `last`, that one included.
std::vector<std::string> imFrontReadPublishesUntil(int fd, const std::string& last) {
  std::vector<std::string> payloads;
  mqtt::FrameReader reader(1 << 24);
  char buffer[65536];
  while (payloads.empty() || payloads.back() != last) {
    if (auto packet = reader.next()) {
      if (packet->type() != mqtt::kPublish) continue;
      auto publish = mqtt::parsePublish(*packet);
      if (!publish) break;
      payloads.emplace_back(mqtt::publishPayload(*packet, *publish));
      if (publish->qos == 1 && !hl::im::testing::netWriteAll(fd, mqtt::puback(publish->messageId))) break;
      continue;
    }
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 30000) <= 0) break;
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    reader.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
  }
  return payloads;
}

// More texts wait for an offline receiver than the broker's default queue holds (1 000):
// every one the broker acknowledged to the sender arrives, in order, when it connects.
TEST_F(ImFrontTest, AllOfALongBacklogForAnOfflineIdentityArrives) {
  constexpr std::size_t kTexts = 1500;
  ImLogin a = front.createLogin(userNamed("671"), "671");
  const std::string userB = userNamed("672");
  int fa = imFrontRawSession(front, a);
  ASSERT_GE(fa, 0);
  ASSERT_TRUE(pumpUntil([&] { return front.liveConnections(a.identification) == 1; }));
  const std::string toB = "u/m/" + front.identificationOf(userB) + "/" + a.identification;
  std::vector<std::string> sent;
  for (std::size_t i = 0; i < kTexts; ++i) {
    sent.push_back("backlog " + std::to_string(i));
    ASSERT_TRUE(hl::im::testing::netWriteAll(
        fa, imFrontRawPublishOf(toB, sent.back(), 1, static_cast<std::uint16_t>(i % 60000 + 1))));
  }
  // Each acknowledged by the broker.
  const std::string acks = hl::im::testing::netReadExactly(fa, 4 * kTexts, 60);
  ASSERT_EQ(acks.size(), 4 * kTexts);
  ::close(fa);

  ImLogin b = front.createLogin(userB, kImAccountPrefix + userB);
  int fb = imFrontRawSession(front, b);
  ASSERT_GE(fb, 0);
  EXPECT_EQ(imFrontReadPublishes(fb, kTexts), sent);
  ::close(fb);
}

// Both sides of a connection busy at once: the client writes a long run of publishes
// without reading (as a single-threaded relay does while its own write waits) while
// the front has a long run of deliveries for it. A front that waited on its write to
// the client would stop reading it, and the two would wait on each other for good.
TEST_F(ImFrontTest, AClientWritingWithoutReadingStillGetsEverythingDeliveredToIt) {
  constexpr int kEach = 800;
  const std::string chunk(16 * 1024, 'x');
  ImLogin a = front.createLogin(userNamed("673"), "673");
  ImLogin b = front.createLogin(userNamed("674"), "674");
  // A's own buffers small, so that the front's side of the connection fills.
  int fa = imFrontRawSession(front, a, 4096);
  int fb = imFrontRawSession(front, b);
  ASSERT_GE(fa, 0);
  ASSERT_GE(fb, 0);
  ASSERT_TRUE(pumpUntil([&] {
    return front.liveConnections(a.identification) == 1 && front.liveConnections(b.identification) == 1;
  }));
  const std::string toA = "u/m/" + a.identification + "/" + b.identification;
  const std::string toB = "u/m/" + b.identification + "/" + a.identification;
  // B sends its run to A (QoS 0: the broker hands it all on at once) and reads what A sends.
  std::vector<std::string> atB;
  std::thread bReads([&] { atB = imFrontReadPublishes(fb, kEach); });
  bool bWroteAll = true;
  for (int i = 0; i < kEach && bWroteAll; ++i)
    bWroteAll = hl::im::testing::netWriteAll(fb, imFrontRawPublishOf(toA, chunk, 0));
  EXPECT_TRUE(bWroteAll);
  // A writes its whole run before it reads anything.
  bool aWroteAll = true;
  for (int i = 0; i < kEach && aWroteAll; ++i)
    aWroteAll = hl::im::testing::netWriteAll(fa, imFrontRawPublishOf(toB, chunk, 0));
  EXPECT_TRUE(aWroteAll) << "the front stopped reading a client it was writing to";
  const std::size_t atA = aWroteAll ? imFrontReadPublishes(fa, kEach).size() : 0;
  bReads.join();
  EXPECT_EQ(atA, static_cast<std::size_t>(kEach));
  EXPECT_EQ(atB.size(), static_cast<std::size_t>(kEach));
  ::close(fa);
  ::close(fb);
}

std::size_t imFrontCountEntries(const char* folder) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
  return count;
}

// A QoS 1 publish the broker took, sent again marked as a duplicate because its
// acknowledgement was lost with the connection, is acknowledged by the front and
// reaches its receiver once; the same words sent anew are a message of their own.
// Once delivered, a kill of the broker hands nothing over again.
TEST_F(ImFrontTest, APublishSentAgainAfterTheBrokerTookItReachesTheReceiverOnce) {
  const std::string userA = userNamed("675");
  const std::string userB = userNamed("676");
  ImLogin a = front.createLogin(userA, kImAccountPrefix + userA);
  ImLogin b = front.createLogin(userB, kImAccountPrefix + userB);
  const std::string toB = "u/m/" + b.identification + "/" + a.identification;
  const std::string puback9("\x40\x02\x00\x09", 4);
  const std::string first = imFrontRawPublishOf(toB, "好", 1, 9);
  int fa = imFrontRawSession(front, a);
  ASSERT_GE(fa, 0);
  ASSERT_TRUE(hl::im::testing::netWriteAll(fa, first));
  ASSERT_EQ(hl::im::testing::netReadExactly(fa, 4), puback9);
  ::close(fa);  // as if the acknowledgement had not arrived

  fa = imFrontRawSession(front, a);
  ASSERT_GE(fa, 0);
  std::string again = first;
  again[0] = static_cast<char>(again[0] | 0x08);  // DUP
  ASSERT_TRUE(hl::im::testing::netWriteAll(fa, again));
  EXPECT_EQ(hl::im::testing::netReadExactly(fa, 4), puback9);
  ASSERT_TRUE(hl::im::testing::netWriteAll(fa, imFrontRawPublishOf(toB, "好", 1, 10)));
  EXPECT_EQ(hl::im::testing::netReadExactly(fa, 4), std::string("\x40\x02\x00\x0a", 4));
  ASSERT_TRUE(hl::im::testing::netWriteAll(fa, imFrontRawPublishOf(toB, "end", 1, 11)));
  EXPECT_EQ(hl::im::testing::netReadExactly(fa, 4), std::string("\x40\x02\x00\x0b", 4));
  ::close(fa);

  int fb = imFrontRawSession(front, b);
  ASSERT_GE(fb, 0);
  EXPECT_EQ(imFrontReadPublishes(fb, 3), (std::vector<std::string>{"好", "好", "end"}));
  // The receiver's acknowledgements are saved: a broker killed now and started again
  // has nothing left for it. A text sent after is the first it hands over.
  pumpUntil([] { return false; }, 1);
  ::close(fb);
  ASSERT_TRUE(pumpUntil([&] { return front.liveConnections(b.identification) == 0; }));
  standin::Broker& broker = standin::test_support::testBroker();
  ASSERT_EQ(::kill(broker.pid(), SIGKILL), 0);
  broker.stop();
  ASSERT_TRUE(broker.start());
  front.brokerRestarted();
  fa = imFrontRawSession(front, a);
  ASSERT_GE(fa, 0);
  ASSERT_TRUE(hl::im::testing::netWriteAll(fa, imFrontRawPublishOf(toB, "third", 1, 12)));
  EXPECT_EQ(hl::im::testing::netReadExactly(fa, 4), std::string("\x40\x02\x00\x0c", 4));
  ::close(fa);
  fb = imFrontRawSession(front, b);
  ASSERT_GE(fb, 0);
  EXPECT_EQ(imFrontReadPublishes(fb, 1), std::vector<std::string>{"third"});
  ::close(fb);
}

// A broker that dies comes back empty and the front hands it again what waits: to
// each receiver only what it had not taken, a group text included, under the text's
// own topic.
TEST_F(ImFrontTest, AfterTheBrokerDiesEachReceiverIsHandedAgainOnlyWhatItHadNotTaken) {
  const std::string userA = userNamed("677"), userB = userNamed("678"), userC = userNamed("679");
  std::string classroom = directory::createClassroom(store, userA, "Class 6", "", "");
  store.execute("UPDATE standin_classrooms SET taskid = 'G67' WHERE id = ?", {classroom});
  for (const auto& member : {userB, userC})
    store.execute("INSERT INTO standin_class_members (classroomId, userId, state) VALUES (?, ?, 'joined')",
                  {classroom, member});
  ImLogin a = front.createLogin(userA, kImAccountPrefix + userA);
  ImLogin b = front.createLogin(userB, kImAccountPrefix + userB);
  int fb = imFrontRawSession(front, b);
  ASSERT_GE(fb, 0);
  ASSERT_TRUE(pumpUntil([&] { return front.liveConnections(b.identification) == 1; }));
  int fa = imFrontRawSession(front, a);
  ASSERT_GE(fa, 0);
  ASSERT_TRUE(pumpUntil([&] { return front.liveConnections(a.identification) == 1; }));
  const std::string toC = "u/m/" + front.identificationOf(userC) + "/" + a.identification;
  ASSERT_TRUE(hl::im::testing::netWriteAll(fa, imFrontRawPublishOf("g/m/G67/" + a.identification, "to the class", 1, 1)));
  ASSERT_TRUE(hl::im::testing::netWriteAll(fa, imFrontRawPublishOf(toC, "to C", 1, 2)));
  EXPECT_EQ(hl::im::testing::netReadExactly(fa, 8), std::string("\x40\x02\x00\x01\x40\x02\x00\x02", 8));
  ::close(fa);
  // B takes the class text and leaves; C has never connected.
  EXPECT_EQ(imFrontReadPublishes(fb, 1), std::vector<std::string>{"to the class"});
  ASSERT_TRUE(hl::im::testing::netWriteAll(fb, mqtt::disconnect()));
  ::close(fb);
  ASSERT_TRUE(pumpUntil([&] { return front.liveConnections(b.identification) == 0; }));

  standin::Broker& broker = standin::test_support::testBroker();
  ASSERT_EQ(::kill(broker.pid(), SIGKILL), 0);
  broker.stop();
  ASSERT_TRUE(broker.start());
  front.brokerRestarted();

  ImLogin c = front.createLogin(userC, kImAccountPrefix + userC);
  int fc = imFrontRawSession(front, c);
  ASSERT_GE(fc, 0);
  // Never handed to C before: new texts to its client, not marked as handed again.
  std::vector<bool> handedAgain;
  EXPECT_EQ(imFrontReadPublishes(fc, 2, nullptr, &handedAgain), (std::vector<std::string>{"to the class", "to C"}));
  EXPECT_EQ(handedAgain, (std::vector<bool>{false, false}));
  ::close(fc);
  // B is handed nothing again: the first it gets is a text sent now.
  fb = imFrontRawSession(front, b);
  ASSERT_GE(fb, 0);
  ASSERT_TRUE(pumpUntil([&] { return front.liveConnections(b.identification) == 1; }));
  fa = imFrontRawSession(front, a);
  ASSERT_GE(fa, 0);
  ASSERT_TRUE(hl::im::testing::netWriteAll(
      fa, imFrontRawPublishOf("u/m/" + b.identification + "/" + a.identification, "after", 1, 3)));
  EXPECT_EQ(hl::im::testing::netReadExactly(fa, 4), std::string("\x40\x02\x00\x03", 4));
  ::close(fa);
  handedAgain.clear();
  EXPECT_EQ(imFrontReadPublishes(fb, 1, nullptr, &handedAgain), std::vector<std::string>{"after"});
  EXPECT_EQ(handedAgain, std::vector<bool>{false});
  ::close(fb);
}

// The receiver acknowledges what it was handed only after the broker died: the front
// still reads those acknowledgements and journals them before it lets the connection
// go, so the broker that comes back is handed none of them again.
TEST_F(ImFrontTest, AcknowledgementsSentAfterTheBrokerDiedAreKeptAndNothingComesTwice) {
  HandedThenBrokerKilled given;
  ASSERT_NO_FATAL_FAILURE(handToBThenKillTheBroker("743", "744", "held", 5, given));
  auto& [a, b, toB, sent, ids, fb] = given;
  int fa = -1;
  standin::Broker& broker = standin::test_support::testBroker();
  std::string acks;
  for (std::uint16_t id : ids) acks += mqtt::puback(id);
  ASSERT_TRUE(hl::im::testing::netWriteAll(fb, acks));
  // The front lets the connection go once it has them all (or its grace is over).
  EXPECT_TRUE(hl::im::testing::netClosedByPeer(fb, 20));
  ::close(fb);
  ASSERT_TRUE(broker.start());
  front.brokerRestarted();

  fb = imFrontRawSession(front, b);
  ASSERT_GE(fb, 0);
  ASSERT_TRUE(pumpUntil([&] { return front.liveConnections(b.identification) == 1; }));
  fa = imFrontRawSession(front, a);
  ASSERT_GE(fa, 0);
  ASSERT_TRUE(hl::im::testing::netWriteAll(fa, imFrontRawPublishOf(toB, "after", 1, 6)));
  EXPECT_EQ(hl::im::testing::netReadExactly(fa, 4), std::string("\x40\x02\x00\x06", 4));
  ::close(fa);
  EXPECT_EQ(imFrontReadPublishes(fb, 1), std::vector<std::string>{"after"});
  ::close(fb);
}

// The receiver acknowledges only part of what it was handed before the broker dies and
// it hangs up: the rest, which its client may have taken all the same, comes again
// after the broker's return marked as handed again (the retain flag); a new text not.
TEST_F(ImFrontTest, WhatAClientDidNotAcknowledgeComesAgainMarkedAsHandedAgain) {
  HandedThenBrokerKilled given;
  ASSERT_NO_FATAL_FAILURE(handToBThenKillTheBroker("747", "748", "half", 4, given));
  auto& [a, b, toB, sent, ids, fb] = given;
  int fa = -1;
  standin::Broker& broker = standin::test_support::testBroker();
  ASSERT_TRUE(hl::im::testing::netWriteAll(fb, mqtt::puback(ids[0]) + mqtt::puback(ids[1])));
  ::close(fb);
  ASSERT_TRUE(pumpUntil([&] { return front.liveConnections(b.identification) == 0; }));
  ASSERT_TRUE(broker.start());
  front.brokerRestarted();

  fb = imFrontRawSession(front, b);
  ASSERT_GE(fb, 0);
  std::vector<bool> handedAgain;
  EXPECT_EQ(imFrontReadPublishes(fb, 2, nullptr, &handedAgain), (std::vector<std::string>{"half 3", "half 4"}));
  EXPECT_EQ(handedAgain, (std::vector<bool>{true, true}));
  fa = imFrontRawSession(front, a);
  ASSERT_GE(fa, 0);
  ASSERT_TRUE(hl::im::testing::netWriteAll(fa, imFrontRawPublishOf(toB, "half 3", 1, 5)));
  EXPECT_EQ(hl::im::testing::netReadExactly(fa, 4), std::string("\x40\x02\x00\x05", 4));
  ::close(fa);
  handedAgain.clear();
  EXPECT_EQ(imFrontReadPublishes(fb, 1, nullptr, &handedAgain), std::vector<std::string>{"half 3"});
  EXPECT_EQ(handedAgain, std::vector<bool>{false});
  ::close(fb);
}

// A client that acknowledges what it was handed, hangs up and connects again at once:
// its new connection reaches the broker only after the old one has passed on those
// acknowledgements, so nothing is handed to it again.
TEST_F(ImFrontTest, AClientThatConnectsAgainAtOnceIsHandedNothingTwice) {
  const std::string userA = userNamed("745"), userB = userNamed("746");
  ImLogin a = front.createLogin(userA, kImAccountPrefix + userA);
  ImLogin b = front.createLogin(userB, kImAccountPrefix + userB);
  const std::string toB = "u/m/" + b.identification + "/" + a.identification;
  int fa = imFrontRawSession(front, a);
  ASSERT_GE(fa, 0);
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    int fb = imFrontRawSession(front, b);
    ASSERT_GE(fb, 0);
    ASSERT_TRUE(pumpUntil([&] { return front.liveConnections(b.identification) == 1; }));
    std::vector<std::string> sent;
    std::string batch;
    for (int i = 1; i <= 20; ++i) {
      sent.push_back("round " + std::to_string(round) + " text " + std::to_string(i));
      batch += imFrontRawPublishOf(toB, sent.back(), 1, static_cast<std::uint16_t>(round * 20 + i));
    }
    ASSERT_TRUE(hl::im::testing::netWriteAll(fa, batch));
    ASSERT_EQ(hl::im::testing::netReadExactly(fa, 4 * sent.size()).size(), 4 * sent.size());
    std::vector<std::uint16_t> ids;
    ASSERT_EQ(imFrontReadPublishes(fb, sent.size(), &ids), sent);
    // The acknowledgements and the hang-up in one go, and the next connection at once.
    std::string acks;
    for (std::uint16_t id : ids) acks += mqtt::puback(id);
    ASSERT_TRUE(hl::im::testing::netWriteAll(fb, acks + mqtt::disconnect()));
    ::close(fb);
    fb = imFrontRawSession(front, b);
    ASSERT_GE(fb, 0);
    ASSERT_TRUE(pumpUntil([&] { return front.liveConnections(b.identification) == 1; }));
    ASSERT_TRUE(hl::im::testing::netWriteAll(fa, imFrontRawPublishOf(toB, "next", 1, 200)));
    ASSERT_EQ(hl::im::testing::netReadExactly(fa, 4), std::string("\x40\x02\x00\xc8", 4));
    EXPECT_EQ(imFrontReadPublishes(fb, 1), std::vector<std::string>{"next"});
    ASSERT_TRUE(hl::im::testing::netWriteAll(fb, mqtt::disconnect()));
    ::close(fb);
    ASSERT_TRUE(pumpUntil([&] { return front.liveConnections(b.identification) == 0; }));
  }
  ::close(fa);
}

// The journal found damaged as the front starts: whatever the damage, every text
// the broker's own save or the journal's sound records hold reaches its receiver once
// through a death of the broker. The damaged file is set aside and logged, the broker
// keeps its save through the death, and the front hands it again only what its
// journal took since. Undamaged (the first row), the journal alone hands all again.
TEST_F(ImFrontTest, ADamagedJournalLosesNoTextThroughADeathOfTheBroker) {
  namespace fs = std::filesystem;
  // The journal's form: a 7-byte head, then records framed by a marker, the body's
  // length and its CRC-32 (12 bytes), then the body, whose first byte is its kind.
  auto recordBytes = [](const std::string& bytes, std::size_t at) {
    return 12 + static_cast<std::size_t>(static_cast<unsigned char>(bytes[at + 4])) +
           (static_cast<std::size_t>(static_cast<unsigned char>(bytes[at + 5])) << 8);
  };
  // Where the first text's record is (a sender's publish is kept before its text).
  auto firstTextAt = [&](const std::string& bytes) {
    std::size_t at = 7;
    while (bytes[at + 12] != 'T') at += recordBytes(bytes, at);
    return at;
  };
  struct Case {
    const char* name;
    std::function<void(std::string&)> damage;
  };
  const Case cases[] = {
      {"no damage", nullptr},
      {"garbage at its head", [](std::string& bytes) { bytes.insert(0, "sixteen garbage!"); }},
      {"a flipped byte", [](std::string& bytes) { bytes[bytes.size() / 2] ^= 0x10; }},
      {"a record cut short", [](std::string& bytes) { bytes.erase(bytes.size() / 2, 9); }},
      {"a huge length", [](std::string& bytes) { bytes.replace(7 + 4, 4, "\xf0\xff\xff\xff"); }},
      {"a repeated sequence",
       [&](std::string& bytes) {
         const std::size_t at = firstTextAt(bytes);
         bytes.insert(at + recordBytes(bytes, at), bytes.substr(at, recordBytes(bytes, at)));
       }},
      {"cut in half", [](std::string& bytes) { bytes.resize(bytes.size() / 2); }},
  };
  int account = 720;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder =
        (fs::temp_directory_path() / ("hl-journal-damage-" + std::to_string(::getpid()) + "-" + std::to_string(account)))
            .string();
    const std::string userA = userNamed(std::to_string(account++));
    const std::string userB = userNamed(std::to_string(account++));
    kit::testing::LogLines log("");
    std::vector<std::string> sent;
    {
      Broker broker(folder);
      ASSERT_TRUE(broker.start());
      // Six texts for B, who is away; the broker saves them as it stops.
      auto sendAs = [&](ImFront& through, const std::vector<std::string>& texts) {
        sendTextsAs(through, userA, userB, texts, sent);
      };
      {
        ImFront first(store);
        ASSERT_TRUE(first.setJournalFolder(folder));
        first.setBrokerLogin(broker.frontUser(), broker.frontPassword());
        ASSERT_TRUE(first.start(0, broker.port()));
        ASSERT_NO_FATAL_FAILURE(sendAs(first, {"before 1", "before 2", "before 3", "before 4", "before 5", "before 6"}));
      }
      broker.stop();
      fs::path journal;
      for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind("im-journal-", 0) == 0) journal = entry.path();
      ASSERT_FALSE(journal.empty());
      std::string bytes;
      {
        std::ifstream in(journal, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      }
      if (c.damage) {
        c.damage(bytes);
        std::ofstream(journal, std::ios::binary | std::ios::trunc) << bytes;
      }

      ASSERT_TRUE(broker.start());
      ImFront second(store);
      ASSERT_TRUE(second.setJournalFolder(folder));
      EXPECT_EQ(second.journalDamagedAtThisOpen(), c.damage != nullptr);
      broker.keepSaveAfterDeath(second.journalDamagedAtSomeOpen());
      second.setBrokerLogin(broker.frontUser(), broker.frontPassword());
      ASSERT_TRUE(second.start(0, broker.port()));
      ASSERT_NO_FATAL_FAILURE(sendAs(second, {"after 1", "after 2"}));
      // The broker dies with the two later texts in memory only.
      ASSERT_EQ(::kill(broker.pid(), SIGKILL), 0);
      broker.stop();
      ASSERT_TRUE(broker.start());
      second.brokerRestarted();

      ImLogin b = second.createLogin(userB, kImAccountPrefix + userB);
      int fb = imFrontRawSession(second, b);
      ASSERT_GE(fb, 0);
      EXPECT_EQ(imFrontReadPublishes(fb, sent.size()), sent);
      // Nothing comes twice: the next text sent is the next one B is handed.
      ASSERT_TRUE(pumpUntil([&] { return second.liveConnections(b.identification) == 1; }));
      ASSERT_NO_FATAL_FAILURE(sendAs(second, {"last"}));
      EXPECT_EQ(imFrontReadPublishes(fb, 1), std::vector<std::string>{"last"});
      ::close(fb);
    }
    bool setAside = false;
    for (const auto& entry : fs::directory_iterator(folder))
      setAside = setAside || entry.path().filename().string().find(".damaged-") != std::string::npos;
    EXPECT_EQ(setAside, c.damage != nullptr);
    if (c.damage) {
      EXPECT_NE(log.text().find("is damaged"), std::string::npos) << log.text();
      EXPECT_NE(log.text().find("set aside as " + folder), std::string::npos) << log.text();
      EXPECT_NE(log.text().find("the broker's save from before it died is kept"), std::string::npos) << log.text();
    }
    std::error_code error;
    fs::remove_all(folder, error);
  }
}

// Beside a damaged journal the broker keeps its save through a death, and that save
// still holds what the receiver took from it since: the front takes those texts off the
// receiver's session again (by count, texts alike included) before its connection
// reaches the broker, which hands it the rest, then what the journal took since.
TEST_F(ImFrontTest, TextsTakenFromAKeptSaveAreNotHandedAgainAfterADeathOfTheBroker) {
  namespace fs = std::filesystem;
  const std::string folder = (fs::temp_directory_path() / ("hl-journal-kept-" + std::to_string(::getpid()))).string();
  const std::string userA = userNamed("750");
  const std::string userB = userNamed("751");
  kit::testing::LogLines log("");
  std::vector<std::string> sent;
  {
    Broker broker(folder);
    ASSERT_TRUE(broker.start());
    {
      ImFront first(store);
      ASSERT_TRUE(first.setJournalFolder(folder));
      first.setBrokerLogin(broker.frontUser(), broker.frontPassword());
      ASSERT_TRUE(first.start(0, broker.port()));
      ASSERT_NO_FATAL_FAILURE(sendTextsAs(first, userA, userB, {"好", "好", "好", "x", "好", "y"}, sent));
    }
    broker.stop();  // saves the six
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.path().filename().string().rfind("im-journal-", 0) != 0) continue;
      std::fstream journal(entry.path(), std::ios::in | std::ios::out | std::ios::binary);
      journal.seekp(static_cast<std::streamoff>(fs::file_size(entry.path()) / 2));
      journal << "damage";
    }
    ASSERT_TRUE(broker.start());
    ImFront second(store);
    ASSERT_TRUE(second.setJournalFolder(folder));
    ASSERT_TRUE(second.journalDamagedAtThisOpen());
    broker.keepSaveAfterDeath(true);
    second.setBrokerLogin(broker.frontUser(), broker.frontPassword());
    ASSERT_TRUE(second.start(0, broker.port()));

    // B takes the first three, then goes; a text comes for it meanwhile. It hangs up in
    // order, reading to the end what it is still handed: a socket closed with bytes
    // unread resets the connection, and the front would lose the acknowledgements it
    // had not read yet.
    ImLogin b = second.createLogin(userB, kImAccountPrefix + userB);
    int fb = imFrontRawSession(second, b);
    ASSERT_GE(fb, 0);
    EXPECT_EQ(imFrontReadPublishes(fb, 3), (std::vector<std::string>{"好", "好", "好"}));
    ASSERT_TRUE(hl::im::testing::netWriteAll(fb, mqtt::disconnect()));
    EXPECT_TRUE(hl::im::testing::netClosedByPeer(fb, 20));
    ::close(fb);
    ASSERT_TRUE(pumpUntil([&] { return second.liveConnections(b.identification) == 0; }));
    ASSERT_NO_FATAL_FAILURE(sendTextsAs(second, userA, userB, {"after"}, sent));

    // The broker dies and comes back with the save of the six.
    ASSERT_EQ(::kill(broker.pid(), SIGKILL), 0);
    broker.stop();
    ASSERT_TRUE(broker.start());
    second.brokerRestarted();
    fb = imFrontRawSession(second, b);
    ASSERT_GE(fb, 0);
    EXPECT_EQ(imFrontReadPublishes(fb, 4), (std::vector<std::string>{"x", "好", "y", "after"}));
    ASSERT_TRUE(pumpUntil([&] { return second.liveConnections(b.identification) == 1; }));
    ASSERT_NO_FATAL_FAILURE(sendTextsAs(second, userA, userB, {"last"}, sent));
    EXPECT_EQ(imFrontReadPublishes(fb, 1), std::vector<std::string>{"last"});
    ::close(fb);
  }
  EXPECT_NE(log.text().find("took off the broker's kept save 3 texts"), std::string::npos) << log.text();
  std::error_code error;
  fs::remove_all(folder, error);
}

// A journal found damaged stays marked at every later start: the texts lost with its
// damaged bytes wait only in the broker's save, which is then kept however the stand-in
// ended. Six texts for B, who is away, saved by the broker; the journal damaged; the
// next run (which sets the damaged file aside) takes two more and ends as the row says;
// in the run after, which takes one more, the broker dies and comes back. B is handed
// every text, in order, then the next one once. The ends: a clean stop (the broker
// saves all it holds); the broker killed and not back before the stand-in ended (its
// save lacks that run's texts, handed beside it at the next start and at the death);
// the stand-in ending while it hands a broker that died that run's texts (the save
// holds the first one handed, which may then come twice).
TEST_F(ImFrontTest, AJournalOnceDamagedLosesNoTextThroughLaterStartsAndADeathOfTheBroker) {
  namespace fs = std::filesystem;
  enum class End { Clean, BrokerKilledFirst, InAHandOver };
  struct Case {
    const char* name;
    End end;
    const char* logged;  // at the last run's start
  };
  const Case cases[] = {
      {"a clean stop", End::Clean, nullptr},
      {"the broker killed, then the stand-in's end", End::BrokerKilledFirst,
       "the broker ended unsaved); the journal is handed to it beside that save"},
      {"the stand-in's end during a hand-over", End::InAHandOver,
       "did not end; it is handed again beside the broker's save"},
  };
  int account = 760;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder =
        (fs::temp_directory_path() / ("hl-journal-marked-" + std::to_string(::getpid()) + "-" + std::to_string(account)))
            .string();
    const std::string userA = userNamed(std::to_string(account++));
    const std::string userB = userNamed(std::to_string(account++));
    kit::testing::LogLines log("");
    std::vector<std::string> sent;
    {
      Broker broker(folder);
      // A stand-in's start: the journal read, the broker started with its save or without.
      auto startFront = [&](ImFront& front) {
        ASSERT_TRUE(front.setJournalFolder(folder));
        broker.keepSaveAfterDeath(front.journalDamagedAtSomeOpen());
        if (front.journalSupersedesSave(broker.savePath())) broker.discardSaveAtNextStart();
        ASSERT_TRUE(broker.start());
        front.setBrokerLogin(broker.frontUser(), broker.frontPassword());
        ASSERT_TRUE(front.start(0, broker.port()));
      };
      auto sendAs = [&](ImFront& through, const std::vector<std::string>& texts) {
        sendTextsAs(through, userA, userB, texts, sent);
      };
      ASSERT_TRUE(broker.start());  // makes the folder
      broker.stop();
      {
        ImFront first(store);
        ASSERT_NO_FATAL_FAILURE(startFront(first));
        ASSERT_NO_FATAL_FAILURE(sendAs(first, {"t1", "t2", "t3", "t4", "t5", "t6"}));
      }
      broker.stop();  // saves the six
      for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind("im-journal-", 0) != 0) continue;
        std::fstream journal(entry.path(), std::ios::in | std::ios::out | std::ios::binary);
        journal.seekp(static_cast<std::streamoff>(fs::file_size(entry.path()) / 2));
        journal << "damage";
      }
      {
        ImFront second(store);
        ASSERT_NO_FATAL_FAILURE(startFront(second));
        ASSERT_TRUE(second.journalDamagedAtThisOpen());
        ASSERT_NO_FATAL_FAILURE(sendAs(second, {"t7", "t8"}));
        if (c.end != End::Clean) {
          ASSERT_EQ(::kill(broker.pid(), SIGKILL), 0);
        }
        if (c.end == End::InAHandOver) {
          broker.stop();
          ASSERT_TRUE(broker.start());
          second.stopHandOverAfter(1);
          second.brokerRestarted();
        }
        second.stop();
      }
      broker.stop();  // saves what it holds, if it runs

      ImFront third(store);
      ASSERT_NO_FATAL_FAILURE(startFront(third));
      EXPECT_FALSE(third.journalDamagedAtThisOpen());
      EXPECT_TRUE(third.journalDamagedAtSomeOpen());
      ASSERT_NO_FATAL_FAILURE(sendAs(third, {"t9"}));
      ASSERT_EQ(::kill(broker.pid(), SIGKILL), 0);
      broker.stop();
      ASSERT_TRUE(broker.start());
      third.brokerRestarted();

      ImLogin b = third.createLogin(userB, kImAccountPrefix + userB);
      int fb = imFrontRawSession(third, b);
      ASSERT_GE(fb, 0);
      auto handed = imFrontReadPublishesUntil(fb, "t9");
      if (c.end == End::InAHandOver && handed.size() > 7 && handed[7] == "t7")
        handed.erase(handed.begin() + 7);  // the save's copy, handed before the end
      EXPECT_EQ(handed, sent) << log.text();
      // Nothing comes twice: the next text sent is the next one B is handed.
      ASSERT_TRUE(pumpUntil([&] { return third.liveConnections(b.identification) == 1; }));
      ASSERT_NO_FATAL_FAILURE(sendAs(third, {"last"}));
      EXPECT_EQ(imFrontReadPublishes(fb, 1), std::vector<std::string>{"last"});
      ::close(fb);
    }
    if (c.logged) {
      EXPECT_NE(log.text().find(c.logged), std::string::npos) << log.text();
    }
    EXPECT_EQ(log.text().find("the broker's save was set aside"), std::string::npos) << log.text();
    EXPECT_NE(log.text().find("the broker's save from before it died is kept"), std::string::npos) << log.text();
    std::error_code error;
    fs::remove_all(folder, error);
  }
}

// A stand-in that ends while it hands a broker that came back empty the journal (after
// two of six texts, the broker saving those as it goes) hands the journal whole at its
// next start, the broker's save set aside, before the receiver's connection reaches the
// broker: each text once, in order, and the next text after them. A stand-in that ends
// between texts, its broker saving all, hands nothing at its next start.
TEST_F(ImFrontTest, AFrontThatEndedDuringAHandOverHandsTheJournalWholeAtItsNextStart) {
  namespace fs = std::filesystem;
  const std::string folder = (fs::temp_directory_path() / ("hl-journal-handover-" + std::to_string(::getpid()))).string();
  const std::string userA = userNamed("741");
  const std::string userB = userNamed("742");
  kit::testing::LogLines log("");
  std::vector<std::string> sent;
  {
    Broker broker(folder);
    ASSERT_TRUE(broker.start());
    auto sendAs = [&](ImFront& through, const std::vector<std::string>& texts) {
      sendTextsAs(through, userA, userB, texts, sent);
    };
    // A stand-in's start: the journal read, the broker started with its save or without.
    auto startFront = [&](ImFront& front) {
      ASSERT_TRUE(front.setJournalFolder(folder));
      broker.keepSaveAfterDeath(front.journalDamagedAtSomeOpen());
      const bool supersedes = front.journalSupersedesSave(broker.savePath());
      if (supersedes) broker.discardSaveAtNextStart();
      ASSERT_TRUE(broker.start());
      front.setBrokerLogin(broker.frontUser(), broker.frontPassword());
      ASSERT_TRUE(front.start(0, broker.port()));
    };
    broker.stop();
    {
      ImFront first(store);
      ASSERT_NO_FATAL_FAILURE(startFront(first));
      ASSERT_NO_FATAL_FAILURE(sendAs(first, {"one", "two", "three", "four", "five", "six"}));
      ASSERT_EQ(::kill(broker.pid(), SIGKILL), 0);
      broker.stop();
      ASSERT_TRUE(broker.start());
      first.stopHandOverAfter(2);
      first.brokerRestarted();
      first.stop();  // the stand-in ends: its broker saves what it was handed
    }
    broker.stop();
    {
      ImFront second(store);
      ASSERT_NO_FATAL_FAILURE(startFront(second));
      second.stop();
    }
    broker.stop();
    // Ended between texts this time: the broker's save holds all, nothing is handed.
    ImFront third(store);
    ASSERT_NO_FATAL_FAILURE(startFront(third));
    ImLogin b = third.createLogin(userB, kImAccountPrefix + userB);
    int fb = imFrontRawSession(third, b);
    ASSERT_GE(fb, 0);
    EXPECT_EQ(imFrontReadPublishes(fb, sent.size()), sent);
    ASSERT_TRUE(pumpUntil([&] { return third.liveConnections(b.identification) == 1; }));
    ASSERT_NO_FATAL_FAILURE(sendAs(third, {"last"}));
    EXPECT_EQ(imFrontReadPublishes(fb, 1), std::vector<std::string>{"last"});
    ::close(fb);
    third.stop();
  }
  auto count = [text = log.text()](const std::string& fragment) {
    std::size_t n = 0;
    for (std::size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("a hand-over of its journal to the broker did not end; it is handed again"), 1u) << log.text();
  EXPECT_EQ(count("the broker's save was set aside"), 1u) << log.text();
  EXPECT_EQ(count("handed the broker again 6 deliveries"), 1u) << log.text();
  std::error_code error;
  fs::remove_all(folder, error);
}

// A text to an identity nobody has is taken (its sender hears so) and reaches no one:
// the front's log says so, without the text; a text to someone real says nothing.
TEST_F(ImFrontTest, ATextToAnIdentityNobodyHasIsLogged) {
  kit::testing::LogLines log("");
  const std::string userA = userNamed("741"), userB = userNamed("742");
  ImLogin a = front.createLogin(userA, kImAccountPrefix + userA);
  const std::string nobody = front.identificationOf("999999998");
  int fa = imFrontRawSession(front, a);
  ASSERT_GE(fa, 0);
  ASSERT_TRUE(hl::im::testing::netWriteAll(
      fa, imFrontRawPublishOf("u/m/" + nobody + "/" + a.identification, "secret words", 1, 1)));
  ASSERT_TRUE(hl::im::testing::netWriteAll(
      fa, imFrontRawPublishOf("u/m/" + front.identificationOf(userB) + "/" + a.identification, "hello", 1, 2)));
  EXPECT_EQ(hl::im::testing::netReadExactly(fa, 8), std::string("\x40\x02\x00\x01\x40\x02\x00\x02", 8));
  ::close(fa);
  EXPECT_NE(log.text().find(a.identification + " sent a text to " + nobody + ", an identity nobody has"), std::string::npos)
      << log.text();
  EXPECT_EQ(log.text().find("sent a text to " + front.identificationOf(userB)), std::string::npos) << log.text();
  EXPECT_EQ(log.text().find("secret words"), std::string::npos);
}

class ImFrontConnectWaiter : public hl::im::MosquittoClientDelegate {
 public:
  void didConnect(std::int32_t code) override {
    std::lock_guard lock(m_mutex);
    m_code = code;
    m_changed.notify_all();
  }
  void didDisconnect(std::int32_t) override {}
  void didPublish(std::uint32_t) override {}
  void didReceiveMessage(std::string_view, const std::string&, std::uint32_t, bool) override {}
  bool waitConnected() {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return m_code == 0; });
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  int m_code = -1;
};

TEST_F(ImFrontTest, TwoHundredConnectionsLeaveNoThreadOrSocketBehind) {
  ImLogin login = front.createLogin(userNamed("641"), "641");
  // Warm up once (libmosquitto's and the resolver's one-time state), then count.
  auto cycle = [&] {
    auto waiter = std::make_shared<ImFrontConnectWaiter>();
    hl::im::MosquittoClient client(login.identification);
    client.setDelegate(waiter);
    client.setPort(front.port());
    client.setUsername(login.identification);
    client.setPassword(login.sessionId);
    EXPECT_EQ(client.connectToHost("127.0.0.1"), 0);
    bool connected = waiter->waitConnected();
    client.disconnect();
    return connected;
  };
  // The front's finished connection threads are joined when it stops: counted with a
  // fresh front on both sides.
  auto restartFront = [&] {
    front.stop();
    ASSERT_TRUE(front.start(0, test_support::testBroker().port()));
  };
  ASSERT_TRUE(cycle());
  restartFront();
  const std::size_t threads = imFrontCountEntries("/proc/self/task");
  const std::size_t files = imFrontCountEntries("/proc/self/fd");
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(cycle()) << "cycle " << i;
  restartFront();
  // At most as many as before: threads and files that earlier tests left winding down
  // may end meanwhile, while a leak would add one per cycle.
  EXPECT_LE(imFrontCountEntries("/proc/self/task"), threads);
  EXPECT_LE(imFrontCountEntries("/proc/self/fd"), files);
}

// Idle sockets cost the front no thread and are bounded: past the limit the longest
// waiting is closed, so a client that speaks is still served; the flood is logged
// once, not per socket.
TEST_F(ImFrontTest, AFloodOfIdleSocketsIsBoundedAndAClientStillGetsIn) {
  kit::testing::LogLines log("");
  ImLogin login = front.createLogin(userNamed("645"), "645");
  const std::size_t threads = imFrontCountEntries("/proc/self/task");
  constexpr std::size_t kBeyond = 40;
  std::vector<int> idle;
  for (std::size_t i = 0; i < ImFront::kAwaitingConnectLimit + kBeyond; ++i) {
    int fd = hl::im::testing::netConnectLoopback(front.port());
    ASSERT_GE(fd, 0) << "socket " << i;
    idle.push_back(fd);
  }
  // Connected after all of them, the client is served.
  SessionRecord& record = newRecord();
  auto session = startSession(login.identification, login.sessionId, record);
  EXPECT_EQ(firstConnectAnswer(*session, record), std::string(hl::im::ActionMessage_DidConnect) + " 0");
  ASSERT_TRUE(pumpUntil([&] { return front.liveConnections(login.identification) == 1; }));
  // The idle ones took no thread (the client's connection takes one).
  EXPECT_LT(imFrontCountEntries("/proc/self/task"), threads + 10);
  // The longest waiting, beyond the limit, were closed; the newest still waits.
  for (std::size_t i = 0; i < kBeyond; ++i) EXPECT_TRUE(hl::im::testing::netClosedByPeer(idle[i])) << "socket " << i;
  char byte;
  EXPECT_EQ(::recv(idle.back(), &byte, 1, MSG_DONTWAIT), -1);
  EXPECT_EQ(errno, EAGAIN);
  for (int fd : idle) ::close(fd);
  const std::vector<std::string> lines = log.lines();
  const auto floods = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
    return line.find("wait for their CONNECT") != std::string::npos;
  });
  EXPECT_EQ(floods, 1);
  const auto perSocket = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
    return line.find("IM front") != std::string::npos && line.find("closing") != std::string::npos &&
           line.find("longest waiting") == std::string::npos;
  });
  EXPECT_EQ(perSocket, 0);
}

// --- Packets --------------------------------------------------------------------------------------

TEST(MqttFrames, ReaderCutsPacketsAndRefusesOversizedLengths) {
  mqtt::FrameReader reader(100);
  reader.feed(std::string("\xd0\x00\x40\x02\x00\x07\x30", 7));
  auto ping = reader.next();
  ASSERT_TRUE(ping);
  EXPECT_EQ(ping->type(), mqtt::kPingresp);
  auto ack = reader.next();
  ASSERT_TRUE(ack);
  EXPECT_EQ(mqtt::ackMessageId(*ack), 7);
  EXPECT_FALSE(reader.next());  // the PUBLISH is not whole yet
  reader.feed("\x65");  // 101 bytes: beyond this reader's limit
  EXPECT_FALSE(reader.next());
  EXPECT_TRUE(reader.failed());
}

}  // namespace
}  // namespace standin
