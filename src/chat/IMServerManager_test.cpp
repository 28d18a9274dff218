// The chat bridge's send road where it stops before the network: the login it
// needs, the kinds it refuses or answers without sending, and a voice without a
// recording.
#include "chat/IMServerManager.h"

#include <gtest/gtest.h>

#include "im/net/QuvImKit.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"

namespace hl {
namespace {

// Supplies the stored user id "7" that loginIM needs and a bridge that is not logged in; a test
// that wants a login calls didConnect(0) itself.
class IMServerManagerSendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    IMServerManager::sharedInstance().reset();
    kit::UserDefaults::standard().setString("KEY_REMOTEID", "7");
  }
  void TearDown() override {
    IMServerManager::sharedInstance().reset();
    kit::UserDefaults::standard().removeObjectForKey("KEY_REMOTEID");
  }
  // Receiver and body are filled in for each kind, so a refusal depends on the login, the kind or
  // the missing media and not on an empty record.
  static ADTChatMessage record(std::int32_t contentType) {
    ADTChatMessage m;
    m.m_chatId = "1062_8";
    m.m_contentType = contentType;
    m.m_strMessageBody = "hello";
    return m;
  }
};

TEST_F(IMServerManagerSendTest, NothingGoesOutWithoutALoginOrAfterALogout) {
  IMServerManager& bridge = IMServerManager::sharedInstance();
  im::QuvImKit& kit = im::QuvImKitInstance();
  // This fixture does not reset the kit, so its counters may start above zero; the test compares
  // them with these first readings.
  const std::size_t publishes = kit.pendingPublishes();
  const std::size_t uploads = kit.waitingForUpload();
  ADTChatMessage m = record(ADTChatMessage::kContentText);
  EXPECT_FALSE(bridge.sendMessage(m));
  bridge.didConnect(0);
  ASSERT_TRUE(bridge.isLogined());
  bridge.logoutFromIMServer();
  EXPECT_FALSE(bridge.isLogined());
  // The homework kind is in the list on purpose: with a login it is answered with true, so its
  // refusal here shows that the login counts before the kind does.
  for (std::int32_t type : {ADTChatMessage::kContentText, ADTChatMessage::kContentPicture,
                            ADTChatMessage::kContentVoice, ADTChatMessage::kContentHomework}) {
    ADTChatMessage refused = record(type);
    EXPECT_FALSE(bridge.sendMessage(refused)) << type;
    // Comparing with a fresh record of the same kind shows that a refusal changes no compared
    // field of the caller's message.
    EXPECT_EQ(refused, record(type)) << type;
  }
  EXPECT_EQ(kit.pendingPublishes(), publishes);
  EXPECT_EQ(kit.waitingForUpload(), uploads);
}

TEST_F(IMServerManagerSendTest, AHomeworkNoticeNeedsNoSendingAndOtherKindsAreRefused) {
  IMServerManager& bridge = IMServerManager::sharedInstance();
  bridge.didConnect(0);
  ADTChatMessage homework = record(ADTChatMessage::kContentHomework);
  // True here means the message is dealt with: the bridge accepts it and leaves the record as it
  // was, with no id or path added.
  EXPECT_TRUE(bridge.sendMessage(homework));
  EXPECT_EQ(homework, record(ADTChatMessage::kContentHomework));
  const std::int32_t refused[] = {0, ADTChatMessage::kContentFile, 7, 8, 9, 10, ADTChatMessage::kContentOther};
  for (std::int32_t type : refused) {
    ADTChatMessage m = record(type);
    EXPECT_FALSE(bridge.sendMessage(m)) << type;
    EXPECT_EQ(m, record(type)) << type;
  }
  // A picture without its picture, a message without a receiver.
  ADTChatMessage picture = record(ADTChatMessage::kContentPicture);
  EXPECT_FALSE(bridge.sendMessage(picture));
  ADTChatMessage nobody = record(ADTChatMessage::kContentText);
  // The text kind would otherwise be sendable, so only the empty receiver can cause this refusal.
  nobody.m_chatId.reset();
  EXPECT_FALSE(bridge.sendMessage(nobody));
}

TEST_F(IMServerManagerSendTest, AVoiceWithoutARecordingIsRefused) {
  IMServerManager& bridge = IMServerManager::sharedInstance();
  bridge.didConnect(0);
  ADTChatMessage voice = record(ADTChatMessage::kContentVoice);
  // The bridge is logged in, so what is missing is the recording; no database id is given to the
  // record either.
  EXPECT_FALSE(bridge.sendMessage(voice));
  EXPECT_FALSE(voice.m_idInDB.has_value());
  bridge.cancelRecord();  // nothing to cancel: no harm
}

}  // namespace
}  // namespace hl

