// The chat bridge's send road where it stops before the network: the login it
// needs, the kinds it refuses or answers without sending, and a voice without a
// recording.
#include "chat/IMServerManager.h"

#include <gtest/gtest.h>

#include "im/net/QuvImKit.h"
#include "kit/foundation/UserDefaults.h"

namespace hl {
namespace {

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
  const std::size_t publishes = kit.pendingPublishes();
  const std::size_t uploads = kit.waitingForUpload();
  ADTChatMessage m = record(ADTChatMessage::kContentText);
  EXPECT_FALSE(bridge.sendMessage(m));
  bridge.loginIM();
  ASSERT_TRUE(bridge.isLogined());
  bridge.logoutFromIMServer();
  EXPECT_FALSE(bridge.isLogined());
  for (std::int32_t type : {ADTChatMessage::kContentText, ADTChatMessage::kContentPicture,
                            ADTChatMessage::kContentVoice, ADTChatMessage::kContentHomework}) {
    ADTChatMessage refused = record(type);
    EXPECT_FALSE(bridge.sendMessage(refused)) << type;
    EXPECT_EQ(refused, record(type)) << type;
  }
  EXPECT_EQ(kit.pendingPublishes(), publishes);
  EXPECT_EQ(kit.waitingForUpload(), uploads);
}

TEST_F(IMServerManagerSendTest, AHomeworkNoticeNeedsNoSendingAndOtherKindsAreRefused) {
  IMServerManager& bridge = IMServerManager::sharedInstance();
  bridge.loginIM();
  ADTChatMessage homework = record(ADTChatMessage::kContentHomework);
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
  nobody.m_chatId.reset();
  EXPECT_FALSE(bridge.sendMessage(nobody));
}

TEST_F(IMServerManagerSendTest, AVoiceWithoutARecordingIsRefused) {
  IMServerManager& bridge = IMServerManager::sharedInstance();
  bridge.loginIM();
  ADTChatMessage voice = record(ADTChatMessage::kContentVoice);
  EXPECT_FALSE(bridge.sendMessage(voice));
  EXPECT_FALSE(voice.m_idInDB.has_value());
  bridge.cancelRecord();  // nothing to cancel: no harm
}

}  // namespace
}  // namespace hl
