#pragma once
// Lets the requests a test left in flight end before the next test starts.
// Answered later, they would reach the next test: a stand-in reset in between
// has ended their session, and the app, told its session expired, covers the
// screen with its notice and returns to the login screen in the middle of that
// test.
//
// The wait is on the app's own state, never on wall-clock time: no request
// counted in flight, every answer the network thread has finished handed to the
// main run loop (an operation stops counting just before it posts its
// callbacks), and those callbacks run. A callback may send the next request of
// a chain (a page's list, then its day's message, then its carousel), so the
// round repeats until one ends with nothing in flight.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>

#include "kit/foundation/RunLoop.h"
#include "kit/image/ImageFetcher.h"
#include "kit/net/TransferEngine.h"
#include "kit/services/NetworkActivityIndicatorManager.h"

namespace kit::testing {

// Runs the main run loop until every job the network thread had queued or was
// running when called has ended and what those jobs posted has run: a marker
// queued behind them there posts itself last. False when `realSeconds` passed
// first.
inline bool runNetworkHandOffs(double realSeconds) {
  RunLoop &loop = RunLoop::main();
  auto reached = std::make_shared<std::atomic<bool>>(false);
  net::TransferEngine::shared().process(
      [reached] { RunLoop::main().post([reached] { reached->store(true); }); });
  return loop.runUntil([&] { return reached->load(); }, realSeconds);
}

// True when no request was left in flight within `realSeconds` of wall time (a
// bound for a stuck request, not a wait). Pictures on their way get up to five
// seconds: an earlier reset of the run loop may have dropped the answer one
// waits for.
inline bool finishRequestsInFlight(double realSeconds = 30.0) {
  auto &activity = NetworkActivityIndicatorManager::sharedManager();
  RunLoop &loop = RunLoop::main();
  image::ImageFetcher &pictures = image::ImageFetcher::shared();
  const auto requestsIdle = [&] { return activity.activityCount() == 0; };
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration<double>(realSeconds);
  const auto left = [&] {
    return std::chrono::duration<double>(deadline -
                                         std::chrono::steady_clock::now())
        .count();
  };
  loop.runUntil([&] { return requestsIdle() && pictures.fetchCount() == 0; },
                std::min(5.0, realSeconds));
  bool rested = false;
  while (!rested && left() > 0) {
    loop.runUntil(requestsIdle, left());
    if (!runNetworkHandOffs(left()))
      break;
    loop.drain(); // what the answers' callbacks posted; they may have sent more
    rested = requestsIdle();
  }
  // What is left are pictures whose answers an earlier reset of the run loop
  // dropped.
  pictures.reset();
  return rested;
}

} // namespace kit::testing
