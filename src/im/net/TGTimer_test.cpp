/*
 * Checks the timer against a manual clock, so that expiry is reached by moving time on and not by
 * sleeping. The fixture owns the queue and a counter that the completions raise; a test starts a
 * timer, advances the clock, lets the queue drain and compares the count. The last test needs
 * neither clock nor queue and checks the conversion to nanoseconds.
 */
#include "im/net/TGTimer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <limits>

#include "kit/foundation/RunLoop.h"

namespace hl::im {
namespace {

// On the manual clock: advance() hands due firings to the queue, waitIdle() runs them.
class TGTimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::RunLoop::main().setManualClock(true);
    kit::RunLoop::main().reset();
  }
  void TearDown() override {
    // The completions capture the fixture, so the queue must be empty before the fixture and its
    // counter go away.
    queue->waitIdle();
    kit::RunLoop::main().reset();
  }

  void advance(double seconds) {
    kit::RunLoop::main().advance(seconds);
    queue->waitIdle();
  }

  std::shared_ptr<TGTimer> make(double timeout, bool repeat) {
    return TGTimer::create(timeout, repeat, [this] { ++fired; }, queue);
  }

  std::shared_ptr<kit::dispatch::SerialQueue> queue = std::make_shared<kit::dispatch::SerialQueue>("hl.test.tgtimer");
  // Atomic because the queue's work raises it while the test body reads it.
  std::atomic<int> fired{0};
};

TEST_F(TGTimerTest, RemainingTime) {
  auto never = make(1.0, false);
  // Before a first start the date is the default 2147483647, so the remaining time is simply the
  // distance to it.
  EXPECT_NEAR(never->remainingTime(), 2147483647.0 - TGTimer::currentTime(), 1e-3);
  EXPECT_GT(never->remainingTime(), 0);

  auto invalidated = make(1.0, false);
  invalidated->start();
  invalidated->invalidate();
  EXPECT_EQ(invalidated->timeoutDate(), 0);
  EXPECT_EQ(invalidated->remainingTime(), std::numeric_limits<double>::max());

  auto repeating = make(1.0, true);
  repeating->start();
  EXPECT_NEAR(repeating->remainingTime(), 1.0, 1e-6);
  advance(1.5);
  EXPECT_EQ(fired, 1);
  EXPECT_NEAR(repeating->remainingTime(), -0.5, 1e-6);  // the first expiry is not moved on
  repeating->invalidate();
}

TEST_F(TGTimerTest, AOneShotFiresOnceAndIsThenNotScheduled) {
  auto timer = make(2.0, false);
  EXPECT_FALSE(timer->isScheduled());
  timer->start();
  EXPECT_TRUE(timer->isScheduled());
  advance(1.999);
  EXPECT_EQ(fired, 0);
  advance(0.001);
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(timer->isScheduled());
  EXPECT_EQ(timer->remainingTime(), std::numeric_limits<double>::max());
  advance(10);
  EXPECT_EQ(fired, 1);
}

TEST_F(TGTimerTest, ARepeatingTimerFiresEveryTimeOutUntilInvalidated) {
  auto timer = make(0.5, true);
  timer->start();
  advance(2.0);
  // Firings at 0.5, 1.0, 1.5 and 2.0 make four; the one due exactly at the end of the advance
  // counts.
  EXPECT_EQ(fired, 4);
  timer->invalidate();
  advance(2.0);
  EXPECT_EQ(fired, 4);
  EXPECT_FALSE(timer->isScheduled());
}

TEST_F(TGTimerTest, ResetTimeoutMovesTheNextFiringAFullNewTimeOutOn) {
  auto timer = make(1.0, true);
  timer->start();
  advance(1.5);  // fired at 1.0; next due at 2.0
  EXPECT_EQ(fired, 1);
  timer->resetTimeout(3.0);  // from 1.5: next at 4.5, then 7.5
  // 1.5 + 2.9 = 4.4, just short of the new expiry at 4.5.
  advance(2.9);
  EXPECT_EQ(fired, 1);
  advance(0.1);
  EXPECT_EQ(fired, 2);
  advance(3.0);
  EXPECT_EQ(fired, 3);
  EXPECT_EQ(timer->timeout(), 3.0);
  timer->invalidate();
}

TEST_F(TGTimerTest, AScheduledTimerKeepsItselfAliveUntilItIsDone) {
  std::weak_ptr<TGTimer> watch;
  {
    auto timer = make(1.0, false);
    timer->start();
    watch = timer;
  }
  // The local pointer is gone, so what keeps the timer alive here is the hold in its own event
  // handler.
  EXPECT_FALSE(watch.expired());
  advance(1.0);
  EXPECT_EQ(fired, 1);
  EXPECT_TRUE(watch.expired());
}

TEST_F(TGTimerTest, InvalidateDropsAFiringAlreadyDue) {
  auto timer = make(1.0, true);
  timer->start();
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  // Blocks the queue until the promise is set, which leaves room to invalidate between the firing
  // falling due and its handler running.
  queue->async([released] { released.wait(); });
  kit::RunLoop::main().advance(1.0);  // due, waiting behind the busy queue
  timer->invalidate();
  release.set_value();
  queue->waitIdle();
  EXPECT_EQ(fired, 0);
}

TEST_F(TGTimerTest, FireAndInvalidateAndATimerWithoutCompletion) {
  auto timer = make(1.0, true);
  timer->start();
  // The completion has run when this returns, so the count is checked without advancing the clock.
  timer->fireAndInvalidate();
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(timer->isScheduled());

  auto silent = TGTimer::create(1.0, false, nullptr, queue);
  silent->start();
  advance(1.0);
  EXPECT_FALSE(silent->isScheduled());
  silent->invalidate();  // harmless when not scheduled
  EXPECT_EQ(silent->timeoutDate(), 0);
}

TEST(TGTimerNanosTest, TimeOutsAreWholeNanoseconds) {
  EXPECT_EQ(TGTimer::timeoutNanos(0.5), 500'000'000u);
  EXPECT_EQ(TGTimer::timeoutNanos(1.0), 1'000'000'000u);
  EXPECT_EQ(TGTimer::timeoutNanos(5.0), 5'000'000'000u);
  EXPECT_EQ(TGTimer::timeoutNanos(0.0000000019), 1u);  // the fraction is cut off
  EXPECT_EQ(TGTimer::timeoutNanos(-1), 0u);
}

}  // namespace
}  // namespace hl::im
