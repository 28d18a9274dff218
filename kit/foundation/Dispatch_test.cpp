#include "kit/foundation/Dispatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "kit/foundation/Log.h"
#include "kit/foundation/RunLoop.h"

namespace kit::dispatch {
namespace {

class DispatchTest : public ::testing::Test {
 protected:
  void SetUp() override { RunLoop::main().reset(); }
  void TearDown() override {
    waitGlobalIdle();
    RunLoop::main().reset();
    log::setSink(nullptr);
  }
};

TEST_F(DispatchTest, GlobalJobsRunOnWorkersAndWaitGlobalIdleWaitsForAll) {
  std::atomic<int> count{0};
  std::mutex mutex;
  std::set<std::thread::id> threads;
  for (int i = 0; i < 200; ++i) {
    global([&] {
      {
        std::lock_guard lock(mutex);
        threads.insert(std::this_thread::get_id());
      }
      ++count;
    });
  }
  waitGlobalIdle();
  EXPECT_EQ(count, 200);
  EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
}

TEST_F(DispatchTest, ResultsComeBackToTheMainLoop) {
  bool delivered = false;
  bool onMain = false;
  global([&] {
    int answer = 6 * 7;
    main([&, answer] {
      onMain = RunLoop::main().isLoopThread();
      delivered = answer == 42;
    });
  });
  EXPECT_TRUE(RunLoop::main().runUntil([&] { return delivered; }, 10));
  EXPECT_TRUE(onMain);
}

TEST_F(DispatchTest, AThrowingJobIsLoggedAndTheWorkersGoOn) {
  std::vector<std::string> lines;
  std::mutex mutex;
  log::setSink([&](const std::string& line) {
    std::lock_guard lock(mutex);
    lines.push_back(line);
  });
  global([] { throw std::runtime_error("boom"); });
  waitGlobalIdle();
  std::atomic<bool> ran{false};
  global([&] { ran = true; });
  waitGlobalIdle();
  EXPECT_TRUE(ran);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("boom"), std::string::npos);
}

TEST(SerialQueueTest, RunsJobsOneAtATimeInOrderOnItsOwnThread) {
  std::vector<int> order;
  std::atomic<int> running{0};
  bool overlapped = false;
  bool allOnQueue = true;
  {
    SerialQueue queue("hl.test.serial");
    EXPECT_EQ(queue.label(), "hl.test.serial");
    EXPECT_FALSE(queue.isCurrent());
    for (int i = 0; i < 100; ++i) {
      queue.async([&, i] {
        if (++running > 1) overlapped = true;
        allOnQueue = allOnQueue && queue.isCurrent();
        order.push_back(i);
        --running;
      });
    }
  }  // the destructor finishes the queued jobs
  ASSERT_EQ(order.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
  EXPECT_FALSE(overlapped);
  EXPECT_TRUE(allOnQueue);
}

TEST(SerialQueueTest, SyncWaitsForEarlierJobsAndRunsInlineOnItsOwnQueue) {
  SerialQueue queue("hl.test.sync");
  std::vector<std::string> steps;
  queue.async([&] { steps.push_back("async"); });
  queue.sync([&] {
    steps.push_back("sync");
    queue.sync([&] { steps.push_back("nested"); });  // would deadlock if queued
  });
  EXPECT_EQ(steps, (std::vector<std::string>{"async", "sync", "nested"}));
}

// An idle queue runs a sync job on the caller's thread and is held meanwhile: a job
// posted from it waits until it ends, and the queue's own thread never runs beside it.
TEST(SerialQueueTest, SyncOnAnIdleQueueRunsOnTheCallerHoldingTheQueue) {
  SerialQueue queue("hl.test.inline");
  queue.waitIdle();
  std::atomic<int> running{0};
  bool overlapped = false;
  std::vector<std::string> steps;
  std::thread::id ranOn;
  bool currentInside = false;
  queue.sync([&] {
    ++running;
    ranOn = std::this_thread::get_id();
    currentInside = queue.isCurrent();
    queue.async([&] {
      if (++running > 1) overlapped = true;
      steps.push_back("posted");
      --running;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    steps.push_back("inline");
    --running;
  });
  queue.waitIdle();
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  EXPECT_TRUE(currentInside);
  EXPECT_FALSE(queue.isCurrent());
  EXPECT_FALSE(overlapped);
  EXPECT_EQ(steps, (std::vector<std::string>{"inline", "posted"}));
}

TEST(SerialQueueTest, SyncHandsTheJobsExceptionToTheCaller) {
  SerialQueue queue("hl.test.throw");
  EXPECT_THROW(queue.sync([] { throw std::runtime_error("bad"); }), std::runtime_error);
  bool ran = false;
  queue.sync([&] { ran = true; });
  EXPECT_TRUE(ran);
}

// asyncOrHere never waits: an idle queue runs the job at once on the caller (held as
// for a sync job, a throw logged as the queue's thread logs it); a busy queue, or a
// call from the queue itself, gets it queued behind what it already has.
TEST(SerialQueueTest, AsyncOrHereRunsAtOnceOnlyOnAnIdleQueue) {
  std::vector<std::string> logged;
  log::setSink([&](const std::string& line) { logged.push_back(line); });
  SerialQueue queue("hl.test.here");
  queue.waitIdle();
  std::thread::id ranOn;
  bool currentInside = false;
  queue.asyncOrHere([&] {
    ranOn = std::this_thread::get_id();
    currentInside = queue.isCurrent();
  });
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  EXPECT_TRUE(currentInside);
  EXPECT_NO_THROW(queue.asyncOrHere([] { throw std::runtime_error("bad"); }));
  EXPECT_EQ(logged.size(), 1u);

  std::vector<std::string> steps;  // the queue's alone while it is busy
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  queue.async([&, released] {
    released.wait();
    steps.push_back("busy");
    queue.asyncOrHere([&] { steps.push_back("from the queue"); });
    steps.push_back("busy done");
  });
  queue.asyncOrHere([&] { steps.push_back("queued"); });  // returns while the queue is busy
  release.set_value();
  queue.waitIdle();
  log::setSink(nullptr);
  EXPECT_EQ(steps, (std::vector<std::string>{"busy", "busy done", "queued", "from the queue"}));
}

TEST(SerialQueueTest, SyncFromManyThreadsSerialises) {
  SerialQueue queue("hl.test.many");
  int counter = 0;  // guarded by the queue alone
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 250; ++i) queue.sync([&] { ++counter; });
    });
  }
  for (auto& t : threads) t.join();
  int seen = 0;
  queue.sync([&] { seen = counter; });
  EXPECT_EQ(seen, 1000);
}

