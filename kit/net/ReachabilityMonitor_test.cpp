/*
 * Drives a monitor with forced statuses and a run loop moved by hand, so the results depend
 * neither on the machine's interfaces nor on real time. The handler appends to reports, which the
 * tests compare after drain() or advance(). Set-up forces WiFi before any monitor starts, and
 * tear-down stops the monitor before clearing the forced status.
 */
#include "kit/net/ReachabilityMonitor.h"

#include <gtest/gtest.h>

#include <vector>

namespace kit::net {
namespace {

using Status = Reachability::Status;

class ReachabilityMonitorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RunLoop::main().reset();
    Reachability::setForcedStatus(Status::ReachableViaWiFi);
    monitor = ReachabilityMonitor::create([this](Status status) { reports.push_back(status); });
  }
  void TearDown() override {
    monitor->stop();
    Reachability::setForcedStatus(std::nullopt);
    RunLoop::main().reset();
  }

  std::shared_ptr<ReachabilityMonitor> monitor;
  std::vector<Status> reports;
};

TEST_F(ReachabilityMonitorTest, ReportsTheFirstStatusThenOnlyChanges) {
  monitor->start();
  EXPECT_TRUE(reports.empty());  // on the run loop, not inside start()
  RunLoop::main().drain();
  EXPECT_EQ(reports, std::vector<Status>{Status::ReachableViaWiFi});

  Reachability::setForcedStatus(Status::ReachableViaWiFi);  // the same: no report
  // Two poll intervals pass and the forced status posts a check of its own, yet check() drops them
  // all because the status equals m_last.
  RunLoop::main().advance(ReachabilityMonitor::kPollInterval * 2);
  EXPECT_EQ(reports.size(), 1u);

  Reachability::setForcedStatus(Status::ReachableViaWWAN);
  // Without this drain both posted checks would read NotReachable, and the WWAN report would be
  // missing.
  RunLoop::main().drain();
  Reachability::setForcedStatus(Status::NotReachable);
  RunLoop::main().drain();
  EXPECT_EQ(reports, (std::vector<Status>{Status::ReachableViaWiFi, Status::ReachableViaWWAN, Status::NotReachable}));
}

TEST_F(ReachabilityMonitorTest, AStoppedMonitorReportsNothingAndCancelsItsTimer) {
  std::size_t timersBefore = RunLoop::main().pendingTimers();
  monitor->start();
  RunLoop::main().drain();
  monitor->stop();
  // Compared with the count before start(), so timers that were already pending don't matter.
  EXPECT_EQ(RunLoop::main().pendingTimers(), timersBefore);
  Reachability::setForcedStatus(Status::NotReachable);
  RunLoop::main().advance(ReachabilityMonitor::kPollInterval * 2);
  // The one report is from the drain before stop().
  EXPECT_EQ(reports.size(), 1u);
}

}  // namespace
}  // namespace kit::net
