// The test main's sandbox: everything a run writes lands in its own folder, and what
// runs killed before their end left is removed by the next one.
#include "kit/testing/TestSandbox.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "kit/foundation/Paths.h"

namespace kit::testing {
namespace {

namespace fs = std::filesystem;

// A pid whose process has ended and been reaped.
pid_t sandboxTestGonePid() {
  pid_t pid = ::fork();
  // _exit ends the child at once, without running the exit handlers or flushing the stdio buffers
  // it copied from the test process.
  if (pid == 0) ::_exit(0);
  // Until it is waited for, an ended child stays a zombie and kill(pid, 0) still finds it, so the
  // pid would not count as gone.
  int status = 0;
  ::waitpid(pid, &status, 0);
  return pid;
}

TEST(TestSandbox, TheHomeAndTheTemporaryFolderLieInThisRunsMarkedFolder) {
  // temp_directory_path reads TMPDIR, which main set to the "tmp" folder inside the sandbox, so
  // its parent is the sandbox root.
  const fs::path temporary = fs::temp_directory_path();
  const fs::path root = temporary.parent_path();
  EXPECT_EQ(temporary.filename(), "tmp");
  EXPECT_EQ(root.filename().string().rfind("hearthline-test-" + std::to_string(::getpid()) + "-", 0), 0u) << root;
  EXPECT_EQ(fs::path(kit::paths::home()).parent_path(), root);
  std::ifstream owner(root / kSandboxOwnerFile);
  std::string written((std::istreambuf_iterator<char>(owner)), std::istreambuf_iterator<char>());
  EXPECT_EQ(written, pidNamespace());
  // pidNamespace gives an empty string when the link cannot be read; two empty strings would pass
  // the comparison above.
  EXPECT_FALSE(written.empty());
}

TEST(TestSandbox, OnlyTheLeftoversOfGoneRunsOfThisNamespaceAreRemoved) {
  const fs::path folder = fs::temp_directory_path() / "leftovers";
  fs::create_directories(folder);
  const std::string gone = std::to_string(sandboxTestGonePid());
  const std::string alive = std::to_string(::getpid());
  const std::string ours = pidNamespace();
  struct Case {
    std::string name;
    const char* owner;  // the mark's contents; nullptr: no mark
    bool removed;
  };
  // A pid must be followed by "-" or the end of the name: with pid 812, "hl-broker-812x" parses to
  // 0 and stays. Broker folders need no mark.
  const Case cases[] = {
      {"hearthline-test-" + gone + "-aB3dE9", ours.c_str(), true},
      {"hearthline-test-" + gone + "-x1y2z3", "pid:[1]", false},      // another namespace's pid
      {"hearthline-test-" + gone + "-kept00", nullptr, false},        // kept on purpose
      {"hearthline-test-" + alive + "-live00", ours.c_str(), false},  // still running
      {"hearthline-test-Q8wE1r", nullptr, false},                     // the older layout, no pid
      {"hl-broker-" + gone, nullptr, true},
      {"hl-broker-" + alive, nullptr, false},
      {"hl-broker-" + gone + "x", nullptr, false},
      {"hl-brokerage", nullptr, false},
  };
  for (const Case& c : cases) {
    fs::create_directories(folder / c.name / "Documents");
    // Without a mark the owner reads as empty, which never equals a non-empty namespace, so the
    // sandbox is kept.
    if (c.owner) std::ofstream(folder / c.name / kSandboxOwnerFile) << c.owner;
  }
  removeTestLeftovers(folder, ours);
  // The two bools must differ: a folder exists exactly when it was not to be removed.
  for (const Case& c : cases) EXPECT_NE(fs::exists(folder / c.name), c.removed) << c.name;
  fs::remove_all(folder);
}

TEST(TestSandbox, ANewSandboxCarriesThePidAndItsOwner) {
  const fs::path folder = fs::temp_directory_path() / "made";
  fs::create_directories(folder);
  // A made-up namespace shows that the mark holds the argument as passed.
  const std::string root = makeTestSandbox(folder, "pid:[42]");
  ASSERT_FALSE(root.empty());
  // Parsing stops at the "-" before the random suffix: "hearthline-test-812-Ab3dE9" gives 812.
  EXPECT_EQ(sandboxPidAfter(fs::path(root).filename().string(), "hearthline-test-"), ::getpid());
  std::ifstream owner(fs::path(root) / kSandboxOwnerFile);
  std::string written((std::istreambuf_iterator<char>(owner)), std::istreambuf_iterator<char>());
  EXPECT_EQ(written, "pid:[42]");
  fs::remove_all(folder);
}

}  // namespace
}  // namespace kit::testing
