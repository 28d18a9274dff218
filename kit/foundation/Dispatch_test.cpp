#include "kit/foundation/Dispatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <set>
#include <stdexcept>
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

TEST(SerialQueueTest, SyncHandsTheJobsExceptionToTheCaller) {
  SerialQueue queue("hl.test.throw");
  EXPECT_THROW(queue.sync([] { throw std::runtime_error("bad"); }), std::runtime_error);
  bool ran = false;
  queue.sync([&] { ran = true; });
  EXPECT_TRUE(ran);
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

}  // namespace
}  // namespace kit::dispatch
