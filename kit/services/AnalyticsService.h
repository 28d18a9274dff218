#pragma once
// The usage-analytics stand-in: the SDK the app starts with an app key and tells of
// the pages it shows and the events the user causes. It sends nothing anywhere; it
// records what it was asked (here and in the ServiceJournal) so tests and the
// developer can read it. Thread-safe; one per process.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "kit/foundation/Json.h"

namespace kit {

class AnalyticsService {
 public:
  // How often the SDK would send its reports (the app uses 1: at each launch).
  enum ReportPolicy : int { RealTime = 0, SendOnLaunch = 1, SendDaily = 4, SendWifiOnly = 5 };

  struct Start {
    std::string appKey;
    int reportPolicy = SendOnLaunch;
    std::string channelId;
    friend bool operator==(const Start&, const Start&) = default;
  };
  struct Event {
    std::string eventId;
    Json attributes;  // null, a label text, or an object of attributes
    friend bool operator==(const Event&, const Event&) = default;
  };

  static AnalyticsService& shared();

  // --- The app's calls ---------------------------------------------------------------
  // Starts (or restarts under another key) the session. An empty key is refused with
  // a log line, as the SDK refused it.
  void startWithAppkey(const std::string& appKey, int reportPolicy, const std::string& channelId);
  void beginLogPageView(const std::string& pageName);
  void endLogPageView(const std::string& pageName);
  void event(const std::string& eventId);
  void event(const std::string& eventId, const std::string& label);
  void event(const std::string& eventId, const Json& attributes);

  // --- What was asked (tests) ---------------------------------------------------------
  std::vector<Start> starts() const;
  // The key of the last accepted start; "" before any.
  std::string appKey() const;
  std::vector<Event> events() const;
  // Page names in the order of their begin and end calls, as "begin:Name" / "end:Name".
  std::vector<std::string> pageLog() const;
  // Pages begun and not yet ended, with how many times each is open.
  std::map<std::string, int> openPages() const;
  void reset();

 private:
  AnalyticsService() = default;

  mutable std::mutex m_mutex;
  std::vector<Start> m_starts;
  std::vector<Event> m_events;
  std::vector<std::string> m_pageLog;
  std::map<std::string, int> m_openPages;
};

}  // namespace kit
