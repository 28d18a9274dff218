// Offline delivery end to end: a second identity in its own process (hl-im-peer)
// writes to the app's account while no app of it runs; the app then signs in and its
// bridge stores every text once, in the order written, texts written alike within one
// second and a kill of the broker meanwhile included. Through the test platform's IM
// service, its front and the real broker.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chat/IMServerManager.h"
#include "im/QuvLog.h"
#include "im/net/QuvImKit.h"
#include "im/store/MTDatabase.h"
#include "im/store/QuvChatManager.h"
#include "kit/net/Reachability.h"
#include "standin/Broker.h"
#include "standin/Directory.h"
#include "standin/ImFront.h"
#include "standin/Platform.h"
#include "store/StoreTestSupport.h"
#include "ChatBridgeTestSupport.h"
#include "ImPeerProcess.h"

namespace hl {
namespace {

class ChatOfflineTest : public testing::StoreTest {
 protected:
  static void SetUpTestSuite() { standin::testPlatform(); }

  void SetUp() override {
    if (!std::filesystem::exists(standin::Broker::kExecutable)) GTEST_SKIP() << "no mosquitto";
    StoreTest::SetUp();
    standin::testPlatform();  // the settings point at its IM service again
    testing::startChatBridge();
    m_folder = (std::filesystem::temp_directory_path() / ("hl-chat-offline-" + std::to_string(::getpid()))).string();
    hl::testing::writeImPeerSettings(m_folder);
  }

  void TearDown() override {
    if (IsSkipped()) return;
    m_peer.stop();
    testing::endChatBridge();
    std::error_code error;
    std::filesystem::remove_all(m_folder, error);
    StoreTest::TearDown();
  }

  static std::string newUser(const std::string& platformAccount) { return testing::newChatUser(platformAccount); }

  static bool pump(const std::function<bool()>& condition, double seconds = 60) {
    return testing::pumpChat(condition, seconds);
  }

  static std::vector<std::string> receivedTexts(const std::string& chatId) {
    std::vector<std::string> texts;
    for (const ADTChatMessage& row : sqliteADO::queryAllMessagesWithChatId(chatId).value_or(std::vector<ADTChatMessage>{}))
      if (row.m_isFromSelf == 0) texts.push_back(row.m_strMessageBody);
    return texts;
  }

  // The peer writes `texts` to the app's account at once (one line each, read in one
  // go, so that texts alike go out within the same second) and sees each sent.
  void writeWhileAway(const std::string& peerAccount, const std::string& me, const std::vector<std::string>& texts) {
    ASSERT_TRUE(m_peer.start(newUser(peerAccount), m_folder + "/config.json", m_folder + "/peer"));
    ASSERT_TRUE(pump([&] { return m_peer.has("connected 0") || m_peer.has("login failed"); }));
    ASSERT_TRUE(m_peer.has("connected 0"));
    std::string lines;
    for (const std::string& text : texts) lines += (lines.empty() ? "" : "\n") + ("text u 1062_" + me + " " + text);
    m_peer.say(lines);
    ASSERT_TRUE(pump([&] { return m_peer.lines("sent ").size() == texts.size(); }));
    for (std::size_t i = 1; i <= texts.size(); ++i)
      EXPECT_TRUE(m_peer.has("sent " + std::to_string(i) + " state 1")) << i;
  }

  // The broker dies by SIGKILL, leaving no moment to save, and is started again on its
  // port and folder, as the stand-in's watcher does.
  static void killBroker() {
    standin::Broker& broker = standin::sharedTestBroker();
    ASSERT_GT(broker.pid(), 0);
    ASSERT_EQ(::kill(broker.pid(), SIGKILL), 0);
    broker.stop();  // reaps it
    ASSERT_TRUE(broker.start());
    standin::testImFront()->brokerRestarted();
  }

  void takeBacklogThrough(const std::string& me, const std::string& peerAccount,
                          const std::function<void()>& interrupt);

