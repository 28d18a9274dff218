#include "chat/IMServerManager.h"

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
