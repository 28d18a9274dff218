#pragma once
// For the tests of the IM library's HTTP road: the stand-in's IM HTTP service (with
// its IM front and a store of its own) on a port the system picks, the kit reset to
// a new kit's state, and a way to wait until every reply in flight has been handled.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "im/net/QuvImKit.h"
#include "im/QuvLog.h"
#include "im/store/MTDatabase.h"
#include "im/store/QuvChatManager.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/RunLoop.h"
#include "kit/net/TransferEngine.h"
#include "standin/Directory.h"
#include "standin/ImFront.h"
#include "standin/ImHttpService.h"

namespace hl::testing {

class ImHttpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::RunLoop::main().setManualClock(true);
    // The test main points every server at a port that refuses: keep it for the
    // unreachable cases, and let the service pick a free one.
    refusingAddress = "127.0.0.1:" + std::to_string(kit::Config::shared().integer("servers.terminal.port", 1));
    kit::Config::shared().set("servers.imHttp.port", 0);
    standin::directory::prepare(store);
    ASSERT_TRUE(service.start());
    im::quvimkit_testing::reset();
    // The log file of an earlier test may lie in another documents folder: this
    // test's lines start a run of their own in its documents.
    im::quvlog_testing::startNewRun();
    im::TGSession::instance()->clear();
    // Nothing a session of these tests starts reaches a broker unless a test says so.
    im::TGSession::instance()->setHost("127.0.0.1");
    im::TGSession::instance()->setPort(static_cast<std::int32_t>(kit::Config::shared().integer("servers.terminal.port", 1)));
    im::MTDatabase::destroy();
    im::QuvChatManagerInstance().forgetConversations();
  }
  void TearDown() override {
    settle();
    im::quvimkit_testing::setDeviceTime(nullptr);
    im::quvimkit_testing::reset();
    im::TGSession::instance()->clear();
    im::MTDatabase::databaseQueue()->waitIdle();
    im::MTDatabase::destroy();
    im::QuvChatManagerInstance().forgetConversations();
    service.stop();
    im::quvlog_testing::flush();
  }

  im::QuvImKit& kit() { return im::QuvImKitInstance(); }
  std::string url(const std::string& path) const { return "http://" + service.address() + path; }

  // Waits until every request in flight has been handled: an attempt the send-file
  // queue is starting, its transfer, its reply handed to the main run loop, then to
  // the send-file queue, and what that posted back.
  static void settle() {
    auto& loop = kit::RunLoop::main();
    im::QuvImKit::sendFileDispatchQueue()->waitIdle();
    loop.runUntil([] { return kit::net::TransferEngine::shared().activeTransfers() == 0; }, 30);
    std::promise<void> flushed;
    kit::net::TransferEngine::shared().process([&flushed] { flushed.set_value(); });
    flushed.get_future().wait();
    loop.drain();
    im::QuvImKit::sendFileDispatchQueue()->waitIdle();
    loop.drain();
  }

  // Runs the main run loop until `condition` holds (real-time limit).
  static bool until(const std::function<bool()>& condition, double seconds = 20) {
    return kit::RunLoop::main().runUntil(condition, seconds);
  }

  // Paths of the requests the service received, in order.
  std::vector<std::string> receivedPaths() const {
    std::vector<std::string> paths;
    for (const auto& request : service.received()) paths.push_back(request.path);
    return paths;
  }
  std::vector<standin::ImHttpRequest> receivedAt(const std::string& path) const {
    std::vector<standin::ImHttpRequest> out;
    for (const auto& request : service.received())
      if (request.path == path) out.push_back(request);
    return out;
  }

  // A login answer of the stand-in's own form.
  static standin::ImHttpAnswer jsonAnswer(const kit::Json& body, int status = 200,
                                          std::string contentType = "application/json") {
    return standin::ImHttpAnswer{status, std::move(contentType), body.dump()};
  }

  standin::StandinStore store;
  standin::ImFront front{store};
  standin::ImHttpService service{store, front};
  std::string refusingAddress;
};

}  // namespace hl::testing