  testing::ImPeerProcess m_peer;
  std::string m_folder;
};

TEST_F(ChatOfflineTest, TextsWrittenWhileNoAppRanAreStoredOnceInOrderAtTheNextSignIn) {
  const std::string me = newUser("13977000901");
  const std::string peerId = newUser("13977000902");
  ASSERT_TRUE(m_peer.start(peerId, m_folder + "/config.json", m_folder + "/peer"));
  ASSERT_TRUE(pump([&] { return m_peer.has("connected 0") || m_peer.has("login failed"); }));
  ASSERT_TRUE(m_peer.has("connected 0"));

  // The app's account has never signed in to the chat: the broker holds the texts.
  std::vector<std::string> written;
  for (int i = 1; i <= 5; ++i) {
    written.push_back("while away " + std::to_string(i));
    m_peer.say("text u 1062_" + me + " " + written.back());
  }
  ASSERT_TRUE(pump([&] { return m_peer.lines("sent ").size() == 5; }));
  for (int i = 1; i <= 5; ++i) EXPECT_TRUE(m_peer.has("sent " + std::to_string(i) + " state 1")) << i;

  signIn(me);
  IMServerManager& bridge = IMServerManager::sharedInstance();
  bridge.loginIM();
  ASSERT_TRUE(pump([&] { return receivedTexts(m_peer.account).size() >= 5; }));
  // Time for a repeat to arrive, had one been sent.
  pump([] { return false; }, 2);
  EXPECT_EQ(receivedTexts(m_peer.account), written);
}

// Texts written alike within one second are each a message of their own: all reach
// the receiver, however alike their bytes.
TEST_F(ChatOfflineTest, TextsWrittenAlikeWithinOneSecondAllReachTheReceiver) {
  const std::string me = newUser("13977000903");
  const std::vector<std::string> written{"好", "好", "收到", "收到", "收到"};
  ASSERT_NO_FATAL_FAILURE(writeWhileAway("13977000904", me, written));
  signIn(me);
  IMServerManager::sharedInstance().loginIM();
  ASSERT_TRUE(pump([&] { return receivedTexts(m_peer.account).size() >= written.size(); }));
  pump([] { return false; }, 2);
  EXPECT_EQ(receivedTexts(m_peer.account), written);
}

// Texts waiting for a receiver are on the broker's disk once acknowledged to their
// sender: a kill of the broker loses none. Once delivered they are saved as delivered:
// a second kill hands none of them over again, and the app stores each once.
TEST_F(ChatOfflineTest, TextsWaitingForTheReceiverSurviveAKillOfTheBrokerAndComeOnce) {
  const std::string me = newUser("13977000905");
  const std::vector<std::string> written{"在吗", "在吗", "在吗", "明天见", "好"};
  ASSERT_NO_FATAL_FAILURE(writeWhileAway("13977000906", me, written));
  ASSERT_NO_FATAL_FAILURE(killBroker());

  signIn(me);
  IMServerManager::sharedInstance().loginIM();
  ASSERT_TRUE(pump([&] { return receivedTexts(m_peer.account).size() >= written.size(); }));
  pump([] { return false; }, 2);
  EXPECT_EQ(receivedTexts(m_peer.account), written);

  // The app connects again after the second kill: what the broker had for it came then.
  const std::string resumed = standin::testImFront()->identificationOf(me) + " resumes its persistent session";
  const auto resumptions = [&] {
    const auto lines = log();
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& line) { return line.find(resumed) != std::string::npos; });
  };
  const auto before = resumptions();
  ASSERT_NO_FATAL_FAILURE(killBroker());
  ASSERT_TRUE(pump([&] { return resumptions() > before; }));
  pump([] { return false; }, 2);
  EXPECT_EQ(receivedTexts(m_peer.account), written);
  im::quvlog_testing::flush();
  EXPECT_FALSE(logged("a repeat of one already taken in"));
}

