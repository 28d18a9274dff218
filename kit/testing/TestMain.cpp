// The main of every test executable: each run gets a fresh private sandbox and the
// main run loop on the manual clock, so no test touches the user's files or waits
// for real time. The servers of the built-in settings point at a loopback port this
// process holds without listening: a request a test did not point at a stand-in of
// its own is refused at once, instead of reaching whatever else listens on the
// fixed ports of the defaults (the run script's stand-in, another test run).
//
// Everything a run writes stays in one folder, "hearthline-test-<pid>-XXXXXX" under
// the temporary folder: the home in it, and TMPDIR pointed into it, so the fixtures'
// own homes and the test broker's folder are made there too. The folder is removed
// when the tests end, passed or failed; HL_KEEP_SANDBOX=1 keeps it for a look after
// a failure (and no later run removes a kept one). A run that never reached its end
// (a crash, a timeout's kill) leaves its folder: the next run removes every such
// folder whose process is gone, and the "hl-broker-<pid>" folders of older runs.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "kit/foundation/Config.h"
#include "kit/media/CaptureDevice.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/image/ImageCodec.h"
#include "kit/testing/TestSandbox.h"

namespace {

// A loopback port bound for the life of the process and never listened on: a
// connection to it is refused, and no other socket can take it meanwhile. 0 when
// none could be bound.
int testMainRefusingPort() {
  int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  if (socket < 0) return 0;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(socket);
    return 0;
  }
  return ntohs(address.sin_port);  // the socket stays open until the process ends
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const std::filesystem::path temporary = std::filesystem::temp_directory_path();
  const std::string pidNamespace = kit::testing::pidNamespace();
  kit::testing::removeTestLeftovers(temporary, pidNamespace);
  const std::string root = kit::testing::makeTestSandbox(temporary, pidNamespace);
  if (root.empty()) return 2;
  const std::string scratch = root + "/tmp";
  std::filesystem::create_directories(scratch);
  ::setenv("TMPDIR", scratch.c_str(), 1);
  // Before any thread, as the environment is written: the picture library writes it too.
  kit::image::startImageLibrary();
  kit::media::installImagePickerCameraFeed();
  kit::paths::setHome(root + "/home");
  kit::RunLoop::main().setManualClock(true);
  if (int port = testMainRefusingPort()) {
    kit::Config::shared().setResetOverlay(kit::Json{
        {"servers",
         {{"terminal", {{"port", port}}},
          {"classServer", {{"port", port}, {"secondPort", port}}},
          {"content", {{"port", port}}},
          {"onlineChat", {{"port", port}}},
          {"imBroker", {{"port", port}}},
          {"imHttp", {{"port", port}}}}},
        {"services", {{"push", {{"channel", {{"port", port}}}}}}}});
  }
  int result = RUN_ALL_TESTS();
  std::error_code error;
  if (std::getenv("HL_KEEP_SANDBOX")) {
    // Kept without its owner's mark, so that no later run takes it for a leftover.
    std::filesystem::remove(root + "/" + kit::testing::kSandboxOwnerFile, error);
    std::fprintf(stderr, "test sandbox kept: %s\n", root.c_str());
  } else {
    std::filesystem::remove_all(root, error);
  }
  return result;
}
