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

// True when the app has no request in flight and what their answers posted has
// run, within `realSeconds` of wall time (a bound for a stuck request, not a
// wait). Pictures on their way are waited for up to five seconds and are left
// alone: a test in the middle of its screens calls this before it clears what a
// stand-in received, so that no earlier request of the app (a page's own load)
// arrives after the clearing and is taken for the one the test then makes.
inline bool settleRequestsInFlight(double realSeconds = 30.0) {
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
  return rested;
}

// As settleRequestsInFlight, at the end of a test: then drops the pictures still
// on their way, whose answers an earlier reset of the run loop dropped.
inline bool finishRequestsInFlight(double realSeconds = 30.0) {
  const bool rested = settleRequestsInFlight(realSeconds);
  image::ImageFetcher::shared().reset();
  return rested;
}

} // namespace kit::testing
