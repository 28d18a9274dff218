#include "kit/foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace kit {
namespace {

// Every test starts and ends with an empty main loop on the manual clock at 0: the loop
// is shared by the whole test process.
class RunLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    loop.setManualClock(true);
    loop.reset();
  }
  void TearDown() override {
    loop.setManualClock(true);
    loop.reset();
  }

  // A callback that records `name` and the clock's time when it runs.
  std::function<void()> record(std::string name) {
    return [this, name] { fired.push_back(name + "@" + std::to_string(loop.now()).substr(0, 4)); };
  }

  RunLoop& loop = RunLoop::main();
  std::vector<std::string> fired;
};

TEST_F(RunLoopTest, TimersFireInDueOrderWithTiesInSchedulingOrder) {
  loop.after(3, record("c"));
  loop.after(1, record("a"));
  loop.after(2, record("b1"));
  loop.after(2, record("b2"));
  loop.after(7, record("late"));

  loop.advance(5);

  EXPECT_EQ(fired, (std::vector<std::string>{"a@1.00", "b1@2.00", "b2@2.00", "c@3.00"}));
  EXPECT_DOUBLE_EQ(loop.now(), 5.0);
  EXPECT_EQ(loop.pendingTimers(), 1u);
}

TEST_F(RunLoopTest, TimersScheduledByCallbacksInsideTheWindowFireInOrder) {
  loop.after(1, [this] {
    fired.push_back("a@1");
    loop.after(0.5, record("from-a"));  // due 1.5: before b
    loop.after(0, record("now"));       // due at once: before from-a
    loop.after(5, record("outside"));   // due 6: after this window
  });
  loop.after(2, [this] {
    fired.push_back("b@2");
    loop.after(0.25, record("from-b"));
  });

  loop.advance(3);
  EXPECT_EQ(fired, (std::vector<std::string>{"a@1", "now@1.00", "from-a@1.50", "b@2", "from-b@2.25"}));

  fired.clear();
  loop.advance(3);
  EXPECT_EQ(fired, (std::vector<std::string>{"outside@6.00"}));
}

TEST_F(RunLoopTest, NothingFiresBeforeItsTimeAndSmallStepsAddUpExactly) {
  loop.after(1, record("t"));
  loop.advance(0.999);
  EXPECT_TRUE(fired.empty());

  loop.reset();
  loop.after(1, record("t"));
  for (int i = 0; i < 10; ++i) loop.advance(0.1);  // 0.1 has no exact binary form
  EXPECT_EQ(fired, (std::vector<std::string>{"t@1.00"}));
}

TEST_F(RunLoopTest, RepeatingTimerFiresEveryIntervalOfALongWindow) {
  TimerId id = loop.every(0.3, record("r"));
  loop.after(0.5, record("once"));

  loop.advance(1.0);
  EXPECT_EQ(fired, (std::vector<std::string>{"r@0.30", "once@0.50", "r@0.60", "r@0.90"}));

  fired.clear();
  loop.advance(0.3);
  EXPECT_EQ(fired, (std::vector<std::string>{"r@1.20"}));
  EXPECT_EQ(loop.pendingTimers(), 1u);

  loop.cancel(id);
  loop.advance(10);
  EXPECT_EQ(fired.size(), 1u);
  EXPECT_EQ(loop.pendingTimers(), 0u);
}

TEST_F(RunLoopTest, ZeroIntervalRepeatingTimerStillEnds) {
  int calls = 0;
  loop.every(0, [&] { ++calls; });
  loop.advance(0.01);  // a zero interval must not fire forever inside one window
  EXPECT_GT(calls, 0);
  EXPECT_LE(calls, 100);
}

TEST_F(RunLoopTest, CancelInsideCallbacks) {
  int repeats = 0;
  TimerId self = 0;
  self = loop.every(1, [&] {
    if (++repeats == 3) loop.cancel(self);  // a repeating timer stopping itself
  });
  TimerId victim = loop.after(2.5, record("victim"));
  loop.after(2, [&] {
    loop.cancel(victim);  // due later in the same window
    loop.cancel(victim);  // twice: ignored
    loop.cancel(987654);  // unknown: ignored
  });
  TimerId oneShot = 0;
  oneShot = loop.after(0.5, [&] { loop.cancel(oneShot); });  // cancelling the firing one-shot

  loop.advance(10);

  EXPECT_EQ(repeats, 3);
  EXPECT_TRUE(fired.empty());
  EXPECT_EQ(loop.pendingTimers(), 0u);
}

