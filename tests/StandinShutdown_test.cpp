// Once every test of this executable has run, and before the process's static
// objects go, the app's push channel is closed and the stand-in's push server
// stopped: a poll still under way must not reach a server whose HTTP library has
// already destroyed its own state (that ended some runs in a use-after-free).
#include <gtest/gtest.h>

#include "kit/services/PushService.h"
#include "standin/PushChannel.h"

namespace {

class StandinShutdown : public ::testing::Environment {
 public:
  void TearDown() override {
    kit::PushService::shared().closeChannel();
    standin::PushChannel::shared().stop();
  }
};

[[maybe_unused]] ::testing::Environment* const g_standinShutdown =
    ::testing::AddGlobalTestEnvironment(new StandinShutdown);

}  // namespace