// A backlog of 2 000 texts arrives; halfway through, `interrupt` ends the delivery
// (the broker's death, the front's connections dropped) and the chat takes the rest
// when it is connected again: every text is stored, none twice.
void ChatOfflineTest::takeBacklogThrough(const std::string& me, const std::string& peerAccount,
                                        const std::function<void()>& interrupt) {
  constexpr std::size_t kTexts = 2000;
  std::vector<std::string> written;
  for (std::size_t i = 1; i <= kTexts; ++i) written.push_back("backlog " + std::to_string(i));
  ASSERT_NO_FATAL_FAILURE(writeWhileAway(peerAccount, me, written));
  m_peer.stop();

  signIn(me);
  IMServerManager::sharedInstance().loginIM();
  ASSERT_TRUE(pump([&] { return receivedTexts(m_peer.account).size() >= kTexts / 4; }, 120));
  const std::size_t before = receivedTexts(m_peer.account).size();
  ASSERT_NO_FATAL_FAILURE(interrupt());
  EXPECT_LT(before, kTexts) << "the backlog was whole before the interruption";
  ASSERT_TRUE(pump([&] { return receivedTexts(m_peer.account).size() >= kTexts; }, 180));
  // Time for a repeat to arrive, had one been sent.
  pump([] { return false; }, 3);
  std::vector<std::string> stored = receivedTexts(m_peer.account);
  EXPECT_EQ(stored.size(), kTexts);
  std::sort(stored.begin(), stored.end());
  std::sort(written.begin(), written.end());
  EXPECT_EQ(std::adjacent_find(stored.begin(), stored.end()), stored.end()) << "a text stored twice";
  EXPECT_EQ(stored, written);
}

TEST_F(ChatOfflineTest, ABacklogWhoseBrokerDiesHalfwayIsStoredWholeAndOnce) {
  const std::string me = newUser("13977000907");
  takeBacklogThrough(me, "13977000908", [] { killBroker(); });
}

TEST_F(ChatOfflineTest, ABacklogWhoseConnectionsAreDroppedHalfwayIsStoredWholeAndOnce) {
  const std::string me = newUser("13977000909");
  takeBacklogThrough(me, "13977000910", [&] {
    standin::testImFront()->dropConnections(standin::testImFront()->identificationOf(me));
  });
}

// The app's own end while it takes a backlog in: killed (-9) at its first stored row or
// halfway, or quitting in the middle; and the stand-in's end: killed while the app takes
// the backlog, or twice while it hands a broker that came back empty what its journal
// holds (the first time after the broker's death, the second at its own next start).
// The app runs as a process of its own (hl-chat-app); each row counts the numbered
// texts in its message table once it is through: all present, none twice, in order.
// Texts written alike (all "n 7") must all be there too.
// And the broker's death after the stand-in found its journal damaged (the broker then
// keeps its own save): the app goes on to hold the backlog once; the user's second
// device, which signs in once the app has quit and the broker has died once more, is
// handed none of it again (the two share the user's one queue at the broker). Also
// after a clean restart of the stand-in since the damaged start: the journal stays
// marked as damaged, and the broker's save, which alone holds the texts lost with the
// damaged bytes, is kept still.
enum class ChatAppEnd {
  Killed,                    // the app, at `endAt` stored
  Quits,                     // the app, at `endAt` stored
  StandinKilled,             // the stand-in, at `endAt` stored by the app
  StandinKilledInHandOvers,  // the stand-in, after 100 and then 300 texts handed again
  BrokerKilledAfterADamagedJournal,  // the broker, at `endAt` stored; then a second device
};
struct ChatAppEndCase {
  const char* name;
  int row;            // makes the row's accounts its own
  std::size_t endAt;  // the texts the app stored when the end comes
  ChatAppEnd end;
  bool alike = false;  // every text "n 7"
  bool restartedSinceDamage = false;  // a clean restart of the stand-in after the damaged start
};