TEST(SerialQueueTest, AQueueDestroyedByItsOwnJobEndsCleanly) {
  auto queue = std::make_unique<SerialQueue>("hl.test.self");
  auto destroyed = std::make_shared<std::promise<void>>();
  auto done = destroyed->get_future();
  auto* raw = queue.release();
  raw->async([raw, destroyed] {
    delete raw;
    destroyed->set_value();
  });
  EXPECT_EQ(done.wait_for(std::chrono::seconds(10)), std::future_status::ready);
}


// --- Queue timers ------------------------------------------------------------------------

// Queue timers run on the main loop's clock; every test starts on the manual clock at 0.
class QueueTimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RunLoop::main().setManualClock(true);
    RunLoop::main().reset();
  }
  void TearDown() override {
    RunLoop::main().setManualClock(true);
    RunLoop::main().reset();
  }

  // Moves the clock on and waits for the queue to run what came due.
  void advance(double seconds) {
    RunLoop::main().advance(seconds);
    queue.waitIdle();
  }

  // A handler that records `name` (on the queue) and whether it ran on the queue.
  std::function<void()> record(std::string name) {
    return [this, name] {
      std::lock_guard lock(mutex);
      fired.push_back(name);
      onQueue = onQueue && queue.isCurrent();
    };
  }
  std::vector<std::string> firedNow() {
    std::lock_guard lock(mutex);
    return fired;
  }

  SerialQueue queue{"hl.test.timer"};
  std::mutex mutex;
  std::vector<std::string> fired;
  bool onQueue = true;
};

TEST_F(QueueTimerTest, OneShotFiresOnceOnItsQueueAtItsTime) {
  auto source = TimerSource::create(queue);
  source->setTimer(500'000'000, TimerSource::kNever);
  source->setEventHandler(record("once"));
  source->resume();
  advance(0.499999999);
  EXPECT_TRUE(firedNow().empty());
  advance(0.000000001);
  EXPECT_EQ(firedNow(), std::vector<std::string>{"once"});
  advance(10);
  EXPECT_EQ(firedNow(), std::vector<std::string>{"once"});
  EXPECT_TRUE(onQueue);
  EXPECT_EQ(RunLoop::main().pendingTimers(), 0u);
}