namespace hl {
namespace {

// Adds a count of forced logouts to the send fixture by observing the notification the bridge
// posts for them.
class IMServerManagerConnectTest : public IMServerManagerSendTest {
 protected:
  void SetUp() override {
    IMServerManagerSendTest::SetUp();
    // The block captures the fixture itself, so TearDown has to remove the observer before the
    // fixture is destroyed.
    kit::NotificationCenter::defaultCenter().addObserver(this, "KEY_FORCE_LOGOUT",
                                                         [this](const kit::Notification&) { ++forced; });
  }
  void TearDown() override {
    kit::NotificationCenter::defaultCenter().removeObserver(this);
    // The standard defaults outlive the test; a tourist flag left behind would change how code 4
    // behaves in later tests.
    kit::UserDefaults::standard().removeObjectForKey("KEY_IS_TOURIST");
    kit::UserDefaults::standard().removeObjectForKey("KEY_IS_REGISTER_ORGIN");
    IMServerManagerSendTest::TearDown();
  }
  int forced = 0;
};

TEST_F(IMServerManagerConnectTest, ConnectCodes) {
  IMServerManager& bridge = IMServerManager::sharedInstance();
  bridge.didConnect(0);
  EXPECT_TRUE(bridge.isLogined());
  for (std::int32_t code : {1, 2, 3, 7}) {
    // Each round logs in again first, so the lost login can only come from the code under test and
    // not from the round before.
    bridge.didConnect(0);
    bridge.didConnect(code);
    EXPECT_FALSE(bridge.isLogined()) << code;
  }
  EXPECT_EQ(forced, 0);

  bridge.didConnect(0);
  // The count is compared with its value just before code 4, which isolates the single logout that
  // this code adds.
  const int logouts = bridge.logoutCount();
  bridge.didConnect(4);
  EXPECT_EQ(forced, 1);
  EXPECT_FALSE(bridge.isLogined());
  EXPECT_EQ(bridge.logoutCount(), logouts + 1);

  // A tourist who did not register stays as is; one who registered is logged out.
  kit::UserDefaults::standard().setBool("KEY_IS_TOURIST", true);
  bridge.didConnect(0);
  bridge.didConnect(4);
  EXPECT_EQ(forced, 1);
  EXPECT_TRUE(bridge.isLogined());
  kit::UserDefaults::standard().setBool("KEY_IS_REGISTER_ORGIN", true);
  // No new didConnect(0) is needed: the tourist was still logged in after the previous code 4, and
  // only the register flag has changed.
  bridge.didConnect(4);
  EXPECT_EQ(forced, 2);
  EXPECT_FALSE(bridge.isLogined());
}

TEST_F(IMServerManagerConnectTest, LostConnectionsAndNetworksLogInAgain) {
  IMServerManager& bridge = IMServerManager::sharedInstance();
  bridge.reachabilityChanged(true);  // the monitor's first report: only recorded
  bridge.reachabilityChanged(false);
  bridge.reachabilityChanged(true);
  // The network went away and came back, but a returning network starts a login only after loginIM
  // has been called once.
  EXPECT_EQ(bridge.loginCount(), 0);  // no login tried yet
  bridge.loginIM();
  EXPECT_TRUE(bridge.isTryLogin());
  bridge.reachabilityChanged(false);
  EXPECT_FALSE(bridge.isReachable());
  bridge.didConnect(-1);
  // The count is 1 from loginIM alone; a lost connection while unreachable adds no attempt.
  EXPECT_EQ(bridge.loginCount(), 1);  // unreachable: nothing
  bridge.reachabilityChanged(true);
  // The change from unreachable to reachable makes the second attempt, since a login has been
  // tried before.
  EXPECT_EQ(bridge.loginCount(), 2);
  bridge.didConnect(-1);
  // With the network present, code -1 logs in again at once, which makes the third attempt.
  EXPECT_EQ(bridge.loginCount(), 3);
  EXPECT_FALSE(bridge.isLogined());  // until the service accepts the login
}

TEST_F(IMServerManagerConnectTest, ALoginWithoutASignedInUserIsOnlyNoted) {
  IMServerManager& bridge = IMServerManager::sharedInstance();
  kit::UserDefaults::standard().removeObjectForKey("KEY_REMOTEID");
  bridge.loginIM();
  // The wish to log in is remembered even though no attempt is counted and the account stays
  // empty.
  EXPECT_TRUE(bridge.isTryLogin());
  EXPECT_EQ(bridge.loginCount(), 0);
  EXPECT_EQ(bridge.loginAccount(), "");
}

}  // namespace
}  // namespace hl
