/*
 * Drives the one shared service through starts, page views and events, then compares its lists and
 * the journal with what was asked.
 */
#include "kit/services/AnalyticsService.h"

#include <gtest/gtest.h>

#include "kit/services/ServiceJournal.h"

namespace kit {
namespace {

TEST(AnalyticsServiceTest, RecordsStartsPagesAndEvents) {
  AnalyticsService& a = AnalyticsService::shared();
  // The service and the journal live for the whole process, so both are emptied before anything is
  // counted.
  a.reset();
  ServiceJournal::shared().clear();
  a.startWithAppkey("", 1, "");  // refused
  a.startWithAppkey("key-one", 1, "");
  a.startWithAppkey("key-two", AnalyticsService::SendOnLaunch, "");
  a.beginLogPageView("PageOne");
  a.beginLogPageView("PageOne");
  a.endLogPageView("PageOne");
  a.beginLogPageView("Other");
  a.event("openAppClick");
  // An explicit std::string, as a bare literal would convert equally well to the Json overload.
  a.event("share", std::string("wechat"));

  EXPECT_EQ(a.starts(), (std::vector<AnalyticsService::Start>{{"key-one", 1, ""}, {"key-two", 1, ""}}));
  EXPECT_EQ(a.appKey(), "key-two");
  EXPECT_EQ(a.openPages(), (std::map<std::string, int>{{"PageOne", 1}, {"Other", 1}}));
  EXPECT_EQ(a.pageLog(), (std::vector<std::string>{"begin:PageOne", "begin:PageOne", "end:PageOne", "begin:Other"}));
  EXPECT_EQ(a.events(), (std::vector<AnalyticsService::Event>{{"openAppClick", nullptr}, {"share", "wechat"}}));
  // The journal keeps the refused start too: it records what was asked.
  EXPECT_EQ(ServiceJournal::shared().names().front(), "analytics.startWithAppkey");
  // Three starts, four page calls and two events: 3 + 4 + 2 = 9.
  EXPECT_EQ(ServiceJournal::shared().names().size(), 9u);
  a.reset();
}

}  // namespace
}  // namespace kit
