#pragma once
// The chat's one bridge to the instant-messaging library. So far it holds what the
// app frame calls: logging the current user in to the service (account "1062_"
// and the user id, the IM device token) and out again. The library itself, the
// message connection and the bridge's screen delegate come with the chat's own
// work; until then a login records the account it would use and marks the bridge
// logged in, and a logout clears that.
//
// One per process (sharedInstance). Main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "chat/ADTChatMessage.h"

namespace hl {

// The one screen that hears chat events. Every operation is optional.
class IMServerManagerDelegate {
 public:
  virtual ~IMServerManagerDelegate() = default;
  // A message arrived (a copy of it); may be called on any thread.
  virtual void onReceivedNewMessageCallback(const ADTChatMessage& message) { (void)message; }
};

class IMServerManager {
 public:
  static IMServerManager& sharedInstance();
  IMServerManager(const IMServerManager&) = delete;
  IMServerManager& operator=(const IMServerManager&) = delete;

  // Logs the current user (KEY_REMOTEID) in; without a signed-in user it does
  // nothing. The outcome would arrive later through the connection callback.
  void loginIM();
  // Asks the service to log the current user out.
  void logoutFromIMServer();

  // The one screen delegate (weak); an empty pointer clears it.
  void setIMDelegate(std::weak_ptr<IMServerManagerDelegate> delegate) { m_delegate = std::move(delegate); }
  std::shared_ptr<IMServerManagerDelegate> imDelegate() const { return m_delegate.lock(); }

  // --- Voice notes ----------------------------------------------------------------------
  // Hands the file to the instant-messaging library's voice player; the player's
  // status (true playing, false stopped) is passed on to `statusBlock` unchanged.
  // Until the library's player exists, the bridge keeps the request and its block,
  // and audioPlayerStatusChanged stands for the player's reports.
  using PlayAudioStatusBlock = std::function<void(bool playing)>;
  void PlayAudio(const std::string& filePath, std::int64_t msgId, PlayAudioStatusBlock statusBlock);
  // The voice player's status; passed on to the block of the last PlayAudio.
  void audioPlayerStatusChanged(bool playing);
  const std::string& playingAudioPath() const { return m_playingAudioPath; }
  int playAudioCount() const { return m_playAudioCount; }

  // --- State ---------------------------------------------------------------------------
  bool isLogined() const { return m_logined; }
  // The account of the last login ("1062_<user id>") and the device token it carried.
  const std::string& loginAccount() const { return m_account; }
  const std::string& loginDeviceToken() const { return m_deviceToken; }
  int loginCount() const { return m_logins; }
  int logoutCount() const { return m_logouts; }
  // Back to a fresh bridge (tests).
  void reset();

 private:
  IMServerManager() = default;

  bool m_logined = false;
  std::string m_account;
  std::string m_deviceToken;
  int m_logins = 0;
  int m_logouts = 0;
  std::weak_ptr<IMServerManagerDelegate> m_delegate;
  std::string m_playingAudioPath;
  std::int64_t m_playingAudioMsgId = 0;
  PlayAudioStatusBlock m_playAudioStatus;
  int m_playAudioCount = 0;
};

}  // namespace hl
