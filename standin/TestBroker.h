#pragma once
// The real broker of a test executable: started on first use, stopped and its
// folder removed when the tests end. Tests may stop and start it; each leaves it
// running.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <string>

#include "standin/Broker.h"

namespace standin::test_support {

class TestBrokerEnvironment : public ::testing::Environment {
 public:
  static Broker& broker() {
    static std::once_flag once;
    std::call_once(once, [] {
      s_folder = std::filesystem::temp_directory_path() / ("hl-broker-" + std::to_string(::getpid()));
      s_broker = new Broker(s_folder.string());
      if (!s_broker->start()) ADD_FAILURE() << "the broker did not start";
    });
    return *s_broker;
  }
  void TearDown() override {
    if (!s_broker) return;
    delete s_broker;
    s_broker = nullptr;
    std::error_code error;
    std::filesystem::remove_all(s_folder, error);
  }

 private:
  static inline Broker* s_broker = nullptr;
  static inline std::filesystem::path s_folder;
};

// Registered once per executable, whichever test files include this header.
[[maybe_unused]] inline ::testing::Environment* const kTestBrokerEnvironment =
    ::testing::AddGlobalTestEnvironment(new TestBrokerEnvironment);

inline Broker& testBroker() { return TestBrokerEnvironment::broker(); }

}  // namespace standin::test_support
