#include "kit/services/NetworkActivityIndicatorManager.h"

#include "kit/foundation/Dispatch.h"
#include "kit/net/RequestOperation.h"
#include "kit/ui/Application.h"

namespace kit {

NetworkActivityIndicatorManager& NetworkActivityIndicatorManager::sharedManager() {
  static NetworkActivityIndicatorManager* manager = new NetworkActivityIndicatorManager();  // lives for the process
  return *manager;
}

// Counting starts here, enabled or not, so that enabling later shows work already
// in flight.
NetworkActivityIndicatorManager::NetworkActivityIndicatorManager() {
  net::RequestOperation::setActivityObserver(
      {[this] { incrementActivityCount(); }, [this] { decrementActivityCount(); }});
}

void NetworkActivityIndicatorManager::setEnabled(bool enabled) {
  if (enabled == m_enabled) return;
  m_enabled = enabled;
  if (enabled) {
    updateIndicator();
  } else if (m_showing) {
    m_showing = false;
    Application::shared().setNetworkActivityIndicatorVisible(false);
  }
}

void NetworkActivityIndicatorManager::incrementActivityCount() {
  m_count.fetch_add(1);
  scheduleUpdate();
}

void NetworkActivityIndicatorManager::decrementActivityCount() {
  int count = m_count.load();
  while (count > 0 && !m_count.compare_exchange_weak(count, count - 1)) {
  }
  scheduleUpdate();
}

// One update per change, each reading the count when it runs: the last one always
// sees the final count, and an update posted by a finishing operation runs before
// that operation's callbacks, which are posted after it.
void NetworkActivityIndicatorManager::scheduleUpdate() {
  dispatch::main([this] { updateIndicator(); });
}

void NetworkActivityIndicatorManager::updateIndicator() {
  if (!m_enabled) return;
  m_showing = m_count.load() > 0;
  Application::shared().setNetworkActivityIndicatorVisible(m_showing);
}

}  // namespace kit
