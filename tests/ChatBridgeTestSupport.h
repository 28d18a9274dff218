#pragma once
// What the chat tests against the test platform's IM service share: the bridge made
// afresh before a test and logged out and cleared after it, the pump that beats this
// process's clocks and queues, and accounts of a test's own. Main thread only.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "chat/IMServerManager.h"
#include "im/net/QuvImKit.h"
#include "im/net/TGSession.h"
#include "im/store/MTDatabase.h"
#include "im/store/QuvChatManager.h"
#include "kit/foundation/RunLoop.h"
#include "kit/net/Reachability.h"
#include "standin/Directory.h"
#include "standin/Platform.h"

namespace hl::testing {

// Beats of this process's clocks and queues until `condition` holds (real-time limit).
inline bool pumpChat(const std::function<bool()>& condition, double seconds = 60) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    kit::RunLoop::main().advance(0.5);
    im::TGSession::networkDispatchQueue()->waitIdle();
    im::QuvImKit::sendFileDispatchQueue()->waitIdle();
    im::MTDatabase::databaseQueue()->waitIdle();
    if (kit::RunLoop::main().runUntil(condition, 0.05)) return true;
  }
  return condition();
}

// A fresh kit, store and bridge on the manual clock, the network reachable.
inline void startChatBridge() {
  kit::RunLoop::main().setManualClock(true);
  kit::net::Reachability::setForcedStatus(kit::net::Reachability::Status::ReachableViaWiFi);
  im::quvimkit_testing::reset();
  im::TGSession::DestroyAll();
  im::MTDatabase::destroy();
  im::QuvChatManagerInstance().forgetConversations();
  im::TGSession::instance()->forceUpdateReachability();
  IMServerManager::sharedInstance().reset();
  IMServerManager::sharedInstance().startCreateConnter();
}

// Logs the bridge out, waits for the kit to let go of its user, and clears what
// startChatBridge made.
inline void endChatBridge() {
  IMServerManager& bridge = IMServerManager::sharedInstance();
  bridge.setIMDelegate({});
  bridge.logoutFromIMServer();
  pumpChat([] { return im::QuvImKitInstance().userid() == 0; }, 10);
  bridge.reset();
  im::quvimkit_testing::reset();
  im::TGSession::DestroyAll();
  im::MTDatabase::databaseQueue()->waitIdle();
  im::MTDatabase::destroy();
  im::QuvChatManagerInstance().forgetConversations();
  kit::net::Reachability::setForcedStatus(std::nullopt);
}

// A parent of the test platform. Its store is shared by every test of the executable:
// each file's accounts are its own.
inline std::string newChatUser(const std::string& platformAccount) {
  std::optional<std::string> userId = standin::directory::createUser(
      standin::testPlatform().store(), platformAccount, "secret", standin::directory::kParentType, "P");
  EXPECT_TRUE(userId) << platformAccount << " is taken";
  return userId.value_or("");
}

}  // namespace hl::testing