class ChatAppEndTest : public ChatOfflineTest, public ::testing::WithParamInterface<ChatAppEndCase> {
 protected:
  void TearDown() override {
    if (!IsSkipped()) {
      m_app.stop();
      m_secondDevice.stop();
      if (auto* front = standin::testImFront()) {
        front->stopHandOverAfter(0);
        // The next rows start from a sound journal, the broker's save set aside at a death:
        // a journal once found damaged stays so until it is removed.
        if (front->journalDamagedAtSomeOpen()) standin::restartTestIm(removeJournal);
      }
    }
    ChatOfflineTest::TearDown();
  }
  // The stand-in's journal files (not those set aside).
  static std::vector<std::filesystem::path> journalFiles() {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(standin::sharedTestBroker().folder())) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("im-journal-", 0) == 0 && name.find('.') == std::string::npos) found.push_back(entry.path());
    }
    return found;
  }
  static void removeJournal() {
    for (const auto& path : journalFiles()) std::filesystem::remove(path);
  }
  // Overwrites bytes in the middle of the stand-in's journal, as a bad disk would.
  static void damageJournal() {
    for (const auto& path : journalFiles()) {
      std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
      file.seekp(static_cast<std::streamoff>(std::filesystem::file_size(path) / 2));
      file << std::string(64, 'x');
    }
  }
  // Connections of `me` that resumed the user's session at the broker so far.
  std::size_t resumptions(const std::string& me) {
    const std::string resumed = standin::testImFront()->identificationOf(me) + " resumes its persistent session";
    const auto lines = log();
    return static_cast<std::size_t>(std::count_if(
        lines.begin(), lines.end(), [&](const std::string& line) { return line.find(resumed) != std::string::npos; }));
  }
  // The app's last "stored" count, 0 before any.
  std::size_t storedInThisRun() {
    const auto lines = m_app.lines("stored ");
    return lines.empty() ? 0 : std::stoul(lines.back().substr(7));
  }
  // Asks the app for its table until it holds `texts` of the peer's (or the time is
  // out): the last "table" line.
  std::string tableOnceWhole(std::size_t texts) {
    std::string last;
    const std::string whole = "table " + std::to_string(texts) + " ";
    pump([&] {
      const std::size_t asked = m_app.lines("table ").size();
      m_app.say("table " + m_peer.account);
      if (!pump([&] { return m_app.lines("table ").size() > asked; }, 10)) return false;
      last = m_app.lines("table ").back();
      return last.rfind(whole, 0) == 0;
    }, 180);
    return last;
  }
  testing::ImPeerProcess m_app;
  testing::ImPeerProcess m_secondDevice;  // the app's user on another device
};

