// The session's events reach their listeners on the main run loop; permission and
// proximity follow their settings and sensor.
#include "kit/audio/AudioSession.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "kit/audio/ProximityMonitor.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"

namespace kit::audio {
namespace {

// The session, the run loop, the proximity monitor and the settings are shared by the whole
// process, so state is put back around each test to keep one from leaking into the next.
class AudioSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RunLoop::main().reset();
    AudioSession::shared().reset();
    ProximityMonitor::shared().reset();
  }
  void TearDown() override {
    AudioSession::shared().reset();
    ProximityMonitor::shared().reset();
    Config::shared().reset();
    // The proximity test registers its observer under the fixture's address, and the callback
    // refers to a local of the test body, so it must not outlive the test.
    NotificationCenter::defaultCenter().removeObserver(this);
  }
  AudioSession& session = AudioSession::shared();
};

TEST_F(AudioSessionTest, InterruptionsReachListenersOnTheRunLoop) {
  std::vector<AudioSession::Interruption> heard;
  auto id = session.addInterruptionListener([&](AudioSession::Interruption i) { heard.push_back(i); });
  session.setActive(true);
  session.beginInterruption();
  EXPECT_TRUE(heard.empty()) << "delivered on the loop, not inside the call";
  // The state changes inside the call, while the event waits for the loop.
  EXPECT_FALSE(session.isActive());
  session.endInterruption();
  RunLoop::main().drain();
  // Both events were queued before the drain and arrive in the order they were made.
  EXPECT_EQ(heard, (std::vector{AudioSession::Interruption::began, AudioSession::Interruption::ended}));
  session.removeListener(id);
  session.beginInterruption();
  RunLoop::main().drain();
  // The third interruption took its list of ids after the removal, so the count stays at two.
  EXPECT_EQ(heard.size(), 2u);
}

TEST_F(AudioSessionTest, RouteChangesCarryTheirReason) {
  std::vector<std::int32_t> reasons;
  session.addRouteChangeListener([&](const AudioSession::RouteChange& c) { reasons.push_back(c.reason); });
  session.setCategory(AudioSession::Category::playAndRecord);
  session.setCategory(AudioSession::Category::playAndRecord);  // no change, no event
  // changeRoute() announces whatever reason it is given and compares nothing, unlike the setters
  // around it.
  session.changeRoute(kRouteChangeReasonOldDeviceUnavailable);
  session.overrideOutputAudioRoute(AudioSession::RouteOverride::speaker);
  RunLoop::main().drain();
  // The first category change gives 3, the direct call 2 and the override 4; the repeated category
  // adds nothing.
  EXPECT_EQ(reasons, (std::vector<std::int32_t>{3, 2, 4}));
  EXPECT_EQ(session.category(), AudioSession::Category::playAndRecord);
  EXPECT_EQ(session.routeOverride(), AudioSession::RouteOverride::speaker);
}

TEST_F(AudioSessionTest, InputAvailabilityAnnouncesEachChangeOnce) {
  std::vector<bool> heard;
  auto id = session.addInputAvailabilityListener([&](bool available) { heard.push_back(available); });
  EXPECT_TRUE(session.isInputAvailable());
  session.setInputAvailable(true);  // no change, no event
  session.setInputAvailable(false);
  EXPECT_TRUE(heard.empty()) << "delivered on the loop, not inside the call";
  EXPECT_FALSE(session.isInputAvailable());
  session.setInputAvailable(false);
  session.setInputAvailable(true);
  RunLoop::main().drain();
  // Four calls leave two events: the first true and the second false matched the current value.
  // The false is heard although input was available again by the time of the drain.
  EXPECT_EQ(heard, (std::vector<bool>{false, true}));
  session.removeListener(id);
  session.setInputAvailable(false);
  RunLoop::main().drain();
  EXPECT_EQ(heard.size(), 2u);
  session.reset();
  // The last call left input unavailable, so this shows that reset() restores the default.
  EXPECT_TRUE(session.isInputAvailable());
}

