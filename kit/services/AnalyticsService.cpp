/*
 * Every call from the app is written to the ServiceJournal first and then, under m_mutex, added to
 * in-memory lists. The journal write comes before any check and outside the lock, so the journal
 * can hold more than the lists do. The getters take the same lock and return copies, which later
 * calls don't change. reset() empties the lists but leaves the journal alone.
 */
#include "kit/services/AnalyticsService.h"

#include "kit/foundation/Log.h"
#include "kit/services/ServiceJournal.h"

namespace kit {

AnalyticsService& AnalyticsService::shared() {
  static AnalyticsService* service = new AnalyticsService();  // lives for the process
  return *service;
}

void AnalyticsService::startWithAppkey(const std::string& appKey, int reportPolicy, const std::string& channelId) {
  ServiceJournal::shared().record("analytics", "startWithAppkey",
                                  {{"appKey", appKey}, {"reportPolicy", reportPolicy}, {"channelId", channelId}});
  // By now the journal has the refused start, but m_starts doesn't, so appKey() goes on giving the
  // last accepted key.
  if (appKey.empty()) {
    log::warning("analytics: refused a start without an app key");
    return;
  }
  std::lock_guard guard(m_mutex);
  m_starts.push_back({appKey, reportPolicy, channelId});
}

void AnalyticsService::beginLogPageView(const std::string& pageName) {
  ServiceJournal::shared().record("analytics", "beginLogPageView", {{"page", pageName}});
  std::lock_guard guard(m_mutex);
  m_pageLog.push_back("begin:" + pageName);
  ++m_openPages[pageName];
}

void AnalyticsService::endLogPageView(const std::string& pageName) {
  ServiceJournal::shared().record("analytics", "endLogPageView", {{"page", pageName}});
  std::lock_guard guard(m_mutex);
  m_pageLog.push_back("end:" + pageName);
  auto it = m_openPages.find(pageName);
  // Two begins and one end leave a count of 1, and the second end erases the entry. An end with no
  // matching begin is logged in m_pageLog but leaves the open pages as they are.
  if (it != m_openPages.end() && --it->second <= 0) m_openPages.erase(it);
}

void AnalyticsService::event(const std::string& eventId) { event(eventId, Json(nullptr)); }

// The explicit Json picks the attributes overload; passing the string itself would call this
// overload again without end.
void AnalyticsService::event(const std::string& eventId, const std::string& label) { event(eventId, Json(label)); }

void AnalyticsService::event(const std::string& eventId, const Json& attributes) {
  ServiceJournal::shared().record("analytics", "event", {{"eventId", eventId}, {"attributes", attributes}});
  std::lock_guard guard(m_mutex);
  m_events.push_back({eventId, attributes});
}

std::vector<AnalyticsService::Start> AnalyticsService::starts() const {
  std::lock_guard guard(m_mutex);
  return m_starts;
}

std::string AnalyticsService::appKey() const {
  std::lock_guard guard(m_mutex);
  return m_starts.empty() ? std::string() : m_starts.back().appKey;
}

std::vector<AnalyticsService::Event> AnalyticsService::events() const {
  std::lock_guard guard(m_mutex);
  return m_events;
}

std::vector<std::string> AnalyticsService::pageLog() const {
  std::lock_guard guard(m_mutex);
  return m_pageLog;
}

std::map<std::string, int> AnalyticsService::openPages() const {
  std::lock_guard guard(m_mutex);
  return m_openPages;
}

void AnalyticsService::reset() {
  std::lock_guard guard(m_mutex);
  m_starts.clear();
  m_events.clear();
  m_pageLog.clear();
  m_openPages.clear();
}

}  // namespace kit