TEST_P(ChatAppEndTest, TheBacklogIsStoredWholeOnceAndInOrderAfterTheNextStart) {
  // HL_CHAT_END_TEXTS runs the rows by hand on a larger backlog (20 000, say); the
  // ends then come at the same share of it.
  const char* manual = std::getenv("HL_CHAT_END_TEXTS");
  const std::size_t kTexts = manual && std::atoi(manual) >= 600 ? static_cast<std::size_t>(std::atoi(manual)) : 600;
  const ChatAppEndCase& given = GetParam();
  ChatAppEndCase c = given;
  c.endAt = given.endAt <= 1 ? given.endAt : given.endAt * kTexts / 600;
  const std::string me = newUser("1397700092" + std::to_string(c.row));
  std::vector<std::string> written;
  for (std::size_t i = 1; i <= kTexts; ++i) written.push_back(c.alike ? "n 7" : "n " + std::to_string(i));
  ASSERT_NO_FATAL_FAILURE(writeWhileAway("1397700093" + std::to_string(c.row), me, written));
  m_peer.stop();

  if (c.end == ChatAppEnd::StandinKilledInHandOvers) {
    standin::ImFront& front = *standin::testImFront();
    front.stopHandOverAfter(kTexts / 6);
    ASSERT_NO_FATAL_FAILURE(killBroker());
    standin::restartTestIm([&] { front.stopHandOverAfter(kTexts / 2); });
    standin::restartTestIm([&] { front.stopHandOverAfter(0); });
    EXPECT_TRUE(logged("a hand-over of its journal to the broker did not end; it is handed again"));
  } else if (c.end == ChatAppEnd::BrokerKilledAfterADamagedJournal) {
    standin::restartTestIm(damageJournal);
    ASSERT_TRUE(standin::testImFront()->journalDamagedAtThisOpen());
    EXPECT_TRUE(logged("is damaged"));
    if (c.restartedSinceDamage) {
      // The texts lost with the damaged bytes wait only in the broker's save, kept still.
      standin::restartTestIm();
      ASSERT_FALSE(standin::testImFront()->journalDamagedAtThisOpen());
      ASSERT_TRUE(standin::testImFront()->journalDamagedAtSomeOpen());
    }
  }

  const std::string home = m_folder + "/app";
  ASSERT_TRUE(m_app.startApp(me, m_folder + "/config.json", home));
  ASSERT_TRUE(pump([&] { return storedInThisRun() >= c.endAt; }, 120)) << "the app stored nothing";
  if (c.end == ChatAppEnd::Quits) {
    const int status = m_app.quit();
    ASSERT_TRUE(WIFEXITED(status)) << "the app did not end by itself: " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
  } else if (c.end == ChatAppEnd::Killed) {
    m_app.kill();
  } else if (c.end == ChatAppEnd::StandinKilled) {
    standin::restartTestIm();
  } else if (c.end == ChatAppEnd::BrokerKilledAfterADamagedJournal) {
    ASSERT_NO_FATAL_FAILURE(killBroker());
  }
  // The next start.
  if (c.end == ChatAppEnd::Quits || c.end == ChatAppEnd::Killed) {
    ASSERT_TRUE(m_app.startApp(me, m_folder + "/config.json", home));
  }
  const std::string table = tableOnceWhole(kTexts);
  // Time for a repeat to arrive, had one been sent.
  pump([] { return false; }, 2);
  const std::size_t asked = m_app.lines("table ").size();
  m_app.say("table " + m_peer.account);
  ASSERT_TRUE(pump([&] { return m_app.lines("table ").size() > asked; }, 30));
  const std::string whole = "table " + std::to_string(kTexts) + (c.alike ? " 1 0" : " " + std::to_string(kTexts) + " 1");
  EXPECT_EQ(table, whole);
  EXPECT_EQ(m_app.lines("table ").back(), whole);

  if (c.end == ChatAppEnd::BrokerKilledAfterADamagedJournal) {
    const int status = m_app.quit();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    ASSERT_NO_FATAL_FAILURE(killBroker());
    const std::size_t before = resumptions(me);
    ASSERT_TRUE(m_secondDevice.startApp(me, m_folder + "/config.json", m_folder + "/second-device"));
    ASSERT_TRUE(pump([&] { return resumptions(me) > before; }));
    // Time for the backlog to arrive again, had the broker been handed it.
    pump([] { return false; }, 3);
    m_secondDevice.say("table " + m_peer.account);
    ASSERT_TRUE(pump([&] { return m_secondDevice.has("table "); }, 30));
    EXPECT_EQ(m_secondDevice.lines("table ").back(), "table 0 0 1") << "texts the app took came again";
    EXPECT_TRUE(logged("took off the broker's kept save " + std::to_string(kTexts) + " texts "));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ends, ChatAppEndTest,
    ::testing::Values(ChatAppEndCase{"KilledAtItsFirstStoredRow", 1, 1, ChatAppEnd::Killed},
                      ChatAppEndCase{"KilledAtHalfTheBacklog", 2, 300, ChatAppEnd::Killed},
                      ChatAppEndCase{"QuittingMidBacklog", 3, 150, ChatAppEnd::Quits},
                      ChatAppEndCase{"TextsAlikeKilledAtHalfTheBacklog", 4, 300, ChatAppEnd::Killed, true},
                      ChatAppEndCase{"TextsAlikeQuittingMidBacklog", 5, 150, ChatAppEnd::Quits, true},
                      ChatAppEndCase{"StandinKilledMidStream", 6, 300, ChatAppEnd::StandinKilled},
                      ChatAppEndCase{"BrokerKilledAfterADamagedJournalWithASecondDevice", 7, 300,
                                     ChatAppEnd::BrokerKilledAfterADamagedJournal},
                      ChatAppEndCase{"StandinKilledTwiceInItsHandOver", 8, 1, ChatAppEnd::StandinKilledInHandOvers},
                      ChatAppEndCase{"TextsAlikeBrokerKilledAfterADamagedJournalWithASecondDevice", 9, 300,
                                     ChatAppEnd::BrokerKilledAfterADamagedJournal, true},
                      ChatAppEndCase{"BrokerKilledAfterADamagedJournalAndACleanRestartWithASecondDevice", 0, 300,
                                     ChatAppEnd::BrokerKilledAfterADamagedJournal, false, true}),
    [](const ::testing::TestParamInfo<ChatAppEndCase>& info) { return info.param.name; });

}  // namespace
}  // namespace hl
