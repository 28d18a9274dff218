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

void IMServerManager::reset() {
  m_logined = false;
  m_account.clear();
  m_deviceToken.clear();
  m_logins = 0;
  m_logouts = 0;
}

}  // namespace hl
