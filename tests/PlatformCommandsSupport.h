#pragma once
// Shared fixture of the account, school, class, friend and attachment command
// tests: the stand-in platform with its real handlers, a signed-in user whose access
// and IM tokens are live sessions of it, and the check that one request reached the
// stand-in exactly as a command's table says (server, method, path, `commandtype`,
// every field or query pair and its value, no other, the `extend` token kind, a
// good `sig`, the file part).
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "account/LoginReturnInfoDTO.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/UserDefaults.h"
#include "platform/CipherSettings.h"
#include "platform/DES3Util.h"
#include "platform/HttpConnctionManager.h"
#include "standin/Directory.h"
#include "standin/Platform.h"
#include "standin/StandinCommands.h"
#include "standin/StopTestServers.h"
#include "store/LocalImageHelper.h"
#include "store/LoginUserUtil.h"
#include "store/sqliteADO.h"
#include "kit/testing/RequestsInFlight.h"

namespace hl::commands_test {

// What a request's callbacks saw.
struct Calls {
  int successes = 0;
  int failures = 0;
  kit::Json answer;
  std::optional<PlatformError> error;

  SuccessedBlock success() {
    return [this](const kit::Json& a) {
      ++successes;
      answer = a;
    };
  }
  FailedBolck failure() {
    return [this](const RequestOperationPtr&, const PlatformError& e) {
      ++failures;
      error = e;
    };
  }
  bool done() const { return successes + failures > 0; }
  // The answer's `ret` as a number (-1 when missing).
  long ret() const { return answer.is_object() && answer.contains("ret") ? answer["ret"].get<long>() : -1; }
  std::string msg() const { return answer.is_object() ? answer.value("msg", "") : ""; }
};

// Which token a terminal form's `extend` carried.
enum class Extend { AccessToken, EmptyToken };

struct FilePart {
  std::string name;
  std::string fileName;
  std::string contentType;
  std::string data;
};

using Pairs = std::vector<std::pair<std::string, std::string>>;

// One row of a command table.
struct CommandCase {
  const char* name;
  std::function<void(HttpConnctionManager&, SuccessedBlock, FailedBolck)> call;
  standin::Service service;
  std::string method;   // "POST" or "GET"
  std::string path;     // on its server
  std::string command;  // `commandtype` of a terminal form; "" for none
  // POST: every field but the terminal ones and `sig` (any order). GET: the query
  // pairs in order.
  Pairs fields;
  Extend extend = Extend::AccessToken;
  bool signature = true;  // POST: `sig` present (and good)
  std::optional<FilePart> file = std::nullopt;
  bool callbacks = true;  // the method takes callbacks
};

class PlatformCommandsTest : public ::testing::Test {
 protected:
  static constexpr const char* kTeacherId = "1001";
  static constexpr const char* kParentId = "1002";

  static void SetUpTestSuite() {
    standin::testPlatform();  // before the manager reads the addresses
    HttpConnctionManager::sharedInstance();
    sqliteADO::initDatabase();
  }

  void SetUp() override {
    kit::testing::finishRequestsInFlight();
    kit::RunLoop::main().reset();
    platform.reset();
    // The stand-in is shared by every test of the process: start from its own
    // handlers whatever an earlier test registered in their place.
    standin::installCommands(platform);
    signIn(kTeacherId, true);
  }

  void TearDown() override {
    HttpConnctionManager::sharedInstance().setDelegate(nullptr);
    platform.releaseAllHeld();
    kit::RunLoop::main().reset();
  }

  // Signs a user in as the login screens do: a live session, the stored login
  // answer with its token, the IM token, the login file and the user's folders.
  void signIn(const std::string& userId, bool teacher) {
    session = platform.store().createSession(userId);
    kit::UserDefaults& defaults = kit::UserDefaults::standard();
    defaults.setString("KEY_REMOTEID", userId);
    defaults.setString("KEY_LOGINID_IMTOKEN", session.imToken);
    LoginReturnInfoDTO login;
    login.userId = userId;
    login.token = session.token;
    sqliteADO::deleteLoginuserreturnInfo(userId);
    ASSERT_TRUE(sqliteADO::saveLoginUserReturnInfo(login));
    ASSERT_TRUE(LoginUserUtil::writeDictionaryToPlist(
        kit::Json{{"userId", userId}, {"type", teacher ? 2 : 1}, {"userName", "user " + userId}, {"id", userId}}));
    LocalImageHelper::createUploadFileInDocument();
  }

