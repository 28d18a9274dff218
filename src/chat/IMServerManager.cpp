#include "chat/IMServerManager.h"

#include "chat/IMMessageConversion.h"
#include "im/net/QuvImKit.h"
#include "kit/foundation/Log.h"
#include "store/LoginUserUtil.h"

namespace hl {

IMServerManager& IMServerManager::sharedInstance() {
  static IMServerManager* manager = new IMServerManager();  // lives for the process
  return *manager;
}

void IMServerManager::loginIM() {
  std::string userId = LoginUserUtil::remoteId();
  if (userId.empty()) return;
  m_account = "1062_" + userId;
  m_deviceToken = LoginUserUtil::imDeviceToken();
  m_logined = true;
  ++m_logins;
  kit::log::info("IM: login of ", m_account);
}

void IMServerManager::logoutFromIMServer() {
  ++m_logouts;
  if (!m_logined) return;
  m_logined = false;
  kit::log::info("IM: logout of ", m_account);
}

bool IMServerManager::sendMessage(ADTChatMessage& message) {
  if (!m_logined) return false;
  if (message.m_contentType == ADTChatMessage::kContentHomework) return true;
  const std::int32_t chatType = message.m_chatType != 0 ? im::kQuvChatGroup : im::kQuvChatSingle;
  const std::string toId = message.m_chatId.value_or("");
  if (toId.empty()) return false;
  im::QuvImKit& kit = im::QuvImKitInstance();
  im::QuvMessagePtr sent;
  if (message.m_contentType == ADTChatMessage::kContentText) {
    sent = std::make_shared<im::QuvMessageText>(chatType, toId, message.m_strMessageBody);
    kit.sendeMessage(sent);
  } else if (message.m_contentType == ADTChatMessage::kContentPicture) {
    if (!message.m_image) return false;
    sent = std::make_shared<im::QuvMessageFileImage>(chatType, toId, message.m_image);
    // The kit reports a failed upload to its listeners itself; the blocks only keep
    // the record's state.
    kit.sendeMessage(sent, nullptr, nullptr, nullptr);
  } else if (message.m_contentType == ADTChatMessage::kContentVoice) {
    std::int32_t seconds = 0;
    std::optional<std::string> file = kit.stopRecording(false, &seconds);
    if (!file || seconds < 1) return false;
    sent = std::make_shared<im::QuvMessageVoice>(chatType, toId, *file, seconds);
    kit.sendeMessage(sent, nullptr, nullptr, nullptr);
  } else {
    return false;
  }
  completeChatRecordFromImMessage(message, *sent);
  return true;
}

bool IMServerManager::StartRecord() {
  return im::QuvImKitInstance().startRecording([this](std::int32_t level) {
    if (auto delegate = imDelegate()) delegate->levelMeterChanged(static_cast<float>(level));
  });
}

void IMServerManager::cancelRecord() {
  std::int32_t seconds = 0;
  im::QuvImKitInstance().stopRecording(true, &seconds);
}

void IMServerManager::PlayAudio(const std::string& filePath, std::int64_t msgId, PlayAudioStatusBlock statusBlock) {
  m_playingAudioPath = filePath;
  m_playingAudioMsgId = msgId;
  m_playAudioStatus = std::move(statusBlock);
  ++m_playAudioCount;
}

void IMServerManager::audioPlayerStatusChanged(bool playing) {
  PlayAudioStatusBlock block = m_playAudioStatus;  // the block may start another playback
  if (block) block(playing);
}

void IMServerManager::reset() {
  m_playingAudioPath.clear();
  m_playingAudioMsgId = 0;
  m_playAudioStatus = nullptr;
  m_playAudioCount = 0;
  m_logined = false;
  m_account.clear();
  m_deviceToken.clear();
  m_logins = 0;
  m_logouts = 0;
}

}  // namespace hl
