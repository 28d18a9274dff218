#pragma once
// Shared fixture of the command-catalogue tests: a signed-in user whose access token
// is a live session of the stand-in platform, handlers that answer any command and
// record it, and the check that one request reached the stand-in exactly as a
// command's table says (address, method, `commandtype`, every key and value, no
// other key, a good `sig` and `extend`).
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "account/LoginReturnInfoDTO.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/UserDefaults.h"
#include "platform/HttpConnctionManager.h"
#include "standin/Platform.h"
#include "standin/StandinCommands.h"
#include "standin/StopTestServers.h"
#include "store/sqliteADO.h"
#include "kit/testing/RequestsInFlight.h"

namespace hl::catalogue_test {

// What a request's callbacks saw.
struct Calls {
  int successes = 0;
  int failures = 0;
  kit::Json answer;
  std::optional<PlatformError> error;
  bool failedWithOperation = false;

  SuccessedBlock success() {
    return [this](const kit::Json& a) {
      ++successes;
      answer = a;
    };
  }
  FailedBolck failure() {
    return [this](const RequestOperationPtr& operation, const PlatformError& e) {
      ++failures;
      error = e;
      failedWithOperation = operation != nullptr;
    };
  }
  bool done() const { return successes + failures > 0; }
};

// One row of a command table: what to call and what the stand-in must receive.
struct CommandCase {
  const char* name;  // the method, for the failure message
  std::function<void(HttpConnctionManager&, SuccessedBlock, FailedBolck)> call;
  std::string path;     // the request's path on its server
  std::string command;  // `commandtype` exactly, trailing blank included; "" for none
  kit::Json keys;       // every further field and its value
  // Multipart uploads: the file part's name, type and bytes.
  std::optional<std::string> fileName = std::nullopt;
  std::optional<std::string> fileType = std::nullopt;
  std::string fileData = {};
  std::string origin = "l76s73w82";
  standin::Service service = standin::Service::Terminal;
};

class CommandTableTest : public ::testing::Test {
 protected:
  static constexpr const char* kUserId = "1001";

  static void SetUpTestSuite() {
    standin::testPlatform();  // before the manager reads the addresses
    HttpConnctionManager::sharedInstance();
    sqliteADO::initDatabase();
    // The online-chat server is the terminal stand-in on another address.
    kit::Config::shared().set("servers.onlineChat.port", kit::Config::shared().integer("servers.terminal.port"));
  }

  void SetUp() override {
    kit::testing::finishRequestsInFlight();
    kit::RunLoop::main().reset();
    platform.reset();
    // The stand-in is shared by every test of the process: start from its own
    // handlers whatever an earlier test registered in their place.
    standin::installCommands(platform);
    session = platform.store().createSession(kUserId);
    kit::UserDefaults::standard().setString("KEY_REMOTEID", kUserId);
    LoginReturnInfoDTO login;
    login.userId = kUserId;
    login.token = session.token;
    sqliteADO::deleteLoginuserreturnInfo(kUserId);
    ASSERT_TRUE(sqliteADO::saveLoginUserReturnInfo(login));
  }

  void TearDown() override {
    platform.releaseAllHeld();
    kit::testing::finishRequestsInFlight();
    kit::RunLoop::main().reset();
  }

  bool wait(const Calls& calls) {
    return kit::RunLoop::main().runUntil([&] { return calls.done(); }, 10.0);
  }

  // Registers `names` on the terminal with a handler that answers success with the
  // request's own fields as `data`.
  void answerEverything(const std::vector<std::string>& names, standin::Service service = standin::Service::Terminal,
                        standin::Access access = standin::Access::Session) {
    standin::CommandOptions options;
    options.access = access;
    for (const std::string& name : names) {
      platform.registerCommand(
          service, name,
          [](const standin::CommandRequest& r) {
            return standin::Reply(kit::Json{{"ret", 0}, {"msg", ""}, {"data", r.params}});
          },
          options);
    }
  }

  // Sends the case's request and checks what the stand-in received.
  void expectRequest(const CommandCase& c) {
    SCOPED_TRACE(c.name);
    platform.clearReceived();
    Calls calls;
    c.call(HttpConnctionManager::sharedInstance(), calls.success(), calls.failure());
    ASSERT_TRUE(wait(calls));
    EXPECT_EQ(calls.successes, 1) << (calls.error ? calls.error->description : "");
    std::vector<standin::ReceivedRequest> received = platform.received();
    ASSERT_EQ(received.size(), 1u);
    const standin::ReceivedRequest& r = received[0];
    EXPECT_EQ(r.service, c.service);
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, c.path);
    EXPECT_EQ(r.outcome, standin::Outcome::Answered);

    // Every field once, and exactly the expected ones.
    std::set<std::string> names;
    for (const auto& [key, value] : r.form) EXPECT_TRUE(names.insert(key).second) << "twice: " << key;
    std::set<std::string> expected;
    for (auto it = c.keys.begin(); it != c.keys.end(); ++it) expected.insert(it.key());
    if (!c.command.empty()) expected.insert({"commandtype", "extend", "origin", "sig"});
    EXPECT_EQ(names, expected);
    for (auto it = c.keys.begin(); it != c.keys.end(); ++it) {
      EXPECT_EQ(r.field(it.key()), it.value().get<std::string>()) << it.key();
    }
    if (!c.command.empty()) {
      EXPECT_EQ(r.field("commandtype"), c.command);
      EXPECT_EQ(r.field("origin"), c.origin);
      // `extend` deciphered to the signed-in user's session.
      ASSERT_TRUE(r.session.has_value());
      EXPECT_EQ(r.session->token, session.token);
    }
    if (c.fileName) {
      ASSERT_EQ(r.files.size(), 1u);
      EXPECT_EQ(r.files[0].name, "fileupload");
      EXPECT_EQ(r.files[0].fileName, *c.fileName);
      EXPECT_EQ(r.files[0].contentType, c.fileType.value_or(""));
      EXPECT_EQ(r.files[0].data, c.fileData);
    } else {
      EXPECT_TRUE(r.files.empty());
    }
  }

  standin::Platform& platform = standin::testPlatform();
  standin::Session session;
};

inline const std::string kClient = "/marlipo/api/terminalClient/";
inline const std::string kTerminal = "/marlipo/api/terminal";

}  // namespace hl::catalogue_test
