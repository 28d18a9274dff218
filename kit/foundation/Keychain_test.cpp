/*
 * Exercises the keychain against a real property list on disk. The fixture points the home
 * directory at a folder named after the running test, and each test then stores and reads items
 * through the static calls. The home path outlives a test, so the fixture puts the original back
 * afterwards.
 */
#include "kit/foundation/Keychain.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/PropertyList.h"

namespace kit {
namespace {

namespace fs = std::filesystem;

// Each test runs in a sandbox of its own, so the keychain file starts absent.
class KeychainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_original = paths::home();
    std::string root = paths::join(
        m_original, std::string("tmp/keychain-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run of the same test left; its items would otherwise still be there.
    fs::remove_all(root);
    paths::setHome(root);
    m_file = paths::join(paths::library(), "Keychain.plist");
  }
  void TearDown() override { paths::setHome(m_original); }

  std::string m_original, m_file;
};

TEST_F(KeychainTest, KeepsSecretsByServiceAndAccount) {
  EXPECT_FALSE(Keychain::get("login", "13800000000"));
  ASSERT_TRUE(Keychain::set("login", "13800000000", "secret-1"));
  ASSERT_TRUE(Keychain::set("login", "13900000000", "secret-2"));
  ASSERT_TRUE(Keychain::set("im", "13800000000", "口令"));
  ASSERT_TRUE(Keychain::set("login", "13800000000", "secret-1b"));  // replaces

  EXPECT_EQ(Keychain::get("login", "13800000000"), "secret-1b");
  EXPECT_EQ(Keychain::get("login", "13900000000"), "secret-2");
  EXPECT_EQ(Keychain::get("im", "13800000000"), "口令");
  EXPECT_FALSE(Keychain::get("im", "13900000000"));

  EXPECT_TRUE(Keychain::remove("login", "13800000000"));
  EXPECT_FALSE(Keychain::remove("login", "13800000000"));
  EXPECT_FALSE(Keychain::remove("nothing", "nobody"));
  EXPECT_FALSE(Keychain::get("login", "13800000000"));
  EXPECT_EQ(Keychain::get("login", "13900000000"), "secret-2");

  // Its own private file, nowhere else.
  struct stat st {};
  ASSERT_EQ(::stat(m_file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600);
  // Compares the whole file, so a leftover of the removed account would fail here too.
  EXPECT_EQ(plist::readFile(m_file),
            (Json{{"login", {{"13900000000", "secret-2"}}}, {"im", {{"13800000000", "口令"}}}}));
}

TEST_F(KeychainTest, ASecretWithANulIsRefused) {
  // The explicit length 5 keeps the NUL and what follows; built from the literal alone, the string
  // would end after "ab".
  EXPECT_FALSE(Keychain::set("login", "a", std::string("ab\0cd", 5)));
  EXPECT_FALSE(Keychain::get("login", "a"));
}

TEST_F(KeychainTest, ADamagedFileReadsEmptyWithoutLeakingIt) {
  // The temporary stream closes at the end of this statement, so the cut-off text is on disk
  // before get() reads it.
  std::ofstream(m_file) << "<plist><dict><key>login</key><string>hunter2";
  std::vector<std::string> lines;
  log::setSink([&](const std::string& line) { lines.push_back(line); });
  EXPECT_FALSE(Keychain::get("login", "a"));
  // The sink refers to the local `lines`, so it must be gone before they are.
  log::setSink({});
  ASSERT_FALSE(lines.empty());
  for (const auto& line : lines) EXPECT_EQ(line.find("hunter2"), std::string::npos);

  ASSERT_TRUE(Keychain::set("login", "a", "new"));
  EXPECT_EQ(Keychain::get("login", "a"), "new");
}

TEST_F(KeychainTest, ConcurrentWritersLoseNothing) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 10; ++i) {
        // Each call rewrites the whole file, so an unlocked read and write could drop another
        // thread's item. Values tell the writers apart: thread 2, item 7 stores "207".
        Keychain::set("svc" + std::to_string(t), "acct" + std::to_string(i), std::to_string(t * 100 + i));
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < 4; ++t) {
    for (int i = 0; i < 10; ++i) {
      EXPECT_EQ(Keychain::get("svc" + std::to_string(t), "acct" + std::to_string(i)), std::to_string(t * 100 + i));
    }
  }
}

}  // namespace
}  // namespace kit