TEST_F(RunLoopTest, CancelledAndFiredTimersReleaseTheirCallbacks) {
  auto token = std::make_shared<int>(0);
  TimerId repeating = loop.every(1, [token] {});
  loop.after(1, [token] {});
  EXPECT_EQ(token.use_count(), 3);

  loop.advance(1);
  EXPECT_EQ(token.use_count(), 2);  // the one-shot is gone once fired
  loop.cancel(repeating);
  EXPECT_EQ(token.use_count(), 1);
}

TEST_F(RunLoopTest, PostedWorkRunsBeforeTimersAndDrainRunsWhatItPosts) {
  loop.post([this] {
    fired.push_back("p1");
    loop.post([this] { fired.push_back("p2"); });
  });
  loop.after(0, record("t"));
  loop.drain();
  EXPECT_EQ(fired, (std::vector<std::string>{"p1", "p2"}));  // drain leaves timers alone

  loop.post([this] { fired.push_back("p3"); });
  loop.advance(0);
  EXPECT_EQ(fired, (std::vector<std::string>{"p1", "p2", "p3", "t@0.00"}));
}

TEST_F(RunLoopTest, WorkThatThrowsLosesNoOtherWork) {
  loop.post([] { throw std::runtime_error("bad job"); });
  loop.post([this] { fired.push_back("after"); });
  EXPECT_THROW(loop.drain(), std::runtime_error);
  EXPECT_TRUE(fired.empty());
  loop.drain();
  EXPECT_EQ(fired, (std::vector<std::string>{"after"}));
}

TEST_F(RunLoopTest, ResetForgetsTimersAndWorkAndRewindsTheClock) {
  loop.after(1, record("t"));
  loop.every(1, record("r"));
  loop.post([this] { fired.push_back("p"); });
  loop.advance(0.5);
  fired.clear();
  loop.post([this] { fired.push_back("dropped"); });

  loop.reset();

  EXPECT_EQ(loop.pendingTimers(), 0u);
  EXPECT_DOUBLE_EQ(loop.now(), 0.0);
  loop.advance(5);
  EXPECT_TRUE(fired.empty());
}

TEST_F(RunLoopTest, RunUntilPicksUpWorkPostedFromAnotherThread) {
  bool done = false;
  std::atomic<bool> ranOnLoopThread{false};
  std::thread worker([&] {
    loop.post([&] {
      ranOnLoopThread = loop.isLoopThread();
      done = true;
    });
  });

  EXPECT_TRUE(loop.runUntil([&] { return done; }, 10));
  worker.join();
  EXPECT_TRUE(ranOnLoopThread);
  EXPECT_DOUBLE_EQ(loop.now(), 0.0);  // the manual clock did not move
}

TEST_F(RunLoopTest, RunUntilSeesAConditionSetWithoutPosting) {
  std::atomic<bool> flag{false};
  std::thread worker([&] { flag = true; });
  EXPECT_TRUE(loop.runUntil([&] { return flag.load(); }, 10));
  worker.join();
}

TEST_F(RunLoopTest, RunUntilGivesUpAtTheLimitAndLeavesManualTimersAlone) {
  loop.after(1, record("t"));
  EXPECT_FALSE(loop.runUntil([] { return false; }, 0.05));
  EXPECT_TRUE(fired.empty());
  EXPECT_EQ(loop.pendingTimers(), 1u);
}

TEST_F(RunLoopTest, RealClockRunFiresTimersAndStopsFromAnotherThread) {
  loop.setManualClock(false);
  int ticks = 0;
  loop.every(0.005, [&] {
    if (++ticks == 3) {
      // The stop comes from elsewhere, as a signal handler's thread would send it.
      std::thread([this] { loop.stop(); }).detach();
    }
  });
  bool posted = false;
  loop.post([&] { posted = true; });

  loop.run();

  EXPECT_TRUE(posted);
  EXPECT_GE(ticks, 3);
}

TEST_F(RunLoopTest, StopBeforeRunStillEndsIt) {
  loop.setManualClock(false);
  std::thread([this] { loop.stop(); }).join();
  loop.run();  // returns after one turn instead of sleeping for ever
  SUCCEED();
}

}  // namespace
}  // namespace kit
