#pragma once
// The real broker of a test executable (standin::sharedTestBroker): started on first
// use, stopped and its folder removed when the tests end. Tests may stop and start
// it; each leaves it running.
#include <gtest/gtest.h>

#include "standin/Broker.h"

namespace standin::test_support {

class TestBrokerEnvironment : public ::testing::Environment {
 public:
  static Broker& broker() { return sharedTestBroker(); }
  void TearDown() override { stopSharedTestBroker(); }
};

// Registered once per executable, whichever test files include this header.
[[maybe_unused]] inline ::testing::Environment* const kTestBrokerEnvironment =
    ::testing::AddGlobalTestEnvironment(new TestBrokerEnvironment);

inline Broker& testBroker() { return TestBrokerEnvironment::broker(); }

}  // namespace standin::test_support
