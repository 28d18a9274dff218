// The main of every test executable: each run gets a fresh private sandbox and the
// main run loop on the manual clock, so no test touches the user's files or waits
// for real time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  std::string root = (std::filesystem::temp_directory_path() / "hearthline-test-XXXXXX").string();
  if (!mkdtemp(root.data())) return 2;
  kit::paths::setHome(root);
  kit::RunLoop::main().setManualClock(true);
  int result = RUN_ALL_TESTS();
  if (!std::getenv("HL_KEEP_SANDBOX")) std::filesystem::remove_all(root);
  return result;
}
