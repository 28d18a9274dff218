#pragma once
// The chat's one bridge to the instant-messaging library. So far it holds what the
// app frame calls: logging the current user in to the service (account "1062_"
// and the user id, the IM device token) and out again. The library itself, the
// message connection and the bridge's screen delegate come with the chat's own
// work; until then a login records the account it would use and marks the bridge
// logged in, and a logout clears that.
//
// One per process (sharedInstance). Main thread.
#include <string>

namespace hl {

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
};

}  // namespace hl