TEST_F(QueueTimerTest, PeriodicFiresEveryIntervalUntilCancelled) {
  auto source = TimerSource::create(queue);
  source->setTimer(1'000'000'000, 250'000'000);
  source->setEventHandler(record("tick"));
  source->resume();
  advance(0.9);
  EXPECT_TRUE(firedNow().empty());
  advance(0.6);  // 1.0, 1.25, 1.5
  EXPECT_EQ(firedNow().size(), 3u);
  source->cancel();
  advance(5);
  EXPECT_EQ(firedNow().size(), 3u);
  EXPECT_TRUE(source->isCancelled());
  EXPECT_EQ(RunLoop::main().pendingTimers(), 0u);
}

TEST_F(QueueTimerTest, DueFiringsReachTheirQueuesInDueOrder) {
  SerialQueue other("hl.test.timer2");
  std::vector<std::string> order;  // guarded by `mutex`
  auto note = [&](std::string name) {
    return [&, name] {
      std::lock_guard lock(mutex);
      order.push_back(name);
    };
  };
  auto late = TimerSource::create(queue);
  late->setTimer(300'000'000, TimerSource::kNever);
  late->setEventHandler(note("late"));
  late->resume();
  auto early = TimerSource::create(other);
  early->setTimer(100'000'000, TimerSource::kNever);
  early->setEventHandler(note("early"));
  early->resume();
  queue.after(0.2, note("after"));
  // Each firing is handed over at its own time: a due firing is waited for before the
  // next one is due, so the order is the clock's.
  for (int i = 0; i < 4; ++i) {
    RunLoop::main().advance(0.1);
    queue.waitIdle();
    other.waitIdle();
  }
  EXPECT_EQ(order, (std::vector<std::string>{"early", "after", "late"}));
}

TEST_F(QueueTimerTest, CancelDropsAFiringAlreadyHandedToTheQueue) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  queue.async([released] { released.wait(); });  // keeps the queue busy
  auto source = TimerSource::create(queue);
  source->setTimer(100'000'000, TimerSource::kNever);
  source->setEventHandler(record("dropped"));
  source->resume();
  RunLoop::main().advance(0.1);  // the firing now waits on the busy queue
  source->cancel();
  release.set_value();
  queue.waitIdle();
  EXPECT_TRUE(firedNow().empty());
}

TEST_F(QueueTimerTest, AScheduledSourceKeepsItselfAndItsHandlerAliveUntilCancelled) {
  auto token = std::make_shared<int>(7);
  std::weak_ptr<int> watch = token;
  std::weak_ptr<TimerSource> watchSource;
  {
    auto source = TimerSource::create(queue);
    source->setTimer(1'000'000'000, 1'000'000'000);
    source->setEventHandler([this, token] { record("alive")(); });
    source->resume();
    watchSource = source;
  }
  token.reset();
  advance(2);
  EXPECT_EQ(firedNow().size(), 2u);
  auto source = watchSource.lock();
  ASSERT_TRUE(source);
  source->cancel();
  source.reset();
  EXPECT_TRUE(watch.expired());
  EXPECT_TRUE(watchSource.expired());
}

TEST_F(QueueTimerTest, ASourceWhoseQueueIsGoneFiresNothing) {
  bool ran = false;
  {
    SerialQueue shortLived("hl.test.gone");
    auto source = TimerSource::create(shortLived);
    source->setTimer(100'000'000, 100'000'000);
    source->setEventHandler([&] { ran = true; });
    source->resume();
    shortLived.after(0.1, [&] { ran = true; });
  }
  RunLoop::main().advance(1);
  EXPECT_FALSE(ran);
}

TEST_F(QueueTimerTest, WaitIdleWaitsForJobsPostedByJobs) {
  std::atomic<int> depth{0};
  std::function<void()> nest = [&] {
    if (++depth < 50) queue.async(nest);
  };
  queue.async(nest);
  queue.waitIdle();
  EXPECT_EQ(depth, 50);
}

TEST_F(QueueTimerTest, OnTheRealClockTheTickerFiresWhileTheLoopThreadIsBusyElsewhere) {
  RunLoop::main().setManualClock(false);
  std::promise<void> firedOnce;
  auto source = TimerSource::create(queue);
  source->setTimer(5'000'000, TimerSource::kNever);
  source->setEventHandler([&] { firedOnce.set_value(); });
  source->resume();
  // The main loop is not run here: only the ticker can hand the firing over.
  EXPECT_EQ(firedOnce.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  queue.waitIdle();
}

}  // namespace
}  // namespace kit::dispatch