  bool wait(const Calls& calls) {
    return kit::RunLoop::main().runUntil([&] { return calls.done(); }, 10.0);
  }

  // Calls and waits for the answer.
  Calls send(const std::function<void(HttpConnctionManager&, SuccessedBlock, FailedBolck)>& call) {
    Calls calls;
    call(HttpConnctionManager::sharedInstance(), calls.success(), calls.failure());
    EXPECT_TRUE(wait(calls));
    return calls;
  }

  // The token inside a received `extend` ("" for the empty token), nullopt when it
  // does not decipher.
  static std::optional<std::string> extendToken(const standin::ReceivedRequest& r) {
    auto extend = r.field("extend");
    if (!extend) return std::nullopt;
    auto text = DES3Util::decryptWithKey(*extend, CipherSettings::keyA());
    if (!text) return std::nullopt;
    std::size_t last = text->rfind(',');
    if (last == std::string::npos || last == 0) return std::nullopt;
    std::size_t middle = text->rfind(',', last - 1);
    if (middle == std::string::npos) return std::nullopt;
    return text->substr(0, middle);
  }

  // Sends the case's request and checks what the stand-in received.
  void expectRequest(const CommandCase& c) {
    SCOPED_TRACE(c.name);
    platform.clearReceived();
    Calls calls;
    c.call(HttpConnctionManager::sharedInstance(), calls.success(), calls.failure());
    if (c.callbacks) {
      ASSERT_TRUE(wait(calls));
      EXPECT_EQ(calls.successes, 1) << (calls.error ? calls.error->description : "");
    } else {
      ASSERT_TRUE(kit::RunLoop::main().runUntil(
          [&] {
            auto received = platform.received();
            return !received.empty() && received[0].outcome != standin::Outcome::Pending;
          },
          10.0));
    }
    std::vector<standin::ReceivedRequest> received = platform.received();
    ASSERT_EQ(received.size(), 1u);
    const standin::ReceivedRequest& r = received[0];
    EXPECT_EQ(r.service, c.service);
    EXPECT_EQ(r.method, c.method);
    EXPECT_EQ(r.path, c.path);
    EXPECT_EQ(r.outcome, standin::Outcome::Answered);

    if (c.method == "GET") {
      EXPECT_TRUE(r.form.empty());
      kit::net::FormPairs expected(c.fields.begin(), c.fields.end());
      EXPECT_EQ(r.query, expected);
    } else {
      EXPECT_TRUE(r.query.empty());
      std::set<std::string> names;
      for (const auto& [key, value] : r.form) EXPECT_TRUE(names.insert(key).second) << "twice: " << key;
      std::set<std::string> expected;
      for (const auto& [key, value] : c.fields) {
        expected.insert(key);
        EXPECT_EQ(r.field(key), value) << key;
      }
      if (!c.command.empty()) expected.insert({"commandtype", "extend", "origin"});
      if (c.signature) expected.insert("sig");
      EXPECT_EQ(names, expected);
    }
    if (!c.command.empty()) {
      EXPECT_EQ(r.command, c.command);
      EXPECT_EQ(r.field("commandtype"), c.command);
      EXPECT_EQ(r.field("origin"), "l76s73w82");
      EXPECT_EQ(extendToken(r), c.extend == Extend::AccessToken ? session.token : "");
    }
    if (c.file) {
      ASSERT_EQ(r.files.size(), 1u);
      EXPECT_EQ(r.files[0].name, c.file->name);
      EXPECT_EQ(r.files[0].fileName, c.file->fileName);
      EXPECT_EQ(r.files[0].contentType, c.file->contentType);
      EXPECT_EQ(r.files[0].data, c.file->data);
    } else {
      EXPECT_TRUE(r.files.empty());
    }
  }

  standin::Platform& platform = standin::testPlatform();
  standin::Session session;
};

inline const std::string kTerminal = "/marlipo/api/terminal";
inline const std::string kClient = "/marlipo/api/terminalClient/";

}  // namespace hl::commands_test