// An object that starts listening in the turn of an event (the recorder setting up
// its session right after the player overrode the route) does not hear that event.
TEST_F(AudioSessionTest, ListenersAddedAfterAnEventDoNotHearIt) {
  std::vector<std::int32_t> early, late;
  session.addRouteChangeListener([&](const AudioSession::RouteChange& c) { early.push_back(c.reason); });
  session.overrideOutputAudioRoute(AudioSession::RouteOverride::speaker);
  // Added before the drain, but after the override's event took its list of ids, so this listener
  // is not on it.
  session.addRouteChangeListener([&](const AudioSession::RouteChange& c) { late.push_back(c.reason); });
  RunLoop::main().drain();
  EXPECT_EQ(early, (std::vector<std::int32_t>{4}));
  EXPECT_TRUE(late.empty());
  // Only the earlier event is missed; this one is made with both listeners registered.
  session.changeRoute(kRouteChangeReasonNewDeviceAvailable);
  RunLoop::main().drain();
  EXPECT_EQ(late, (std::vector<std::int32_t>{1}));
}

TEST_F(AudioSessionTest, RecordPermissionIsASettingAnsweredLater) {
  for (bool allowed : {true, false}) {
    Config::shared().set("audio.recordPermission", allowed);
    // An optional tells "not answered yet" from an answer of false.
    std::optional<bool> answer;
    session.requestRecordPermission([&](bool granted) { answer = granted; });
    EXPECT_FALSE(answer);
    RunLoop::main().drain();
    // An empty optional equals neither true nor false, so this also fails if no answer came.
    EXPECT_EQ(answer, allowed);
  }
}

TEST_F(AudioSessionTest, ProximityChangesArePostedOnlyWhileMonitoring) {
  auto& proximity = ProximityMonitor::shared();
  int posts = 0;
  NotificationCenter::defaultCenter().addObserver(this, ProximityStateDidChangeNotification,
                                                  [&](const Notification&) { ++posts; });
  // With monitoring off, a near sensor is neither posted nor reported by proximityState().
  proximity.setSensorNear(true);
  RunLoop::main().drain();
  EXPECT_EQ(posts, 0);
  EXPECT_FALSE(proximity.proximityState());

  proximity.setMonitoringEnabled(true);  // something was already near
  RunLoop::main().drain();
  EXPECT_EQ(posts, 1);
  EXPECT_TRUE(proximity.proximityState());
  proximity.setSensorNear(false);
  // The sensor already reads far, so the repeat adds no post and the total is two: one for near,
  // one for far.
  proximity.setSensorNear(false);
  RunLoop::main().drain();
  EXPECT_EQ(posts, 2);
  EXPECT_FALSE(proximity.proximityState());
}

}  // namespace
}  // namespace kit::audio

namespace kit::audio {
namespace {

TEST_F(AudioSessionTest, TheRouteFollowsTheOverrideAndTheHeadset) {
  auto& session = AudioSession::shared();
  std::vector<AudioSession::RouteChange> changes;
  session.addRouteChangeListener([&](const AudioSession::RouteChange& change) { changes.push_back(change); });
  EXPECT_EQ(session.currentOutputs()[0].portType, "Receiver");
  session.overrideOutputAudioRoute(AudioSession::RouteOverride::speaker);
  EXPECT_EQ(session.currentOutputs()[0].portType, "Speaker");
  // The headphones take over the route while the speaker override stays set underneath.
  session.plugHeadset(true);
  EXPECT_NE(session.routeName().find("Headphones"), std::string::npos);
  session.plugHeadset(false);
  RunLoop::main().drain();
  // One event each for the override, plugging in and pulling out.
  ASSERT_EQ(changes.size(), 3u);
  EXPECT_EQ(changes[1].reason, kRouteChangeReasonNewDeviceAvailable);
  // Each event holds the outputs of its own moment: by the drain the route is back on the speaker,
  // yet this one still shows headphones.
  EXPECT_EQ(changes[1].newOutputs[0].portType, "Headphones");
  EXPECT_EQ(changes[2].reason, kRouteChangeReasonOldDeviceUnavailable);
  // The speaker and not the receiver, because the override outlasted the headset.
  EXPECT_EQ(changes[2].newOutputs[0].portType, "Speaker");

  int resets = 0;
  session.addMediaServicesResetListener([&] { ++resets; });
  session.resetMediaServices();
  RunLoop::main().drain();
  EXPECT_EQ(resets, 1);
  // TearDown resets the settings, so activation fails only for the rest of this test.
  Config::shared().set("audio.failSessionActivation", true);
  EXPECT_EQ(session.setActive(true), AudioStatus::startFailed);
}

}  // namespace
}  // namespace kit::audio
