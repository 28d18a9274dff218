#pragma once
// For the store's tests: a fixture that starts every test without a store and with
// an empty conversation list, opens a store by name and waits for it, makes
// messages, and reads the file with a connection of its own.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "im/ImTestSupport.h"
#include "im/store/MTDatabase.h"
#include "im/store/QuvChatManager.h"
#include "kit/foundation/Paths.h"

namespace hl::im::testing {

class StoreTest : public ImTest {
 protected:
  void SetUp() override {
    ImTest::SetUp();
    MTDatabase::destroy();
    QuvChatManagerInstance().forgetConversations();
    // Every test starts without store files (a repeated run finds none of the last).
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(kit::paths::documents(), error)) {
      if (entry.path().filename().string().rfind("RIZERU", 0) == 0) std::filesystem::remove(entry.path(), error);
    }
  }
  void TearDown() override {
    MTDatabase::databaseQueue()->waitIdle();
    MTDatabase::destroy();
    QuvChatManagerInstance().forgetConversations();
    ImTest::TearDown();
  }

  std::shared_ptr<MTDatabase> open(const std::string& name) {
    MTDatabase::initDatabaseWithName(name);
    MTDatabase::databaseQueue()->waitIdle();
    return MTDatabase::instance();
  }
  static void settle() { MTDatabase::databaseQueue()->waitIdle(); }

  static std::string pathOf(const std::string& name) { return kit::paths::join(kit::paths::documents(), name + ".db"); }

  // A message of this user to `peer` (one-to-one) or to group `peer`.
  static std::shared_ptr<QuvMessageText> sent(const std::string& peer, std::int32_t chatType = kQuvChatSingle) {
    auto message = std::make_shared<QuvMessageText>(chatType, peer, "hello");
    message->mDirect = 1;
    message->fromid = "me";
    message->mTime = 1'500'000'000;
    return message;
  }

  // The rows of a query, each column as text ("" for NULL), on a connection of its own.
  static std::vector<std::vector<std::string>> rowsOf(const std::string& path, const std::string& sql) {
    std::vector<std::vector<std::string>> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      sqlite3_close(db);
      return rows;
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
      while (sqlite3_step(statement) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
          const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
          row.emplace_back(text ? text : "");
        }
        rows.push_back(std::move(row));
      }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
  }
  static bool execIn(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
              sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
  }
};

}  // namespace hl::im::testing
