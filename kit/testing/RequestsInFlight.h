#pragma once
// Lets the requests a test left in flight end before the next test starts. Answered
// later, they would reach the next test: a stand-in reset in between has ended their
// session, and the app, told its session expired, returns to the login screen in the
// middle of that test.
#include "kit/foundation/RunLoop.h"
#include "kit/image/ImageFetcher.h"
#include "kit/services/NetworkActivityIndicatorManager.h"

namespace kit::testing {

inline void finishRequestsInFlight(double realSeconds = 5.0) {
  auto& activity = NetworkActivityIndicatorManager::sharedManager();
  RunLoop& loop = RunLoop::main();
  image::ImageFetcher& pictures = image::ImageFetcher::shared();
  loop.runUntil([&] { return activity.activityCount() == 0 && pictures.fetchCount() == 0; }, realSeconds);
  loop.drain();  // their answers' callbacks
  // What is left are pictures whose answers an earlier reset of the run loop dropped.
  pictures.reset();
}

}  // namespace kit::testing
