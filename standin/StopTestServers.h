#pragma once
// Included by one test file of each test executable that starts the shared
// stand-in servers (the test platform, the push channel): stops them once the last
// test has run, before the process exits and its static objects go.
#include <gtest/gtest.h>

#include "standin/Platform.h"

namespace standin::testing {

class StopTestServersEnvironment : public ::testing::Environment {
 public:
  void TearDown() override { stopTestServers(); }
};

inline ::testing::Environment* const kStopTestServers =
    ::testing::AddGlobalTestEnvironment(new StopTestServersEnvironment);

}  // namespace standin::testing
