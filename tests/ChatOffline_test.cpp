// Offline delivery end to end: a second identity in its own process (hl-im-peer)
// writes to the app's account while no app of it runs; the app then signs in and its
// bridge stores every text once, in the order written. Through the test platform's
// IM service, its front and the real broker.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "chat/IMServerManager.h"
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

}  // namespace
}  // namespace hl
