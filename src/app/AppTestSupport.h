#pragma once
// Test support of the app frame: the store fixture (a sandbox and database of each
// test's own) that gives the process's sandbox back afterwards, so tests of other
// fixtures in the same executable still find their folders.
#include "kit/foundation/Paths.h"
#include "store/StoreTestSupport.h"

namespace hl::testing {

class AppStoreTest : public StoreTest {
 protected:
  void SetUp() override {
    m_previousHome = kit::paths::home();
    StoreTest::SetUp();
  }
  void TearDown() override {
    StoreTest::TearDown();
    kit::paths::setHome(m_previousHome);
  }

 private:
  std::string m_previousHome;
};

}  // namespace hl::testing
