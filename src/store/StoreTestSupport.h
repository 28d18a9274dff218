#pragma once
// Test support for the store: every test gets a sandbox of its own with a freshly
// opened database, a way to sign an account in, and the log lines the store wrote.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "kit/foundation/Json.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/UserDefaults.h"
#include "store/LoginUserUtil.h"
#include "store/SqliteDataManager.h"
#include "store/sqliteADO.h"

namespace hl::testing {

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_previousHome = kit::paths::home();
    m_home = (std::filesystem::temp_directory_path() / "hl-store-XXXXXX").string();
    ASSERT_NE(mkdtemp(m_home.data()), nullptr);
    kit::paths::setHome(m_home);
    kit::log::setSink([this](const std::string& line) {
      std::lock_guard guard(m_logMutex);
      m_log.push_back(line);
    });
    SqliteDataManager::resetSharedInstance();
    if (openOnSetUp()) sqliteADO::initDatabase();
  }

  void TearDown() override {
    SqliteDataManager::resetSharedInstance();
    kit::log::setSink({});
    std::error_code ec;
    std::filesystem::remove_all(m_home, ec);
    // Later tests of the same executable find the sandbox they had before.
    kit::paths::setHome(m_previousHome);
  }

  virtual bool openOnSetUp() const { return true; }

  // Signs an account in as the login screens do: the login file and KEY_REMOTEID.
  static void signIn(const std::string& userId, int type = 1) {
    ASSERT_TRUE(LoginUserUtil::writeDictionaryToPlist(
        kit::Json{{"userId", userId}, {"type", type}, {"userName", "user " + userId}, {"id", "im" + userId}}));
    kit::UserDefaults::standard().setString("KEY_REMOTEID", userId);
  }

  // Closes and opens the database again, as a second launch does.
  static void relaunch() {
    SqliteDataManager::resetSharedInstance();
    sqliteADO::initDatabase();
  }

  std::vector<std::string> log() {
    std::lock_guard guard(m_logMutex);
    return m_log;
  }
  void clearLog() {
    std::lock_guard guard(m_logMutex);
    m_log.clear();
  }
  bool logged(const std::string& fragment) {
    for (const std::string& line : log()) {
      if (line.find(fragment) != std::string::npos) return true;
    }
    return false;
  }

  static std::string databasePath() { return SqliteDataManager::databasePath(); }

  std::string m_home;
  std::string m_previousHome;
  std::mutex m_logMutex;
  std::vector<std::string> m_log;
};

}  // namespace hl::testing
