#pragma once
// The base of the session's tests: the main run loop on its manual clock, the network
// forced reachable, and a session the test makes; idle() lets both the main loop and
// the network queue finish their work, advance() moves the clock and then idles.
#include <gtest/gtest.h>

#include <memory>

#include "im/net/TGSession.h"
#include "kit/foundation/RunLoop.h"
#include "kit/net/Reachability.h"

namespace hl::im::testing {

class SessionTestFixture : public ::testing::Test {
 public:
  void SetUp() override {
    kit::RunLoop::main().setManualClock(true);
    kit::RunLoop::main().reset();
    kit::net::Reachability::setForcedStatus(kit::net::Reachability::Status::ReachableViaWiFi);
  }
  void TearDown() override {
    if (session) session->clear();
    idle();
    session.reset();
    idle();
    kit::net::Reachability::setForcedStatus(std::nullopt);
    kit::RunLoop::main().reset();
  }

  // Work of the main run loop, then of the network queue, until both are quiet.
  void idle() {
    for (int i = 0; i < 3; ++i) {
      kit::RunLoop::main().drain();
      TGSession::networkDispatchQueue()->waitIdle();
    }
  }
  void advance(double seconds) {
    kit::RunLoop::main().advance(seconds);
    idle();
  }

  std::shared_ptr<TGSession> session;
};

}  // namespace hl::im::testing
