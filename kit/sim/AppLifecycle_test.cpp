/*
 * Feeds sequences of window changes to applyWindowChange() and compares the delegate calls they
 * cause, and the state the application ends in, with a table. The recorder is the application's
 * delegate and keeps the calls in order.
 */
#include "kit/sim/AppLifecycle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kit::sim {
namespace {

// Writes down the life-cycle calls the application makes.
class Recorder : public ApplicationDelegate {
 public:
  void willResignActive(Application&) override { events.push_back("resign"); }
  void didEnterBackground(Application&) override { events.push_back("background"); }
  void willEnterForeground(Application&) override { events.push_back("foreground"); }
  void didBecomeActive(Application&) override { events.push_back("active"); }
  std::vector<std::string> events;
};

class AppLifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Application::shared().reset();
    recorder = std::make_shared<Recorder>();
    Application::shared().setDelegate(recorder);
    Application::shared().launch();
    // Drops whatever the launch itself reported, so a case sees only the events of its own window
    // changes.
    recorder->events.clear();
  }
  void TearDown() override { Application::shared().reset(); }

  std::shared_ptr<Recorder> recorder;
};

TEST_F(AppLifecycleTest, WindowChangesBecomeOneEventEachInThePhonesOrder) {
  using W = WindowChange;
  struct Case {
    const char* what;
    std::vector<W> changes;
    std::vector<std::string> events;
    ApplicationState state;
  };
  // In the third case the first Shown finds the app in the background and brings it back; the
  // second finds it active and adds nothing.
  const Case cases[] = {
      {"minimised", {W::Hidden}, {"resign", "background"}, ApplicationState::Background},
      {"minimised twice", {W::Hidden, W::Hidden}, {"resign", "background"}, ApplicationState::Background},
      {"minimised and restored",
       {W::Hidden, W::Shown, W::Shown},
       {"resign", "background", "foreground", "active"},
       ApplicationState::Active},
      {"restored while active", {W::Shown}, {}, ApplicationState::Active},
  };
  for (const auto& c : cases) {
    // Starts each case from a newly launched app with a new recorder. Without it, "minimised
    // twice" would begin in the background left by the case before.
    SetUp();
    for (WindowChange change : c.changes) applyWindowChange(change);
    EXPECT_EQ(recorder->events, c.events) << c.what;
    EXPECT_EQ(Application::shared().state(), c.state) << c.what;
  }
}

}  // namespace
}  // namespace kit::sim
